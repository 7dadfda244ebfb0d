#pragma once
// The Benjamini–Hochberg step-up procedure: with the m p-values sorted, p_(1) ≤ … ≤ p_(m), the
// largest k with p_(k) ≤ k·q/m sets the threshold p_(k); every test with a p-value at or below it
// is declared significant, which keeps the expected share of false discoveries at q or below
// (for independent or positively dependent tests).

#include <cstddef>
#include <optional>
#include <span>

namespace host::stats {

struct FdrThreshold {
    double p = 0.0;               // the largest p-value declared significant
    std::size_t significant = 0;  // tests with a p-value at or below it
};

// The threshold for the p-values at level q (0 < q < 1); none when no test passes or there are no
// tests. NaN p-values are no tests: they are left out of m.
std::optional<FdrThreshold> benjaminiHochberg(std::span<const double> pValues, double q);

}  // namespace host::stats
