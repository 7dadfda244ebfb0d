/*
 * Declares the bids subcommand on a CLI11 app: three required positionals, the run selection, the
 * two model expressions, the statistics and report switches, the process count and the SLURM
 * options. Each value is written straight into the caller's BidsArguments. Checks here (allowed
 * levels, ranges, the FDR validator, --fdr-q excluding --no-stats) turn bad values into parse
 * errors before anything runs.
 */
#include <CLI/CLI.hpp>

#include "host/cli/bids_command.h"
#include "host/commands/compare_command.h"

namespace host {
namespace {

constexpr const char* kBidsFooter =
    "participant: for each selected run (preprocessed BOLD *_desc-preproc_bold.nii.gz under\n"
    "--derivatives, its brain mask, confounds and sidecar, and its events in BIDS_DIR) both\n"
    "designs are built and compared as `quorvis compare` compares them; OUTPUT_DIR becomes a BIDS\n"
    "derivative dataset with per run under sub-XX/[ses-YY/]func/ the maps\n"
    "(<run>[_desc-model1|model2]_stat-<statistic>_statmap.nii.gz, each with a JSON sidecar), the\n"
    "designs and a one-row summary table. group: the summary tables joined (summary.tsv) and the\n"
    "failures (failures.tsv). Examples:\n"
    "  quorvis bids data/study out participant --participant-label 01 02 --nprocs 2\n"
    "  quorvis bids data/study out group\n"
    "  quorvis bids data/study out participant --write-slurm study.sbatch --chunk 4\n"
    "      then: sbatch study.sbatch";

}  // namespace

CLI::App& addBidsCommand(CLI::App& app, BidsArguments& arguments) {
    CLI::App& bids = *app.add_subcommand(
        "bids",
        "compares two designs on every run of a BIDS dataset's preprocessed derivatives, "
        "as a BIDS App");
    // Options that bids does not know, such as the top-level --plugin, are handed on to the parent
    // app, and parseCommandLine copies --plugin into the bids arguments.
    bids.fallthrough();
    bids.footer(kBidsFooter);
    bids.add_option("BIDS_DIR", arguments.bidsDir, "the raw BIDS dataset (events, sidecars)")
        ->type_name("PATH")
        ->required();
    bids.add_option("OUTPUT_DIR", arguments.outputDir, "the derivative dataset to write")
        ->type_name("PATH")
        ->required();
    // Any level other than participant or group is a parse error.
    bids.add_option("LEVEL", arguments.level, "participant or group")
        ->type_name("participant|group")
        ->required()
        ->check(CLI::IsMember({"participant", "group"}));
    // A vector option, so one --participant-label takes several labels, as in the footer's "01
    // 02".
    bids.add_option("--participant-label", arguments.participantLabels,
                    "the participants to compare, with or without sub- (default: all)")
        ->type_name("LABEL ...");
    bids.add_option("--task", arguments.task, "only runs of this task")->type_name("LABEL");
    bids.add_option("--space", arguments.space,
                    "only runs in this space, e.g. MNI152NLin2009cAsym or T1w (default: all)")
        ->type_name("LABEL");
    bids.add_option("--bids-filter-file", arguments.filterFile,
                    "a JSON file of entity filters as the preprocessing reads it; its \"bold\" "
                    "query selects the runs")
        ->type_name("FILE");
    bids.add_option("--derivatives", arguments.derivatives,
                    "the preprocessing's output (default: BIDS_DIR/derivatives/fmriprep)")
        ->type_name("PATH");
    bids.add_option("--model1", arguments.model1, "the design of model 1, a model expression")
        ->capture_default_str();
    bids.add_option("--model2", arguments.model2, "the design of model 2, a model expression")
        ->capture_default_str();
    // The flag's option is kept so that --fdr-q can exclude it: passing both is a parse error.
    CLI::Option* noStats = bids.add_flag(
        "--no-stats", arguments.noStats,
        "leaves out the statistics (nested check, effective df, z, p and FDR maps, AIC and BIC "
        "differences), which are on by default");
    bids.add_option("--fdr-q", arguments.fdrQ,
                    "the false discovery rate of the FDR-thresholded F map, between 0 and 1")
        ->type_name("Q")
        ->capture_default_str()
        ->check(fdrLevel)
        ->excludes(noStats);
    bids.add_flag("--no-report", arguments.noReport,
                  "leaves out each run's HTML report (<run>_report.html), which is on by default");
    // Limited to 1 through 1024, and also used as the cpus-per-task of each array task in the
    // script.
    bids.add_option("--nprocs", arguments.processes,
                    "runs compared at once, each in a process of its own")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    bids.add_flag("--slurm-array", arguments.slurmArray,
                  "prints an sbatch script for the participant level on a SLURM cluster instead "
                  "of running it");
    bids.add_option("--write-slurm", arguments.writeSlurm,
                    "writes that sbatch script to FILE instead of printing it")
        ->type_name("FILE");
    // The lower bound of 1 keeps the script's chunking and its task-count division away from zero.
    bids.add_option("--chunk", arguments.chunk, "participants per array task of the script")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    return bids;
}

}  // namespace host
