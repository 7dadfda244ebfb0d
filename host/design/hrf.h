#pragma once
// Canonical haemodynamic response functions: a difference of two gamma densities, the response
// peak minus a scaled undershoot, cut at a fixed length and normalised so its samples sum to 1
// (a sustained stimulus then gives a response that levels off at 1).

#include <string>
#include <vector>

namespace host::design {

// The two gamma densities: each has shape delay / dispersion and scale dispersion (seconds), so
// its mean is the delay.
struct HrfShape {
    double peakDelay;
    double undershootDelay;
    double peakDispersion;
    double undershootDispersion;
    double ratio;   // undershoot over peak
    double length;  // seconds after the stimulus that the response lasts
};

enum class HrfModel {
    spm,     // peak delay 6 s, undershoot delay 16 s, dispersions 1, ratio 6, length 32 s
    glover,  // peak delay 6 s, undershoot delay 12 s, dispersions 0.9, ratio 1 / 0.35, length 32 s
};

HrfShape hrfShape(HrfModel model);
std::string hrfName(HrfModel model);  // "spm" or "glover"
// Throws DesignError listing the models for a name that is none of them.
HrfModel parseHrfModel(const std::string& name);

// The unnormalised response at `seconds` after a brief stimulus (0 before it).
double hrfValue(const HrfShape& shape, double seconds);

// The response sampled every `step` seconds from 0 up to its length (both ends included when the
// length is a multiple of the step), normalised to sum 1.
std::vector<double> sampledHrf(const HrfShape& shape, double step);

}  // namespace host::design
