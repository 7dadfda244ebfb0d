/*
 * Turns a made demo run into the three text files a BIDS run and its preprocessing carry: the
 * events table, the confounds table and the JSON sidecar. confoundsText gathers named columns of
 * optional values, so a missing value prints as n/a. The columns are tissue means from the run's
 * masks, DVARS from volume-to-volume changes, motion measures from run.motion, random CompCor-like
 * series and a cosine basis. It writes a header row of names and then one row per volume. The
 * CompCor series come from their own random stream, seeded from the given seed, so the time
 * courses are never touched.
 */
#include "demo/bids_run_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>

#include "demo/random.h"

namespace demo {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// A rotation of θ radians moves a point on this sphere by 50·θ mm, so a 0.01 rad change counts as
// 0.5 mm of displacement.
constexpr double kHeadRadius = 50.0;  // mm: rotations become displacements on this sphere
constexpr double kHighPassSeconds = 128.0;

using Series = std::vector<std::optional<double>>;  // none: n/a

struct Column {
    std::string name;
    Series values;
};

// std::to_chars without a format writes the shortest text that reads back to the same double, so
// 20.0 prints as "20" and 0.5 as "0.5".
std::string number(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

Series present(const std::vector<double>& values) {
    return Series(values.begin(), values.end());
}

// Entry 0 and any entry next to a missing value stay empty, which is where the table's first-row
// n/a cells come from.
Series derivative(const Series& values) {
    Series result(values.size());
    for (std::size_t t = 1; t < values.size(); ++t) {
        if (values[t] && values[t - 1]) result[t] = *values[t] - *values[t - 1];
    }
    return result;
}

// A missing value stays missing instead of becoming 0.
Series squared(const Series& values) {
    Series result(values.size());
    for (std::size_t t = 0; t < values.size(); ++t) {
        if (values[t]) result[t] = *values[t] * *values[t];
    }
    return result;
}

// A series with its derivative, their squares, named as the preprocessing names them.
void addExpanded(std::vector<Column>& columns, const std::string& name, const Series& values) {
    const Series slope = derivative(values);
    columns.push_back({name, values});
    columns.push_back({name + "_derivative1", slope});
    columns.push_back({name + "_derivative1_power2", squared(slope)});
    columns.push_back({name + "_power2", squared(values)});
}

// The mean of the run over the voxels of `mask`, volume by volume.
std::vector<double> meanOver(const DemoRun& run, const std::function<bool(std::size_t)>& mask) {
    const std::size_t voxels = run.geometry.voxelCount();
    std::vector<double> means(static_cast<std::size_t>(run.geometry.volumes), 0.0);
    for (std::size_t t = 0; t < means.size(); ++t) {
        const float* volume = run.timeCourses.data() + voxels * t;
        double sum = 0.0;
        std::size_t count = 0;
        for (std::size_t v = 0; v < voxels; ++v) {
            if (mask(v)) {
                sum += volume[v];
                ++count;
            }
        }
        // With an empty mask the mean is 0 for every volume, with no division by zero.
        means[t] = count == 0 ? 0.0 : sum / static_cast<double>(count);
    }
    return means;
}

// DVARS over the head (root mean square of the change from the previous volume), and the same
// divided by its median, as the standardised DVARS is about 1 on calm volumes.
std::pair<Series, Series> dvars(const DemoRun& run) {
    const std::size_t voxels = run.geometry.voxelCount();
    const auto volumes = static_cast<std::size_t>(run.geometry.volumes);
    Series raw(volumes);
    std::vector<double> values;
    // Volume 0 has no previous volume, so raw[0] and standardised[0] stay empty and print as n/a.
    for (std::size_t t = 1; t < volumes; ++t) {
        const float* now = run.timeCourses.data() + voxels * t;
        const float* before = now - voxels;
        double sum = 0.0;
        std::size_t count = 0;
        for (std::size_t v = 0; v < voxels; ++v) {
            if (!run.tissue[v]) continue;
            const double change = static_cast<double>(now[v]) - before[v];
            sum += change * change;
            ++count;
        }
        // The count is clamped to 1 so a run with no tissue voxels gives a DVARS of 0 instead of
        // dividing by zero.
        raw[t] = std::sqrt(sum / static_cast<double>(std::max<std::size_t>(count, 1)));
        values.push_back(*raw[t]);
    }
    // This takes the element at index size/2, which is the upper median when the count is even.
    // For 9 values (10 volumes) it is index 4.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    const double median = values[values.size() / 2];
    Series standardised(volumes);
    for (std::size_t t = 1; t < volumes; ++t) standardised[t] = *raw[t] / median;
    return {raw, standardised};
}

// Smooth random series of unit RMS, standing in for CompCor components.
std::vector<double> component(Random& random, std::size_t volumes) {
    // This is a first-order autoregressive series: each value keeps 0.8 of the previous level plus
    // new normal noise, so neighbouring volumes are correlated.
    std::vector<double> series(volumes, 0.0);
    double level = 0.0;
    double squares = 0.0;
    for (double& value : series) {
        level = 0.8 * level + random.normal();
        value = level;
        squares += value * value;
    }
    // Dividing by the root mean square makes the series' RMS exactly 1. The division is not
    // guarded, but every volume adds to the sum of squares.
    for (double& value : series) value /= std::sqrt(squares / static_cast<double>(volumes));
    return series;
}

}  // namespace

std::string eventsText(const DemoRun& run) {
    std::string text = "onset\tduration\ttrial_type\tresponse_time\n";
    const double end = run.geometry.volumes * run.geometry.repetitionTime;
    // Task blocks alternate with rest blocks of the same length, starting with rest. For 100
    // volumes at TR 2 s (200 s) and 20 s blocks, the onsets are 20, 60, 100, 140 and 180.
    for (double onset = run.blockSeconds; onset < end; onset += 2 * run.blockSeconds) {
        text += number(onset) + "\t" + number(run.blockSeconds) + "\ttask\tn/a\n";
    }
    return text;
}

std::string confoundsText(const DemoRun& run, std::uint64_t seed) {
    const auto volumes = static_cast<std::size_t>(run.geometry.volumes);
    std::vector<Column> columns;
    addExpanded(columns, "global_signal",
                present(meanOver(run, [&](std::size_t v) { return run.tissue[v] != 0; })));
    addExpanded(columns, "csf",
                present(meanOver(run, [&](std::size_t v) { return run.edge[v] != 0; })));
    addExpanded(columns, "white_matter", present(meanOver(run, [&](std::size_t v) {
                    return run.tissue[v] && !run.edge[v] && !run.activated[v];
                })));
    const auto [raw, standardised] = dvars(run);
    columns.push_back({"std_dvars", standardised});
    columns.push_back({"dvars", raw});

    // Motion in the preprocessing's units: translations in mm, rotations in radians.
    std::array<Series, 6> motion;
    for (int k = 0; k < 6; ++k) {
        std::vector<double> values = run.motion[k];
        if (k >= 3) {
            // Indices 3 to 5 are the rotations, which are converted from degrees to radians.
            for (double& value : values) value *= kDegree;
        }
        motion[k] = present(values);
    }
    Series displacement(volumes);
    Series rmsd(volumes);
    // The loop starts at volume 1, so both framewise measures are n/a in row 0. Every motion value
    // is present, so the dereferences always hold a value.
    for (std::size_t t = 1; t < volumes; ++t) {
        double sum = 0.0;
        double squares = 0.0;
        for (int k = 0; k < 6; ++k) {
            const double change =
                (*motion[k][t] - *motion[k][t - 1]) * (k >= 3 ? kHeadRadius : 1.0);
            // Framewise displacement is the sum of the absolute changes, with rotations already
            // turned into millimetres by the head radius.
            sum += std::fabs(change);
            squares += change * change;
        }
        displacement[t] = sum;
        // The RMSD is the root mean square of the same six changes in mm.
        rmsd[t] = std::sqrt(squares / 6.0);
    }
    columns.push_back({"framewise_displacement", displacement});
    columns.push_back({"rmsd", rmsd});

    // XOR with a fixed constant gives this stream a seed different from the run's own, so its
    // draws do not repeat the run's noise.
    Random random(seed ^ 0x9e3779b97f4a7c15ull);  // a stream of its own: the run stays as it is
    for (const char* kind : {"t_comp_cor_", "c_comp_cor_", "w_comp_cor_", "a_comp_cor_"}) {
        // The anatomical CompCor gets 5 components and the other kinds get 3 each, for 14 columns
        // named like t_comp_cor_00.
        const int count = std::string(kind) == "a_comp_cor_" ? 5 : 3;
        for (int c = 0; c < count; ++c) {
            columns.push_back({kind + std::string(c < 10 ? "0" : "") + std::to_string(c),
                               present(component(random, volumes))});
        }
    }
    // The discrete cosine basis of a high-pass filter at 1/128 Hz, without its constant.
    const double seconds = static_cast<double>(volumes) * run.geometry.repetitionTime;
    // The count is 2·duration/128 − 1, with at least one. For 200 volumes at 2 s (400 s),
    // 2·400/128 is 6.25, which gives 6 − 1 = 5 cosines.
    const int cosines = std::max(1, static_cast<int>(2.0 * seconds / kHighPassSeconds) - 1);
    for (int k = 1; k <= cosines; ++k) {
        std::vector<double> basis(volumes);
        for (std::size_t t = 0; t < volumes; ++t) {
            // This is the orthonormal DCT-II basis vector of order k, sampled at the volume
            // centres t + 0.5.
            basis[t] = std::sqrt(2.0 / static_cast<double>(volumes)) *
                       std::cos(3.14159265358979323846 / static_cast<double>(volumes) *
                                (static_cast<double>(t) + 0.5) * k);
        }
        columns.push_back(
            {std::string("cosine") + (k <= 10 ? "0" : "") + std::to_string(k - 1), present(basis)});
    }
    static constexpr const char* kMotionNames[6] = {"trans_x", "trans_y", "trans_z",
                                                    "rot_x",   "rot_y",   "rot_z"};
    for (int k = 0; k < 6; ++k) addExpanded(columns, kMotionNames[k], motion[k]);

    std::string text;
    // The header row is tab-separated names in the order the columns were pushed. Every column has
    // one entry per volume, which the row loop below relies on.
    for (std::size_t c = 0; c < columns.size(); ++c) text += (c ? "\t" : "") + columns[c].name;
    text += "\n";
    for (std::size_t t = 0; t < volumes; ++t) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::optional<double>& value = columns[c].values[t];
            text += (c ? "\t" : "") + (value ? number(*value) : std::string("n/a"));
        }
        text += "\n";
    }
    return text;
}

std::string sidecarText(const DemoRun& run) {
    // Only RepetitionTime comes from the run. The echo time and the other keys are fixed text.
    return "{\n  \"TaskName\": \"blocks\",\n  \"RepetitionTime\": " +
           number(run.geometry.repetitionTime) +
           ",\n  \"EchoTime\": 0.03,\n  \"SkullStripped\": false,\n"
           "  \"Description\": \"Tandrel demo run: a block design with head motion\"\n}\n";
}

}  // namespace demo
