#pragma once
// The demo data set on disk, all in one folder under a common prefix: the run as NIfTI with the
// BIDS-like files a researcher has for a run (events, confounds table, JSON sidecar), and two
// ready-made designs as SDM files.

#include <filesystem>
#include <string>

#include "demo/demo_run.h"

namespace demo {

struct DemoFiles {
    std::filesystem::path run;        // <prefix>_bold.nii.gz
    std::filesystem::path taskModel;  // <prefix>_task.sdm, model 1
    std::filesystem::path fullModel;  // <prefix>_full.sdm, model 2
    std::filesystem::path events;     // <prefix>_events.tsv
    std::filesystem::path confounds;  // <prefix>_desc-confounds_timeseries.tsv
    std::filesystem::path sidecar;    // <prefix>_bold.json
};

// Writes a text file atomically. Throws host::WriteError naming the path.
void writeText(const std::filesystem::path& path, const std::string& text);

DemoFiles demoFileNames(const std::filesystem::path& folder, const std::string& prefix);

// Makes the demo run and writes its files, creating the folder when needed; each file is
// complete or absent. Throws std::invalid_argument for bad options or a prefix that is empty or
// holds a path separator, std::runtime_error naming the path when a file cannot be written.
DemoFiles writeDemoData(const DemoOptions& options, const std::filesystem::path& folder,
                        const std::string& prefix);

}  // namespace demo
