/*
 * Produces every design of one run. Each model expression is parsed first, and then the sidecar
 * and header give the run's timing. One DesignBuilder reads the events and confounds once and
 * builds each model. Notes are gathered, and files are written only after every design is built.
 */
#include "host/design/run_designs.h"

#include "platform/native_path.h"

namespace host::design {

std::string runName(const std::filesystem::path& run) {
    const std::string stem = runStem(run);
    const std::string suffix = "_bold";
    // The stem must be longer than "_bold": "sub-01_task-rest_bold" gives "sub-01_task-rest", and
    // a stem that is just "_bold" is kept.
    if (stem.size() > suffix.size() &&
        stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return stem.substr(0, stem.size() - suffix.size());
    }
    return stem;
}

RunDesignResult designRun(const RunDesignRequest& request, const RunHeaderReader& readHeader) {
    std::vector<ModelExpression> models;
    for (const ModelRequest& model : request.models) {
        models.push_back(parseModelExpression(model.expression, model.option));
    }
    RunDesignResult result;
    result.runName = runName(platform::nativePath(request.run));
    DesignInputs inputs;
    inputs.run = request.run;
    inputs.events = request.events;
    inputs.confounds = request.confounds;
    inputs.sidecar = readBoldSidecar(platform::nativePath(request.run));
    inputs.timing = runTiming(request.run, readHeader(request.run), inputs.sidecar, request.timing);
    inputs.hrf = request.hrf;
    inputs.conditions = request.conditions;
    inputs.naFill = request.naFill;
    // Copied before inputs is moved into the builder.
    result.timing = inputs.timing;
    result.notes = inputs.timing.notes;
    const DesignBuilder builder(std::move(inputs));
    result.conditions = builder.conditions();
    // models[m] and request.models[m] share an index, so each design takes its label and option
    // from the request it was parsed from.
    for (std::size_t m = 0; m < models.size(); ++m) {
        const ModelRequest& model = request.models[m];
        result.designs.push_back(builder.build(models[m], model.label, model.option));
        if (models[m].task && result.conditions.empty()) {
            result.notes.push_back(model.label + ": " + request.events +
                                   " holds no events, so task adds no column");
        }
        for (std::string& note : designNotes(result.designs.back())) {
            result.notes.push_back(std::move(note));
        }
    }
    // Only the first design is compared with each later one. With three models, the notes cover
    // the first in the second and the first in the third, never the second in the third.
    for (std::size_t m = 1; m < result.designs.size(); ++m) {
        const Design& first = result.designs.front();
        const Design& later = result.designs[m];
        result.notes.push_back(
            first.label + (isNestedIn(first, later) ? " is" : " is NOT") + " nested in " +
            later.label +
            (isNestedIn(first, later) ? "" : ": the F test between them assumes it is"));
    }
    // Writing waits until every design is built, so a build error writes nothing.
    for (const Design& design : result.designs) {
        result.files.push_back(
            writeDesign(design, builder.inputs(), request.outDir, result.runName));
    }
    return result;
}

}  // namespace host::design
