#pragma once
// The good inputs of a comparison end to end: a small generated run and its two designs, written
// into a folder as run.nii.gz, task.sdm (model 1) and full.sdm (model 2).

#include <filesystem>

namespace hardening {

void writeComparisonInputs(const std::filesystem::path& folder, int dimX, int dimY, int dimZ,
                           int volumes);

}  // namespace hardening
