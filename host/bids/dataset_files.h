#pragma once
// The files that describe the derivative dataset as a whole, written by every participant job into
// the shared output folder: dataset_description.json (DatasetType "derivative", GeneratedBy
// quorvis and its version), summary.json (the columns of every summary table, which BIDS
// inheritance applies to each run's table and to the joined one) and .bidsignore (the logs).
// Jobs that start at once create each file once; a file that says something else stops the job
// before any run is touched.

#include <filesystem>
#include <string>

namespace host::bids {

std::string datasetDescriptionText();

// Creates or verifies the three files. Throws host::WriteError naming the file at fault.
void prepareOutputDataset(const std::filesystem::path& outputDir);

}  // namespace host::bids
