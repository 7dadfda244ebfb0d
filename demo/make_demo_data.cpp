// make_demo_data: writes the deterministic demo data set (a functional run and two designs to
// compare on it) for `make demo` and for trying the comparison without data of one's own.

#include <CLI/CLI.hpp>
#include <array>
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>

#include "demo/demo_dataset.h"
#include "demo/demo_files.h"

// Option defaults start from a default DemoOptions, so the help text shows the same sizes and seed
// that makeDemoRun would get without flags.
int main(int argc, char** argv) {
    demo::DemoOptions options;
    std::string folder;
    std::string prefix = "demo";
    // CLI11 fills this array rather than the three option fields, which is why the values are
    // copied back into options after parsing.
    std::array<int, 3> dims{options.dimX, options.dimY, options.dimZ};

    CLI::App app{
        "Writes the demo data: a functional run with head motion, a block-design task, drift and "
        "noise (<prefix>_bold.nii.gz), its BIDS-like events (<prefix>_events.tsv), confounds "
        "table (<prefix>_desc-confounds_timeseries.tsv) and sidecar (<prefix>_bold.json), the "
        "task design (<prefix>_task.sdm, model 1) and the design with motion and drift "
        "confounds (<prefix>_full.sdm, model 2). The same seed gives the same files.",
        "make_demo_data"};
    app.add_option("--out", folder, "Folder to write to (created when missing)")->required();
    app.add_option("--dims", dims, "Voxels along X Y Z")->capture_default_str();
    app.add_option("--volumes", options.volumes, "Number of volumes (TR 2 s)")
        ->capture_default_str();
    app.add_option("--seed", options.seed, "Seed of the random numbers")->capture_default_str();
    app.add_option("--prefix", prefix, "Start of the file names")->capture_default_str();
    bool dataset = false;
    app.add_flag("--bids-dataset", dataset,
                 "Write a small preprocessed BIDS study into the folder instead: 3 subjects (one "
                 "with 2 sessions), 2 runs per session, each a demo run of the given size with "
                 "events, a confounds table, a brain mask and sidecars");
    int subjects = 3;
    app.add_option("--subjects", subjects, "Subjects of the study (with --bids-dataset)")
        ->capture_default_str();
    app.add_flag("--raw-drift", options.rawDrift,
                 "Write the drift predictor as 0 ... volumes-1 instead of scaled to [-1, 1]");
    app.footer("Example: make_demo_data --out demo-output --dims 32 32 16 --volumes 100");
    // On a parse error or --help, CLI11_PARSE returns from main with CLI11's exit code, before
    // anything is written.
    CLI11_PARSE(app, argc, argv);

    options.dimX = dims[0];
    options.dimY = dims[1];
    options.dimZ = dims[2];
    // Any std::exception thrown while building or writing the files is printed on stderr after the
    // program's name, and main returns 1.
    try {
        // With --bids-dataset, only the study is written: --prefix is not used, and the count
        // printed is the number of runs that writeDemoDataset returned.
        if (dataset) {
            const auto bolds = demo::writeDemoDataset(options, folder, subjects);
            std::cout << "study:   " << folder << " (" << bolds.size() << " preprocessed runs in "
                      << folder << "/derivatives/fmriprep)\n";
            return 0;
        }
        // Without --bids-dataset, --subjects is not used; the paths printed are the ones
        // writeDemoData reports, one per written file.
        const auto files = demo::writeDemoData(options, folder, prefix);
        std::cout << "run:     " << files.run.string() << "\n"
                  << "model 1: " << files.taskModel.string() << "\n"
                  << "model 2: " << files.fullModel.string() << "\n"
                  << "events:  " << files.events.string() << "\n"
                  << "confounds: " << files.confounds.string() << "\n"
                  << "sidecar: " << files.sidecar.string() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "make_demo_data: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
