#pragma once
// Task regressors: the events of one condition as a box-car on a fine time grid (durations of 0
// are unit impulses), convolved with a canonical response and sampled at the volumes' times.

#include <vector>

#include "host/design/events.h"
#include "host/design/hrf.h"

namespace host::design {

// When each volume was acquired, in the events' time frame (seconds from the start of the first
// volume): first + n * repetitionTime for n = 0 ... count - 1.
struct FrameTimes {
    double first = 0.0;
    double repetitionTime = 0.0;
    int count = 0;

    double at(int volume) const { return first + volume * repetitionTime; }
};

// Fine-grid steps per repetition time.
inline constexpr int kOversampling = 50;

// The regressor of `events` (all of one condition) at each frame time. An event of height
// `modulation` lasting d seconds contributes its box-car; one of duration 0 a unit impulse (its
// response is the normalised response density, peak about 0.17 per second for the spm model). A
// sustained event reaches its modulation. Events before the first volume count, as far as their
// response reaches into the run; events past the run's end are cut at the last volume.
std::vector<double> taskRegressor(const std::vector<Event>& events, const FrameTimes& frames,
                                  const HrfShape& hrf);

}  // namespace host::design
