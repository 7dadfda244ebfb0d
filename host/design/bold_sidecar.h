#pragma once
// The metadata of a BIDS run from its JSON sidecars, by BIDS inheritance: every *_<suffix>.json
// whose entities all belong to the run's file name applies, from the dataset's top folder (the
// one holding dataset_description.json) down to the run's own folder; a nearer file overrides a
// farther one key by key. Outside a dataset only the run's own folder is searched.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace host::design {

struct BoldSidecar {
    nlohmann::json metadata = nlohmann::json::object();  // the merged keys
    std::vector<std::string> files;                      // the sidecars applied, farthest first
};

// The run's file name without its folder and its .nii / .nii.gz ending.
std::string runStem(const std::filesystem::path& run);

// The merged sidecars of `run` (none found: empty metadata, no files). Throws DesignError naming
// the file for a sidecar that is not a JSON object, and naming both for two sidecars that apply
// at one level (BIDS forbids that).
BoldSidecar readBoldSidecar(const std::filesystem::path& run);

}  // namespace host::design
