/*
 * Checks how map previews are captioned and written. previewTitle builds a caption from a map's
 * path, its header and the two design parameters. The listener from makeMapPreviews writes a PNG
 * beside each saved map. The title test uses paths whose names begin with either design's file
 * stem and checks which model each caption names. The fixture builds a tiny run and a map over its
 * geometry. save() passes both, with the dialog parameters, to a fresh listener, so each test sees
 * only its own console output.
 */
#include "host/listeners/map_previews.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <sstream>

#include "host/files/atomic_file.h"
#include "tests/host/host_test_support.h"

namespace host {
namespace {

// Each expected title has three parts: the map's file name without its folder, a description
// chosen from the name's suffix when it is one the code recognises, and the models line. A name
// that starts with neither design stem, such as other_R2adj.map, gets no model number, and an
// unrecognised name such as mine.map gets no description.
TEST(PreviewTitle, NamesTheMapWhatItShowsAndBothModels) {
    DialogParameters parameters;
    parameters.set("sdmfile1", "exp/designs/run1.sdm");
    parameters.set("sdmfile2", "exp/designs/run1_motion.sdm");
    // Every title ends with this line, which names only the file names of sdmfile1 and sdmfile2
    // and not their folders.
    const std::string models = "\nmodel 1: run1.sdm   model 2: run1_motion.sdm";
    // Zero-initialised, so the cases in the loop see a header that is not of the F type and has no
    // degrees of freedom.
    MapHeader header{};
    struct Case {
        std::string path;
        std::string title;
    };
    // run1 starts run1_motion's maps too: the longer design name decides the model.
    const std::vector<Case> cases = {
        {"exp/designs/run1_tSNR_residuals.map",
         "run1_tSNR_residuals.map: tSNR of the confound-cleaned time course of model 1"},
        {"exp/designs/run1_motion_tSNR_residuals.map",
         "run1_motion_tSNR_residuals.map: tSNR of the confound-cleaned time course of model 2"},
        {"exp/designs/run1_motion_tSNR_diff_run1.map",
         "run1_motion_tSNR_diff_run1.map: tSNR difference, model 2 minus model 1"},
        {"exp/designs/run1_R2adj.map", "run1_R2adj.map: adjusted R2 of model 1"},
        {"exp/designs/run1_motion_R2adj.map", "run1_motion_R2adj.map: adjusted R2 of model 2"},
        {"exp/designs/run1_motion_R2adj_diff_run1.map",
         "run1_motion_R2adj_diff_run1.map: adjusted R2 difference, model 2 minus model 1"},
        {"elsewhere/other_R2adj.map", "other_R2adj.map: adjusted R2"},
        {"exp/designs/run1_motion_dBIC_diff_run1.map",
         "run1_motion_dBIC_diff_run1.map: BIC of model 2 minus model 1, negative favours model 2"},
        {"exp/designs/run1_motion_zval_diff_run1.map",
         "run1_motion_zval_diff_run1.map: z of the F test, df corrected for autocorrelation"},
        {"exp/designs/mine.map", "mine.map"},
    };
    // The path is streamed on failure so the failing case can be told apart.
    for (const Case& c : cases) {
        EXPECT_EQ(previewTitle(c.path, header, parameters), c.title + models) << c.path;
    }
    // The F caption takes its degrees of freedom from the header: with DF1 7 and DF2 191 it ends
    // in "df 7 and 191".
    header.MapType = kMapTypeF;
    header.DF1 = 7;
    header.DF2 = 191;
    EXPECT_EQ(previewTitle("exp/designs/run1_motion_Fval_diff_run1.map", header, parameters),
              "run1_motion_Fval_diff_run1.map: F between the models, df 7 and 191" + models);
}

// A saved map of 3 x 2 x 2 voxels on a run of 2 volumes, heard by the preview listener.
class MapPreviewsTest : public testing::Test {
  protected:
    // run is declared before map, so it is built first and map can take its geometry. Voxel 0 of
    // slice 1 gets 50, which lies between the thresholds 5 and 100 set right after.
    MapPreviewsTest() : run(makeRun()), map(run.geometry()) {
        map.slices()[1][0] = 50.0f;
        MapHeader header = map.header();
        header.LowerThreshold = 5.0f;
        header.UpperThreshold = 100.0f;
        map.setHeader(header);
        parameters.set("sdmfile1", "task.sdm");
        parameters.set("sdmfile2", "full.sdm");
    }

    // 3 x 2 x 2 voxels times 2 volumes gives the 24 values, all 1000.
    static TimeCourses makeRun() {
        Geometry geometry;
        geometry.dim[0] = 3;
        geometry.dim[1] = 2;
        geometry.dim[2] = 2;
        FloatBlock values = allocateFloats(24);
        for (int i = 0; i < 24; ++i) values[i] = 1000.0f;
        return TimeCourses(geometry, 2, std::move(values));
    }

    // Each call makes a new listener, and its role must be "preview".
    void save(const std::string& path) {
        const std::unique_ptr<SaveListener> previews = makeMapPreviews(console);
        EXPECT_EQ(previews->role(), "preview");
        previews->mapSaved(SavedMap{path, map, run, parameters});
    }

    host_test::TempFolder folder;
    std::ostringstream out;
    std::ostringstream err;
    // Declared after out and err, so both streams exist when the console binds to them.
    Console console{out, err, false};
    TimeCourses run;
    FmrMap map;
    DialogParameters parameters;
};

TEST_F(MapPreviewsTest, WritesAPngBesideTheMap) {
    // If previews are unavailable this assertion fails the test rather than skipping it.
    ASSERT_TRUE(previewsAvailable());
    const std::string path = folder.path("full_tSNR_residuals.map");
    save(path);
    // Success is reported on the error stream, naming the map path with ".png" appended.
    EXPECT_EQ(err.str(), "quorvis: saved " + path + ".png\n");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The libpng simplified API parses the file's header here, which is enough to show a valid PNG
    // was written; on failure image.message holds libpng's reason.
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (path + ".png").c_str())) << image.message;
    EXPECT_GT(image.width, 0u);
    // Releases what png_image_begin_read_from_file allocated.
    png_image_free(&image);
}

// A folder standing at the preview path makes replacing it fail. The WriteError names the path and
// the system's reason, and nothing is reported as saved.
TEST_F(MapPreviewsTest, APreviewThatCannotBeWrittenThrowsNamingIt) {
    const std::string path = folder.path("full_R2adj.map");
    std::filesystem::create_directory(path + ".png");
    try {
        save(path);
        FAIL() << "the preview was not refused";
    } catch (const WriteError& error) {
        EXPECT_EQ(error.what(), "cannot replace " + path + ".png: Is a directory");
    }
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace host
