/*
 * Tests the design subcommand, first as parsed from the command line and then as run by
 * runDesignCommand. Parsing fills a DesignArguments and leaves the plug-in options empty. A
 * missing required flag, or a --set given before design, ends in kExitUsage with a message on the
 * error stream. When run, the model set and the HRF choice are checked before the BOLD file is
 * opened, and the order of the errors below shows this. The help text is checked for every option
 * and for a full example command.
 */
#include "host/commands/design_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "host/cli/command_line.h"
#include "tests/host/parsed_command_line.h"

namespace host {
namespace {

using host_test::parse;
using host_test::Parsed;
using testing::HasSubstr;

TEST(DesignCommand, ParsesIntoDesignArgumentsWithoutAPluginSession) {
    // Repeated --conditions flags stay separate entries, each as typed: "b,a" is neither split at
    // the comma nor sorted, as the ElementsAre check below shows.
    const Parsed parsed = parse({"design",
                                 "--bold",
                                 "r_bold.nii.gz",
                                 "--events",
                                 "e.tsv",
                                 "--confounds",
                                 "c.tsv",
                                 "--model2",
                                 "task+motion=full",
                                 "--conditions",
                                 "b,a",
                                 "--conditions",
                                 "c",
                                 "--tr",
                                 "0.8",
                                 "--slice-time-ref",
                                 "0.5",
                                 "--hrf",
                                 "glover",
                                 "--na-fill",
                                 "next"});
    ASSERT_TRUE(parsed.commandLine.design) << parsed.err;
    EXPECT_FALSE(parsed.commandLine.options);
    const DesignArguments& design = *parsed.commandLine.design;
    EXPECT_EQ(design.bold, "r_bold.nii.gz");
    // --model1 and --out-dir were not given, so "task" and "designs" are the parser's defaults.
    EXPECT_EQ(design.model1, "task");
    EXPECT_EQ(design.model2, "task+motion=full");
    EXPECT_EQ(design.outDir, "designs");
    EXPECT_THAT(design.conditions, testing::ElementsAre("b,a", "c"));
    EXPECT_EQ(design.repetitionTime, 0.8);
    EXPECT_EQ(design.sliceTimeRef, 0.5);
    EXPECT_EQ(design.hrf, "glover");
    EXPECT_EQ(design.naFill, "next");
    // Without --tr, repetitionTime stays an empty optional rather than getting a number, so the
    // check that it tests false passes.
    EXPECT_FALSE(parse({"design", "--bold", "r.nii", "--model2", "none"})
                     .commandLine.design->repetitionTime);
}

TEST(DesignCommand, UsageErrors) {
    // Each row pairs an argument list with a text that the error stream must contain.
    const struct {
        std::vector<const char*> arguments;
        const char* message;
    } cases[] = {
        {{"design", "--model2", "task"}, "--bold is required"},
        {{"design", "--bold", "r.nii"}, "--model2 is required"},
        {{"--set", "a=1", "design", "--bold", "r.nii", "--model2", "none"},
         "design builds designs without the plug-in"},
    };
    // Every failing case leaves design empty and sets kExitUsage, so no half-parsed design can
    // reach the runner.
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.arguments);
        EXPECT_FALSE(parsed.commandLine.design);
        EXPECT_EQ(parsed.commandLine.exitStatus, kExitUsage);
        EXPECT_THAT(parsed.err, HasSubstr(c.message));
    }
    // Choices are checked before any file is read.
    DesignArguments arguments;
    // This BOLD path does not exist, so an error about --model2 or --hrf proves that check ran
    // before any attempt to open the file.
    arguments.bold = "missing_bold.nii";
    // A set name that is not among the known ones is reported as an unknown set.
    arguments.model2 = "task+motoin";
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runDesignCommand(arguments, out, err), kExitUsage);
    EXPECT_THAT(err.str(), HasSubstr("quorvis design: --model2 task+motoin: unknown set"));
    arguments.model2 = "none";
    arguments.hrf = "canonical";
    // err is cleared between runs so that each check sees only that run's message.
    err.str("");
    EXPECT_EQ(runDesignCommand(arguments, out, err), kExitUsage);
    // The full text is compared, which fixes the accepted responses to spm and glover, in that
    // order.
    EXPECT_EQ(err.str(),
              "quorvis design: --hrf: unknown response \"canonical\"; the responses are spm, "
              "glover\n");
    arguments.hrf = "spm";
    err.str("");
    EXPECT_EQ(runDesignCommand(arguments, out, err), kExitUsage);
    // With valid choices the run reaches the file, and a BOLD file that cannot be opened also
    // yields kExitUsage.
    EXPECT_THAT(err.str(), HasSubstr("quorvis design: missing_bold.nii: cannot open"));
}

TEST(DesignCommand, HelpListsTheOptionsAndAnExample) {
    const Parsed parsed = parse({"design", "--help"});
    EXPECT_EQ(parsed.commandLine.exitStatus, kExitSuccess);
    // Besides the flag names, the help must show the motion set forms and a complete example
    // command line.
    for (const char* text : {"--bold", "--events", "--confounds", "--model1", "--model2",
                             "--out-dir", "--hrf", "--conditions", "--na-fill", "--tr",
                             "--slice-time-ref", "motion=basic|power2|derivatives|full",
                             "quorvis design --bold sub-01_task-nback_bold.nii.gz"}) {
        EXPECT_THAT(parsed.out, HasSubstr(text));
    }
}

}  // namespace
}  // namespace host
