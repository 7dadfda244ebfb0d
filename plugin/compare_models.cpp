#include "plugin/compare_models.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "compare/memory_need.h"
#include "compare/model_setup.h"
#include "compare/voxel_analysis.h"
#include "compare/voxel_engine.h"
#include "contract/dialog_parameters.h"
#include "contract/intensity_floor.h"
#include "platform/path_names.h"
#include "plugin/host_functions.h"
#include "plugin/log_message.h"
#include "plugin/map_output.h"
#include "plugin/output_paths.h"
#include "plugin/output_switches.h"
#include "plugin/residual_output.h"
#include "sdm/design_matrix.h"

namespace plugin {
namespace {

using compare::ComparisonResult;
using compare::MemoryNeed;
using compare::ModelSetup;

// The text of a string parameter of the dialog; the host fills at most 511 characters and a NUL,
// and the buffer starts empty so that a host writing nothing gives an empty text.
std::string readStringParameter(const char* name) {
    char buffer[plugin::kHostTextBufferSize] = "";
    plugin::hostApi.zvGetStringParameter(name, buffer);
    return hostText(buffer);
}

std::string fmrSizeMessage(const FMRHeader& header) {
    return ">  FMR size: " + std::to_string(header.DimX) + " x " + std::to_string(header.DimY) +
           " x " + std::to_string(header.DimZ) + " x " + std::to_string(header.NrOfVolumes);
}

// The run's time courses as the host holds them, checked before anything is read through them.
float** hostTimeCourses(std::int32_t nrOfVolumes) {
    float** timeCourses = plugin::hostApi.zvGetSTCFloatDataOfCurrentFMR();
    if (timeCourses == nullptr) {
        throw std::runtime_error("The host gave no time-course data for the current FMR");
    }
    for (std::int32_t t = 0; t < nrOfVolumes; ++t) {
        if (timeCourses[t] == nullptr) {
            throw std::runtime_error("The host gave no time-course data for volume " +
                                     std::to_string(t + 1) + " of the current FMR");
        }
    }
    return timeCourses;
}

// Adjusted R² divides by N − p − 1 and the F statistic's second degrees of freedom are N − p:
// a design with p ≥ N − 1 leaves no residual degrees of freedom, and its maps would be NaN or an
// adjusted R² of 1 everywhere. It is refused before any work, with the numbers to mend it by.
void checkResidualDegreesOfFreedom(const sdm::DesignMatrix& design, std::int32_t nrOfVolumes) {
    const std::int64_t p = design.nrOfPredictors.value;
    if (p >= std::int64_t{nrOfVolumes} - 1) {
        throw std::runtime_error(platform::fileName(design.path) + " has " + std::to_string(p) +
                                 " predictors (the constant included) for the " +
                                 std::to_string(nrOfVolumes) +
                                 " volumes of the FMR; a model needs at least " +
                                 std::to_string(p + 2) + " volumes for that many predictors");
    }
}

}  // namespace

bool compareModels(std::ostream& log) {
    logMessageOnNewLine(log, ">  Start comparing models");
    const OutputSwitches switches = readOutputSwitches();

    // The second design is read only once the first has been read successfully.
    std::vector<sdm::DesignMatrix> designs;
    for (const char* parameter : contract::kModelParameters) {
        designs.emplace_back(readStringParameter(parameter));
    }

    FMRHeader header{};
    plugin::hostApi.zvGetHeaderOfCurrentFMR(&header);
    logMessageOnNewLine(log, fmrSizeMessage(header));
    for (const sdm::DesignMatrix& design : designs) {
        if (design.nrOfDataPoints.value != header.NrOfVolumes) {
            throw std::runtime_error(platform::fileName(design.path) +
                                     " does not have the same number of volumes as the FMR");
        }
    }
    if (header.NrOfVolumes < 1) throw std::runtime_error("The current FMR has no volumes");
    // Only now that each design is known to be as long as the run: a design without predictors
    // may state any number of data points, and its constant would be that long.
    for (sdm::DesignMatrix& design : designs) design.addConstantIfMissing();
    for (const sdm::DesignMatrix& design : designs) {
        checkResidualDegreesOfFreedom(design, header.NrOfVolumes);
    }
    const std::string fmrPath = hostText(header.FilePath);
    checkOutputsSpareInputs(switches, designs[0].path, designs[1].path, fmrPath,
                            designs[0].nrOfPredictors.value != designs[1].nrOfPredictors.value);
    logMessage(log, ">  Start comparing models");

    float** timeCourses = hostTimeCourses(header.NrOfVolumes);
    const std::int64_t voxelCount = std::int64_t{header.DimX} * header.DimY * header.DimZ;
    const std::vector<MemoryNeed> needs = compare::comparisonNeeds(
        voxelCount,
        compare::countAnalysedVoxels(timeCourses, voxelCount, header.NrOfVolumes,
                                     contract::kIntensityFloor),
        header.NrOfVolumes, switches.residuals1, switches.residuals2);
    compare::checkMemoryNeeds(needs);
    const ModelSetup model1 = compare::setupModel(std::move(designs[0]));
    const ModelSetup model2 = compare::setupModel(std::move(designs[1]));
    ComparisonResult result = [&] {
        try {
            return compare::analyseVoxels(
                model1, model2, header.DimX, header.DimY, header.DimZ, header.NrOfVolumes,
                timeCourses, contract::kIntensityFloor, switches.residuals1, switches.residuals2);
        } catch (const std::bad_alloc&) {
            throw std::runtime_error(compare::outOfMemoryMessage(needs));
        }
    }();

    {
        // The run gets its data back here, before the maps are saved, also when a save throws.
        ResidualHandOver handOver(timeCourses, header.NrOfVolumes, result.analysedVoxels);
        if (switches.residuals1) {
            handOver.save(model1.design.path, fmrPath, result.keptResiduals1, log);
        }
        if (switches.residuals2) {
            handOver.save(model2.design.path, fmrPath, result.keptResiduals2, log);
        }
    }
    saveSelectedMaps(switches, model1.design.path, model2.design.path, result,
                     model1.design.nrOfPredictors.value, model2.design.nrOfPredictors.value,
                     header.NrOfVolumes, log);
    return true;
}

}  // namespace plugin
