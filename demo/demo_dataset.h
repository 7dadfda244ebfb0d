#pragma once
// A small study as a lab has it after preprocessing, made from demo runs: three subjects (the
// second with two sessions), two runs of the block task in each session. The raw tree holds what
// a comparison reads from it (the events, the dataset description, the participants table); the
// preprocessing's tree (derivatives/fmriprep) holds per run the preprocessed BOLD in a template
// space, its brain mask, its confounds table (the usual columns, n/a in the first row of the
// derivatives) and its sidecar with RepetitionTime and StartTime (slice-timing corrected).

#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_run.h"

namespace demo {

struct DatasetRun {
    std::string subject;
    std::string session;  // empty: none
    int run = 1;
};

// The study's runs: run-1 and run-2 of each subject, sub-02 in two sessions (ses-1, ses-2) and the
// others in none; 3 subjects give sub-01, sub-02 (4 runs) and sub-03.
std::vector<DatasetRun> datasetRuns(int subjects = 3);

// Writes the study of `subjects` subjects (1 ... 999) under `root`; each run is a demo run of
// `options`'s size with a seed of its own (options.seed plus the run's index). Returns the
// preprocessed BOLD files in order. Throws std::invalid_argument for a subject count out of range,
// otherwise as writeDemoData does.
std::vector<std::filesystem::path> writeDemoDataset(const DemoOptions& options,
                                                    const std::filesystem::path& root,
                                                    int subjects = 3);

}  // namespace demo
