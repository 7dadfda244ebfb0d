/*
 * Builds voxel-by-voxel group maps from the runs' float32 statmaps. For each entry of
 * kCombinations, statmapsBySpace finds matching statmaps in the participant folders, grouped by
 * template space and sorted by path. writeGroupMaps reads each group, checks that every image
 * shares the first one's grid, and then either adds a note or writes one gzipped NIfTI-1 file
 * whose values come from combine and whose header comes from niftiBytes on the first image's
 * geometry. Each written map is returned with its run count.
 */
#include "host/bids/group_maps.h"

#include <nifti1_io.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#include "host/bids/bids_name.h"
#include "host/bids/derivative_maps.h"
#include "host/bids/output_files.h"

namespace host::bids {
namespace {

namespace fs = std::filesystem;

// Makes the unique_ptr release images with nifti_image_free, so images already read are freed even
// when a later read throws.
struct ImageFreer {
    void operator()(nifti_image* image) const { nifti_image_free(image); }
};
using Image = std::unique_ptr<nifti_image, ImageFreer>;

struct Combination {
    const char* statistic;  // the runs' statmaps: stat-<statistic>, with desc when given
    const char* desc;
    const char* groupDesc;
    const char* groupStat;
    // Chooses the per-voxel rule in combine: the fraction of finite values above zero, or the
    // plain mean.
    bool share;  // the share of runs with a value above 0, else the mean
};

// statistic and desc select the input statmaps; groupDesc and groupStat name the output, so "F"
// with desc "fdr" becomes space-X_desc-share_stat-fdr_statmap.nii.gz.
constexpr Combination kCombinations[] = {
    {"dtsnr", "", "mean", "dtsnr", false},
    {"F", "fdr", "share", "fdr", true},
    {"dbic", "", "mean", "dbic", false},
};

Image readFloat(const fs::path& path) {
    // The second argument asks nifti_image_read for the voxel data as well; only float32 is
    // accepted because combine reads the data as float without conversion.
    Image image(nifti_image_read(path.string().c_str(), 1));
    if (!image || image->datatype != DT_FLOAT32 || image->data == nullptr) {
        throw std::runtime_error(path.string() + ": cannot be read as a float32 statmap");
    }
    return image;
}

bool sameGrid(const nifti_image& a, const nifti_image& b) {
    // Grids match when the x, y and z sizes are equal and each of the 12 sform entries differs by
    // at most 1e-4.
    if (a.nx != b.nx || a.ny != b.ny || a.nz != b.nz) return false;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (std::fabs(a.sto_xyz.m[r][c] - b.sto_xyz.m[r][c]) > 1e-4f) return false;
        }
    }
    return true;
}

// The NIfTI-1 single file of `values` on `grid`'s geometry, without intent.
std::string niftiBytes(const nifti_image& grid, const std::vector<float>& values,
                       const std::string& description) {
    // Geometry comes from `grid`; the fields below then force a single float32 volume with no
    // scaling, intent or display range.
    nifti_1_header header = nifti_convert_nim2nhdr(&grid);
    header.dim[0] = 3;
    header.dim[4] = 1;
    header.datatype = DT_FLOAT32;
    header.bitpix = 32;
    header.intent_code = NIFTI_INTENT_NONE;
    header.intent_p1 = header.intent_p2 = header.intent_p3 = 0.0f;
    header.scl_slope = 1.0f;
    header.scl_inter = 0.0f;
    header.cal_min = header.cal_max = 0.0f;
    // 352 is the 348-byte NIfTI-1 header plus the 4 extension bytes appended below, so the data
    // follows them directly.
    header.vox_offset = 352.0f;
    std::memset(header.descrip, 0, sizeof header.descrip);
    // After the memset, copying at most size-1 bytes keeps the field zero-terminated; longer
    // descriptions are cut.
    std::strncpy(header.descrip, description.c_str(), sizeof header.descrip - 1);
    // "n+1" marks header and data in one file.
    std::memcpy(header.magic, "n+1\0", 4);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(4, '\0');  // no extensions
    bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
    return bytes;
}

// Per voxel, only finite values count: values 2, NaN and 4 give a mean of 3; with share, -1, 0 and
// 3 give 1/3.
std::vector<float> combine(const std::vector<Image>& images, bool share) {
    const std::size_t voxels = images.front()->nvox;
    std::vector<float> result(voxels);
    for (std::size_t i = 0; i < voxels; ++i) {
        double sum = 0.0;
        std::size_t count = 0;
        for (const Image& image : images) {
            const float value = static_cast<const float*>(image->data)[i];
            if (!std::isfinite(value)) continue;
            sum += share ? (value > 0.0f ? 1.0 : 0.0) : value;
            ++count;
        }
        result[i] =
            count == 0 ? std::nanf("") : static_cast<float>(sum / static_cast<double>(count));
    }
    return result;
}

// Statmaps of one statistic by space, in path order.
std::map<std::string, std::vector<fs::path>> statmapsBySpace(const fs::path& outputDir,
                                                             const Combination& combination) {
    std::map<std::string, std::vector<fs::path>> found;
    for (auto it = fs::recursive_directory_iterator(outputDir);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        // At the top level only sub- folders are entered; deeper folders, dot-named ones included,
        // are all searched.
        if (it->is_directory() && it.depth() == 0 && name.rfind("sub-", 0) != 0) {
            it.disable_recursion_pending();
            continue;
        }
        const auto parsed = parseBidsName(name);
        if (!parsed || parsed->suffix != "statmap" || parsed->extension != ".nii.gz") continue;
        if (parsed->get("stat") != combination.statistic ||
            parsed->get("desc").value_or("") != combination.desc) {
            continue;
        }
        const auto space = parsed->get("space");
        // Statmaps without a space entity or in a subject's own space are dropped.
        if (space && isTemplateSpace(*space)) found[*space].push_back(it->path());
    }
    // Path order per space makes the inputs and their count repeatable across runs.
    for (auto& [space, paths] : found) std::sort(paths.begin(), paths.end());
    return found;
}

}  // namespace

bool isTemplateSpace(const std::string& space) {
    // Any space other than these four counts as a template space, including names it does not
    // know.
    return space != "T1w" && space != "T2w" && space != "fsnative" && space != "boldref";
}

std::vector<GroupMap> writeGroupMaps(const fs::path& outputDir, std::vector<std::string>& notes) {
    std::vector<GroupMap> written;
    for (const Combination& combination : kCombinations) {
        for (const auto& [space, paths] : statmapsBySpace(outputDir, combination)) {
            std::vector<Image> images;
            // A single unreadable statmap throws and ends the whole call, not just this space.
            for (const fs::path& path : paths) images.push_back(readFloat(path));
            bool shared = true;
            for (const Image& image : images) shared = shared && sameGrid(*images.front(), *image);
            // A space whose grids differ gets a note and no file; the other spaces are still
            // written.
            if (!shared) {
                notes.push_back("space " + space +
                                ": the runs' grids differ, so there are no "
                                "group maps of " +
                                combination.statistic);
                continue;
            }
            const fs::path file =
                fs::path("group") / ("space-" + space + "_desc-" + combination.groupDesc +
                                     "_stat-" + combination.groupStat + "_statmap.nii.gz");
            // For example "mean of 12 runs", stored in the header's description field.
            const std::string description = std::string(combination.groupDesc) + " of " +
                                            std::to_string(paths.size()) + " runs";
            writeIfChanged(outputDir / file,
                           gzipBytes(niftiBytes(*images.front(), combine(images, combination.share),
                                                description)));
            written.push_back({file, paths.size()});
        }
    }
    return written;
}

}  // namespace host::bids
