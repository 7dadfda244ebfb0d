// The report end to end: make_demo_data writes a small run and its two designs, `quorvis compare
// ... --stats --report` compares them with the real plug-in, and the page it writes must stand
// alone, quote the summary's and the JSON sidecar's numbers exactly and open in a real browser
// (Debian's chromium, headless, without network) with every section and no console error.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/host_test_support.h"
#include "tests/host/process_runner.h"

namespace {

namespace fs = std::filesystem;
using host_test::ProcessResult;
using host_test::TempFolder;
using testing::HasSubstr;
using testing::Not;

// The report's name follows from the two design names given to compare below.
constexpr const char* kReport = "demo_full_vs_demo_task_report.html";
// The id of each section; the raw page and the browser's DOM must both contain all of them.
const std::vector<std::string> kSections = {"verdict",       "run-and-models", "maps",
                                            "distributions", "time",           "files"};

class ReportEndToEnd : public testing::Test {
  protected:
    // Runs once for the whole suite: it writes the demo data, runs the comparison and reads the
    // page. Every test shares these results through the static pointers.
    static void SetUpTestSuite() {
        data = new TempFolder;
        // A 24 x 24 x 12 run with 60 volumes, written into the temporary folder.
        made = new ProcessResult(host_test::runProcess(
            {MAKE_DEMO_DATA_PATH, "--out", ".", "--dims", "24", "24", "12", "--volumes", "60"},
            data->root()));
        compared = new ProcessResult(host_test::runProcess(
            {QUORVIS_PATH, "--plugin", TANDREL_PATH, "compare", "demo_bold.nii.gz", "demo_task.sdm",
             "demo_full.sdm", "--residuals", "1,2", "--stats", "--report"},
            data->root()));
        // page stays null when no report was written, so each test asserts it before reading it.
        if (fs::exists(data->path(kReport)))
            page = new std::string(host_test::readFile(data->path(kReport)));
    }

    // Deletes in the reverse order of creation; the temporary folder goes last.
    static void TearDownTestSuite() {
        delete page;
        delete compared;
        delete made;
        delete data;
    }

    // chromium, headless and offline, on the report; `output` is one of its output switches.
    static ProcessResult browse(const std::string& output) {
        // Headless with a fixed 1200 x 1600 window, so the screenshot width can be checked. The
        // profile folder lives inside the temporary folder, and logging to stderr is what
        // expectNoConsoleError searches.
        std::vector<std::string> arguments = {"/usr/bin/chromium",
                                              "--headless",
                                              "--disable-gpu",
                                              "--disable-background-networking",
                                              "--no-first-run",
                                              "--enable-logging=stderr",
                                              "--v=0",
                                              "--hide-scrollbars",
                                              "--window-size=1200,1600",
                                              "--user-data-dir=" + data->path("chromium-profile"),
                                              output};
        // chromium refuses to run as root inside its sandbox.
        if (geteuid() == 0) arguments.insert(arguments.begin() + 1, "--no-sandbox");
        // The report path must come after every switch, including the output switch passed in.
        arguments.push_back(data->path(kReport));
        return host_test::runProcess(arguments, data->root());
    }

    // Exit status 0, and no stderr line mentioning CONSOLE or "Failed to load", which would point
    // to a page console message or a resource that could not be read.
    static void expectNoConsoleError(const ProcessResult& result) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_THAT(result.err, Not(HasSubstr("CONSOLE"))) << result.err;
        EXPECT_THAT(result.err, Not(HasSubstr("Failed to load"))) << result.err;
    }

    // Inline statics so the suite's set-up and tear-down functions can share them without a
    // definition elsewhere.
    static inline TempFolder* data = nullptr;
    static inline ProcessResult* made = nullptr;
    static inline ProcessResult* compared = nullptr;
    static inline std::string* page = nullptr;
};

TEST_F(ReportEndToEnd, IsWrittenBesideTheFMapAndNamedOnStandardError) {
    ASSERT_EQ(made->status, 0) << made->err;
    EXPECT_EQ(compared->status, 0) << compared->err;
    // The exact "saved" line, ending in a newline, must appear on standard error.
    EXPECT_THAT(compared->err, HasSubstr(std::string("quorvis: saved ") + kReport + "\n"));
    ASSERT_NE(page, nullptr);
    // The F-value difference map must lie in the same folder as the report.
    EXPECT_TRUE(fs::exists(data->path("demo_full_Fval_diff_demo_task.map")));
}

TEST_F(ReportEndToEnd, StandsAloneWithEverySection) {
    ASSERT_NE(page, nullptr);
    // No http, script tag or CSS url(...), so the page loads nothing from outside itself.
    EXPECT_THAT(*page, Not(HasSubstr("http")));
    EXPECT_THAT(*page, Not(HasSubstr("<script")));
    EXPECT_THAT(*page, Not(HasSubstr("url(")));
    for (const std::string& section : kSections) {
        EXPECT_THAT(*page, HasSubstr("<section id=\"" + section + "\">")) << section;
    }
    // Every picture is inline; 3 mosaics, 4 charts, 2 design matrices and 3 carpets.
    std::size_t images = 0;
    // Counts every img tag. Searching from at + 1 moves past the current tag so the next one is
    // found.
    for (std::size_t at = page->find("<img "); at != std::string::npos;
         at = page->find("<img ", at + 1), ++images) {
        // Finds the first src attribute after the tag; 6 is the length of ` src="`.
        const std::size_t source = page->find(" src=\"", at);
        ASSERT_NE(source, std::string::npos);
        // A PNG's signature in base64.
        EXPECT_EQ(page->substr(source + 6, 33), "data:image/png;base64,iVBORw0KGgo");
    }
    EXPECT_EQ(images, 12u);
}

// The summary's rows as stdout prints them, each number found in the page's table as printed;
// the verdict quotes the medians and the count of analysed voxels of the same rows.
TEST_F(ReportEndToEnd, EveryNumberEqualsTheSummarysNumber) {
    ASSERT_NE(page, nullptr);
    const std::string& out = compared->out;
    // The row is a map name, an integer, three fields and an integer. The lookahead checks the
    // trailing newline without consuming it, so the next row can still match its leading newline.
    const std::regex mapRow("\n(\\S+\\.map) +(\\d+) +(\\S+) +(\\S+) +(\\S+) +(\\d+)(?=\n)");
    std::map<std::string, std::vector<std::string>> rows;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), mapRow);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        // Keyed by map name: at(0) is the voxel count and at(2) the median, as used below.
        rows[m[1]] = {m[2], m[3], m[4], m[5], m[6]};
        EXPECT_THAT(*page,
                    HasSubstr("<tr><td><code>" + m[1].str() + "</code></td><td>" + m[2].str() +
                              "</td><td>" + m[3].str() + "</td><td>" + m[4].str() + "</td><td>" +
                              m[5].str() + "</td><td>" + m[6].str() + "</td></tr>"));
    }
    ASSERT_EQ(rows.size(), 12u) << out;  // the plug-in's seven maps and five of the statistics
    // A run row: an .fmr name, a number, exactly two spaces, and an .stc name.
    const std::regex runRow("\n(\\S+\\.fmr) +(\\d+)  (\\S+\\.stc)(?=\n)");
    std::size_t runs = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), runRow);
         it != std::sregex_iterator(); ++it, ++runs) {
        const std::smatch& m = *it;
        EXPECT_THAT(*page,
                    HasSubstr("<tr><td><code>" + m[1].str() + "</code></td><td>" + m[2].str() +
                              "</td><td><code>" + m[3].str() + "</code></td></tr>"));
    }
    EXPECT_EQ(runs, 2u);
    // at throws if the map has no row, instead of std::map inserting an empty one.
    const auto median = [&](const std::string& map) { return rows[map].at(2); };
    EXPECT_THAT(*page, HasSubstr("median tSNR (model 2: " + median("demo_full_tSNR_residuals.map") +
                                 ", model 1: " + median("demo_task_tSNR_residuals.map") + ")"));
    EXPECT_THAT(*page, HasSubstr("median adjusted R² (model 2: " + median("demo_full_R2adj.map") +
                                 ", model 1: " + median("demo_task_R2adj.map") + ")"));
    EXPECT_THAT(*page,
                HasSubstr(" of the " + rows["demo_full_R2adj.map"].at(0) + " analysed voxels."));
    EXPECT_THAT(*page, HasSubstr("<th>voxels analysed</th><td>" +
                                 rows["demo_full_R2adj.map"].at(0) + " ("));
    // The statistics' lines after the tables, as printed: the page's summary block, its
    // character references read back, ends with them.
    const std::size_t lines = out.find("\nStatistics of model 2 against model 1");
    ASSERT_NE(lines, std::string::npos) << out;
    const std::size_t open = page->find("<pre class=\"summary\">");
    const std::size_t close = page->find("</pre>", open);
    ASSERT_NE(close, std::string::npos);
    // 21 is the length of `<pre class="summary">`.
    std::string block = page->substr(open + 21, close - open - 21);
    // &amp; comes last, so "&amp;lt;" becomes "&lt;" and not "<". Searching from at + 1 skips the
    // single character just written.
    for (const auto& [reference, character] : {std::pair{"&quot;", "\""},
                                               {"&#39;", "'"},
                                               {"&lt;", "<"},
                                               {"&gt;", ">"},
                                               {"&amp;", "&"}}) {
        for (std::size_t at = block.find(reference); at != std::string::npos;
             at = block.find(reference, at + 1)) {
            block.replace(at, std::string(reference).size(), character);
        }
    }
    // The decoded block must equal the printed statistics exactly, from the heading's newline to
    // the end.
    EXPECT_EQ(block, out.substr(lines));
}

TEST_F(ReportEndToEnd, TheVerdictQuotesTheSidecarsCounts) {
    ASSERT_NE(page, nullptr);
    const auto sidecar = nlohmann::json::parse(
        host_test::readFile(data->path("demo_full_stats_diff_demo_task.json")));
    // Each count is read as an unsigned integer and formatted as plain digits, matching how the
    // page prints it.
    const auto count = [&](const nlohmann::json& value) {
        return std::to_string(value.get<std::size_t>());
    };
    const nlohmann::json& test = sidecar.at("f_test");
    // The verdict sentence quotes the sidecar's nested verdict string word for word.
    EXPECT_THAT(*page, HasSubstr("The designs are " +
                                 sidecar.at("nested").at("verdict").get<std::string>() + "."));
    EXPECT_THAT(*page, HasSubstr("significant at FDR q = 0.05 in " +
                                 count(test.at("fdr").at("significant_voxels")) + " of " +
                                 count(test.at("tested_voxels")) + " voxels ("));
    const nlohmann::json& bic = sidecar.at("delta_bic");
    EXPECT_THAT(*page, HasSubstr(": model 2 in " + count(bic.at("favours_model2")) + " voxels ("));
    EXPECT_THAT(*page, HasSubstr("), model 1 in " + count(bic.at("favours_model1")) + " ("));
    EXPECT_THAT(*page, HasSubstr("<b>z of the F test at the FDR threshold</b>"));
}

TEST_F(ReportEndToEnd, ChromiumRendersItToAScreenshotAndAPdf) {
    ASSERT_NE(page, nullptr);
    // Stops this test with a hint when the browser is not installed.
    ASSERT_TRUE(fs::exists("/usr/bin/chromium")) << "chromium is missing: run scripts/bootstrap";
    const ProcessResult shot = browse("--screenshot=" + data->path("report.png"));
    expectNoConsoleError(shot);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, data->path("report.png").c_str()))
        << image.message;
    // The width must equal the 1200 of --window-size.
    EXPECT_EQ(image.width, 1200u);
    // Frees the header read, since png_image_finish_read was not called.
    png_image_free(&image);

    const ProcessResult pdf = browse("--print-to-pdf=" + data->path("report.pdf"));
    expectNoConsoleError(pdf);
    const std::string document = host_test::readFile(data->path("report.pdf"));
    // The file must start with the PDF signature and be larger than 100000 bytes.
    EXPECT_EQ(document.substr(0, 5), "%PDF-");
    EXPECT_GT(document.size(), 100000u);
}

TEST_F(ReportEndToEnd, ChromiumSeesEverySectionInTheDom) {
    ASSERT_NE(page, nullptr);
    // Checks the DOM after the browser has parsed the page, not only the raw HTML.
    const ProcessResult dom = browse("--dump-dom");
    expectNoConsoleError(dom);
    for (const std::string& section : kSections) {
        EXPECT_THAT(dom.out, HasSubstr("<section id=\"" + section + "\">")) << section;
    }
    // The last section's heading text must survive parsing.
    EXPECT_THAT(dom.out, HasSubstr("6. Saved files and warnings"));
}

}  // namespace
