#include "host/design/task_regressors.h"

#include <algorithm>
#include <cmath>

namespace host::design {

std::vector<double> taskRegressor(const std::vector<Event>& events, const FrameTimes& frames,
                                  const HrfShape& hrf) {
    const double step = frames.repetitionTime / kOversampling;
    const std::vector<double> response = sampledHrf(hrf, step);
    const auto reach = static_cast<long>(response.size());
    // Grid point j stands for the interval [first + (j - 1/2) step, first + (j + 1/2) step); the
    // grid runs from a response's length before the first volume to the last volume.
    const long low = -reach;
    const long high = static_cast<long>(frames.count - 1) * kOversampling;
    std::vector<double> boxcar(static_cast<std::size_t>(high - low + 1), 0.0);
    const auto gridTime = [&](long j) { return frames.first + static_cast<double>(j) * step; };
    for (const Event& event : events) {
        if (event.duration == 0.0) {
            // An impulse between two grid points is shared between them, so its response is
            // not moved by up to half a step.
            const double at = (event.onset - frames.first) / step;
            const auto j = static_cast<long>(std::floor(at));
            const double later = at - static_cast<double>(j);
            for (const auto& [point, share] :
                 {std::pair{j, 1.0 - later}, std::pair{j + 1, later}}) {
                if (point >= low && point <= high) {
                    boxcar[point - low] += event.modulation * share / step;
                }
            }
            continue;
        }
        const double end = event.onset + event.duration;
        const long first =
            std::max(low, static_cast<long>(std::floor((event.onset - frames.first) / step + 0.5)));
        const long last =
            std::min(high, static_cast<long>(std::floor((end - frames.first) / step + 0.5)));
        for (long j = first; j <= last; ++j) {
            const double covered = std::min(end, gridTime(j) + step / 2) -
                                   std::max(event.onset, gridTime(j) - step / 2);
            if (covered > 0.0) boxcar[j - low] += event.modulation * covered / step;
        }
    }
    std::vector<double> regressor(static_cast<std::size_t>(frames.count), 0.0);
    for (int n = 0; n < frames.count; ++n) {
        const long j = static_cast<long>(n) * kOversampling;
        double sum = 0.0;
        for (long k = 0; k < reach && j - k >= low; ++k) sum += boxcar[j - k - low] * response[k];
        regressor[n] = sum;
    }
    return regressor;
}

}  // namespace host::design
