// The plug-in object as the host drives it, in a test program that stands in for the host: every
// call the plug-in makes to the host is recorded, so each test states the host's whole view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/fake_host/fake_host.h"
#include "tests/plugin/loaded_plugin.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Calls = std::vector<std::string>;

// The exact text the plug-in shows when the host's version check fails; the version cases below
// expect it right after the version query and nothing after it.
const std::string kVersionMessage =
    "zvMessageBox(Can not execute this plugin - Quorvis version 20.0 or higher required.)";
// The calls every initPlugin makes once the version check has passed, in order, before it looks at
// the document. The log text begins with a newline.
const Calls kUpToRunning = {"zvGetVersionOfQuorvisZV()", "zvShowLogTab()",
                            "zvLogText(\nTandrel>  Running...)", "zvGetIDOfCurrentDocument()"};

// Takes the first list by value and appends the second, so both constants stay unchanged and calls
// like concat(kUpToRunning, {...}) build a case's full expected record.
Calls concat(Calls first, const Calls& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Fixture over the process-wide fake host: each test reads host().calls as the full, ordered
// record of host calls.
class PluginTest : public ::testing::Test {
  protected:
    // The fake host is global, so it is reset before each test; otherwise one test's settings and
    // recorded calls would leak into the next.
    void SetUp() override { fakehost::reset(); }

    fakehost::FakeHost& host() { return fakehost::host(); }

    // A plug-in whose initPlugin succeeded, with the host's record cleared afterwards.
    plugintest::PluginObject initialisedPlugin() {
        // A fresh object each time; initPlugin is expected to succeed against the host's default
        // settings.
        plugintest::PluginObject plugin = plugintest::createPlugin();
        EXPECT_TRUE(plugin->initPlugin());
        // Clearing here lets the calling test expect only the calls its own actions cause, without
        // the init prefix.
        host().calls.clear();
        return plugin;
    }
};

// One row of the initPlugin table: a label for the trace, a change to the default host, and the
// expected return value and full call record.
struct InitCase {
    std::string name;
    std::function<void(fakehost::FakeHost&)> setUp;
    bool result;
    Calls calls;
};

// Each case changes one host setting from the defaults. Success ends after the FMR header is read.
// Each failure stops at its own message box, so its record shows exactly how far the checks got.
TEST_F(PluginTest, InitPluginChecksTheHostAndTheDocumentInOrder) {
    const Calls success =
        concat(kUpToRunning, {"zvGetDocumentType(0)", "zvGetHeaderOfCurrentFMR()"});
    // Returns a set-up lambda that copies the three numbers and writes them into the host's
    // version.
    const auto version = [](int major, int minor, int patch) {
        return [=](fakehost::FakeHost& h) { h.version = {major, minor, patch}; };
    };
    // The versions are compared part by part. 2.10.0 passes although "2.10" < "2.9" as text, and
    // 1.99.99 fails because the major part is compared first. 2.9.8, one patch below 2.9.9, fails
    // before even the log tab is shown. A DataType of 3 gets the same message as 1.
    const std::vector<InitCase> cases = {
        {"version 2.9.9 (the minimum)", version(2, 9, 9), true, success},
        {"version 2.10.0", version(2, 10, 0), true, success},
        {"version 3.0.0", version(3, 0, 0), true, success},
        {"version 20.0.0", version(20, 0, 0), true, success},
        {"version 2.9.8", version(2, 9, 8), false, {"zvGetVersionOfQuorvisZV()", kVersionMessage}},
        {"version 2.8.20",
         version(2, 8, 20),
         false,
         {"zvGetVersionOfQuorvisZV()", kVersionMessage}},
        {"version 1.99.99",
         version(1, 99, 99),
         false,
         {"zvGetVersionOfQuorvisZV()", kVersionMessage}},
        {"document id 7", [](auto& h) { h.documentId = 7; }, true,
         concat(kUpToRunning, {"zvGetDocumentType(7)", "zvGetHeaderOfCurrentFMR()"})},
        {"no current document", [](auto& h) { h.documentId = -1; }, false,
         concat(kUpToRunning, {"zvMessageBox(No current document available.)"})},
        {"a document that is not a run", [](auto& h) { h.documentType = 2; }, false,
         concat(kUpToRunning,
                {"zvGetDocumentType(0)",
                 "zvMessageBox(The currently active document is not a FMR document.)"})},
        {"time courses stored as short integers", [](auto& h) { h.header.DataType = 1; }, false,
         concat(kUpToRunning,
                {"zvGetDocumentType(0)", "zvGetHeaderOfCurrentFMR()",
                 "zvMessageBox(The current FMR's timecourse data is stored as SHORT INT type. "
                 "This old format is not supported by the Tandrel.)"})},
        {"time courses of an unknown type", [](auto& h) { h.header.DataType = 3; }, false,
         concat(kUpToRunning,
                {"zvGetDocumentType(0)", "zvGetHeaderOfCurrentFMR()",
                 "zvMessageBox(The current FMR's timecourse data is stored as SHORT INT type. "
                 "This old format is not supported by the Tandrel.)"})},
    };
    // Each case builds its own plug-in on a freshly reset host, so cases stay independent.
    for (const InitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset again inside the loop: SetUp runs only once for the whole table.
        fakehost::reset();
        c.setUp(host());
        plugintest::PluginObject plugin = plugintest::createPlugin();
        // Compares the return value and the whole ordered record, not just a subset.
        EXPECT_EQ(plugin->initPlugin(), c.result);
        EXPECT_THAT(host().calls, ElementsAreArray(c.calls));
    }
}

// A second initPlugin first emits one empty zvLogText, attributed to the outgoing log stream
// handing over its text, and then repeats the full successful sequence.
TEST_F(PluginTest, ASecondInitPluginReplacesTheLogStreamWhichHandsOverItsEmptyText) {
    plugintest::PluginObject plugin = initialisedPlugin();
    EXPECT_TRUE(plugin->initPlugin());
    EXPECT_THAT(host().calls,
                ElementsAreArray(concat(
                    {"zvLogText()"},
                    concat(kUpToRunning, {"zvGetDocumentType(0)", "zvGetHeaderOfCurrentFMR()"}))));
}

// Three plug-ins that may not act. One was never initialised, one failed its first init, and one
// succeeded then failed a second init. For each, execute returns false without even reading the
// task parameter.
TEST_F(PluginTest, ExecuteRunsNothingUnlessInitPluginSucceeded) {
    host().stringParameters["task"] = "choose_sdm";
    plugintest::PluginObject fresh = plugintest::createPlugin();
    EXPECT_FALSE(fresh->execute());
    EXPECT_THAT(host().calls, IsEmpty());

    // A documentId of -1 makes initPlugin stop at the "no current document" check.
    host().documentId = -1;
    plugintest::PluginObject refused = plugintest::createPlugin();
    EXPECT_FALSE(refused->initPlugin());
    host().calls.clear();
    EXPECT_FALSE(refused->execute());
    EXPECT_THAT(host().calls, IsEmpty());

    // A later initPlugin that fails withdraws an earlier success.
    host().documentId = 0;
    plugintest::PluginObject withdrawn = initialisedPlugin();
    // A documentType of 2 makes the second initPlugin fail after the first one succeeded.
    host().documentType = 2;
    EXPECT_FALSE(withdrawn->initPlugin());
    host().calls.clear();
    EXPECT_FALSE(withdrawn->execute());
    EXPECT_THAT(host().calls, IsEmpty());
}

TEST_F(PluginTest, ChooseSdmStoresThePickedPathInSdmfile) {
    // A 511-character path must come back whole, next to an ordinary one.
    const std::string longest(511, 'p');
    for (const std::string& picked : {std::string("/data/sub-01/motion.sdm"), longest}) {
        SCOPED_TRACE(picked.size());
        plugintest::PluginObject plugin = initialisedPlugin();
        // Set after initialisedPlugin, because that helper only clears the record and leaves the
        // host's parameters as they are.
        host().stringParameters["task"] = "choose_sdm";
        host().pickedFile = picked;
        EXPECT_TRUE(plugin->execute());
        // The choose_sdm action shows no busy cursor. It reads the task, opens the file dialog
        // with an empty start folder, and writes the picked name unchanged into sdmfile.
        EXPECT_THAT(host().calls,
                    ElementsAre("zvGetStringParameter(task)",
                                "zvGetOpenFileName(Select an SDM:, , Design Matrix (*.sdm))",
                                "zvSetStringParameter(sdmfile, " + picked + ")"));
    }
}

// With no pickedFile set, the fake dialog returns an empty name, as on cancel. The earlier sdmfile
// is then overwritten with that empty string, not kept.
TEST_F(PluginTest, ACancelledFileDialogStoresAnEmptyPath) {
    plugintest::PluginObject plugin = initialisedPlugin();
    host().stringParameters["task"] = "choose_sdm";
    host().stringParameters["sdmfile"] = "/data/earlier.sdm";
    EXPECT_TRUE(plugin->execute());
    // The empty value must reach the host as a call, not only appear in its parameter store.
    EXPECT_EQ(host().calls.back(), "zvSetStringParameter(sdmfile, )");
    EXPECT_EQ(host().stringParameters["sdmfile"], "");
}

TEST_F(PluginTest, TasksThatAreNeitherActionOnlyShowAndStopTheBusyCursor) {
    // Only the exact lowercase "start" and "choose_sdm" are actions: case changes, stray spaces,
    // empty and unknown names all fall through. nullopt leaves the parameter unset.
    const std::vector<std::optional<std::string>> tasks = {
        "Start",       "START",      "start ",  " start",    "",
        "choose_sdm ", "Choose_sdm", "unknown", std::nullopt};  // the host leaves the buffer
                                                                // untouched
    for (const auto& task : tasks) {
        // The trace quotes the task so that empty and space-padded names stay visible.
        SCOPED_TRACE(task ? "\"" + *task + "\"" : "not set");
        plugintest::PluginObject plugin = initialisedPlugin();
        if (task) host().stringParameters["task"] = *task;
        // Unknown tasks still make execute return true.
        EXPECT_TRUE(plugin->execute());
        EXPECT_THAT(host().calls, ElementsAre("zvGetStringParameter(task)", "zvShowBusyCursor()",
                                              "zvStopBusyCursor()"));
    }
}

// Only the order at both ends is fixed: the task read, then the busy cursor. At the end the cursor
// stops and then a non-empty error message follows. Whatever "start" does in between is left open.
TEST_F(PluginTest, AFailingActionStopsTheBusyCursorBeforeTheErrorIsShown) {
    // "start" without SDM files to compare cannot complete.
    plugintest::PluginObject plugin = initialisedPlugin();
    host().stringParameters["task"] = "start";
    EXPECT_TRUE(plugin->execute());
    const Calls& calls = host().calls;
    // At least the four checked calls must exist before indexing from both ends.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "zvGetStringParameter(task)");
    EXPECT_EQ(calls[1], "zvShowBusyCursor()");
    EXPECT_EQ(calls[calls.size() - 2], "zvStopBusyCursor()");
    EXPECT_THAT(calls.back(), ::testing::StartsWith("zvMessageBox(Error: "));
    // The error message must carry some text after "Error: ".
    EXPECT_GT(calls.back().size(), std::string("zvMessageBox(Error: )").size());
}

// Destroying an initialised plug-in logs the farewell and then the empty text of the stream
// handing over.
TEST_F(PluginTest, DestructionLogsTheFarewellThenAnEmptyText) {
    plugintest::PluginObject plugin = initialisedPlugin();
    plugin.reset();
    EXPECT_THAT(host().calls,
                ElementsAre("zvLogText(\nTandrel>  Plugin finished!\n)", "zvLogText()"));

    // The stream exists once initPlugin got past the host's resolution, whatever it returned.
    host().version = {2, 9, 8};
    plugin = plugintest::createPlugin();
    EXPECT_FALSE(plugin->initPlugin());
    host().calls.clear();
    plugin.reset();
    EXPECT_THAT(host().calls,
                ElementsAre("zvLogText(\nTandrel>  Plugin finished!\n)", "zvLogText()"));
}

// A plug-in that never ran initPlugin makes no host call, even when destroyed.
TEST_F(PluginTest, DestructionWithoutInitPluginLogsNothing) {
    plugintest::createPlugin().reset();
    EXPECT_THAT(host().calls, IsEmpty());
}

}  // namespace
