#pragma once
// A ready sbatch script for a dataset on a SLURM cluster: a job array with one task per chunk of
// participants, each task running the participant level for its labels with a log of its own, and
// the group level in a job that starts once every task has ended (whether its runs succeeded or
// not, since a failed run fails only itself). The first task submits the group job, so the whole
// study is one `sbatch` command.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::bids {

struct SlurmRequest {
    std::vector<std::string> participants;        // labels, in order
    std::size_t chunk = 1;                        // participants per array task
    std::vector<std::string> participantCommand;  // without --participant-label
    std::vector<std::string> groupCommand;
    std::filesystem::path logFolder;  // absolute; one log per task and one for the group job
    int cpusPerTask = 1;
};

// A path or value that the script cannot carry safely; the text names it.
class SlurmError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The script's text. Throws SlurmError for a log folder that holds white space or a '%' (sbatch
// reads its #SBATCH lines without shell quoting and expands '%' there) and for a label that is
// not alphanumeric.
std::string slurmScript(const SlurmRequest& request);

// `text` quoted for bash: as it is when it holds only safe characters, else in single quotes.
std::string shellQuoted(const std::string& text);

}  // namespace host::bids
