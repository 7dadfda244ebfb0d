#pragma once
// The designs of one run in one call: the run's sidecars and timing, the events and confounds read
// once, each model built and written as <run>_<label>.sdm/.tsv/.json. Front ends (the command
// line, a per-run loop over a dataset) fill the request and report the result.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/design/design_builder.h"
#include "host/design/design_files.h"

namespace host::design {

struct ModelRequest {
    std::string label;       // e.g. "model-1"
    std::string expression;  // e.g. "task+motion=full"
    std::string option;      // names the expression in messages, e.g. "--model1"
};

struct RunDesignRequest {
    std::string run;        // the run's NIfTI file
    std::string events;     // empty: none
    std::string confounds;  // empty: none
    TimingChoices timing;
    HrfModel hrf = HrfModel::spm;
    std::vector<std::string> conditions;  // empty: all
    NaFill naFill = NaFill::zero;
    std::vector<ModelRequest> models;
    std::filesystem::path outDir;
};

struct RunDesignResult {
    std::string runName;  // the file names' start: the run's name without _bold and ending
    RunTiming timing;
    std::vector<std::string> conditions;
    std::vector<Design> designs;
    std::vector<DesignFiles> files;
    std::vector<std::string> notes;  // timing and design notes, and whether the first model is
                                     // nested in each later one
};

// The run's name for its design files: its file name without .nii/.nii.gz and a final "_bold".
std::string runName(const std::filesystem::path& run);

// How a front end reads a run's header (the host reads NIfTI headers; tests make them up).
using RunHeaderReader = std::function<RunHeader(const std::string& run)>;

// Every model is parsed before anything is read, and every design built before anything is
// written. Throws DesignError, host::WriteError, or what `readHeader` throws.
RunDesignResult designRun(const RunDesignRequest& request, const RunHeaderReader& readHeader);

}  // namespace host::design
