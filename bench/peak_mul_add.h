#pragma once
// The one-core peak of separate multiplies and adds (no FMA, as the voxel engine computes) for
// each instruction set: the kernel is written once over a vector type and compiled per set.

#include <algorithm>

#include "compare/instruction_set.h"

namespace bench {

// For each path of compare/instruction_set.h, in the namespace of its name: floating-point
// operations per second of the calling thread, best of a few timed passes.
#define BENCH_DECLARE_PEAK(name, feature) \
    namespace name {                      \
    double peakMulAdd();                  \
    }
TANDREL_INSTRUCTION_SETS(BENCH_DECLARE_PEAK)
#undef BENCH_DECLARE_PEAK

// The kernel: `Chains` independent accumulators, each acc = acc + x·m per step, so that adds and
// multiplies issue every cycle without waiting for each other.
template <class V, int Chains>
double peakMulAddWith(double (*seconds)(), long steps) {
    V acc[Chains];
    V x[Chains];
    V m;
    for (int lane = 0; lane < static_cast<int>(sizeof(V) / sizeof(float)); ++lane) {
        m[lane] = 1.0000001f;
    }
    for (int k = 0; k < Chains; ++k) {
        acc[k] = m * 0.0f;
        x[k] = m * (1e-7f * static_cast<float>(k + 1));
    }
    double best = 0.0;
    for (int pass = 0; pass < 3; ++pass) {
        const double start = seconds();
        for (long step = 0; step < steps; ++step) {
            // m is opaque to the compiler at every step, so no product can leave the loop.
            __asm__ volatile("" : "+v"(m));
            for (int k = 0; k < Chains; ++k) acc[k] = acc[k] + x[k] * m;
        }
        const double flop = 2.0 * Chains * static_cast<double>(steps) * (sizeof(V) / sizeof(float));
        best = std::max(best, flop / (seconds() - start));
    }
    float sink = 0.0f;
    for (int k = 0; k < Chains; ++k) sink += acc[k][0];
    __asm__ volatile("" : : "r"(sink));
    return best;
}

}  // namespace bench
