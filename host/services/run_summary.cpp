/*
 * Builds the after-session summary: as a SaveListener it hears of each saved map and residual run,
 * computes statistics for each map over the analysed voxels and prints them as aligned tables. The
 * analysed-voxel mask comes from analysedVoxels and is cached together with the run's
 * volume-pointer array in maskRun_; runSaved clears that pointer so the next map rescans the run.
 * mapStatistics pairs each map value with its mask byte, and print formats every number through
 * summaryNumber.
 */
#include "host/services/run_summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <stdexcept>

namespace host {
namespace {

// Width of each right-aligned number column; the name column's width comes from nameWidth instead.
constexpr int kNumberWidth = 12;

// The longest of the heading and the names, plus a two-space gap: heading "map" with names "a.vmp"
// and "longer.vmp" gives 10 + 2 = 12.
std::size_t nameWidth(const std::string& heading, const std::vector<std::string>& names) {
    std::size_t width = heading.size();
    for (const std::string& name : names) width = std::max(width, name.size());
    return width + 2;
}

}  // namespace

// std::to_chars does not go through the C library's printf, whose output differs between Linux
// and Windows.
std::string summaryNumber(const std::optional<double>& value) {
    if (!value) return "-";
    char text[32];
    // The general format with precision 5 keeps five significant digits: 0.123456 prints "0.12346"
    // and 1234567 prints "1.2346e+06". Thirty-two characters hold any double in this form.
    const auto result =
        std::to_chars(text, text + sizeof text, *value, std::chars_format::general, 5);
    return std::string(text, result.ptr);
}

std::vector<std::uint8_t> analysedVoxels(const TimeCourses& run) {
    const std::size_t voxels = run.voxelsPerVolume();
    std::vector<std::uint8_t> analysed(voxels, 0);
    // With no volumes there is no minimum to take, so every voxel stays unanalysed.
    if (run.nrOfVolumes() == 0) return analysed;
    // A block of voxels at a time through every volume, so the running minima stay in the cache
    // while each volume contributes one contiguous stretch. The comparison is written as a
    // select so that it runs as vector code; a NaN compares false and never replaces a minimum.
    constexpr std::size_t kBlock = 8192;
    const float* const* volumes = run.volumes();
    // Sized for one block; a grid smaller than a block needs only that many floats, for example
    // 1000 voxels give 1000 floats and a single pass of the outer loop.
    std::vector<float> smallest(std::min(kBlock, voxels));
    for (std::size_t first = 0; first < voxels; first += kBlock) {
        const std::size_t count = std::min(kBlock, voxels - first);
        // The block's first volume seeds the minima, which is why the loop over volumes starts at
        // 1.
        std::copy_n(volumes[0] + first, count, smallest.begin());
        for (std::int32_t t = 1; t < run.nrOfVolumes(); ++t) {
            const float* volume = volumes[t] + first;
            float* minimum = smallest.data();
            for (std::size_t i = 0; i < count; ++i) {
                minimum[i] = minimum[i] > volume[i] ? volume[i] : minimum[i];
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            // A minimum that is NaN, seeded from the first volume, compares false here, so that
            // voxel is left out.
            analysed[first + i] = smallest[i] > contract::kIntensityFloor;
        }
    }
    return analysed;
}

MapStatistics mapStatistics(std::span<const float> values, std::span<const std::uint8_t> analysed) {
    if (values.size() != analysed.size()) {
        throw std::invalid_argument("map statistics: " + std::to_string(values.size()) +
                                    " values for a run of " + std::to_string(analysed.size()) +
                                    " voxels");
    }
    MapStatistics statistics;
    std::vector<float> finite;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Voxels outside the mask count nowhere, not even as non-finite values.
        if (!analysed[i]) continue;
        ++statistics.analysed;
        if (std::isfinite(values[i])) {
            finite.push_back(values[i]);
        } else {
            ++statistics.nonFinite;
        }
    }
    // With no finite value, minimum, median and maximum stay empty and print as "-".
    if (finite.empty()) return statistics;
    const auto [lowest, highest] = std::minmax_element(finite.begin(), finite.end());
    statistics.minimum = *lowest;
    statistics.maximum = *highest;
    const std::size_t middle = finite.size() / 2;
    // nth_element puts at index middle the value that sorting would put there, with every value
    // before it no larger; for an even count the lower middle value is then the largest of that
    // front part. For {4,1,3,2}: middle is 2, upper is 3, lower is 2, and the median is 2.5.
    std::nth_element(finite.begin(), finite.begin() + middle, finite.end());
    const double upper = finite[middle];
    if (finite.size() % 2 == 1) {
        statistics.median = upper;
    } else {
        const double lower = *std::max_element(finite.begin(), finite.begin() + middle);
        statistics.median = (lower + upper) / 2.0;
    }
    return statistics;
}

void RunSummary::mapSaved(const SavedMap& saved) {
    // The mask is taken at the first map of a run and kept for the maps after it.
    if (maskRun_ != saved.run.volumes()) {
        analysed_ = analysedVoxels(saved.run);
        maskRun_ = saved.run.volumes();
    }
    // The map is read as one value per voxel of the run, so it has the same length as the cached
    // mask.
    const std::span<const float> values(saved.map.values(), saved.run.voxelsPerVolume());
    addMap(saved.path, mapStatistics(values, analysed_));
}

void RunSummary::addMap(std::string path, MapStatistics statistics) {
    maps_.push_back(SummaryMapRow{std::move(path), statistics});
}

void RunSummary::addLines(const std::vector<std::string>& lines) {
    lines_.insert(lines_.end(), lines.begin(), lines.end());
}

void RunSummary::runSaved(const SavedRun& saved) {
    maskRun_ = nullptr;  // the plug-in changes the run's values around a run save
    runs_.push_back(saved);
}

void RunSummary::print(std::ostream& out) const {
    out << "\nSummary of the saved files (analysed voxels: those whose time course stays above "
        << summaryNumber(contract::kIntensityFloor) << ")\n";
    if (!maps_.empty()) {
        std::vector<std::string> names;
        for (const SummaryMapRow& row : maps_) names.push_back(row.path);
        const std::size_t width = nameWidth("map", names);
        // std::left stays set on the stream until changed, so std::right is restored before the
        // number columns.
        out << std::left << std::setw(static_cast<int>(width)) << "map" << std::right;
        for (const char* heading : {"analysed", "minimum", "median", "maximum", "non-finite"}) {
            out << std::setw(kNumberWidth) << heading;
        }
        out << "\n";
        for (const SummaryMapRow& row : maps_) {
            const MapStatistics& s = row.statistics;
            out << std::left << std::setw(static_cast<int>(width)) << row.path << std::right
                << std::setw(kNumberWidth) << s.analysed << std::setw(kNumberWidth)
                << summaryNumber(s.minimum) << std::setw(kNumberWidth) << summaryNumber(s.median)
                << std::setw(kNumberWidth) << summaryNumber(s.maximum) << std::setw(kNumberWidth)
                << s.nonFinite << "\n";
        }
    }
    if (!runs_.empty()) {
        std::vector<std::string> names;
        for (const SavedRun& run : runs_) names.push_back(run.fmrPath);
        // The heading is part of the width, so short run paths still leave room for "residual
        // run".
        const std::size_t width = nameWidth("residual run", names);
        out << std::left << std::setw(static_cast<int>(width)) << "residual run" << std::right
            << std::setw(kNumberWidth) << "volumes"
            << "  time courses\n";
        for (const SavedRun& run : runs_) {
            out << std::left << std::setw(static_cast<int>(width)) << run.fmrPath << std::right
                << std::setw(kNumberWidth) << run.volumes << "  " << run.stcPath << "\n";
        }
    }
    // The added lines come after both tables, whether or not either table was printed.
    for (const std::string& line : lines_) out << line << "\n";
    out.flush();
}

}  // namespace host
