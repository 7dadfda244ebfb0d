// Prints fTail for each line "F df1 df2" of standard input as "q z minusLog10P clamped", so that
// a script can hold the values against an independent implementation.

#include <cstdio>

#include "host/stats/tail_probability.h"

int main() {
    double f = 0.0;
    double df1 = 0.0;
    double df2 = 0.0;
    while (std::scanf("%lf %lf %lf", &f, &df1, &df2) == 3) {
        const host::stats::FTail tail = host::stats::fTail(f, df1, df2);
        std::printf("%.17g %.17g %.17g %d\n", tail.q, tail.z, tail.minusLog10P,
                    tail.clamped ? 1 : 0);
    }
    return 0;
}
