/*
 * Assembles the comparison page as one HTML string and writes it through AtomicFile. The page
 * holds a head with inline styles, a title naming model 2 against model 1 by file name, then the
 * section fragments in a fixed order. Each section builder returns a finished fragment, so
 * reportHtml only concatenates them. writeReport builds the whole page in memory before writing
 * any of it.
 */
#include "host/report/comparison_report.h"

#include "contract/plugin_outputs.h"
#include "host/files/atomic_file.h"
#include "host/report/html_text.h"
#include "host/report/report_sections.h"
#include "platform/path_names.h"

namespace host::report {
namespace {

// Only fonts every system has: the page must not fetch one.
constexpr const char* kStyle = R"(
body { font: 15px/1.45 system-ui, sans-serif; color: #222; background: #f4f4f6; margin: 0; }
main { max-width: 1120px; margin: 0 auto; padding: 24px 28px 48px; background: #fff; }
h1 { font-size: 24px; margin: 0 0 4px; }
h2 { font-size: 19px; margin: 32px 0 10px; padding-bottom: 4px; border-bottom: 2px solid #dde; }
h3 { font-size: 15px; margin: 12px 0 6px; }
code { font: 13px ui-monospace, monospace; }
.subtitle { color: #667; margin: 0; }
.question { font-style: italic; color: #445; margin-bottom: 4px; }
.answer { font-size: 16px; background: #eef3fb; border-left: 4px solid #3c6ec8;
          padding: 10px 14px; }
.note { color: #556; font-size: 13px; margin: 4px 0 14px; }
figure { margin: 8px 0 18px; break-inside: avoid; }
figcaption { margin-bottom: 4px; }
img { max-width: 100%; height: auto; display: block; }
.grid { display: flex; flex-wrap: wrap; gap: 8px 28px; align-items: flex-start; }
.carpets figure img { width: 330px; height: 400px; image-rendering: pixelated; }
.designs { display: flex; flex-wrap: wrap; gap: 12px 40px; }
.design { flex: 1 1 420px; }
.design img { image-rendering: pixelated; margin: 4px 0; }
.predictors { columns: 2; font-size: 13px; margin: 6px 0; }
.predictors .confound { color: #b0650a; }
.predictors .constant { color: #777; }
table { border-collapse: collapse; margin: 8px 0 14px; font-size: 13px; }
th, td { padding: 3px 10px; border-bottom: 1px solid #e4e4ea; text-align: left; }
table.numbers td:not(:first-child), table.numbers th:not(:first-child) { text-align: right; }
.key { display: inline-block; width: 12px; height: 8px; margin: 0 3px 0 10px; }
.key.interest { background: #3c6ec8; } .key.confound { background: #e68c1e; }
.key.constant { background: #969696; }
.warnings li { color: #8a4b00; }
pre.summary { font: 12px ui-monospace, monospace; background: #f6f6f8; padding: 8px 10px;
              overflow-x: auto; }
section { break-inside: auto; }
@media print { body { background: #fff; } main { padding: 0; } }
)";

}  // namespace

// Indexes the plugin's map-name table by the enum's value, so MapKind's order must match the order
// of kPluginMapNames. The result is the switch name the report shows for that map.
const char* mapSwitch(MapKind kind) {
    return contract::kPluginMapNames[static_cast<std::size_t>(kind)].switchName;
}

std::string reportHtml(const ReportInputs& inputs) {
    // Model 2 comes first, in line with the "model 2 − model 1" differences shown throughout the
    // page.
    const std::string title = "Model comparison: " + platform::fileName(inputs.model2.path) +
                              " vs " + platform::fileName(inputs.model1.path);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>" +
        escapeHtml(title) + "</title><style>" + kStyle + "</style></head><body><main>\n";
    html += "<h1>" + escapeHtml(title) + "</h1><p class=\"subtitle\">run <code>" +
            escapeHtml(platform::fileName(inputs.runPath)) + "</code></p>\n";
    html += verdictSection(inputs);
    html += runSection(inputs);
    html += mapsSection(inputs);
    html += distributionsSection(inputs);
    html += timeSection(inputs);
    // Warnings are gathered from the inputs by reportWarnings and shown in the last section.
    html += filesSection(inputs, reportWarnings(inputs));
    return html + "</main></body></html>\n";
}

void writeReport(const ReportInputs& inputs, const std::string& path) {
    const std::string html = reportHtml(inputs);
    AtomicFile file(path);
    file.write(html.data(), html.size());
    // Nothing is written to `path` before this commit; until then the page is written under a
    // temporary name.
    file.commit();
}

}  // namespace host::report
