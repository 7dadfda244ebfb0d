/*
 * Writes the single-folder demo set: the NIfTI run, two SDM designs and the three BIDS-style text
 * files, all named from one prefix by demoFileNames. writeDemoData checks the prefix, makes the
 * run, creates the folder and then writes each file in turn, and writeText routes every text file
 * through host::AtomicFile.
 */
#include "demo/demo_files.h"

#include <stdexcept>
#include <system_error>

#include "demo/bids_run_files.h"
#include "host/files/atomic_file.h"

namespace demo {
void writeText(const std::filesystem::path& path, const std::string& text) {
    host::AtomicFile file(path.string());
    // The text is committed only after the whole buffer has been written.
    file.write(text.data(), text.size());
    file.commit();
}

DemoFiles demoFileNames(const std::filesystem::path& folder, const std::string& prefix) {
    // The paths are listed in the order of DemoFiles' fields, which this aggregate initialisation
    // follows.
    return {folder / (prefix + "_bold.nii.gz"),
            folder / (prefix + "_task.sdm"),
            folder / (prefix + "_full.sdm"),
            folder / (prefix + "_events.tsv"),
            folder / (prefix + "_desc-confounds_timeseries.tsv"),
            folder / (prefix + "_bold.json")};
}

DemoFiles writeDemoData(const DemoOptions& options, const std::filesystem::path& folder,
                        const std::string& prefix) {
    // The prefix is checked before makeDemoRun and before the folder is created, so a rejected
    // prefix writes nothing.
    if (prefix.empty() || prefix.find_first_of("/\\") != std::string::npos) {
        throw std::invalid_argument("the file prefix must be a plain name, found \"" + prefix +
                                    "\"");
    }
    // makeDemoRun validates the options, so bad sizes throw std::invalid_argument before any
    // folder exists.
    const DemoRun run = makeDemoRun(options);
    std::error_code error;
    // The error_code overload is used so that a folder failure becomes a runtime_error naming the
    // folder.
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("Cannot create folder " + folder.string() + ": " +
                                 error.message());
    }
    const DemoFiles files = demoFileNames(folder, prefix);
    writeRunNifti(run.geometry, run.timeCourses, files.run,
                  "Tandrel demo run, seed " + std::to_string(options.seed));
    writeSdm(run.taskModel, files.taskModel);
    writeSdm(run.fullModel, files.fullModel);
    writeText(files.events, eventsText(run));
    writeText(files.confounds, confoundsText(run, options.seed));
    writeText(files.sidecar, sidecarText(run));
    return files;
}

}  // namespace demo
