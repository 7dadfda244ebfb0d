#pragma once
// `quorvis design`: the two designs of a run from the files researchers have for it (the BIDS
// events, the preprocessing's confounds table, the run and its JSON sidecar), written as SDM
// files that `quorvis compare` takes as they are, each with a TSV copy and a JSON sidecar.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/design/run_timing.h"

namespace CLI {
class App;
}

namespace host {

struct DesignArguments {
    std::string bold;
    std::string events;
    std::string confounds;
    std::string model1 = "task";
    std::string model2;
    std::string outDir = "designs";
    std::string hrf = "spm";
    std::vector<std::string> conditions;  // each a comma-separated list
    std::string naFill = "zero";
    std::optional<double> repetitionTime;
    std::optional<double> sliceTimeRef;
};

// What a run's NIfTI header says about time, as the design builder needs it. Throws
// std::runtime_error naming the file when its header cannot be read.
design::RunHeader readRunHeader(const std::string& run);

// Adds the subcommand "design" to `app`; parsing fills `arguments`.
CLI::App& addDesignCommand(CLI::App& app, DesignArguments& arguments);

// Builds and writes both designs; says what it used and wrote on `out`, errors on `err`. Returns
// the exit status: 0, 1 when a file cannot be written, 2 for a usage error or an input that
// cannot be used.
int runDesignCommand(const DesignArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace host
