/*
 * Builds the canonical response as the peak gamma density minus the undershoot density divided by
 * ratio. It samples that response on an evenly spaced grid and normalises the samples to sum 1.
 */
#include "host/design/hrf.h"

#include <cmath>

#include "host/design/design_error.h"

namespace host::design {
namespace {

double gammaDensity(double x, double shape, double scale) {
    if (x <= 0.0) return 0.0;
    // Evaluated as the exponential of a sum of logarithms, so x^(shape-1) and Gamma(shape) are
    // never formed on their own.
    return std::exp((shape - 1.0) * std::log(x) - x / scale - std::lgamma(shape) -
                    shape * std::log(scale));
}

}  // namespace

HrfShape hrfShape(HrfModel model) {
    if (model == HrfModel::glover) return HrfShape{6.0, 12.0, 0.9, 0.9, 1.0 / 0.35, 32.0};
    return HrfShape{6.0, 16.0, 1.0, 1.0, 6.0, 32.0};
}

std::string hrfName(HrfModel model) {
    return model == HrfModel::glover ? "glover" : "spm";
}

HrfModel parseHrfModel(const std::string& name) {
    if (name == "spm") return HrfModel::spm;
    if (name == "glover") return HrfModel::glover;
    throw DesignError("--hrf: unknown response \"" + name + "\"; the responses are spm, glover");
}

double hrfValue(const HrfShape& shape, double seconds) {
    // For spm, the peak has shape 6 / 1 = 6 and scale 1, and the undershoot has shape 16 / 1 = 16
    // and scale 1, weighted 1 / 6.
    return gammaDensity(seconds, shape.peakDelay / shape.peakDispersion, shape.peakDispersion) -
           gammaDensity(seconds, shape.undershootDelay / shape.undershootDispersion,
                        shape.undershootDispersion) /
               shape.ratio;
}

std::vector<double> sampledHrf(const HrfShape& shape, double step) {
    // A small tolerance keeps the last sample when length / step is whole but rounds below it.
    const auto last = static_cast<std::size_t>(std::floor(shape.length / step + 1e-9));
    // With step 2 and length 32, last = 16, giving 17 samples at 0, 2, ..., 32 seconds. The sample
    // at 0 is 0, since gammaDensity returns 0 there.
    std::vector<double> samples(last + 1);
    double sum = 0.0;
    for (std::size_t k = 0; k <= last; ++k) {
        samples[k] = hrfValue(shape, static_cast<double>(k) * step);
        sum += samples[k];
    }
    for (double& sample : samples) sample /= sum;
    return samples;
}

}  // namespace host::design
