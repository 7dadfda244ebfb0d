/*
 * Writes a small BIDS study to disk: a raw tree with the dataset description, the participants
 * table and each run's events, and a derivatives/fmriprep tree with each run's preprocessed BOLD,
 * brain mask, confounds and sidecar. datasetRuns fixes the run list and its order.
 * writeDemoDataset makes one demo run per entry with seed options.seed plus the entry's index,
 * then hands each to writeRun. writeRun shares the rawName and funcFolder naming with the caller,
 * so the BOLD path the caller returns is the one that gets written.
 */
#include "demo/demo_dataset.h"

#include <stdexcept>

#include "demo/bids_run_files.h"
#include "demo/demo_files.h"
#include "demo/nifti_run_writer.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTask = "blocks";
constexpr const char* kSpace = "MNI152NLin2009cAsym";

// For subject "02", session "1" and run 2 this gives sub-02_ses-1_task-blocks_run-2. An empty
// session leaves out the ses- part.
std::string rawName(const DatasetRun& run) {
    std::string name = "sub-" + run.subject;
    if (!run.session.empty()) name += "_ses-" + run.session;
    return name + "_task-" + kTask + "_run-" + std::to_string(run.run);
}

// The same relative folder, such as sub-02/ses-1/func, is used in both the raw tree and the
// derivatives tree.
fs::path funcFolder(const DatasetRun& run) {
    fs::path folder = "sub-" + run.subject;
    if (!run.session.empty()) folder /= "ses-" + run.session;
    return folder / "func";
}

// Slice-timing corrected to the middle of the volume: the first volume's time is half a TR.
std::string preprocessedSidecar(const DemoRun& run) {
    // std::to_string prints six decimals, so a TR of 2 appears as 2.000000 and StartTime as
    // 1.000000.
    const std::string tr = std::to_string(run.geometry.repetitionTime);
    const std::string start = std::to_string(run.geometry.repetitionTime / 2.0);
    return "{\n  \"RepetitionTime\": " + tr + ",\n  \"StartTime\": " + start +
           ",\n  \"TaskName\": \"" + kTask + "\",\n  \"SkullStripped\": false\n}\n";
}

void writeRun(const DemoRun& run, const DatasetRun& where, std::uint64_t seed, const fs::path& root,
              const fs::path& bold) {
    const std::string raw = rawName(where);
    const fs::path rawFolder = root / funcFolder(where);
    fs::create_directories(rawFolder);
    writeText(rawFolder / (raw + "_events.tsv"), eventsText(run));
    // The derivatives folder is taken from the BOLD path the caller built, so the mask, confounds
    // and sidecar land beside the BOLD file.
    const fs::path derived = bold.parent_path();
    fs::create_directories(derived);
    const std::string prefix = raw + "_space-" + kSpace;
    writeRunNifti(run.geometry, run.timeCourses, bold,
                  "demo study run, seed " + std::to_string(seed));
    RunGeometry maskGeometry = run.geometry;
    // The mask is one volume with the run's grid.
    maskGeometry.volumes = 1;
    std::vector<float> mask(run.background.size());
    // A voxel is 1 in the mask unless the run marked it as background, so both tissue and
    // in-between voxels count as brain.
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = run.background[i] ? 0.0f : 1.0f;
    writeRunNifti(maskGeometry, mask, derived / (prefix + "_desc-brain_mask.nii.gz"), "brain mask");
    // The confounds file name keeps the raw name without the space entity, while the mask and
    // sidecar carry _space-.
    writeText(derived / (raw + "_desc-confounds_timeseries.tsv"), confoundsText(run, seed));
    writeText(derived / (prefix + "_desc-preproc_bold.json"), preprocessedSidecar(run));
}

}  // namespace

std::vector<DatasetRun> datasetRuns(int subjects) {
    std::vector<DatasetRun> runs;
    for (int subject = 1; subject <= subjects; ++subject) {
        // Labels below 10 get a leading zero (01 to 09), and later ones are written as they are
        // (10, 100).
        const std::string label = (subject < 10 ? "0" : "") + std::to_string(subject);
        const std::vector<std::string> sessions =
            subject == 2 ? std::vector<std::string>{"1", "2"} : std::vector<std::string>{""};
        for (const std::string& session : sessions) {
            runs.push_back({label, session, 1});
            runs.push_back({label, session, 2});
        }
    }
    return runs;
}

std::vector<fs::path> writeDemoDataset(const DemoOptions& options, const fs::path& root,
                                       int subjects) {
    // The range is checked before any folder or file is created, so a bad count leaves the disk
    // untouched.
    if (subjects < 1 || subjects > 999) {
        throw std::invalid_argument("the study needs 1 to 999 subjects, found " +
                                    std::to_string(subjects));
    }
    const std::vector<DatasetRun> runs = datasetRuns(subjects);
    fs::create_directories(root);
    writeText(root / "dataset_description.json",
              "{\n  \"Name\": \"Tandrel demo study\",\n  \"BIDSVersion\": \"1.9.0\",\n"
              "  \"DatasetType\": \"raw\"\n}\n");
    std::string participants = "participant_id\n";
    for (const DatasetRun& run : runs) {
        // Each subject is listed once: its run 1 is kept except in session 2, so sub-02 is listed
        // from ses-1 only.
        if (run.run == 1 && run.session != "2") participants += "sub-" + run.subject + "\n";
    }
    writeText(root / "participants.tsv", participants);
    const fs::path derivatives = root / "derivatives" / "fmriprep";
    fs::create_directories(derivatives);
    writeText(
        derivatives / "dataset_description.json",
        "{\n  \"Name\": \"Tandrel demo study, preprocessed\",\n  \"BIDSVersion\": \"1.9.0\",\n"
        "  \"DatasetType\": \"derivative\",\n"
        "  \"GeneratedBy\": [{\"Name\": \"make_demo_data\"}]\n}\n");
    std::vector<fs::path> bolds;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        DemoOptions runOptions = options;
        // Seeds follow the run order, so with seed 7 the eight runs of 3 subjects use seeds 7 to
        // 14.
        runOptions.seed = options.seed + i;
        const DemoRun run = makeDemoRun(runOptions);
        const fs::path bold = derivatives / funcFolder(runs[i]) /
                              (rawName(runs[i]) + "_space-" + kSpace + "_desc-preproc_bold.nii.gz");
        writeRun(run, runs[i], runOptions.seed, root, bold);
        bolds.push_back(bold);
    }
    return bolds;
}

}  // namespace demo
