/*
 * Generates a small demo run and its two design files in the given folder, then renames them to
 * the fixed names that a comparison passes on its command line.
 */
#include "tests/hardening/comparison_inputs.h"

#include "demo/demo_files.h"

namespace hardening {

void writeComparisonInputs(const std::filesystem::path& folder, int dimX, int dimY, int dimZ,
                           int volumes) {
    demo::DemoOptions options;
    options.dimX = dimX;
    options.dimY = dimY;
    options.dimZ = dimZ;
    options.volumes = volumes;
    const demo::DemoFiles files = demo::writeDemoData(options, folder, "demo");
    // The renames swap the "demo"-prefixed names for fixed ones, so each test builds the same
    // command.
    std::filesystem::rename(files.run, folder / "run.nii.gz");
    std::filesystem::rename(files.taskModel, folder / "task.sdm");
    std::filesystem::rename(files.fullModel, folder / "full.sdm");
}

}  // namespace hardening
