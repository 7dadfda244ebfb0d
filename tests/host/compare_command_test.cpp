/*
 * Tests how the compare subcommand turns RUN SDM1 SDM2 and its options into the generic form: a
 * set of dialog parameters and the single task start. The switchesOn helper reads the parameters
 * back as the switches set to 1, in a fixed order, so each case compares against one expected
 * vector. The cases cover choosing maps and residual runs, the pairing of --stats and --fdr-q,
 * host options on either side of the subcommand, and the exact usage messages for bad input.
 */
#include "host/commands/compare_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/cli/command_line.h"
#include "tests/host/parsed_command_line.h"

namespace host {
namespace {

using host_test::parse;
using host_test::Parsed;

// The switches that are on, in the dialog's order.
std::vector<std::string> switchesOn(const DialogParameters& parameters) {
    std::vector<std::string> on;
    // This list's order, not the command line's, sets the order of the result, so expected lists
    // must follow it.
    for (const char* name : {"tSNR1", "tSNR2", "tSNR3", "R2adj1", "R2adj2", "R2adj3", "Fmap",
                             "residuals1", "residuals2"}) {
        // Only the value 1 counts; an unset switch reads as 0 and is left out.
        if (parameters.integer(name) == 1) on.push_back(name);
    }
    return on;
}

TEST(CompareCommand, FillsTheDialogAsAUserWouldAndRunsStart) {
    const Parsed parsed = parse({"compare", "data/run1.nii.gz", "d/task.sdm", "d/full.sdm"});
    ASSERT_TRUE(parsed.commandLine.options) << parsed.err;
    const Options& options = *parsed.commandLine.options;
    EXPECT_EQ(options.run, "data/run1.nii.gz");
    EXPECT_THAT(options.tasks, testing::ElementsAre("start"));
    EXPECT_FALSE(options.preview);
    EXPECT_FALSE(options.report);
    // Exactly the dialog's own parameters: nothing added, every map on, no residual run.
    DialogParameters expected;
    expected.set("sdmfile1", "d/task.sdm");
    expected.set("sdmfile2", "d/full.sdm");
    for (const char* map : {"tSNR1", "tSNR2", "tSNR3", "R2adj1", "R2adj2", "R2adj3", "Fmap"}) {
        expected.set(map, "1");
    }
    // Comparing all() against a set built from scratch catches any extra parameter, not only a
    // wrong value.
    EXPECT_EQ(options.parameters.all(), expected.all());
}

TEST(CompareCommand, SwitchesOnTheMapsAndResidualRunsAskedFor) {
    struct Case {
        std::vector<const char*> options;
        std::vector<std::string> on;
    };
    // The result follows the dialog's order: tSNR3,Fmap comes back in that order only because
    // tSNR3 is listed first. Naming R2adj1 in both --maps options still gives it once. With
    // none,Fmap only Fmap is on. With all, the seven maps are on, and --residuals none selects no
    // residual run.
    const std::vector<Case> cases = {
        {{"--maps", "tSNR3,Fmap"}, {"tSNR3", "Fmap"}},
        {{"--maps", "R2adj1", "--maps", "tSNR2,R2adj1"}, {"tSNR2", "R2adj1"}},
        {{"--maps", "none", "--residuals", "2"}, {"residuals2"}},
        {{"--maps", "none,Fmap", "--residuals", "1,2"}, {"Fmap", "residuals1", "residuals2"}},
        {{"--maps", "all", "--residuals", "none"},
         {"tSNR1", "tSNR2", "tSNR3", "R2adj1", "R2adj2", "R2adj3", "Fmap"}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> arguments = {"compare", "run.nii", "a.sdm", "b.sdm"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Parsed parsed = parse(arguments);
        ASSERT_TRUE(parsed.commandLine.options) << parsed.err;
        EXPECT_EQ(switchesOn(parsed.commandLine.options->parameters), c.on)
            << testing::PrintToString(c.options);
    }
}

// The statistics are derived from both adjusted-R² maps, so --stats saves them too.
TEST(CompareCommand, StatsSwitchOnBothAdjustedR2MapsAndCarryTheFdrLevel) {
    struct Case {
        std::vector<const char*> options;
        std::optional<double> fdrQ;
        std::vector<std::string> on;
    };
    // Without --stats there is no FDR level; --stats adds R2adj1 and R2adj2 to whatever --maps
    // chose and sets the level to 0.05 unless --fdr-q gives another.
    const std::vector<Case> cases = {
        {{"--maps", "Fmap"}, std::nullopt, {"Fmap"}},
        {{"--maps", "Fmap", "--stats"}, 0.05, {"R2adj1", "R2adj2", "Fmap"}},
        {{"--maps", "none", "--stats", "--fdr-q", "0.01"}, 0.01, {"R2adj1", "R2adj2"}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> arguments = {"compare", "run.nii", "a.sdm", "b.sdm"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Parsed parsed = parse(arguments);
        ASSERT_TRUE(parsed.commandLine.options) << parsed.err;
        EXPECT_EQ(parsed.commandLine.options->statsFdrQ, c.fdrQ)
            << testing::PrintToString(c.options);
        EXPECT_EQ(switchesOn(parsed.commandLine.options->parameters), c.on)
            << testing::PrintToString(c.options);
    }
}

TEST(CompareCommand, TakesTheHostsOwnOptionsBeforeOrAfterIt) {
    // Host options may sit before compare and after its positional arguments; each of them still
    // reaches the options.
    const Parsed parsed =
        parse({"--plugin", "lib/Tandrel.so", "compare", "run.nii", "a.sdm", "b.sdm", "--preview",
               "--host-version", "2.9.9", "--report", "--print-params"});
    ASSERT_TRUE(parsed.commandLine.options) << parsed.err;
    const Options& options = *parsed.commandLine.options;
    EXPECT_EQ(options.pluginPath, "lib/Tandrel.so");
    EXPECT_EQ(options.hostVersion.minor, 9);
    EXPECT_TRUE(options.printParameters);
    EXPECT_TRUE(options.preview);
    EXPECT_TRUE(options.report);
}

TEST(CompareCommand, UsageErrorsNameTheBadValueAndTheValidOnes) {
    // Each map error ends with the full list of valid names, all and none included.
    const std::string maps =
        "; the maps are all, none, tSNR1, tSNR2, tSNR3, R2adj1, R2adj2, R2adj3, Fmap\n";
    // The model message begins with the closing quote, so it is appended right after the bad
    // value.
    const std::string models = "\"; the models are 1 and 2, for example --residuals 1,2\n";
    struct Case {
        std::vector<const char*> arguments;
        std::string message;
    };
    // Case matters, so fmap is refused. A trailing comma yields an empty name. 12 is one unknown
    // model rather than 1 and 2. --set and --task are refused because compare sets the dialog and
    // the task itself.
    const std::vector<Case> cases = {
        {{"--maps", "tSNR1,tSNR4"}, "quorvis: --maps: unknown map \"tSNR4\"" + maps},
        {{"--maps", "fmap"}, "quorvis: --maps: unknown map \"fmap\"" + maps},
        {{"--maps", "Fmap,"}, "quorvis: --maps: unknown map \"\"" + maps},
        {{"--residuals", "1,3"}, "quorvis: --residuals: unknown model \"3" + models},
        {{"--residuals", "12"}, "quorvis: --residuals: unknown model \"12" + models},
        {{"--set", "Fmap=0"},
         "quorvis: compare fills the dialog and runs \"start\" itself; --set, --task and --pick "
         "belong to the generic form\n"},
        {{"--task", "choose_sdm"},
         "quorvis: compare fills the dialog and runs \"start\" itself; --set, --task and --pick "
         "belong to the generic form\n"},
        {{"extra.nii"},
         "quorvis: compare: unexpected argument \"extra.nii\"; compare takes RUN SDM1 SDM2 and "
         "its options\n"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> arguments = {"compare", "run.nii", "a.sdm", "b.sdm"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Parsed parsed = parse(arguments);
        EXPECT_FALSE(parsed.commandLine.options) << testing::PrintToString(c.arguments);
        // Every usage error gives no options and the usage exit status, with the exact message on
        // standard error.
        EXPECT_EQ(parsed.commandLine.exitStatus, kExitUsage);
        EXPECT_EQ(parsed.err, c.message) << testing::PrintToString(c.arguments);
    }
}

TEST(CompareCommand, RefusesWhatTheDialogOrTheHostCannotTake) {
    // 512 characters is one more than the 511 a dialog parameter holds, so the second design path
    // is refused under its parameter name.
    const std::string longPath(512, 'a');
    struct Case {
        std::vector<const char*> arguments;
        std::string message;
    };
    // The FDR level must lie strictly between 0 and 1, so both ends are refused, as is trailing
    // text after a number; --fdr-q without --stats is a usage error.
    const std::vector<Case> cases = {
        {{"compare", "run.img", "a.sdm", "b.sdm"},
         "quorvis: run.img: unknown kind of run; expected a .nii, .nii.gz or .fmr file\n"},
        {{"compare", "run.nii", "a.sdm", longPath.c_str()},
         "quorvis: parameter \"sdmfile2\": the text has 512 characters; a dialog parameter holds "
         "at most 511\n"},
        {{"compare", "run.nii", "a.sdm"}, "SDM2 is required"},
        {{"compare", "run.nii", "a.sdm", "b.sdm", "--maps"}, "--maps"},
        {{"compare", "run.nii", "a.sdm", "b.sdm", "--fdr-q", "0.1"}, "--fdr-q requires --stats"},
        {{"compare", "run.nii", "a.sdm", "b.sdm", "--stats", "--fdr-q", "0"},
         "expected a number between 0 and 1, found \"0\""},
        {{"compare", "run.nii", "a.sdm", "b.sdm", "--stats", "--fdr-q", "1"},
         "expected a number between 0 and 1, found \"1\""},
        {{"compare", "run.nii", "a.sdm", "b.sdm", "--stats", "--fdr-q", "0.05x"},
         "expected a number between 0 and 1, found \"0.05x\""},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.arguments);
        EXPECT_FALSE(parsed.commandLine.options) << testing::PrintToString(c.arguments);
        EXPECT_EQ(parsed.commandLine.exitStatus, kExitUsage);
        EXPECT_THAT(parsed.err, testing::HasSubstr(c.message))
            << testing::PrintToString(c.arguments);
    }
}

TEST(CompareCommand, HelpListsItsArgumentsAndAnExample) {
    const Parsed parsed = parse({"compare", "--help"});
    EXPECT_FALSE(parsed.commandLine.options);
    EXPECT_EQ(parsed.commandLine.exitStatus, kExitSuccess);
    for (const char* text :
         {"RUN", "SDM1", "SDM2", "--maps", "--residuals", "--preview", "--stats", "--fdr-q",
          "--report", "Quorvis.exe refuses it", "R2adj3", "quorvis compare data/run1.nii.gz"}) {
        EXPECT_THAT(parsed.out, testing::HasSubstr(text));
    }
}

}  // namespace
}  // namespace host
