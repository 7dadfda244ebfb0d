/*
 * Writes the demo study at a small fixed size and supplies the design maker its runs use. For each
 * BOLD file, the maker finds the run's position among the study's runs by file-name prefix. It
 * remakes that demo run with the base seed plus that position and writes its task model and full
 * model as the run's two designs, along with a few summary cells. A BOLD file that matches no run
 * of the study fails that run with RunFailure.
 */
#include "tests/bids/bids_fixture.h"

#include <algorithm>

#include "demo/demo_dataset.h"
#include "demo/demo_run.h"

namespace bids_test {
namespace {

namespace fs = std::filesystem;

demo::DemoOptions fixtureSize() {
    demo::DemoOptions options;
    options.dimX = 12;
    options.dimY = 12;
    options.dimZ = 6;
    options.volumes = 40;
    options.seed = 100;
    return options;
}

// The study's runs in order, by file name: a run's index gives its seed.
std::vector<std::string> runNames() {
    std::vector<std::string> names;
    // One name per run in the order datasetRuns gives them, for example
    // "sub-02_ses-1_task-blocks_run-2_".
    for (const demo::DatasetRun& run : demo::datasetRuns()) {
        std::string name = "sub-" + run.subject;
        if (!run.session.empty()) name += "_ses-" + run.session;
        names.push_back(name + "_task-blocks_run-" + std::to_string(run.run) + "_");
    }
    return names;
}

}  // namespace

std::vector<fs::path> writeFixtureDataset(const fs::path& root) {
    return demo::writeDemoDataset(fixtureSize(), root);
}

host::bids::DesignMaker fixtureDesigns() {
    return [](const host::bids::BoldRun& run, const fs::path& work) {
        const std::vector<std::string> names = runNames();
        const std::string file = run.bold.filename().string();
        const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
            // A prefix match at position 0. The trailing "_" keeps run-1 from also matching a name
            // with run-10.
            return file.rfind(name, 0) == 0;
        });
        if (found == names.end()) throw host::bids::RunFailure(file + ": not a run of the study");
        const auto index = static_cast<std::size_t>(found - names.begin());
        demo::DemoOptions options = fixtureSize();
        // The seed is offset by the run's position, as in the third run: 100 + 2 = 102. This
        // reproduces the same demo run the dataset was written from.
        options.seed += index;
        const demo::DemoRun demo = demo::makeDemoRun(options);
        demo::writeSdm(demo.taskModel, work / "model1.sdm");
        demo::writeSdm(demo.fullModel, work / "model2.sdm");
        host::bids::RunDesigns designs;
        designs.cells["n_volumes"] = std::to_string(demo.geometry.volumes);
        designs.cells["p1"] = std::to_string(demo.taskModel.nrOfPredictors());
        designs.cells["p2"] = std::to_string(demo.fullModel.nrOfPredictors());
        // Only the last run of the list gets the high framewise displacement.
        designs.cells["mean_fd"] = index + 1 == names.size() ? "0.7" : "0.12";
        return designs;
    };
}

}  // namespace bids_test
