/*
 * Maps each path of the TANDREL_INSTRUCTION_SETS list to its name and to a processor test by
 * expanding the list into switch cases, and picks a path: the widest one that passes the test, or
 * the one a name forces. activeInstructionSet runs that choice on TANDREL_ISA once, in a
 * function-local static, so every later call returns the same path; if the choice throws, the
 * static stays uninitialised and the next call tries again.
 */
#include "compare/instruction_set.h"

#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>

namespace compare {

const char* instructionSetName(InstructionSet set) {
    switch (set) {
#define TANDREL_NAME(name, feature) \
    case InstructionSet::name:      \
        return #name;
        TANDREL_INSTRUCTION_SETS(TANDREL_NAME)
#undef TANDREL_NAME
    }
    // Reached only for a value outside the enumerators, since the switch has a case for each one.
    return "";
}

bool isSupported(InstructionSet set) {
    // The processor's feature bits and the operating system's saving of the wider registers are
    // both checked by the compiler's run-time support.
    switch (set) {
#define TANDREL_SUPPORTED(name, feature) \
    case InstructionSet::name:           \
        return __builtin_cpu_supports(feature);
        TANDREL_INSTRUCTION_SETS(TANDREL_SUPPORTED)
#undef TANDREL_SUPPORTED
    }
    return false;
}

InstructionSet chooseInstructionSet(const char* forced) {
    if (forced == nullptr || *forced == '\0') {
        // The list is narrowest first, so walking it backwards finds the widest supported path
        // first.
        for (auto set = std::rbegin(kInstructionSets); set != std::rend(kInstructionSets); ++set) {
            if (isSupported(*set)) return *set;
        }
        // With no path supported, the narrowest one is returned without a further check.
        return kInstructionSets[0];
    }
    std::string names;  // "sse2, avx2 or avx512"
    for (std::size_t k = 0; k < std::size(kInstructionSets); ++k) {
        const InstructionSet set = kInstructionSets[k];
        // No separator before the first name, " or " before the last and ", " otherwise, giving
        // "sse2, avx2 or avx512"; the text is complete only when no name matched, which is the
        // only case that uses it.
        names += (k == 0 ? "" : k + 1 == std::size(kInstructionSets) ? " or " : ", ");
        names += instructionSetName(set);
        if (std::string(forced) != instructionSetName(set)) continue;
        if (!isSupported(set)) {
            throw std::runtime_error(std::string("TANDREL_ISA: this processor cannot run ") +
                                     forced);
        }
        return set;
    }
    throw std::runtime_error("TANDREL_ISA: expected " + names + ", found '" + forced + "'");
}

InstructionSet activeInstructionSet() {
    static const InstructionSet chosen = chooseInstructionSet(std::getenv("TANDREL_ISA"));
    return chosen;
}

}  // namespace compare
