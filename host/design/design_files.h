#pragma once
// A design on disk, three files side by side under <run>_<label>:
//   .sdm   the design matrix the plug-in reads (task columns, confounds from
//          FirstConfoundPredictor on, the constant last)
//   .tsv   the same matrix with a header row of column names, as other tools read designs
//   .json  the design's sidecar: every input, choice and column
// Numbers have nine significant digits, so each value reads back as the single-precision number
// it was computed as, and a model nested in another stays nested in the files.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "host/design/design_builder.h"

namespace host::design {

struct DesignFiles {
    std::filesystem::path sdm;
    std::filesystem::path tsv;
    std::filesystem::path json;
};

DesignFiles designFileNames(const std::filesystem::path& folder, const std::string& run,
                            const std::string& label);

// One value as the files hold it: "-1.23456789e+02" (so an SDM reader, which finds numbers by
// their decimal point and takes at most two characters before it, reads every value).
std::string designValue(double value);

std::string sdmText(const Design& design);
std::string tsvText(const Design& design);
nlohmann::ordered_json sidecarJson(const Design& design, const DesignInputs& inputs,
                                   const DesignFiles& files);

// Writes the three files, each atomically, creating the folder when needed. Throws
// host::WriteError naming the file that cannot be written, DesignError for a column name that an
// SDM file cannot hold (a double quote or line break).
DesignFiles writeDesign(const Design& design, const DesignInputs& inputs,
                        const std::filesystem::path& folder, const std::string& run);

}  // namespace host::design
