#pragma once
// The demo study (make_demo_data --bids-dataset) at a small size for the dataset tests, and
// designs for its runs made from the demo runs themselves (the task model and the full model of
// each run, remade from its seed), so the comparison runs through the real plug-in in
// milliseconds without the design builder.

#include <filesystem>
#include <vector>

#include "host/bids/run_comparison.h"

namespace bids_test {

// Writes the study (8 runs of 12 x 12 x 6 voxels and 40 volumes) under `root`; returns the
// preprocessed BOLD files in order.
std::vector<std::filesystem::path> writeFixtureDataset(const std::filesystem::path& root);

// Designs for the runs of a study written by writeFixtureDataset. The last run has a mean
// framewise displacement of 0.7 mm, the others 0.12 mm.
host::bids::DesignMaker fixtureDesigns();

}  // namespace bids_test
