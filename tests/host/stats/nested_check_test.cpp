/*
 * Exercises checkNested, nestingWarning and nestingOf on a nine-column null design and smaller
 * designs derived from it. A design counts as nested, nested up to rounding, or not nested,
 * according to the worst relative residual of its columns projected onto the larger design. The
 * variants are an exact subset, columns rounded to six decimals, a task shifted by one volume, and
 * seeded unrelated noise. The tests check the verdict, which model is the smaller one, the
 * per-column residuals, the worst column and its name, the wording of warnings, and that both
 * thresholds are inclusive.
 */
#include "host/stats/nested_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/host/stats/null_designs.h"

namespace host::stats {
namespace {

using host_test::designOf;

// Rounding to six decimals perturbs each value by at most 5e-7, enough to leave a small nonzero
// residual that the cases expect to be classed as nested up to rounding.
std::vector<double> sixDecimals(std::vector<double> column) {
    for (double& value : column) value = std::round(value * 1e6) / 1e6;
    return column;
}

// The first volume becomes 0 and every other value moves one step later, which takes the task
// column out of model 2's span.
std::vector<double> shiftedByOne(const std::vector<double>& column) {
    std::vector<double> shifted(column.size(), 0.0);
    for (std::size_t t = 1; t < column.size(); ++t) shifted[t] = column[t - 1];
    return shifted;
}

// Model 2 is the full design (task, six motion columns of a few hundredths, drift, constant);
// model 1 is a smaller design built from it.
TEST(NestedCheck, SortsSmallerDesignsIntoNestedUpToRoundingAndNotNested) {
    const host_test::NullDesigns d = host_test::nullDesigns(200, 0.003, 21);
    std::mt19937_64 engine(5);
    std::normal_distribution<double> normal;
    // Seeded noise that no design column explains, expected to be the worst column (index 1) in
    // its case.
    std::vector<double> unrelated(200);
    for (double& value : unrelated) value = normal(engine);
    struct Case {
        const char* what;
        std::vector<std::vector<double>> columns;
        Nesting verdict;
        std::int32_t worstColumn;
    };
    // A worstColumn of −1 marks the nested cases, whose worst column is not checked.
    const std::vector<Case> cases = {
        {"exact subset", {d.task, d.motion[0], d.drift, d.constant}, Nesting::nested, -1},
        {"subset written with six decimals",
         {d.task, sixDecimals(d.motion[0]), sixDecimals(d.motion[1]), d.constant},
         Nesting::nestedUpToRounding,
         -1},
        {"task shifted by one volume", {shiftedByOne(d.task), d.constant}, Nesting::notNested, 0},
        {"unrelated column", {d.task, unrelated, d.constant}, Nesting::notNested, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        // Naming columns c0, c1, … lets worstName be matched against the expected index.
        for (std::size_t j = 0; j < c.columns.size(); ++j) names.push_back("c" + std::to_string(j));
        const NestedCheck check = checkNested(designOf("small.sdm", c.columns, names), d.model2);
        EXPECT_EQ(check.verdict, c.verdict) << c.what << ": worst " << check.worstResidual;
        // Every case has at most four columns against model 2's nine, so model 1 is always the
        // smaller one here.
        EXPECT_EQ(check.smallerModel, 1) << c.what;
        EXPECT_EQ(check.residuals.size(), c.columns.size()) << c.what;
        if (c.worstColumn >= 0) {
            EXPECT_EQ(check.worstColumn, c.worstColumn) << c.what;
            EXPECT_EQ(check.worstName, "c" + std::to_string(c.worstColumn)) << c.what;
        }
    }
}

TEST(NestedCheck, ChecksTheDesignWithFewerColumnsWhicheverModelItIs) {
    const host_test::NullDesigns d = host_test::nullDesigns(200, 0.003, 21);
    // The models are passed in the opposite order; the smaller design is chosen by column count,
    // so the roles swap and a nested pair yields an empty warning.
    const NestedCheck check = checkNested(d.model2, d.model1);
    EXPECT_EQ(check.smallerModel, 2);
    EXPECT_EQ(check.largerModel, 1);
    EXPECT_EQ(check.verdict, Nesting::nested);
    EXPECT_EQ(nestingWarning(check), "");
}

TEST(NestedCheck, WarningsNameTheColumnAndSayWhatToRead) {
    const host_test::NullDesigns d = host_test::nullDesigns(200, 0.003, 21);
    const NestedCheck shifted = checkNested(
        designOf("small.sdm", {shiftedByOne(d.task), d.constant}, {"Task", "Constant"}), d.model2);
    // Column numbers in the warning start at 1, so index 0 is reported as column 1.
    EXPECT_TRUE(nestingWarning(shifted).starts_with(
        "the designs are not nested: column 1 (\"Task\") of model 1 lies outside model 2's "
        "space (relative residual "))
        << nestingWarning(shifted);
    EXPECT_NE(nestingWarning(shifted).find("compare the models by the AIC and BIC differences"),
              std::string::npos);
    const NestedCheck rounded = checkNested(
        designOf("small.sdm", {sixDecimals(d.motion[2]), d.constant}, {"Roll", "Constant"}),
        d.model2);
    EXPECT_TRUE(nestingWarning(rounded).starts_with(
        "the designs are nested only up to rounding: column 1 (\"Roll\") of model 1 lies in "
        "model 2's space with a relative residual "))
        << nestingWarning(rounded);
}

// Each threshold value itself falls on the tighter side, while 2e-6 lies in the middle band and
// 1.01e-3 lies above both.
TEST(NestedCheck, ThresholdsAreInclusive) {
    EXPECT_EQ(nestingOf(0.0), Nesting::nested);
    EXPECT_EQ(nestingOf(kNestedResidual), Nesting::nested);
    EXPECT_EQ(nestingOf(2e-6), Nesting::nestedUpToRounding);
    EXPECT_EQ(nestingOf(kRoundingResidual), Nesting::nestedUpToRounding);
    EXPECT_EQ(nestingOf(1.01e-3), Nesting::notNested);
}

}  // namespace
}  // namespace host::stats
