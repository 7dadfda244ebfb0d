#pragma once
// The demo run as a researcher receives a run from a BIDS dataset and its preprocessing: the
// events of the block design (*_events.tsv), a confounds table with the columns and "n/a" cells of
// the usual preprocessing output (*_desc-confounds_timeseries.tsv) and the run's JSON sidecar
// (*_bold.json) with its RepetitionTime. `quorvis design` builds the demo's designs from them.

#include <filesystem>
#include <string>

#include "demo/demo_run.h"

namespace demo {

// Events: one row per task block (onset, duration, trial_type "task", and a response_time column
// of n/a, as tables with extra columns have).
std::string eventsText(const DemoRun& run);

// Confounds, one row per volume: global_signal, csf and white_matter (means over the head, its
// rim and its inside) with their derivatives and squares, std_dvars, dvars,
// framewise_displacement, rmsd, CompCor components (smooth random stand-ins), the cosine basis of
// a 128 s high-pass filter, and the six motion parameters (translations in mm, rotations in
// radians) with their derivatives and squares. Derivatives and framewise measures are n/a in the
// first row.
std::string confoundsText(const DemoRun& run, std::uint64_t seed);

// The sidecar: RepetitionTime, TaskName and a few acquisition keys.
std::string sidecarText(const DemoRun& run);

}  // namespace demo
