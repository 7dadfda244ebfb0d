#pragma once
// The comparison's maps as a derivative dataset names them. The plug-in saves its maps beside the
// two designs under names made from the designs' names; each becomes
//   <run entities>[_desc-<model>]_stat-<statistic>_statmap.nii.gz
// (desc-model1 / desc-model2 for a map of one model, desc-fdr for the F map at the FDR threshold,
// no desc for a map of model 2 against model 1) with a JSON sidecar saying what it holds.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/bids/bids_name.h"

namespace host::bids {

// The names the designs have in the working folder, so the plug-in's map names are known.
inline constexpr const char* kModel1Name = "model1";
inline constexpr const char* kModel2Name = "model2";

struct MapKind {
    std::string savedName;    // the plug-in's file name in the working folder
    std::string model;        // "model1", "model2", "fdr", or empty for a difference or test
    std::string statistic;    // tsnr, r2adj, dtsnr, dr2adj, F, ...
    std::string description;  // for the sidecar
};

// Every map a comparison of the two designs saves: the plug-in's in the order it saves them, then
// those of the statistics.
const std::vector<MapKind>& comparisonMaps();
// The kind of a saved map by its file name; none for a file that is no comparison map.
const MapKind* mapKindOf(const std::string& savedName);

// "<run>[_desc-<model>]_stat-<statistic>_statmap.nii.gz".
std::string statmapName(const BidsName& run, const MapKind& kind);

// Writes the saved map (a NIfTI-1 single file) gzip-compressed as the derivative statmap, and its
// sidecar with `about` merged in. Files whose bytes are already in place are left alone. Throws
// host::WriteError naming the file.
void writeStatmap(const std::filesystem::path& saved, const std::filesystem::path& statmap,
                  const MapKind& kind, const nlohmann::ordered_json& about);

// The bytes of a gzip stream of `bytes` (no name, no time stamp: the same input always gives the
// same file).
std::string gzipBytes(const std::string& bytes);

}  // namespace host::bids
