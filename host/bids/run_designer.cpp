/*
 * Builds a run's two designs with the shared design builder and reshapes what the builder leaves
 * for the comparison. For each model, the maker from designMakerFor renames the SDM and TSV to
 * <label>.<extension> in the working folder. It rewrites the JSON sidecar to name the derivative
 * files, and lists the TSV and sidecar as companions that produce later copies. It also fills the
 * summary cells from the built designs and, when the run has confounds, adds the mean framewise
 * displacement.
 */
#include "host/bids/run_designer.h"

#include <algorithm>
#include <cmath>

#include "host/bids/derivative_maps.h"
#include "host/bids/output_files.h"
#include "host/commands/design_command.h"
#include "host/design/run_designs.h"
#include "host/design/tsv_table.h"

namespace host::bids {
namespace {

namespace fs = std::filesystem;

// The design builder names its files <run>_<label>.<extension>; the comparison wants <label>.sdm
// beside the plug-in's maps.
void moveDesignFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    // With the error_code overload, rename reports failure instead of throwing, so the message can
    // name the design file.
    fs::rename(from, to, error);
    if (error) throw RunFailure(from.string() + ": cannot rename the design: " + error.message());
}

// Counts the columns whose names begin with "spike_".
std::size_t spikeColumns(const design::Design& design) {
    return static_cast<std::size_t>(std::count_if(
        design.columns.begin(), design.columns.end(),
        [](const design::DesignColumn& column) { return column.name.rfind("spike_", 0) == 0; }));
}

}  // namespace

std::optional<double> meanFramewiseDisplacement(const std::string& confounds) {
    const design::TsvTable table = design::TsvTable::read(confounds);
    const auto column = table.find("framewise_displacement");
    if (!column) return std::nullopt;
    double sum = 0.0;
    std::size_t count = 0;
    // Cells that number() gives no value for, such as the n/a of the first row, are skipped rather
    // than counted as zero.
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        if (const auto value = table.number(row, *column)) {
            sum += *value;
            ++count;
        }
    }
    // A column with no numeric cells gives NaN rather than dividing by zero. For example, n/a, 0.2
    // and 0.4 average to 0.3 over two numbers.
    return count == 0 ? std::nan("") : sum / static_cast<double>(count);
}

DesignMaker designMakerFor(const std::string& model1, const std::string& model2) {
    // The model expressions are captured by value, so the maker stays valid after the caller's
    // strings are gone.
    return [model1, model2](const BoldRun& run, const fs::path& work) {
        design::RunDesignRequest request;
        request.run = run.bold.string();
        request.events = run.events ? run.events->string() : "";
        request.confounds = run.confounds ? run.confounds->string() : "";
        // The labels kModel1Name and kModel2Name become the file names below, which are the .sdm
        // names comparePlugin passes to the plug-in.
        request.models = {{kModel1Name, model1, "--model1"}, {kModel2Name, model2, "--model2"}};
        request.outDir = work;
        const design::RunDesignResult result = design::designRun(request, readRunHeader);
        RunDesigns designs;
        for (std::size_t m = 0; m < result.files.size(); ++m) {
            const std::string label = result.designs[m].label;
            const design::DesignFiles& files = result.files[m];
            moveDesignFile(files.sdm, work / (label + ".sdm"));
            moveDesignFile(files.tsv, work / (label + ".tsv"));
            // The sidecar names the files as the dataset keeps them.
            nlohmann::ordered_json sidecar =
                nlohmann::ordered_json::parse(*readExisting(files.json));
            sidecar["Files"] = {{"SDM", designFileName(run, label, ".sdm")},
                                {"TSV", designFileName(run, label, ".tsv")}};
            writeIfChanged(work / (label + ".json"), sidecar.dump(2) + "\n");
            fs::remove(files.json);
            designs.companions.push_back(work / (label + ".tsv"));
            designs.companions.push_back(work / (label + ".json"));
        }
        // at() throws when the builder returned fewer than two designs. The first design is model
        // 1 and the second is model 2.
        const design::Design& first = result.designs.at(0);
        const design::Design& second = result.designs.at(1);
        const auto p1 = static_cast<long>(first.columns.size());
        const auto p2 = static_cast<long>(second.columns.size());
        designs.cells["n_volumes"] = std::to_string(first.volumes());
        designs.cells["p1"] = std::to_string(p1);
        designs.cells["p2"] = std::to_string(p2);
        // For example, 5 and 8 predictors give df_lost 3; the value is negative when model 2 has
        // fewer predictors.
        designs.cells["df_lost"] = std::to_string(p2 - p1);
        // Spike columns are counted in model 2's design only.
        designs.cells["spikes"] = std::to_string(spikeColumns(second));
        if (run.confounds) {
            if (const auto fd = meanFramewiseDisplacement(run.confounds->string())) {
                // Set only when the confounds table has the column; a NaN mean is still passed to
                // cell.
                designs.cells["mean_fd"] = cell(*fd);
            }
        }
        designs.notes = result.notes;
        return designs;
    };
}

}  // namespace host::bids
