/*
 * Finds and merges the JSON sidecars of a BIDS run. searchedFolders walks up from the run's folder
 * to the one holding dataset_description.json. readBoldSidecar keeps at most one matching file per
 * folder and merges them farthest first, so nearer keys win. applies does the entity test on each
 * file name, and readJsonObject turns an unreadable or non-object file into a DesignError.
 */
#include "host/design/bold_sidecar.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "host/design/design_error.h"
#include "host/design/tsv_table.h"
#include "platform/native_path.h"

namespace host::design {
namespace {

namespace fs = std::filesystem;

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A sidecar applies when its name is the run's suffix, or entities that the run's name all has
// followed by that suffix.
bool applies(const std::string& sidecar, const std::vector<std::string>& runParts) {
    if (!endsWith(sidecar, ".json")) return false;
    // The 5 characters dropped are ".json". For example, run "sub-01_task-rest_bold" and sidecar
    // "task-rest_bold.json" give {"task-rest", "bold"}: the suffix "bold" matches and "task-rest"
    // is among the run's entities, so it applies.
    std::vector<std::string> parts = splitAt(sidecar.substr(0, sidecar.size() - 5), '_');
    if (parts.back() != runParts.back()) return false;
    parts.pop_back();
    return std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
        // The search range stops before the run's suffix, so a sidecar entity can match only the
        // run's entities.
        return std::find(runParts.begin(), runParts.end() - 1, part) != runParts.end() - 1;
    });
}

// The folders to search, nearest first: the run's own folder as the run's path names it, the
// ones above it by their absolute paths.
std::vector<fs::path> searchedFolders(const fs::path& run) {
    const fs::path own = run.has_parent_path() ? run.parent_path() : fs::path(".");
    std::error_code error;
    std::vector<fs::path> folders = {own};
    // A run's folder that is itself the dataset's top is the only folder searched.
    if (fs::exists(own / "dataset_description.json", error)) return folders;
    fs::path absolute = fs::absolute(own, error).lexically_normal();
    if (absolute.filename().empty()) absolute = absolute.parent_path();  // "dir/" from "dir/."
    for (fs::path at = absolute.parent_path(); !at.empty(); at = at.parent_path()) {
        folders.push_back(at);
        if (fs::exists(at / "dataset_description.json", error)) return folders;
        // A root path is its own parent, so this stops the climb at the filesystem root.
        if (at == at.parent_path()) break;
    }
    // The folders climbed are dropped when no dataset_description.json was found on the way. An
    // exists call that fails counts as not found.
    return {own};  // not inside a dataset
}

nlohmann::json readJsonObject(const fs::path& path) {
    std::ifstream file(path);
    if (!file) throw DesignError(platform::utf8Text(path) + ": cannot open");
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(file);
    } catch (const nlohmann::json::exception& error) {
        throw DesignError(platform::utf8Text(path) + ": not valid JSON: " + error.what());
    }
    if (!json.is_object()) throw DesignError(platform::utf8Text(path) + ": expected a JSON object");
    return json;
}

}  // namespace

std::string runStem(const fs::path& run) {
    std::string name = platform::utf8Text(run.filename());
    for (const char* ending : {".nii.gz", ".nii", ".NII.GZ", ".NII"}) {
        // Only the all-lowercase and all-uppercase endings are stripped, the .gz forms first:
        // "sub-01_bold.nii.gz" gives "sub-01_bold", not "sub-01_bold.nii".
        if (endsWith(name, ending)) return name.substr(0, name.size() - std::string(ending).size());
    }
    return name;
}

BoldSidecar readBoldSidecar(const fs::path& run) {
    const std::vector<std::string> runParts = splitAt(runStem(run), '_');
    std::vector<fs::path> found;  // nearest first
    for (const fs::path& folder : searchedFolders(run)) {
        std::vector<fs::path> here;
        std::error_code error;
        // With an error_code, an unreadable folder gives an empty listing instead of throwing.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (entry.is_regular_file(error) &&
                applies(platform::utf8Text(entry.path().filename()), runParts)) {
                here.push_back(entry.path());
            }
        }
        // Sorting makes the chosen file and the two names in the error the same on every run.
        std::sort(here.begin(), here.end());
        if (here.size() > 1) {
            throw DesignError(platform::utf8Text(here[0]) + " and " + platform::utf8Text(here[1]) +
                              " both apply to " + platform::utf8Text(run) +
                              " at one level; BIDS allows one sidecar per level");
        }
        if (!here.empty()) found.push_back(here.front());
    }
    BoldSidecar sidecar;
    // found is nearest first, so walking it in reverse lets each nearer file's top-level keys
    // overwrite farther ones. It also records files farthest first.
    for (auto file = found.rbegin(); file != found.rend(); ++file) {
        sidecar.metadata.update(readJsonObject(*file));
        sidecar.files.push_back(platform::utf8Text(*file));
    }
    return sidecar;
}

}  // namespace host::design
