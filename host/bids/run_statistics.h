#pragma once
// The statistics of a run's comparison as the dataset keeps them: the JSON the statistics write
// beside the F map becomes <run>_stats.json (its file names those of the derivative dataset, not
// of the working folder), and its numbers fill the summary row (rho, effective df, nested, the
// shares of FDR-significant voxels and of voxels where BIC favours model 2).

#include <filesystem>
#include <nlohmann/json.hpp>

#include "host/bids/bids_name.h"
#include "host/bids/summary_table.h"

namespace host::bids {

// The statistics' JSON in the working folder.
std::filesystem::path statsJsonIn(const std::filesystem::path& work);

// The summary cells the statistics give.
SummaryRow statisticsCells(const nlohmann::json& stats);

// The JSON as the dataset keeps it: the designs named by their derivative files, and the maps'
// working names left out (the statmaps' names say what they are).
nlohmann::json derivativeStats(nlohmann::json stats, const BidsName& run);

}  // namespace host::bids
