#pragma once
// Maps over the runs of a group, voxel by voxel, where the runs share a space: a template space
// (MNI152NLin2009cAsym, ...) on one grid. Runs in a subject's own space (T1w, T2w, or none) lie in
// different anatomies and are not combined. Per space:
//   group/space-<X>_desc-mean_stat-dtsnr_statmap.nii.gz   mean of tSNR(model 2) - tSNR(model 1)
//   group/space-<X>_desc-share_stat-fdr_statmap.nii.gz    share of runs where the F test is
//                                                          significant at the FDR level
//   group/space-<X>_desc-mean_stat-dbic_statmap.nii.gz    mean of BIC(model 2) - BIC(model 1)
// Non-finite values are left out of a voxel's mean; a voxel without any finite value is NaN.

#include <filesystem>
#include <string>
#include <vector>

namespace host::bids {

struct GroupMap {
    std::filesystem::path file;  // relative to the output folder
    std::size_t runs = 0;
};

// Whether runs in `space` may be combined voxel by voxel.
bool isTemplateSpace(const std::string& space);

// Writes the group maps of every template space whose runs share one grid; the runs of a space
// whose grids differ are named in `notes`. Throws std::runtime_error naming a statmap that cannot
// be read, host::WriteError naming a file that cannot be written.
std::vector<GroupMap> writeGroupMaps(const std::filesystem::path& outputDir,
                                     std::vector<std::string>& notes);

}  // namespace host::bids
