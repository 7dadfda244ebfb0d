/*
 * Reads the statistics JSON that a run's comparison writes and turns it into two things:
 * summary-table cells and the JSON that the derivative dataset stores. statsJsonIn locates that
 * JSON in the working folder from the two models' design file names. statisticsCells reads rho,
 * the nested verdict, the F test and the BIC counts, giving each count as a share of the analysed
 * voxels. derivativeStats names each model's design by its derivative file and drops the "maps"
 * entry.
 */
#include "host/bids/run_statistics.h"

#include <cmath>

#include "host/bids/derivative_maps.h"
#include "host/stats/stats_json.h"

namespace host::bids {
namespace {

// Gives NaN, which cell() writes as "n/a", when either value is not a number or the total is not
// positive. For example, 250 of 1000 analysed voxels gives 0.25.
double share(const nlohmann::json& count, const nlohmann::json& total) {
    if (!count.is_number() || !total.is_number() || total.get<double>() <= 0.0) {
        return std::nan("");
    }
    return count.get<double>() / total.get<double>();
}

}  // namespace

std::filesystem::path statsJsonIn(const std::filesystem::path& work) {
    const std::string sdm1 = std::string(kModel1Name) + ".sdm";
    const std::string sdm2 = std::string(kModel2Name) + ".sdm";
    return work / stats::statsFilesFor(sdm1, sdm2, true).sidecar;
}

SummaryRow statisticsCells(const nlohmann::json& stats) {
    SummaryRow row;
    const nlohmann::json analysed = stats.value("analysed_voxels", nlohmann::json());
    row["rho"] = cell(stats.at("ar1").value("rho", std::nan("")));
    // Only the exact verdict "not nested" gives "false"; a missing verdict or any other text
    // counts as nested.
    row["nested"] = stats.at("nested").value("verdict", "") == "not nested" ? "false" : "true";
    const nlohmann::json& test = stats.at("f_test");
    // When "f_test" is not an object, effective_df and share_fdr_significant stay out of the row,
    // and summaryTsv writes them as "n/a".
    if (test.is_object()) {
        row["effective_df"] = cell(test.at("df_effective").at(1).get<double>());
        row["share_fdr_significant"] =
            cell(share(test.at("fdr").at("significant_voxels"), analysed));
    }
    row["share_dbic_negative"] = cell(share(stats.at("delta_bic").at("favours_model2"), analysed));
    return row;
}

nlohmann::json derivativeStats(nlohmann::json stats, const BidsName& run) {
    for (const char* model : {kModel1Name, kModel2Name}) {
        // The JSON names the models as the working folder names their designs.
        const std::string key = model;
        // A model that is absent, or is not an object, keeps its entry untouched.
        if (stats.contains(key) && stats[key].is_object()) {
            BidsName design = run.with("desc", model);
            design.suffix = "design";
            design.extension = ".sdm";
            stats[key]["design"] = design.fileName();
        }
    }
    stats.erase("maps");
    return stats;
}

}  // namespace host::bids
