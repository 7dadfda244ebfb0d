#pragma once
// Designs of a typical fMRI comparison for the statistics' tests: a block task, six motion-like
// confounds (random walks, as realignment estimates look), a linear drift and the constant.
// Model 1 is the task and the constant; model 2 adds the seven confounds.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/stats/design_space.h"

namespace host_test {

// Columns in order, as a design the plug-in fits; `names` one per column.
host::stats::DesignColumns designOf(const std::string& path,
                                    const std::vector<std::vector<double>>& columns,
                                    const std::vector<std::string>& names);

struct NullDesigns {
    std::vector<double> task;                 // 0/1 blocks of 20 volumes
    std::vector<std::vector<double>> motion;  // six random walks
    std::vector<double> drift;                // −1 to 1
    std::vector<double> constant;
    host::stats::DesignColumns model1;  // task, constant
    host::stats::DesignColumns model2;  // task, motion, drift, constant
};

// The designs for `volumes` volumes; the random walks take `stepSize` steps (seeded).
NullDesigns nullDesigns(std::int32_t volumes, double stepSize, std::uint64_t seed);

}  // namespace host_test
