#pragma once
// The designs of a dataset's run from its own files (its events, its confounds table and its
// sidecar) through the same builder as `quorvis design`, with what the designs tell the summary:
// volumes, predictors, the degrees of freedom model 2 spends beyond model 1, its spike columns
// and the run's mean framewise displacement.

#include <optional>
#include <string>

#include "host/bids/run_comparison.h"

namespace host::bids {

// A design maker for the two model expressions.
DesignMaker designMakerFor(const std::string& model1, const std::string& model2);

// The mean of the confounds table's framewise_displacement column over its numbers (the first
// row is n/a); none when the table has no such column. Throws host::design::DesignError naming
// the file, column and line of a cell that is not a number.
std::optional<double> meanFramewiseDisplacement(const std::string& confounds);

}  // namespace host::bids
