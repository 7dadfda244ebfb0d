/*
 * Turns a comparison's statistics into the JSON sidecar and decides the file names the sidecar and
 * maps are written to. statsFilesFor is called first; toJson then takes its result so that the
 * "maps" object lists the same names, with any map that has an empty name written as null. The
 * helpers in the anonymous namespace each build one nested object of the sidecar from one part of
 * the statistics.
 */
#include "host/stats/stats_json.h"

#include "platform/path_names.h"

namespace host::stats {
namespace {

nlohmann::json modelJson(const ModelShape& shape) {
    return {{"design", shape.path}, {"columns", shape.columns}, {"rank", shape.rank}};
}

nlohmann::json nestedJson(const NestedCheck& check) {
    // The worst column is stored 0-based, but the sidecar numbers it from 1, so a worstColumn of 0
    // is written as "number": 1.
    return {{"verdict", nestingName(check.verdict)},
            {"checked_model", check.smallerModel},
            {"against_model", check.largerModel},
            {"worst_column",
             {{"number", check.worstColumn + 1},
              {"name", check.worstName},
              {"relative_residual", check.worstResidual}}},
            {"relative_residuals", check.residuals}};
}

nlohmann::json fTestJson(const ComparisonStatistics& statistics) {
    const std::optional<FTestScaling>& test = statistics.setup.fTest;
    // Without an F test the whole "f_test" entry is null. toJson then writes the reason under
    // "no_f_test" instead.
    if (!test) return nullptr;
    nlohmann::json threshold = nullptr;
    // The threshold stays null when the statistics carry no FDR cut, while q and the count of
    // significant voxels are still written.
    if (statistics.fdrCut) {
        threshold = {
            {"F", statistics.fdrCut->f}, {"p", statistics.fdrCut->p}, {"z", statistics.fdrCut->z}};
    }
    return {{"df_naive", {test->naive.numerator, test->naive.denominator}},
            {"df_effective", {test->effective.numerator, test->effective.denominator}},
            {"effective_f_per_naive_f", test->scale / test->naiveScale},
            {"tested_voxels", statistics.tested},
            {"clamped_voxels", statistics.clamped},
            {"fdr",
             {{"q", statistics.fdrQ},
              {"significant_voxels", statistics.significant},
              {"threshold", threshold}}}};
}

nlohmann::json favoursJson(const std::size_t (&favours)[2]) {
    // Index 0 counts the voxels favouring model 1 and index 1 those favouring model 2.
    return {{"favours_model1", favours[0]}, {"favours_model2", favours[1]}};
}

nlohmann::json fileOrNull(const std::string& path) {
    // An empty name marks a map that was not made. It becomes JSON null rather than an empty
    // string.
    return path.empty() ? nlohmann::json(nullptr) : nlohmann::json(path);
}

}  // namespace

StatsFiles statsFilesFor(const std::string& sdm1, const std::string& sdm2, bool withFTest) {
    // The base keeps model 2's directory and drops its extension, but only the bare file name of
    // model 1 is used. For example, "b/m2.sdm" and "a/m1.sdm" give "b/m2_dAIC_diff_m1.map".
    const std::string base2 = platform::stripExtension(sdm2);
    const std::string name1 = platform::fileName(platform::stripExtension(sdm1));
    const auto named = [&](const char* what, const char* extension) {
        return base2 + "_" + what + "_diff_" + name1 + extension;
    };
    StatsFiles files;
    // These three names stay empty without an F test, so they show as null in the sidecar.
    if (withFTest) {
        files.z = named("zval", ".map");
        files.minusLog10P = named("mlog10p", ".map");
        files.fdrF = named("Fval_fdr", ".map");
    }
    files.deltaAic = named("dAIC", ".map");
    files.deltaBic = named("dBIC", ".map");
    files.sidecar = named("stats", ".json");
    return files;
}

nlohmann::json toJson(const ComparisonStatistics& statistics, const StatsFiles& files) {
    const ComparisonSetup& setup = statistics.setup;
    return {{"volumes", setup.volumes},
            {"model1", modelJson(setup.model1)},
            {"model2", modelJson(setup.model2)},
            {"full_model", setup.fullModel},
            {"nested", nestedJson(setup.nesting)},
            {"ar1",
             {{"rho", setup.ar1.rho},
              {"lag1_residual_correlation", setup.ar1.observed},
              {"voxels", setup.ar1.voxels}}},
            {"analysed_voxels", statistics.analysed},
            {"f_test", fTestJson(statistics)},
            {"no_f_test", setup.fTest ? nlohmann::json(nullptr) : nlohmann::json(setup.noFTest)},
            {"delta_aic", favoursJson(statistics.aicFavours)},
            {"delta_bic", favoursJson(statistics.bicFavours)},
            {"maps",
             {{"z", fileOrNull(files.z)},
              {"minus_log10_p", fileOrNull(files.minusLog10P)},
              {"fdr_F", fileOrNull(files.fdrF)},
              {"delta_aic", fileOrNull(files.deltaAic)},
              {"delta_bic", fileOrNull(files.deltaBic)}}},
            {"warnings", setup.warnings}};
}

}  // namespace host::stats
