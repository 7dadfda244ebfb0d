#pragma once
// The summary quorvis prints after a session that saved files: for each map, what it holds over
// the voxels the plug-in analysed (count, minimum, median, maximum and the values that are not
// finite), and each residual run with its number of volumes. Background voxels hold 0 in every
// map, so statistics over the whole grid would say little; the plug-in analyses a voxel when its
// time course stays above a fixed intensity, and the host applies the same rule to the run as it
// was when the map was saved. A plug-in changes the run's values only around a run save, so the
// mask is taken at the first map after a run save (or at the first map) and serves the maps after
// it: the run is scanned once, not once per map.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "contract/intensity_floor.h"
#include "host/run/time_courses.h"
#include "host/services/save_listener.h"

namespace host {

// One byte per voxel (linear index), 1 where the plug-in analyses the voxel: where the smallest
// value of its time course, taken as the plug-in takes it, exceeds contract::kIntensityFloor.
std::vector<std::uint8_t> analysedVoxels(const TimeCourses& run);

struct MapStatistics {
    std::size_t analysed = 0;   // voxels the plug-in analysed
    std::size_t nonFinite = 0;  // of those, values that are NaN or infinite
    // Over the finite values of the analysed voxels; none when there is no such value. The median
    // of an even count is the mean of the two middle values.
    std::optional<double> minimum;
    std::optional<double> median;
    std::optional<double> maximum;
};

// Statistics of `values` over the voxels marked in `analysed` (both one entry per voxel). Throws
// std::invalid_argument when the sizes differ.
MapStatistics mapStatistics(std::span<const float> values, std::span<const std::uint8_t> analysed);

// A number as the summary prints it: five significant digits, the same on every platform; "-"
// for none. Pages that quote the summary use it too, so their numbers read the same.
std::string summaryNumber(const std::optional<double>& value);

// One saved map of the summary: its file and its statistics.
struct SummaryMapRow {
    std::string path;
    MapStatistics statistics;
};

class RunSummary : public SaveListener {
  public:
    std::string role() const override { return "summary"; }
    void mapSaved(const SavedMap& saved) override;
    void runSaved(const SavedRun& saved) override;

    // A map the host wrote itself, beside those of the plug-in.
    void addMap(std::string path, MapStatistics statistics);
    // Lines printed after the tables, in the order added.
    void addLines(const std::vector<std::string>& lines);

    bool empty() const { return maps_.empty() && runs_.empty() && lines_.empty(); }
    // The rows in the order the files were saved, and the added lines.
    const std::vector<SummaryMapRow>& maps() const { return maps_; }
    const std::vector<SavedRun>& runs() const { return runs_; }
    const std::vector<std::string>& lines() const { return lines_; }
    // A table of the maps and one of the residual runs, in the order they were saved, then the
    // added lines; a table without rows is left out. Numbers have five significant digits.
    void print(std::ostream& out) const;

  private:
    std::vector<SummaryMapRow> maps_;
    std::vector<SavedRun> runs_;
    std::vector<std::string> lines_;
    const float* const* maskRun_ = nullptr;  // the run analysed_ was taken from
    std::vector<std::uint8_t> analysed_;
};

}  // namespace host
