#pragma once
// The instruction sets the voxel engine has kernels for, and the choice among them: the widest one
// the processor runs, unless the environment variable TANDREL_ISA names one (to compare paths or
// to measure one). Every path gives the same bits; they differ only in speed.

namespace compare {

// Every path, narrowest first, declared here once: X(name, feature). `name` is the path's
// enumerator, the namespace of its kernels (compiled alone from voxel_engine_<name>.cpp, with the
// flags compare/CMakeLists.txt gives that file) and the value TANDREL_ISA takes; `feature` is the
// processor feature that __builtin_cpu_supports tests. The dispatch, the names, the tests and the
// benchmarks all read this list, and so does the build, for the kernel files.
#define TANDREL_INSTRUCTION_SETS(X) \
    X(sse2, "sse2")                 \
    X(avx2, "avx2")                 \
    X(avx512, "avx512f")

#define TANDREL_ENUMERATOR(name, feature) name,
enum class InstructionSet { TANDREL_INSTRUCTION_SETS(TANDREL_ENUMERATOR) };
#undef TANDREL_ENUMERATOR

// Every path, narrowest first.
#define TANDREL_LIST_ENTRY(name, feature) InstructionSet::name,
inline constexpr InstructionSet kInstructionSets[] = {TANDREL_INSTRUCTION_SETS(TANDREL_LIST_ENTRY)};
#undef TANDREL_LIST_ENTRY

// "sse2", "avx2" or "avx512": the names TANDREL_ISA takes.
const char* instructionSetName(InstructionSet set);

// True when this processor (and its operating system) can run the path.
bool isSupported(InstructionSet set);

// The path named by `forced` (a value of TANDREL_ISA), or the widest supported one when `forced`
// is null or empty. Throws std::runtime_error for a name that is not a path, or for a path this
// processor cannot run.
InstructionSet chooseInstructionSet(const char* forced);

// chooseInstructionSet of TANDREL_ISA, decided at the first call and kept for the process.
InstructionSet activeInstructionSet();

}  // namespace compare
