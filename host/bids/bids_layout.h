#pragma once
// The runs of a dataset as the preprocessing leaves them: every preprocessed BOLD run
// (sub-<label>/[ses-<label>/]func/*_desc-preproc_bold.nii[.gz]) under the derivatives folder, with
// the files that belong to it: its brain mask and confounds table beside it, its events in the
// raw dataset (the nearest *_events.tsv up the tree whose entities the run has, as BIDS
// inheritance reads them), and its JSON sidecar.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/bids/bids_filter.h"
#include "host/bids/bids_name.h"

namespace host::bids {

// A dataset or selection that cannot be used; the text names the folder or label at fault.
class LayoutError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct BoldRun {
    BidsName name;                 // the preprocessed run's name, desc-preproc and all
    std::filesystem::path bold;    // the preprocessed run
    std::filesystem::path folder;  // where its outputs go, relative: sub-01/[ses-1/]func
    std::optional<std::filesystem::path> mask;
    std::optional<std::filesystem::path> confounds;
    std::optional<std::filesystem::path> events;
    std::optional<std::filesystem::path> sidecar;

    // The run's entities without the description: the start of every output's name.
    BidsName outputName() const { return name.without({"desc"}); }
};

struct LayoutQuery {
    std::filesystem::path bidsDir;
    std::filesystem::path derivativesDir;
    std::vector<std::string> participants;  // labels without "sub-"; empty: all
    std::optional<std::string> task;
    std::optional<std::string> space;
    std::optional<BidsFilter> filter;
};

// The selected runs, sorted by path. Throws LayoutError when a folder is missing, a participant
// asked for has no preprocessed runs, or nothing is selected (saying what was looked for).
std::vector<BoldRun> findRuns(const LayoutQuery& query);

// Every participant label with preprocessed data under the derivatives folder, sorted.
std::vector<std::string> participantsIn(const std::filesystem::path& derivativesDir);

}  // namespace host::bids
