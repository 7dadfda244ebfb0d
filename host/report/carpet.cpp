/*
 * Builds the report's carpet plots. carpetVoxels picks a fixed row subsample of analysed voxels,
 * ordered by mean. carpetOf turns their time courses in a run into mean-removed percent values.
 * carpetRange picks a grey-scale limit, and carpetImage paints the rows. Passing one voxel list
 * and one range to several carpets keeps their rows and grey scales comparable.
 */
#include "host/report/carpet.h"

#include <algorithm>
#include <cmath>

#include "host/report/robust_range.h"

namespace host::report {

std::vector<std::size_t> carpetVoxels(std::span<const std::uint8_t> analysed,
                                      std::span<const float> meanImage) {
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < analysed.size(); ++i) {
        if (analysed[i]) all.push_back(i);
    }
    // Ceiling division: 1000 analysed voxels give step 3 and 334 rows; 400 or fewer give step 1
    // and keep every voxel.
    const std::size_t step = std::max<std::size_t>(1, (all.size() + kCarpetRows - 1) / kCarpetRows);
    std::vector<std::size_t> chosen;
    for (std::size_t k = 0; k < all.size(); k += step) chosen.push_back(all[k]);
    // Sorting after subsampling keeps the chosen voxels fixed; stable sorting keeps storage order
    // among equal means.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [&](std::size_t a, std::size_t b) { return meanImage[a] > meanImage[b]; });
    return chosen;
}

Carpet carpetOf(const TimeCourses& run, const std::vector<std::size_t>& voxels,
                std::span<const float> meanImage) {
    Carpet carpet;
    carpet.rows = static_cast<int>(voxels.size());
    carpet.volumes = run.nrOfVolumes();
    carpet.values.resize(voxels.size() * static_cast<std::size_t>(carpet.volumes));
    for (std::size_t row = 0; row < voxels.size(); ++row) {
        float* values = carpet.values.data() + row * static_cast<std::size_t>(carpet.volumes);
        double sum = 0.0;
        for (int t = 0; t < carpet.volumes; ++t) {
            values[t] = run.volumes()[t][voxels[row]];
            sum += values[t];
        }
        // The voxel's own mean over this run is removed, but the percent scale uses the mean
        // image. With mean image 200 and own mean 200, a value of 202 becomes (202 − 200) · 0.5 =
        // 1 %.
        const double own = carpet.volumes > 0 ? sum / carpet.volumes : 0.0;
        // A voxel whose mean image is 0 gets scale 0, so its row is flat at 0 instead of dividing
        // by zero.
        const double scale = meanImage[voxels[row]] != 0.0f ? 100.0 / meanImage[voxels[row]] : 0.0;
        for (int t = 0; t < carpet.volumes; ++t) {
            values[t] = static_cast<float>((values[t] - own) * scale);
        }
    }
    return carpet;
}

float carpetRange(const Carpet& carpet) {
    std::vector<float> magnitudes(carpet.values.size());
    std::transform(carpet.values.begin(), carpet.values.end(), magnitudes.begin(),
                   [](float v) { return std::fabs(v); });
    // When the percentile gives no value, or gives 0 for a flat carpet, the range becomes 1, so
    // carpetImage never divides by zero.
    const float range = percentile(std::move(magnitudes), 98.0).value_or(1.0f);
    return range > 0.0f ? range : 1.0f;
}

preview::Canvas carpetImage(const Carpet& carpet, float range) {
    // Columns are widened so the picture is near 300 pixels wide: 40 volumes give 7 pixels each
    // (280 wide); more than 150 volumes give 1 pixel each.
    const int columnWidth = std::max(1, 300 / std::max(carpet.volumes, 1));
    preview::Canvas canvas(carpet.volumes * columnWidth, carpet.rows, {0, 0, 0});
    for (int row = 0; row < carpet.rows; ++row) {
        for (int t = 0; t < carpet.volumes; ++t) {
            const float v = carpet.values[static_cast<std::size_t>(row) * carpet.volumes + t];
            const float level =
                std::isfinite(v) ? std::clamp(0.5f + 0.5f * v / range, 0.0f, 1.0f) : 0.5f;
            const auto grey = static_cast<std::uint8_t>(std::lround(255.0f * level));
            canvas.fillRect(t * columnWidth, row, columnWidth, 1, {grey, grey, grey});
        }
    }
    return canvas;
}

}  // namespace host::report
