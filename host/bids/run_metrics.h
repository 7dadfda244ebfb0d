#pragma once
// What a run's comparison found, in numbers for the summary table: it hears the plug-in's maps as
// they are saved and keeps their values over the analysed voxels (the plug-in's rule, narrowed to
// the run's brain mask when there is one), then gives their medians, spread and shares.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/bids/summary_table.h"
#include "host/services/save_listener.h"

namespace host::bids {

// The mask as one byte per voxel, 1 inside. Throws std::runtime_error naming the file when it
// cannot be read or its grid is not `dims`.
std::vector<std::uint8_t> readMask(const std::filesystem::path& path, const std::int32_t dims[3]);

// The q-quantile (0 <= q <= 1) of the values, interpolating linearly between order statistics
// (the median of an even count is the mean of the middle two); NaN when there are none. Sorts.
double quantile(std::vector<float>& values, double q);

class RunMetrics : public SaveListener {
  public:
    explicit RunMetrics(std::optional<std::filesystem::path> mask) : maskPath_(std::move(mask)) {}

    std::string role() const override { return "run summary"; }
    void mapSaved(const SavedMap& saved) override;
    void runSaved(const SavedRun&) override {}

    // analysed_voxels, median_tsnr_model1/2, median_dtsnr, iqr_dtsnr, share_dtsnr_positive,
    // median_dr2adj.
    SummaryRow cells() const;

  private:
    std::optional<std::filesystem::path> maskPath_;
    std::optional<std::vector<std::uint8_t>> analysed_;
    std::size_t analysedCount_ = 0;
    std::vector<float> tsnr1_, tsnr2_, dtsnr_, dr2adj_;
};

}  // namespace host::bids
