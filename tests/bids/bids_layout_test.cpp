// Discovery over a preprocessed dataset of empty files: which runs are found and selected, which
// files belong to each (mask, confounds of either naming, events by inheritance, sidecar), and
// the errors that name what was looked for.

#include "host/bids/bids_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/host/host_test_support.h"

namespace host::bids {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

// Writes a tree of one-byte files, where only names matter. The raw dataset has a top-level nback
// events file, a run-1 events file for sub-01 and a rest events file for sub-02 session 1. Under
// fmriprep, sub-01 has nback run 1 in two spaces and run 2 in T1w, sub-02 has a rest run plus an
// echo-2 variant, and sub-03 has only anatomy. The query starts with participants 01 and 02.
class BidsLayoutTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* file : {
                 "task-nback_events.tsv",
                 "sub-01/func/sub-01_task-nback_run-1_events.tsv",
                 "sub-02/ses-1/func/sub-02_ses-1_task-rest_events.tsv",
                 "derivatives/fmriprep/sub-01/func/"
                 "sub-01_task-nback_run-1_space-T1w_desc-preproc_bold.nii.gz",
                 "derivatives/fmriprep/sub-01/func/"
                 "sub-01_task-nback_run-1_space-T1w_desc-preproc_bold.json",
                 "derivatives/fmriprep/sub-01/func/"
                 "sub-01_task-nback_run-1_space-T1w_desc-brain_mask.nii.gz",
                 "derivatives/fmriprep/sub-01/func/"
                 "sub-01_task-nback_run-1_desc-confounds_timeseries.tsv",
                 "derivatives/fmriprep/sub-01/func/"
                 "sub-01_task-nback_run-1_space-MNI152NLin2009cAsym_desc-preproc_bold.nii.gz",
                 "derivatives/fmriprep/sub-01/func/"
                 "sub-01_task-nback_run-2_space-T1w_desc-preproc_bold.nii.gz",
                 "derivatives/fmriprep/sub-01/func/"
                 "sub-01_task-nback_run-2_desc-confounds_regressors.tsv",
                 "derivatives/fmriprep/sub-01/func/"
                 "sub-01_task-nback_run-2_space-T1w_boldref.nii.gz",
                 "derivatives/fmriprep/sub-02/ses-1/func/"
                 "sub-02_ses-1_task-rest_space-T1w_desc-preproc_bold.nii.gz",
                 "derivatives/fmriprep/sub-02/ses-1/func/"
                 "sub-02_ses-1_task-rest_echo-2_space-T1w_desc-preproc_bold.nii.gz",
                 "derivatives/fmriprep/sub-03/anat/sub-03_desc-preproc_T1w.nii.gz",
             }) {
            const fs::path path = fs::path(folder.root()) / file;
            fs::create_directories(path.parent_path());
            std::ofstream(path) << "x";
        }
        query.bidsDir = folder.root();
        query.derivativesDir = fs::path(folder.root()) / "derivatives" / "fmriprep";
        query.participants = {"01", "02"};
    }

    // The output-name prefixes of the runs found, in the order findRuns returns them.
    std::vector<std::string> found() const {
        std::vector<std::string> names;
        for (const BoldRun& run : findRuns(query)) names.push_back(run.outputName().prefix());
        return names;
    }

    host_test::TempFolder folder;
    LayoutQuery query;
};

TEST_F(BidsLayoutTest, FindsEveryRunWithItsFiles) {
    const std::vector<BoldRun> runs = findRuns(query);
    // The five BOLD runs expected, in this order: sub-01 run 1 in MNI then T1w, sub-01 run 2, then
    // the two sub-02 runs. The boldref and the anatomical files are not runs.
    ASSERT_EQ(runs.size(), 5u);
    const BoldRun& first = runs[0];
    EXPECT_EQ(first.outputName().prefix(), "sub-01_task-nback_run-1_space-MNI152NLin2009cAsym");
    // The run's folder is relative to the derivatives root.
    EXPECT_EQ(first.folder, fs::path("sub-01/func"));
    // The mask and the sidecar carry space-T1w, so the MNI run gets neither.
    EXPECT_FALSE(first.mask);
    EXPECT_FALSE(first.sidecar);
    ASSERT_TRUE(first.confounds);
    // The confounds name has no space entity, so both spaces of run 1 share it.
    EXPECT_EQ(first.confounds->filename(), "sub-01_task-nback_run-1_desc-confounds_timeseries.tsv");
    ASSERT_TRUE(first.events);
    EXPECT_EQ(first.events->filename(), "sub-01_task-nback_run-1_events.tsv");

    const BoldRun& native = runs[1];
    ASSERT_TRUE(native.mask);
    EXPECT_EQ(native.mask->filename(), "sub-01_task-nback_run-1_space-T1w_desc-brain_mask.nii.gz");
    EXPECT_TRUE(native.sidecar);

    // Run 2 only has confounds under the "regressors" name, and sub-01 has no run-2 events file.
    const BoldRun& second = runs[2];
    ASSERT_TRUE(second.confounds);
    EXPECT_EQ(second.confounds->filename(),
              "sub-01_task-nback_run-2_desc-confounds_regressors.tsv");
    ASSERT_TRUE(second.events);  // from the dataset's top level
    EXPECT_EQ(second.events->filename(), "task-nback_events.tsv");

    // The echo-2 variant comes before the plain run. The session's events name has no echo entity,
    // so it applies to both.
    const BoldRun& echo = runs[3];
    EXPECT_EQ(echo.folder, fs::path("sub-02/ses-1/func"));
    ASSERT_TRUE(echo.events);  // shared by the echoes
    EXPECT_EQ(echo.events->filename(), "sub-02_ses-1_task-rest_events.tsv");
    EXPECT_FALSE(echo.confounds);
}

TEST_F(BidsLayoutTest, SelectsByParticipantTaskSpaceAndFilter) {
    query.participants = {"02"};
    // Only sub-02's two runs, with the echo variant first, as in the full list.
    EXPECT_THAT(found(), ElementsAre("sub-02_ses-1_task-rest_echo-2_space-T1w",
                                     "sub-02_ses-1_task-rest_space-T1w"));
    // An empty list takes every participant in the derivatives. That brings in sub-03, and its
    // lack of BOLD runs is an error rather than being skipped.
    query.participants = {};
    EXPECT_THROW(found(), LayoutError);  // sub-03 has no functional runs
    query.participants = {"01", "02"};
    query.task = "nback";
    query.space = "T1w";
    EXPECT_THAT(found(), ElementsAre("sub-01_task-nback_run-1_space-T1w",
                                     "sub-01_task-nback_run-2_space-T1w"));
    // With the task restriction gone, space T1w still applies, so the run filter leaves one run.
    query.task.reset();
    query.filter = BidsFilter::parse(R"({"bold": {"run": 2}})", "f.json");
    EXPECT_THAT(found(), ElementsAre("sub-01_task-nback_run-2_space-T1w"));
    // A null echo drops the echo-2 variant, and session "1" drops all of sub-01.
    query.filter = BidsFilter::parse(R"({"bold": {"echo": null, "session": "1"}})", "f.json");
    EXPECT_THAT(found(), ElementsAre("sub-02_ses-1_task-rest_space-T1w"));
}

TEST_F(BidsLayoutTest, NamesWhatItCouldNotFind) {
    // Returns the error text, or "no error" so that a missing throw shows up in the HasSubstr
    // failure.
    const auto message = [&] {
        try {
            findRuns(query);
        } catch (const LayoutError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    query.participants = {"07"};
    EXPECT_THAT(message(), HasSubstr("participant sub-07: no preprocessed BOLD runs"));
    query.participants = {"01"};
    query.task = "stroop";
    EXPECT_THAT(message(), HasSubstr("no preprocessed BOLD runs (*_desc-preproc_bold.nii.gz) of "
                                     "task \"stroop\""));
    // Settings accumulate, so this call keeps participant 01 and task "stroop", yet the missing
    // derivatives folder is what gets reported.
    query.derivativesDir = fs::path(folder.root()) / "derivatives" / "none";
    EXPECT_THAT(message(), HasSubstr("no such derivatives folder"));
    // Here both folders are missing. The test requires the dataset folder's error to be the one
    // given.
    query.bidsDir = fs::path(folder.root()) / "absent";
    EXPECT_THAT(message(), HasSubstr("no such BIDS dataset folder"));
}

}  // namespace
}  // namespace host::bids
