/*
 * Builds the fixed contents of the derivative dataset's top-level files and passes each one, with
 * one shared advice text, to createOrVerify.
 */
#include "host/bids/dataset_files.h"

#include <nlohmann/json.hpp>

#include "host/bids/output_files.h"
#include "host/bids/summary_table.h"
#include "host/commands/version.h"

namespace host::bids {

std::string datasetDescriptionText() {
    // ordered_json keeps keys in insertion order, so every job produces the same bytes for this
    // file. GeneratedBy is a list holding one object.
    nlohmann::ordered_json description;
    description["Name"] = "Model comparison of confound designs";
    description["BIDSVersion"] = "1.9.0";
    description["DatasetType"] = "derivative";
    description["GeneratedBy"] = {{{"Name", "quorvis"},
                                   {"Version", kQuorvisVersion},
                                   {"Description",
                                    "voxel-wise comparison of two general-linear-model designs "
                                    "through the Tandrel plug-in"}}};
    return description.dump(2) + "\n";
}

void prepareOutputDataset(const std::filesystem::path& outputDir) {
    const std::string advice =
        "the output folder holds another dataset or the output of another version; choose an "
        "empty output folder or remove the file";
    // Each expected text is built only from constants, so concurrent jobs expect identical bytes
    // for every file.
    createOrVerify(outputDir / "dataset_description.json", datasetDescriptionText(), advice);
    createOrVerify(outputDir / "summary.json", summaryColumnsJson().dump(2) + "\n", advice);
    createOrVerify(outputDir / ".bidsignore", "logs/\ngroup/\n", advice);
}

}  // namespace host::bids
