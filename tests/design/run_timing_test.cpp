/*
 * Tests `runTiming`, which chooses the repetition time from `--tr`, the sidecar's RepetitionTime
 * or the header's pixdim[4], and the first-volume time from StartTime or `--slice-time-ref`. It
 * records a source text for each choice and notes for overrides. It also tests `readBoldSidecar`,
 * which gathers the JSON sidecars that apply to a run and merges them. Every failure is a
 * DesignError whose message the tests compare in full or by prefix.
 */
#include "host/design/run_timing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/design/design_error.h"
#include "tests/host/host_test_support.h"

namespace host::design {
namespace {

namespace fs = std::filesystem;

// Wraps JSON text as a sidecar from a single file, "r_bold.json", which is the name that appears
// in the expected sources and messages.
BoldSidecar sidecarOf(const char* json) {
    return BoldSidecar{nlohmann::json::parse(json), {"r_bold.json"}};
}

// The third header field acts as the NIfTI time unit: 8 reads pixdim as seconds, and 16 reads it
// as milliseconds, so 2000 with 16 agrees with a sidecar giving 2 s. The first volume is the
// fraction times the TR (0.5 x 2.0 = 1.0 s), but a sidecar StartTime wins over the option with one
// note. `--tr` overrides a disagreeing header with one note.
TEST(RunTimingTest, RepetitionTimeAndFirstVolumeFromSidecarHeaderAndChoices) {
    const struct {
        const char* sidecar;
        RunHeader header;
        TimingChoices choices;
        double repetitionTime;
        double first;
        const char* trSource;
        const char* firstSource;
        std::size_t notes;
    } cases[] = {
        {R"({"RepetitionTime": 2})",
         {100, 2.0f, 8},
         {},
         2.0,
         0.0,
         "RepetitionTime of r_bold.json",
         "--slice-time-ref 0 (the default: volumes at the start of each TR)",
         0},
        {R"({"RepetitionTime": 2})",
         {100, 2000.0f, 16},
         {},
         2.0,
         0.0,
         "RepetitionTime of r_bold.json",
         "--slice-time-ref 0 (the default: volumes at the start of each TR)",
         0},
        {R"({"RepetitionTime": 0.8, "StartTime": 0.35})",
         {100, 0.8f, 8},
         {std::nullopt, 0.5},
         0.8,
         0.35,
         "RepetitionTime of r_bold.json",
         "StartTime of r_bold.json",
         1},
        {R"({"RepetitionTime": 2})",
         {100, 2.0f, 8},
         {std::nullopt, 0.5},
         2.0,
         1.0,
         "RepetitionTime of r_bold.json",
         "--slice-time-ref 0.5",
         0},
        {R"({})",
         {100, 1.5f, 8},
         {},
         1.5,
         0.0,
         "r.nii: pixdim[4]",
         "--slice-time-ref 0 (the default: volumes at the start of each TR)",
         1},
        {R"({"RepetitionTime": 2})",
         {100, 3.0f, 8},
         {2.5, std::nullopt},
         2.5,
         0.0,
         "--tr",
         "--slice-time-ref 0 (the default: volumes at the start of each TR)",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sidecar);
        const RunTiming timing = runTiming("r.nii", c.header, sidecarOf(c.sidecar), c.choices);
        // The frame count always comes from the header's first field, whichever source gives the
        // TR.
        EXPECT_EQ(timing.frames.count, 100);
        EXPECT_NEAR(timing.frames.repetitionTime, c.repetitionTime, 1e-12);
        EXPECT_NEAR(timing.frames.first, c.first, 1e-12);
        EXPECT_EQ(timing.repetitionTimeSource, c.trSource);
        EXPECT_EQ(timing.firstFrameSource, c.firstSource);
        EXPECT_EQ(timing.notes.size(), c.notes);
    }
}

// The cases show that a sidecar/header mismatch (2 s against 2.5 s, or 2 s against 2 ms) is
// refused rather than resolved. A quoted "2" is not a number, sparse VolumeTiming is rejected
// outright, and explicit choices outside their range fail even when the sidecar could supply a
// value.
TEST(RunTimingTest, ErrorsSayWhatIsWrongAndWhatToDo) {
    const struct {
        const char* sidecar;
        RunHeader header;
        TimingChoices choices;
        const char* message;
    } cases[] = {
        {R"({"RepetitionTime": 2})",
         {100, 2.5f, 8},
         {},
         "RepetitionTime of r_bold.json is 2 s, but r.nii: pixdim[4] = 2.5 s; check "
         "which is right and give it with --tr"},
        {R"({"RepetitionTime": 2})",
         {100, 2.0f, 16},
         {},
         "RepetitionTime of r_bold.json is 2 s, but r.nii: pixdim[4] = 2 ms; check "
         "which is right and give it with --tr"},
        {R"({})",
         {100, 0.0f, 8},
         {},
         "r.nii: no repetition time: no sidecar gives RepetitionTime and the header's pixdim[4] "
         "is not a time; give it with --tr"},
        {R"({"RepetitionTime": "2"})",
         {100, 2.0f, 8},
         {},
         "RepetitionTime of r_bold.json: expected a number above 0 s, found \"2\""},
        {R"({"RepetitionTime": 2, "StartTime": -1})",
         {100, 2.0f, 8},
         {},
         "StartTime of r_bold.json: expected a number of at least 0 s, found -1"},
        {R"({"RepetitionTime": 2, "VolumeTiming": [0, 4, 8]})",
         {3, 2.0f, 8},
         {},
         "VolumeTiming of r_bold.json: the run was acquired with sparse volume timing, which "
         "quorvis design does not support; designs need volumes at a regular repetition time"},
        {R"({"RepetitionTime": 2})",
         {100, 2.0f, 8},
         {std::nullopt, 1.5},
         "--slice-time-ref: expected a fraction of the repetition time from 0 to 1"},
        {R"({"RepetitionTime": 2})",
         {100, 2.0f, 8},
         {0.0, std::nullopt},
         "--tr: expected a repetition time above 0 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            runTiming("r.nii", c.header, sidecarOf(c.sidecar), c.choices);
            ADD_FAILURE() << "no exception";
        } catch (const DesignError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// Creates the parent folders first. The temporary ofstream closes at the end of the statement, so
// the file is complete before it is read.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// BIDS inheritance: the sidecars whose entities the run's name has apply, the nearest wins.
TEST(BoldSidecarTest, SidecarsApplyFromTheDatasetDownToTheRun) {
    // dataset_description.json marks the dataset root. Sidecars naming another task (task-y),
    // another run (run-2) or another suffix (events) do not apply. The nearest file wins per key:
    // RepetitionTime is 2 from the run's file, while EchoTime and SliceEncodingDirection come from
    // higher levels. `files` lists the sources from the root down, so index 0 is the dataset level
    // and index 2 is the run's own file.
    const host_test::TempFolder folder;
    const fs::path dataset = fs::path(folder.root()) / "ds";
    const fs::path func = dataset / "sub-01" / "func";
    writeFile(dataset / "dataset_description.json", R"({"Name": "x", "BIDSVersion": "1.8.0"})");
    writeFile(dataset / "task-x_bold.json", R"({"RepetitionTime": 3, "EchoTime": 0.03})");
    writeFile(dataset / "task-y_bold.json", R"({"RepetitionTime": 9})");
    writeFile(dataset / "sub-01" / "sub-01_task-x_bold.json", R"({"SliceEncodingDirection": "k"})");
    writeFile(func / "sub-01_task-x_run-1_bold.json", R"({"RepetitionTime": 2})");
    writeFile(func / "sub-01_task-x_run-2_bold.json", R"({"RepetitionTime": 7})");
    writeFile(func / "sub-01_task-x_run-1_events.json", R"({"RepetitionTime": 8})");
    const BoldSidecar sidecar = readBoldSidecar(func / "sub-01_task-x_run-1_bold.nii.gz");
    EXPECT_EQ(sidecar.metadata["RepetitionTime"], 2);
    EXPECT_EQ(sidecar.metadata["EchoTime"], 0.03);
    EXPECT_EQ(sidecar.metadata["SliceEncodingDirection"], "k");
    ASSERT_EQ(sidecar.files.size(), 3u);
    EXPECT_EQ(fs::path(sidecar.files[0]).filename(), "task-x_bold.json");
    EXPECT_EQ(sidecar.files[2], (func / "sub-01_task-x_run-1_bold.json").string());

    // A second applying sidecar in the same folder as the run's own makes the inheritance
    // ambiguous, so the read fails.
    writeFile(func / "task-x_run-1_bold.json", "{}");
    try {
        readBoldSidecar(func / "sub-01_task-x_run-1_bold.nii.gz");
        ADD_FAILURE() << "no exception";
    } catch (const DesignError& error) {
        EXPECT_NE(std::string(error.what()).find("BIDS allows one sidecar per level"),
                  std::string::npos);
    }
    // With the run's own file removed, the remaining sidecar at that level is a JSON array rather
    // than an object, which also throws.
    writeFile(func / "task-x_run-1_bold.json", "[1, 2]");
    fs::remove(func / "sub-01_task-x_run-1_bold.json");
    EXPECT_THROW(readBoldSidecar(func / "sub-01_task-x_run-1_bold.nii.gz"), DesignError);
}

// Without a dataset root, bold.json in the parent folder and other_bold.json beside the run are
// both ignored, and no sidecar is found.
TEST(BoldSidecarTest, OutsideADatasetOnlyTheRunsFolderCounts) {
    const host_test::TempFolder folder;
    const fs::path run = fs::path(folder.root()) / "a" / "r_bold.nii";
    writeFile(fs::path(folder.root()) / "bold.json", R"({"RepetitionTime": 3})");
    writeFile(run.parent_path() / "other_bold.json", R"({"RepetitionTime": 4})");
    EXPECT_TRUE(readBoldSidecar(run).files.empty());
    writeFile(run.parent_path() / "r_bold.json", "{\"RepetitionTime\": }");
    try {
        readBoldSidecar(run);
        ADD_FAILURE() << "no exception";
    } catch (const DesignError& error) {
        // `rfind(prefix, 0) == 0` checks only that the message starts with the path and "not valid
        // JSON", leaving the parser's own wording free.
        EXPECT_EQ(
            std::string(error.what())
                .rfind((run.parent_path() / "r_bold.json").string() + ": not valid JSON: ", 0),
            0u);
    }
}

}  // namespace
}  // namespace host::design
