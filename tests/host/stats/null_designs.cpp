/*
 * Builds the synthetic designs for the statistics' tests. nullDesigns fills the columns, and the
 * walks draw from one seeded engine, so equal seeds give equal designs. designOf then packs the
 * columns into the two nested models, which share the task and constant columns.
 */
#include "tests/host/stats/null_designs.h"

namespace host_test {

host::stats::DesignColumns designOf(const std::string& path,
                                    const std::vector<std::vector<double>>& columns,
                                    const std::vector<std::string>& names) {
    host::stats::DesignColumns design;
    design.path = path;
    design.names = names;
    // The row count comes from the first column, so at least one column is needed, and every
    // column must be at least that long.
    const auto rows = static_cast<std::int32_t>(columns.front().size());
    design.values = host::stats::DoubleMatrix(rows, static_cast<std::int32_t>(columns.size()), 0.0);
    for (std::size_t j = 0; j < columns.size(); ++j) {
        for (std::int32_t t = 0; t < rows; ++t) {
            // The matrix is column-major: column j starts at offset j·rows.
            design.values.data[t + static_cast<std::int32_t>(j) * rows] =
                columns[j][static_cast<std::size_t>(t)];
        }
    }
    return design;
}

NullDesigns nullDesigns(std::int32_t volumes, double stepSize, std::uint64_t seed) {
    const auto n = static_cast<std::size_t>(volumes);
    NullDesigns designs;
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> step(0.0, stepSize);
    designs.task.resize(n);
    designs.drift.resize(n);
    designs.constant.assign(n, 1.0);
    for (std::size_t t = 0; t < n; ++t) {
        // The task runs in blocks of 20: volumes 0–19 are 0, 20–39 are 1, 40–59 are 0 again.
        designs.task[t] = (t / 20) % 2 == 1 ? 1.0 : 0.0;
        // The drift is linear, from −1 at the first volume to 1 at the last; with 200 volumes, t =
        // 99 gives −1 + 198/199 ≈ −0.005.
        designs.drift[t] = -1.0 + 2.0 * static_cast<double>(t) / static_cast<double>(n - 1);
    }
    for (int k = 0; k < 6; ++k) {
        std::vector<double> walk(n);
        double position = 0.0;
        // Each entry is the running sum of normal steps, so a walk starts one step away from zero;
        // the six walks draw in turn from the same engine.
        for (double& value : walk) value = position += step(engine);
        designs.motion.push_back(walk);
    }
    designs.model1 = designOf("task.sdm", {designs.task, designs.constant}, {"Task", "Constant"});
    std::vector<std::vector<double>> full = {designs.task};
    std::vector<std::string> names = {"Task"};
    for (int k = 0; k < 6; ++k) {
        full.push_back(designs.motion[static_cast<std::size_t>(k)]);
        names.push_back("Motion" + std::to_string(k + 1));
    }
    full.push_back(designs.drift);
    full.push_back(designs.constant);
    names.push_back("Drift");
    names.push_back("Constant");
    designs.model2 = designOf("full.sdm", full, names);
    return designs;
}

}  // namespace host_test
