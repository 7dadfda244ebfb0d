// One instruction set's peak: built once per path (bench/CMakeLists.txt), each compiled for its set
// alone with PEAK_SET (the path's name), VECTOR_BYTES and CHAINS (accumulators that fit its
// registers).

#include <chrono>

#include "bench/peak_mul_add.h"

namespace bench {
namespace {

typedef float V __attribute__((vector_size(VECTOR_BYTES)));

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

double PEAK_SET::peakMulAdd() {
    return peakMulAddWith<V, CHAINS>(now, 20'000'000);
}

}  // namespace bench
