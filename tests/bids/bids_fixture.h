#pragma once
// A small preprocessed BIDS dataset for the dataset tests: per run a reduced demo run as the
// preprocessed BOLD (its seed recorded in the sidecar), a brain mask, a confounds table with
// framewise displacement, events in the raw tree, and designs made from the demo run itself, so
// the comparison runs through the real plug-in in milliseconds.

#include <filesystem>
#include <string>
#include <vector>

#include "host/bids/run_comparison.h"

namespace bids_test {

struct FixtureRun {
    std::string subject;
    std::string session;  // empty: none
    std::string task;
    int run = 1;
    std::string space = "MNI152NLin2009cAsym";
};

// sub-01 (2 runs), sub-02 (ses-1 and ses-2, 2 runs each), sub-03 (2 runs), task "nback".
std::vector<FixtureRun> standardRuns();

// Writes the dataset under `root` (raw files) and root/derivatives/fmriprep; returns the
// preprocessed BOLD paths in order.
std::vector<std::filesystem::path> writeFixtureDataset(const std::filesystem::path& root,
                                                       const std::vector<FixtureRun>& runs);

// Designs for a fixture run: the demo run's task model and full model, remade from the seed its
// sidecar records. The last run of the standard set has a mean framewise displacement of 0.7 mm,
// the others 0.12 mm.
host::bids::DesignMaker fixtureDesigns();

}  // namespace bids_test
