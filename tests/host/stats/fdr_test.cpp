/*
 * Checks benjaminiHochberg against a direct restatement of the Benjamini–Hochberg threshold that
 * counts instead of sorting. Each hand-made case is compared both with that restatement and with
 * its written-out threshold and count, and a seeded mixture of uniform and very small p-values is
 * compared at three levels of q. NaN p-values are not tests, so they count neither towards m nor
 * among the significant ones.
 */
#include "host/stats/fdr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace host::stats {
namespace {

// The threshold by its other definition, without sorting: the largest k for which at least k
// p-values lie at or below k·q/m, then the largest p-value at or below that bound.
std::optional<FdrThreshold> reference(const std::vector<double>& p, double q) {
    // Dropping NaNs first makes m the number of real tests, so the bounds k·q/m use only them.
    std::vector<double> tests;
    for (double value : p) {
        if (!std::isnan(value)) tests.push_back(value);
    }
    const double m = static_cast<double>(tests.size());
    // Scanning k downward makes the first passing k the largest. With no tests, k starts at 0 and
    // the loop never runs, so m = 0 is never divided by.
    for (std::size_t k = tests.size(); k >= 1; --k) {
        const double bound = static_cast<double>(k) * q / m;
        std::size_t below = 0;
        double largest = 0.0;
        for (double value : tests) {
            if (value <= bound) {
                ++below;
                largest = std::max(largest, value);
            }
        }
        // In the ties case, m = 10 and q = 0.05: k = 5 gives bound 0.025 with only 4 values below,
        // failing; k = 4 gives bound 0.02 with 0.001 and the three 0.02s, so the threshold is 0.02
        // with 4 significant.
        if (below >= k) {
            std::size_t atOrBelow = 0;
            for (double value : tests) atOrBelow += value <= largest;
            return FdrThreshold{largest, atOrBelow};
        }
    }
    return std::nullopt;
}

TEST(BenjaminiHochberg, EqualsTheReferenceDefinition) {
    std::mt19937_64 engine(17);
    std::uniform_real_distribution<double> uniform;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> mixed;
    for (int i = 0; i < 400; ++i) mixed.push_back(uniform(engine));
    for (int i = 0; i < 100; ++i) mixed.push_back(uniform(engine) * 1e-4);
    std::vector<double> nulls;
    // Every null value is at least 0.2 while every bound is at most q = 0.05, so no k passes.
    for (int i = 0; i < 500; ++i) nulls.push_back(0.2 + 0.8 * uniform(engine));
    struct Case {
        const char* what;
        std::vector<double> p;
        std::optional<double> threshold;
        std::size_t significant;
    };
    const std::vector<Case> cases = {
        {"all null", nulls, std::nullopt, 0},
        {"all significant", {1e-9, 0.01, 0.02, 0.03, 0.04}, 0.04, 5},
        // Ties straddling the bound: 0.02 passes at k = 4 (bound 0.02), so every 0.02 passes.
        {"ties", {0.001, 0.02, 0.02, 0.02, 0.3, 0.5, 0.6, 0.7, 0.8, 0.9}, 0.02, 4},
        {"ties that fail together", {0.04, 0.04, 0.04, 0.5}, std::nullopt, 0},
        {"not numbers are no tests", {nan, 0.01, nan, 0.02}, 0.02, 2},
        {"no tests", {nan}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const std::optional<FdrThreshold> found = benjaminiHochberg(c.p, 0.05);
        const std::optional<FdrThreshold> expected = reference(c.p, 0.05);
        ASSERT_EQ(found.has_value(), expected.has_value()) << c.what;
        if (found) {
            EXPECT_EQ(found->p, expected->p) << c.what;
            EXPECT_EQ(found->significant, expected->significant) << c.what;
        }
        // The second check pins the expected values so the test fails even if the implementation
        // and the reference agree on a wrong answer.
        ASSERT_EQ(found.has_value(), c.threshold.has_value()) << c.what;
        if (found) {
            EXPECT_EQ(found->p, *c.threshold) << c.what;
            EXPECT_EQ(found->significant, c.significant) << c.what;
        }
    }
    // A mixture of signal and noise at several levels.
    for (const double q : {0.01, 0.05, 0.2}) {
        const std::optional<FdrThreshold> found = benjaminiHochberg(mixed, q);
        const std::optional<FdrThreshold> expected = reference(mixed, q);
        ASSERT_TRUE(found && expected) << q;
        EXPECT_EQ(found->p, expected->p) << q;
        EXPECT_EQ(found->significant, expected->significant) << q;
    }
}

}  // namespace
}  // namespace host::stats
