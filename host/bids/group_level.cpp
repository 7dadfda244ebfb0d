/*
 * Gathers what the participant level left in the output folder and writes the group folder from
 * it. collectSummaries walks the sub- folders for files ending in _summary.tsv and parses each
 * into summary rows. runGroupLevel adds the failure records under logs, then writes the joined
 * summary table, its column JSON, the failure table, the group maps and finally the HTML report,
 * which takes rows, failures, maps and notes together. Files are sorted by path before they are
 * read, so row and failure order follows path order. Every write goes through writeIfChanged, so a
 * rerun over unchanged inputs leaves the group files' bytes as they were.
 */
#include "host/bids/group_level.h"

#include <algorithm>
#include <stdexcept>

#include "host/bids/dataset_files.h"
#include "host/bids/group_report.h"
#include "host/bids/output_files.h"
#include "host/bids/run_comparison.h"

namespace host::bids {
namespace {

namespace fs = std::filesystem;

bool endsWith(const std::string& text, const std::string& end) {
    // The size test comes first so text.size() - end.size() cannot wrap below zero; for example
    // "a.tsv" against "_summary.tsv" is false without a compare.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Files under the participants' folders (or `folder` itself) whose names end in `ending`, sorted;
// working folders (their names start with a dot) are passed over.
std::vector<fs::path> filesEndingIn(const fs::path& folder, const std::string& ending,
                                    bool participantsOnly) {
    std::vector<fs::path> found;
    // A missing folder yields no files rather than an error, so a dataset without a logs folder
    // simply has no failures.
    if (!fs::is_directory(folder)) return found;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        // Folders named with a leading dot are pruned at any depth; with participantsOnly,
        // top-level folders such as group or logs are pruned too, so only sub- folders are
        // searched.
        if (it->is_directory() && (name.front() == '.' || (participantsOnly && it.depth() == 0 &&
                                                           name.rfind("sub-", 0) != 0))) {
            // Stops the descent into this folder while the iterator still moves on to its
            // siblings.
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && endsWith(name, ending) &&
            (!participantsOnly || it.depth() > 0)) {
            found.push_back(it->path());
        }
    }
    // Sorting makes the result independent of the order the file system lists entries in.
    std::sort(found.begin(), found.end());
    return found;
}

std::string readWhole(const fs::path& path) {
    const auto text = readExisting(path);
    // readExisting gives none for a missing file; here that is an error because the file was just
    // listed.
    if (!text) throw std::runtime_error(path.string() + ": cannot be read");
    return *text;
}

}  // namespace

std::vector<SummaryRow> collectSummaries(const fs::path& outputDir) {
    std::vector<SummaryRow> rows;
    for (const fs::path& table : filesEndingIn(outputDir, "_summary.tsv", true)) {
        // Each table is parsed whole and its rows are appended, so rows keep table path order and
        // then each table's own row order.
        for (SummaryRow& row : parseSummaryTsv(readWhole(table), table.string())) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

LevelResult runGroupLevel(const fs::path& outputDir, std::ostream& log) {
    const std::vector<SummaryRow> rows = collectSummaries(outputDir);
    // Not limited to participant folders: failure records at any depth under logs are taken.
    const std::vector<fs::path> failures = filesEndingIn(outputDir / "logs", "_failure.tsv", false);
    // Only an output folder with neither summaries nor failures is refused; one holding only
    // failed runs still gets group files.
    if (rows.empty() && failures.empty()) {
        throw std::runtime_error(outputDir.string() +
                                 ": no participant-level outputs; run the participant level first");
    }
    prepareOutputDataset(outputDir);
    const fs::path group = outputDir / "group";
    writeIfChanged(group / "summary.tsv", summaryTsv(rows));
    writeIfChanged(group / "summary.json", summaryColumnsJson().dump(2) + "\n");
    GroupReportInput report;
    report.rows = rows;
    // The joined table has a single header; each record contributes everything after its own first
    // line.
    std::string joined = kFailureHeader;
    for (const fs::path& failure : failures) {
        const std::string text = readWhole(failure);
        const std::size_t lineEnd = text.find('\n');
        // A record with no newline holds no data line and is skipped.
        if (lineEnd == std::string::npos) continue;
        const std::string line = text.substr(lineEnd + 1);
        joined += line;
        // The run is the text before the first tab, the error the text after the last tab without
        // trailing newlines; "sub-01\tx\tboom\n" gives run "sub-01" and error "boom".
        const std::size_t first = line.find('\t');
        const std::size_t last = line.find_last_of('\t');
        report.failures.push_back(
            {line.substr(0, first), line.substr(last + 1, line.find_last_not_of('\n') - last)});
    }
    writeIfChanged(group / "failures.tsv", joined);
    // Maps are written before the report so it can list them; writeGroupMaps also appends its
    // notes to report.notes.
    report.maps = writeGroupMaps(outputDir, report.notes);
    writeIfChanged(group / "report.html", groupReportHtml(report));
    log << "quorvis bids: group level over " << rows.size() << " runs, " << failures.size()
        << " failed; " << report.maps.size()
        << " group maps; the report: " << (group / "report.html").string() << "\n";
    for (const std::string& note : report.notes) log << "quorvis bids: " << note << "\n";
    // The first count covers every run seen, successful rows plus failures; the second the
    // failures alone.
    return LevelResult{rows.size() + failures.size(), failures.size()};
}

}  // namespace host::bids
