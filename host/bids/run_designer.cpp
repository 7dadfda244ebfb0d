#include "host/bids/run_designer.h"

namespace host::bids {

DesignMaker designMakerFor(const std::string& model1, const std::string& model2) {
    return [model1, model2](const BoldRun& run, const std::filesystem::path&) -> RunDesigns {
        throw RunFailure(run.bold.string() + ": designs from the model expressions \"" + model1 +
                         "\" and \"" + model2 + "\" cannot be built by this version");
    };
}

}  // namespace host::bids
