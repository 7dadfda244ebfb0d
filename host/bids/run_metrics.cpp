/*
 * Reduces the plug-in's saved maps to numbers for the summary. readMask turns a brain mask into
 * one byte per voxel after checking its grid against the run's. RunMetrics::mapSaved is called for
 * each saved map. On the first recognised map it builds the analysed-voxel set once and narrows it
 * by the mask. For the tSNR, dtSNR and dR2adj maps it keeps the finite values inside that set.
 * cells() then turns these values into medians, an interquartile range and a share, using
 * quantile.
 */
#include "host/bids/run_metrics.h"

#include <nifti1_io.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "host/bids/derivative_maps.h"
#include "host/services/run_summary.h"

namespace host::bids {
namespace {

// Lets unique_ptr free the NIfTI image on every path out, including the throws below.
struct ImageFreer {
    void operator()(nifti_image* image) const { nifti_image_free(image); }
};

// A voxel is kept only when it is analysed and its value is finite; `values` must have at least
// analysed.size() entries.
std::vector<float> finiteValues(const float* values, const std::vector<std::uint8_t>& analysed) {
    std::vector<float> kept;
    for (std::size_t i = 0; i < analysed.size(); ++i) {
        if (analysed[i] && std::isfinite(values[i])) kept.push_back(values[i]);
    }
    return kept;
}

}  // namespace

std::vector<std::uint8_t> readMask(const std::filesystem::path& path, const std::int32_t dims[3]) {
    // The second argument, 1, makes nifti_image_read load the voxel data as well as the header.
    std::unique_ptr<nifti_image, ImageFreer> image(nifti_image_read(path.string().c_str(), 1));
    if (!image) throw std::runtime_error(path.string() + ": cannot read the brain mask");
    // The nvox check also rejects an image with more than three dimensions, whose voxel count
    // exceeds nx * ny * nz.
    if (image->nx != dims[0] || image->ny != dims[1] || image->nz != dims[2] ||
        image->nvox != static_cast<std::size_t>(dims[0]) * dims[1] * dims[2]) {
        throw std::runtime_error(path.string() + ": the brain mask's grid is not the run's");
    }
    if (image->data == nullptr) throw std::runtime_error(path.string() + ": no mask data");
    std::vector<std::uint8_t> mask(image->nvox);
    for (std::size_t i = 0; i < image->nvox; ++i) {
        double value = 0.0;
        switch (image->datatype) {
            case DT_UINT8:
                value = static_cast<const std::uint8_t*>(image->data)[i];
                break;
            case DT_INT16:
                value = static_cast<const std::int16_t*>(image->data)[i];
                break;
            case DT_INT32:
                value = static_cast<const std::int32_t*>(image->data)[i];
                break;
            case DT_FLOAT32:
                value = static_cast<const float*>(image->data)[i];
                break;
            case DT_FLOAT64:
                value = static_cast<const double*>(image->data)[i];
                break;
            default:
                throw std::runtime_error(path.string() + ": the brain mask's data type (" +
                                         nifti_datatype_string(image->datatype) +
                                         ") is not one of uint8, int16, int32, float32, float64");
        }
        // Any nonzero value, including a negative or fractional one, counts as inside the mask.
        mask[i] = value != 0.0;
    }
    return mask;
}

double quantile(std::vector<float>& values, double q) {
    if (values.empty()) return std::nan("");
    std::sort(values.begin(), values.end());
    // For example, with 4 values and q = 0.5, position is 1.5, so the result is halfway between
    // the 2nd and 3rd sorted values. A single value gives position 0 and is returned as it is.
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    // Clamped because at q = 1 below is already the last index, so below + 1 would run past the
    // end.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return values[below] + fraction * (static_cast<double>(values[above]) - values[below]);
}

void RunMetrics::mapSaved(const SavedMap& saved) {
    const MapKind* kind = mapKindOf(std::filesystem::path(saved.path).filename().string());
    // A file name that is not one of the known maps is ignored.
    if (kind == nullptr) return;
    // The analysed set comes from the first recognised map's run and is reused for every later
    // map.
    if (!analysed_) {
        analysed_ = analysedVoxels(saved.run);
        if (maskPath_) {
            const std::vector<std::uint8_t> mask = readMask(*maskPath_, saved.run.geometry().dim);
            // A voxel stays analysed only when the mask is nonzero there as well.
            for (std::size_t i = 0; i < mask.size(); ++i) (*analysed_)[i] &= mask[i];
        }
        analysedCount_ = static_cast<std::size_t>(
            std::count(analysed_->begin(), analysed_->end(), std::uint8_t{1}));
    }
    std::vector<float> values = finiteValues(saved.map.values(), *analysed_);
    if (kind->statistic == "tsnr")
        (kind->model == kModel1Name ? tsnr1_ : tsnr2_) = std::move(values);
    if (kind->statistic == "dtsnr") dtsnr_ = std::move(values);
    if (kind->statistic == "dr2adj") dr2adj_ = std::move(values);
}

SummaryRow RunMetrics::cells() const {
    // quantile sorts its values, so it works on copies.
    std::vector<float> tsnr1 = tsnr1_, tsnr2 = tsnr2_, dtsnr = dtsnr_, dr2adj = dr2adj_;
    // The share is taken over all analysed voxels, not only those with a finite dtSNR, so a
    // non-finite voxel counts as not positive. For example, 600 positive out of 1000 analysed
    // voxels gives 0.6.
    const double positive = static_cast<double>(
        std::count_if(dtsnr.begin(), dtsnr.end(), [](float value) { return value > 0.0f; }));
    SummaryRow row;
    row["analysed_voxels"] = std::to_string(analysedCount_);
    row["median_tsnr_model1"] = cell(quantile(tsnr1, 0.5));
    row["median_tsnr_model2"] = cell(quantile(tsnr2, 0.5));
    row["median_dtsnr"] = cell(quantile(dtsnr, 0.5));
    // The spread between the upper and lower quartiles. For example, a lower quartile of 1.0 and
    // an upper quartile of 3.5 give 2.5. With no values, both quartiles are NaN, and so is the
    // result.
    row["iqr_dtsnr"] = cell(quantile(dtsnr, 0.75) - quantile(dtsnr, 0.25));
    row["share_dtsnr_positive"] =
        cell(analysedCount_ == 0 ? std::nan("") : positive / static_cast<double>(analysedCount_));
    row["median_dr2adj"] = cell(quantile(dr2adj, 0.5));
    return row;
}

}  // namespace host::bids
