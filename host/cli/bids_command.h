#pragma once
// `quorvis bids BIDS_DIR OUTPUT_DIR participant|group`: the comparison over a whole dataset as a
// BIDS App, from the preprocessing's derivatives to a derivative dataset of its own, on one
// machine (runs side by side with --nprocs) or as a SLURM job array (--slurm-array,
// --write-slurm).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace host {

struct BidsArguments {
    std::string bidsDir;
    std::string outputDir;
    std::string level;
    std::vector<std::string> participantLabels;
    std::optional<std::string> task;
    std::optional<std::string> space;
    std::string filterFile;
    std::string derivatives;  // empty: BIDS_DIR/derivatives/fmriprep
    std::string model1 = "task";
    std::string model2 = "task+motion=full+high_pass";
    bool noStats = false;   // without the statistics of `compare --stats`, on by default
    bool noReport = false;  // without the report of `compare --report`, on by default
    double fdrQ = 0.05;
    int processes = 1;
    bool slurmArray = false;
    std::string writeSlurm;
    int chunk = 1;
    std::string pluginPath;  // from the generic --plugin
};

// Adds the subcommand "bids" to `app`; parsing fills `arguments`.
CLI::App& addBidsCommand(CLI::App& app, BidsArguments& arguments);

// Runs the level the arguments ask for; progress on `err` (a bar when it is a terminal). Returns
// the exit status: 0 every run succeeded, 1 some run failed (each named in the log and in the
// failures TSV) or a file could not be written, 2 a usage error or a dataset that cannot be used.
int runBidsCommand(const BidsArguments& arguments, std::ostream& out, std::ostream& err,
                   bool errIsTerminal);

}  // namespace host
