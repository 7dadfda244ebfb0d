#include "tests/bids/bids_fixture.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/demo/demo_run.h"

namespace bids_test {
namespace {

namespace fs = std::filesystem;
using host::demo::DemoOptions;

DemoOptions fixtureRun(std::uint64_t seed) {
    DemoOptions options;
    options.dimX = 12;
    options.dimY = 12;
    options.dimZ = 6;
    options.volumes = 40;
    options.seed = seed;
    return options;
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string entities(const FixtureRun& run) {
    std::string text = "sub-" + run.subject;
    if (!run.session.empty()) text += "_ses-" + run.session;
    return text + "_task-" + run.task + "_run-" + std::to_string(run.run);
}

fs::path funcFolder(const FixtureRun& run) {
    fs::path folder = "sub-" + run.subject;
    if (!run.session.empty()) folder /= "ses-" + run.session;
    return folder / "func";
}

std::string confoundsText(int volumes) {
    std::string text = "framewise_displacement\ttrans_x\n";
    for (int t = 0; t < volumes; ++t) {
        text += (t == 0 ? "n/a" : std::to_string(0.1 + 0.01 * (t % 5))) + "\t" +
                std::to_string(0.02 * t) + "\n";
    }
    return text;
}

}  // namespace

std::vector<FixtureRun> standardRuns() {
    return {{"01", "", "nback", 1},  {"01", "", "nback", 2},  {"02", "1", "nback", 1},
            {"02", "1", "nback", 2}, {"02", "2", "nback", 1}, {"02", "2", "nback", 2},
            {"03", "", "nback", 1},  {"03", "", "nback", 2}};
}

std::vector<fs::path> writeFixtureDataset(const fs::path& root,
                                          const std::vector<FixtureRun>& runs) {
    writeText(root / "dataset_description.json", R"({"Name": "fixture", "BIDSVersion": "1.9.0"})"
                                                 "\n");
    const fs::path derivatives = root / "derivatives" / "fmriprep";
    writeText(derivatives / "dataset_description.json",
              R"({"Name": "preprocessed", "BIDSVersion": "1.9.0", "DatasetType": "derivative"})"
              "\n");
    std::vector<fs::path> bolds;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const FixtureRun& run = runs[i];
        const std::uint64_t seed = 100 + i;
        const host::demo::DemoRun demo = host::demo::makeDemoRun(fixtureRun(seed));
        const std::string raw = entities(run);
        writeText(root / funcFolder(run) / (raw + "_events.tsv"),
                  "onset\tduration\ttrial_type\n10\t20\tnback\n");
        const fs::path here = derivatives / funcFolder(run);
        const std::string derived = raw + "_space-" + run.space;
        fs::create_directories(here);
        const fs::path bold = here / (derived + "_desc-preproc_bold.nii.gz");
        host::demo::writeRunNifti(demo.geometry, demo.timeCourses, bold, "fixture");
        host::demo::RunGeometry maskGeometry = demo.geometry;
        maskGeometry.volumes = 1;
        std::vector<float> mask(demo.geometry.voxelCount(), 1.0f);
        host::demo::writeRunNifti(maskGeometry, mask, here / (derived + "_desc-brain_mask.nii.gz"),
                                  "mask");
        writeText(here / (raw + "_desc-confounds_timeseries.tsv"),
                  confoundsText(demo.geometry.volumes));
        nlohmann::json sidecar = {{"RepetitionTime", 2.0}, {"StartTime", 0.0}, {"DemoSeed", seed}};
        writeText(here / (derived + "_desc-preproc_bold.json"), sidecar.dump() + "\n");
        bolds.push_back(bold);
    }
    return bolds;
}

host::bids::DesignMaker fixtureDesigns() {
    return [](const host::bids::BoldRun& run, const fs::path& work) {
        std::ifstream in(*run.sidecar);
        const auto seed = nlohmann::json::parse(in).at("DemoSeed").get<std::uint64_t>();
        const host::demo::DemoRun demo = host::demo::makeDemoRun(fixtureRun(seed));
        host::demo::writeSdm(demo.taskModel, work / "model1.sdm");
        host::demo::writeSdm(demo.fullModel, work / "model2.sdm");
        host::bids::RunDesigns designs;
        designs.cells["n_volumes"] = std::to_string(demo.geometry.volumes);
        designs.cells["p1"] = std::to_string(demo.taskModel.nrOfPredictors());
        designs.cells["p2"] = std::to_string(demo.fullModel.nrOfPredictors());
        // The last run of the standard set moves too much for the group's sanity limits.
        designs.cells["mean_fd"] = seed == 107 ? "0.7" : "0.12";
        return designs;
    };
}

}  // namespace bids_test
