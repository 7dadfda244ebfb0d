#pragma once
// One run of a dataset from its files to its derivative outputs: the two designs are built in a
// working folder beside the outputs, compared on the preprocessed run through the plug-in exactly
// as `quorvis compare` compares them, and the plug-in's maps, the designs and the run's summary
// row are put in place under BIDS names. The working folder is removed at the end.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/bids/bids_layout.h"
#include "host/bids/summary_table.h"

namespace host::bids {

// A run that could not be compared; the text says why (the files and values at fault).
class RunFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The designs of a run, as a design maker leaves them in the working folder: <model>.sdm for the
// plug-in, and companions named <model>.<extension> (a TSV copy, a sidecar) kept beside them.
struct RunDesigns {
    std::vector<std::filesystem::path> companions;
    SummaryRow cells;  // what the designs tell the summary: n_volumes, p1, p2, df_lost, ...
    std::vector<std::string> notes;  // for the run's log
};
using DesignMaker =
    std::function<RunDesigns(const BoldRun& run, const std::filesystem::path& workFolder)>;

struct ComparisonSettings {
    std::filesystem::path outputDir;
    std::string pluginPath;  // empty: the plug-in beside quorvis
    DesignMaker designs;
    std::optional<double> fdrQ;  // the statistics, at this FDR level; none: no statistics
    bool report = false;         // the comparison's HTML report, as <run>_report.html
};

// Where a run's files go, relative to the output folder.
std::filesystem::path runFolder(const BoldRun& run);
std::filesystem::path logPath(const BoldRun& run);      // logs/<run>_log.txt
std::filesystem::path failurePath(const BoldRun& run);  // logs/<run>_failure.tsv
std::filesystem::path summaryPath(const BoldRun& run);  // <folder>/<run>_summary.tsv
// A design's derivative file name: <run>_desc-<model>_design<extension>.
std::string designFileName(const BoldRun& run, const std::string& model,
                           const std::string& extension);

// Compares and writes the run's outputs, its log and its summary row, and removes a failure
// record of an earlier call. Throws RunFailure (after writing the log) when any step fails; the
// outputs of an earlier success are then left as they were, but its summary row is removed so
// that the group level does not count it.
void compareRun(const BoldRun& run, const ComparisonSettings& settings);

// The header of a failure TSV: the run's name, its preprocessed file and the message.
inline constexpr const char* kFailureHeader = "run\tbold\terror\n";

// Records the failure of `run` (its bold file and the message) in its failure TSV.
void recordFailure(const BoldRun& run, const std::filesystem::path& outputDir,
                   const std::string& message);

}  // namespace host::bids
