/*
 * Builds the deterministic columns, SDM texts and runs the comparison tests use. Every random draw
 * comes from a seeded std::mt19937 through the local Box–Muller normal, so a seed gives the same
 * values on any standard library. globalSignal rescales one motionSeries column, exactSdmText
 * turns columns into a design file, syntheticRun turns them into volume-major data, and keptValue
 * reads one sample back from KeptResiduals' grouped layout.
 */
#include "tests/compare/test_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace compare::test {
namespace {

// A normal deviate from two uniform ones (Box–Muller), so the data do not depend on the standard
// library's choice of algorithm for std::normal_distribution.
double normal(std::mt19937& random) {
    // Adding 1 to a 32-bit draw and dividing by 2^32+1 keeps u1 in (0, 1), so log(u1) stays
    // finite; u2 lies in [0, 1).
    const double u1 = (static_cast<double>(random()) + 1.0) / 4294967297.0;
    const double u2 = static_cast<double>(random()) / 4294967296.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

}  // namespace

std::vector<float> blockTask(std::int32_t n, std::int32_t period) {
    std::vector<float> task(n);
    double smoothed = 0.0;
    for (std::int32_t t = 0; t < n; ++t) {
        // With period 5, volumes 0–4 are off, 5–9 on, 10–14 off, and so on.
        const double on = (t / period) % 2 == 1 ? 1.0 : 0.0;
        // Each step moves 35 % of the way to the boxcar: 0.35 at t = 5, then 0.5775 at t = 6.
        smoothed += (on - smoothed) * 0.35;
        task[t] = static_cast<float>(smoothed);
    }
    return task;
}

Columns motionSeries(std::int32_t n, std::int32_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    // All columns draw from one generator in turn, so each column depends on the ones before it.
    Columns series(count, std::vector<float>(n));
    for (std::vector<float>& column : series) {
        double value = 0.0;
        for (float& sample : column) {
            // With coefficient 0.95 the series settles to a standard deviation of 0.05/√(1−0.9025)
            // ≈ 0.16.
            value = 0.95 * value + 0.05 * normal(random);
            sample = static_cast<float>(value);
        }
    }
    return series;
}

std::vector<float> linearDrift(std::int32_t n) {
    std::vector<float> drift(n);
    for (std::int32_t t = 0; t < n; ++t) drift[t] = static_cast<float>(t);
    return drift;
}

std::vector<float> constant(std::int32_t n, float value) {
    return std::vector<float>(n, value);
}

std::vector<float> globalSignal(std::int32_t n, std::uint32_t seed) {
    std::vector<float> signal = motionSeries(n, 1, seed).at(0);
    // Scaling by 350 turns the series' spread of about 0.16 into tens of scanner units around
    // 27,000.
    for (float& value : signal) value = static_cast<float>(27000.0 + 350.0 * double(value));
    return signal;
}

std::vector<float> cosineDrift(std::int32_t n, std::int32_t k) {
    std::vector<float> drift(n);
    for (std::int32_t t = 0; t < n; ++t) {
        // For k = 1 and n = 4, t = 0 gives cos(π/8) ≈ 0.924.
        drift[t] = static_cast<float>(std::cos(3.141592653589793 * k * (t + 0.5) / n));
    }
    return drift;
}

std::string exactSdmText(const Columns& columns, std::int32_t firstConfound) {
    // No columns give zero rows, and so a header with no data lines.
    const std::size_t rows = columns.empty() ? 0 : columns[0].size();
    std::string text =
        "FileVersion:            1\n\nNrOfPredictors:         " + std::to_string(columns.size()) +
        "\nNrOfDataPoints:         " + std::to_string(rows) +
        "\nIncludesConstant:       0\nFirstConfoundPredictor: " + std::to_string(firstConfound) +
        "\n\n";
    // Each column gets one "255 0 0 " group and one quoted name, P1, P2, … in order.
    for (std::size_t j = 0; j < columns.size(); ++j) text += "255 0 0 ";
    text += "\n";
    for (std::size_t j = 0; j < columns.size(); ++j) text += "\"P" + std::to_string(j + 1) + "\" ";
    text += "\n";
    for (std::size_t i = 0; i < rows; ++i) {
        for (const std::vector<float>& column : columns) {
            char field[40];
            // Nine significant digits are enough for any float to read back as the same float; the
            // leading space separates fields.
            std::snprintf(field, sizeof field, " %.9g", static_cast<double>(column[i]));
            text += field;
        }
        text += "\n";
    }
    return text;
}

std::vector<std::vector<float>> syntheticRun(std::int32_t voxels, const Columns& columns,
                                             float sigma, std::uint32_t seed) {
    std::mt19937 random(seed);
    const std::int32_t n = static_cast<std::int32_t>(columns.at(0).size());
    std::vector<std::vector<float>> volumes(n, std::vector<float>(voxels));
    for (std::int32_t i = 0; i < voxels; ++i) {
        // Voxels 3, 7, 11, … are background: baseline 50 and zero weights, so only noise moves
        // them.
        const bool background = i % 4 == 3;
        const double baseline = background ? 50.0 : 600.0 + 40.0 * (i % 7);
        // Each predictor moves the signal by some tens at most, whatever its own scale.
        std::vector<double> weights;
        for (const std::vector<float>& column : columns) {
            double range = 1.0;
            // The range is at least 1, so small columns are not blown up; a drift of 0 … 155 gets
            // a weight of 20·z/155.
            for (float value : column) range = std::max(range, std::fabs(double(value)));
            weights.push_back(background ? 0.0 : 20.0 * normal(random) / range);
        }
        for (std::int32_t t = 0; t < n; ++t) {
            double value = baseline + sigma * normal(random);
            for (std::size_t j = 0; j < columns.size(); ++j) value += weights[j] * columns[j][t];
            volumes[t][i] = static_cast<float>(value);
        }
    }
    return volumes;
}

float keptValue(const KeptResiduals& kept, std::size_t voxel, std::int32_t t) {
    const std::size_t lanes = KeptResiduals::kGroupVoxels;
    // Courses are stored kGroupVoxels to a group with their samples interleaved: voxel v is in
    // group v / lanes, and its sample t sits at t·lanes + v % lanes.
    return kept.group(voxel / lanes)[static_cast<std::size_t>(t) * lanes + voxel % lanes];
}

}  // namespace compare::test
