#pragma once
// When each volume of a run was acquired: the number of volumes from the run's header, the
// repetition time from the sidecar's RepetitionTime (checked against the header's pixdim[4] in its
// time unit) or given, and the first volume's time from the sidecar's StartTime (slice-timing
// corrected data) or a chosen fraction of the repetition time.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/design/bold_sidecar.h"
#include "host/design/task_regressors.h"

namespace host::design {

// What the run's NIfTI header says about time.
struct RunHeader {
    int volumes = 0;              // dim[4]
    double repetitionTime = 0.0;  // pixdim[4], in timeUnit
    int timeUnit = 0;             // NIfTI-1 unit code: 8 s, 16 ms, 24 us, 0 unknown
};

// The user's choices about timing.
struct TimingChoices {
    std::optional<double> repetitionTime;  // --tr, seconds: overrides sidecar and header
    std::optional<double> sliceTimeRef;    // --slice-time-ref, fraction of the repetition time
};

struct RunTiming {
    FrameTimes frames;
    std::string repetitionTimeSource;  // e.g. "RepetitionTime of sub-01_task-x_bold.json"
    std::string firstFrameSource;      // e.g. "StartTime of ...", "--slice-time-ref 0.5"
    std::vector<std::string> notes;    // what the user should know (overrides, ignored values)
};

// Throws DesignError naming the file for a sidecar with VolumeTiming (sparse acquisitions are not
// supported), a RepetitionTime or StartTime that is not a positive (StartTime: non-negative)
// number, a sidecar and header that disagree about the repetition time, no repetition time from
// anywhere, and a slice-time reference outside 0 to 1.
RunTiming runTiming(const std::string& run, const RunHeader& header, const BoldSidecar& sidecar,
                    const TimingChoices& choices);

}  // namespace host::design
