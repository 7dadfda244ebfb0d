#pragma once
// The designs of a dataset's run from its own files: the events, the confounds table and the
// sidecar, through the same builder as `quorvis design`.

#include <string>

#include "host/bids/run_comparison.h"

namespace host::bids {

// A design maker for the two model expressions. Parsing the expressions is left to the first run,
// which fails with the expression's error (so does every run).
DesignMaker designMakerFor(const std::string& model1, const std::string& model2);

}  // namespace host::bids
