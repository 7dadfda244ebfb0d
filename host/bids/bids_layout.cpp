/*
 * Finds the preprocessed BOLD runs under a derivatives folder and attaches each run's companion
 * files. findRuns checks both folders, lists the participants to scan and walks each one's func
 * folders. It keeps the names that parse as preprocessed BOLD and pass the task, space and filter
 * checks, and hands each to describeRun, which builds the companion names from the run's own
 * entities. Every listing goes through sortedEntries, so neither the runs nor the inherited events
 * file depend on the order the file system returns entries.
 */
#include "host/bids/bids_layout.h"

#include <algorithm>

namespace host::bids {
namespace {

namespace fs = std::filesystem;

// The entities a run's raw files carry: the preprocessing adds space, resolution, density and
// description; events and confounds are shared by the echoes of a multi-echo run.
const std::vector<std::string> kDerivedEntities = {"space", "res", "den", "desc"};

bool isPreprocessedBold(const BidsName& name) {
    return name.suffix == "bold" && name.get("desc") == "preproc" &&
           (name.extension == ".nii.gz" || name.extension == ".nii");
}

std::vector<fs::path> sortedEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    // A folder that is missing or fails to list gives an empty or partial list instead of
    // throwing; the error code ends the loop.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The func folders of one participant: sub-X/func and sub-X/ses-Y/func.
std::vector<fs::path> funcFolders(const fs::path& subject) {
    std::vector<fs::path> folders;
    if (fs::is_directory(subject / "func")) folders.push_back(subject / "func");
    for (const fs::path& entry : sortedEntries(subject)) {
        const std::string name = entry.filename().string();
        if (name.rfind("ses-", 0) == 0 && fs::is_directory(entry / "func")) {
            folders.push_back(entry / "func");
        }
    }
    return folders;
}

std::optional<fs::path> existing(const fs::path& path) {
    if (fs::is_regular_file(path)) return path;
    return std::nullopt;
}

bool entitiesWithin(const BidsName& part, const BidsName& whole) {
    return std::all_of(part.entities.begin(), part.entities.end(), [&](const auto& entity) {
        return whole.get(entity.first) == entity.second;
    });
}

// The nearest file with `suffix`/`extension` up the raw tree from the run's folder (relative, so
// the walk ends at the dataset's root) whose entities the run has; within a folder the one naming
// most entities.
std::optional<fs::path> inherited(const fs::path& bidsDir, const fs::path& folder,
                                  const BidsName& run, const std::string& suffix,
                                  const std::string& extension) {
    // For folder "sub-01/ses-1/func" the levels are bidsDir/sub-01/ses-1/func,
    // bidsDir/sub-01/ses-1, bidsDir/sub-01 and then bidsDir itself, nearest first.
    std::vector<fs::path> levels;
    for (fs::path level = folder; !level.empty(); level = level.parent_path()) {
        levels.push_back(bidsDir / level);
    }
    levels.push_back(bidsDir);
    for (const fs::path& level : levels) {
        std::optional<fs::path> best;
        std::size_t bestCount = 0;
        for (const fs::path& entry : sortedEntries(level)) {
            const auto name = parseBidsName(entry.filename().string());
            if (!name || name->suffix != suffix || name->extension != extension) continue;
            if (!entitiesWithin(*name, run) || !fs::is_regular_file(entry)) continue;
            // Only a strictly larger entity count replaces the best, so of two equally specific
            // files the first in sorted order wins.
            if (!best || name->entities.size() > bestCount) {
                best = entry;
                bestCount = name->entities.size();
            }
        }
        // The first level holding any match ends the walk, even if a level further up names more
        // entities.
        if (best) return best;
    }
    return std::nullopt;
}

BoldRun describeRun(const LayoutQuery& query, const fs::path& bold, const BidsName& name) {
    BoldRun run;
    run.name = name;
    run.bold = bold;
    // The folder is kept relative to the derivatives root, which lets inherited apply the same
    // relative path under the raw dataset's root.
    run.folder = fs::relative(bold.parent_path(), query.derivativesDir);
    const fs::path here = bold.parent_path();
    // The mask keeps the run's entities and extension, with desc-brain and suffix mask. with
    // replaces desc-preproc where it stands, so the entity order is kept.
    BidsName mask = name.with("desc", "brain");
    mask.suffix = "mask";
    run.mask = existing(here / mask.fileName());
    // Confounds drop space, res, den, echo and part, and use desc-confounds with .tsv. The
    // timeseries suffix is tried before regressors, and the loop stops at the first file that
    // exists.
    BidsName confounds =
        name.without({"space", "res", "den", "echo", "part"}).with("desc", "confounds");
    confounds.extension = ".tsv";
    for (const char* suffix : {"timeseries", "regressors"}) {
        confounds.suffix = suffix;
        if ((run.confounds = existing(here / confounds.fileName()))) break;
    }
    // Events are matched on the raw entities, so a run named with space-MNI still matches
    // sub-01_task-x_events.tsv. Echo and part are dropped as well, so every echo of a run finds
    // the same events file.
    const BidsName raw = name.without(kDerivedEntities);
    run.events =
        inherited(query.bidsDir, run.folder, raw.without({"echo", "part"}), "events", ".tsv");
    BidsName sidecar = name;
    sidecar.extension = ".json";
    run.sidecar = existing(here / sidecar.fileName());
    return run;
}

bool selected(const LayoutQuery& query, const BidsName& name) {
    if (query.task && name.get("task") != *query.task) return false;
    if (query.space && name.get("space") != *query.space) return false;
    return !query.filter || query.filter->accepts(name);
}

std::string selectionText(const LayoutQuery& query) {
    std::string text = "preprocessed BOLD runs (*_desc-preproc_bold.nii.gz)";
    if (query.task) text += " of task \"" + *query.task + "\"";
    if (query.space) text += " in space \"" + *query.space + "\"";
    if (query.filter) text += " passing the filter file";
    return text;
}

}  // namespace

std::vector<std::string> participantsIn(const fs::path& derivativesDir) {
    std::vector<std::string> labels;
    for (const fs::path& entry : sortedEntries(derivativesDir)) {
        const std::string name = entry.filename().string();
        if (name.rfind("sub-", 0) == 0 && fs::is_directory(entry)) labels.push_back(name.substr(4));
    }
    return labels;
}

std::vector<BoldRun> findRuns(const LayoutQuery& query) {
    if (!fs::is_directory(query.bidsDir)) {
        throw LayoutError(query.bidsDir.string() + ": no such BIDS dataset folder");
    }
    if (!fs::is_directory(query.derivativesDir)) {
        throw LayoutError(query.derivativesDir.string() +
                          ": no such derivatives folder (the preprocessing's output; give it "
                          "with --derivatives)");
    }
    const std::vector<std::string> present = participantsIn(query.derivativesDir);
    const std::vector<std::string> wanted =
        query.participants.empty() ? present : query.participants;
    std::vector<BoldRun> runs;
    for (const std::string& label : wanted) {
        // found counts preprocessed runs before the task, space and filter checks. A participant
        // whose runs are all filtered out therefore does not throw here; only one with no such run
        // at all, or with no folder, does.
        std::size_t found = 0;
        for (const fs::path& folder : funcFolders(query.derivativesDir / ("sub-" + label))) {
            for (const fs::path& entry : sortedEntries(folder)) {
                const auto name = parseBidsName(entry.filename().string());
                // The sub entity must equal the folder's label, so a file of another participant
                // lying in this folder is not counted.
                if (!name || !isPreprocessedBold(*name) || name->get("sub") != label) continue;
                ++found;
                if (selected(query, *name)) runs.push_back(describeRun(query, entry, *name));
            }
        }
        if (found == 0) {
            throw LayoutError("participant sub-" + label + ": no preprocessed BOLD runs in " +
                              (query.derivativesDir / ("sub-" + label)).string());
        }
    }
    if (runs.empty()) {
        throw LayoutError("no " + selectionText(query) + " in " + query.derivativesDir.string());
    }
    // Runs are sorted by full path, so participants given out of order still come back in path
    // order.
    std::sort(runs.begin(), runs.end(),
              [](const BoldRun& a, const BoldRun& b) { return a.bold < b.bold; });
    return runs;
}

}  // namespace host::bids
