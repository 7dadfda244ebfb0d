#include "host/design/hrf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "host/design/design_error.h"

namespace host::design {
namespace {

// The canonical response as published, sampled every 2 s from 0 s.
TEST(HrfTest, SpmSampledAtTwoSecondsMatchesThePublishedValues) {
    const double published[] = {0.0,       0.0865661, 0.3748882, 0.3849234,
                                0.2161173, 0.0768696, 0.0016202, -0.0306078};
    const std::vector<double> samples = sampledHrf(hrfShape(HrfModel::spm), 2.0);
    ASSERT_EQ(samples.size(), 17u);  // 0 ... 32 s
    for (std::size_t k = 0; k < std::size(published); ++k) {
        EXPECT_NEAR(samples[k], published[k], 1e-7) << k * 2 << " s";
    }
    double sum = 0.0;
    for (double sample : samples) sum += sample;
    EXPECT_NEAR(sum, 1.0, 1e-12);
}

// Where the response peaks and where its undershoot is deepest, on a 0.05 s grid.
std::pair<double, double> peakAndTrough(const HrfShape& shape) {
    double peak = 0.0;
    double trough = 0.0;
    for (double t = 0.0; t <= 32.0; t += 0.05) {
        if (hrfValue(shape, t) > hrfValue(shape, peak)) peak = t;
        if (hrfValue(shape, t) < hrfValue(shape, trough)) trough = t;
    }
    return {peak, trough};
}

TEST(HrfTest, PeaksAndUndershootsWhereTheGammaModesLie) {
    // The mode of a gamma density is (shape - 1) * scale; the undershoot barely moves the peak,
    // and the peak's tail pushes the trough a little past the undershoot's mode.
    const auto [spmPeak, spmTrough] = peakAndTrough(hrfShape(HrfModel::spm));
    const auto [gloverPeak, gloverTrough] = peakAndTrough(hrfShape(HrfModel::glover));
    EXPECT_NEAR(spmPeak, 5.0, 0.2);
    EXPECT_NEAR(gloverPeak, 5.1, 0.2);
    EXPECT_NEAR(spmTrough, 15.5, 1.0);
    EXPECT_NEAR(gloverTrough, 12.0, 1.0);
    EXPECT_EQ(hrfValue(hrfShape(HrfModel::glover), -1.0), 0.0);
}

TEST(HrfTest, ModelNames) {
    EXPECT_EQ(parseHrfModel("spm"), HrfModel::spm);
    EXPECT_EQ(parseHrfModel("glover"), HrfModel::glover);
    EXPECT_EQ(hrfName(HrfModel::glover), "glover");
    try {
        parseHrfModel("SPM");
        ADD_FAILURE() << "no exception";
    } catch (const DesignError& error) {
        EXPECT_STREQ(error.what(),
                     "--hrf: unknown response \"SPM\"; the responses are spm, glover");
    }
}

}  // namespace
}  // namespace host::design
