/*
 * Settles when each volume of one run was acquired, from the run's header, its merged sidecar and
 * the user's choices. The volume count comes from the header. The repetition time comes from --tr,
 * else from the sidecar's RepetitionTime checked against pixdim[4], else from the header alone.
 * Under --tr a disagreement becomes a note; otherwise it is a DesignError. The first volume's time
 * comes from StartTime, else from the slice-time reference times the settled repetition time,
 * which is why the repetition time is chosen first.
 */
#include "host/design/run_timing.h"

#include <cmath>
#include <sstream>

#include "host/design/design_error.h"

namespace host::design {
namespace {

constexpr int kUnitSeconds = 8;
constexpr int kUnitMilliseconds = 16;
constexpr int kUnitMicroseconds = 24;
// pixdim[4] is single precision; a sidecar that agrees to this relative difference agrees.
constexpr double kAgreement = 1e-4;

// Nine significant digits keep near values apart in messages: 2.0000001 prints as "2.0000001 s",
// not as the default six digits' "2 s".
std::string seconds(double value) {
    std::ostringstream text;
    text.precision(9);
    text << value << " s";
    return text.str();
}

// pixdim[4] with its unit, as the header states it.
std::string headerValue(const RunHeader& header) {
    std::ostringstream text;
    text.precision(9);
    text << header.repetitionTime;
    switch (header.timeUnit) {
        case kUnitSeconds: return text.str() + " s";
        case kUnitMilliseconds: return text.str() + " ms";
        case kUnitMicroseconds: return text.str() + " us";
        default: return text.str() + " (no time unit)";
    }
}

// The header's repetition time in seconds, or none when the header has none or a unit that is
// not a time.
std::optional<double> headerSeconds(const RunHeader& header) {
    // The negated test turns NaN, zero and negatives into none. Example: 2000 with code 16 gives
    // 2.0 s.
    if (!(header.repetitionTime > 0.0)) return std::nullopt;
    switch (header.timeUnit) {
        case 0:  // no unit: NIfTI tools write seconds
        case kUnitSeconds:
            return header.repetitionTime;
        case kUnitMilliseconds:
            return header.repetitionTime * 1e-3;
        case kUnitMicroseconds:
            return header.repetitionTime * 1e-6;
        default:
            return std::nullopt;
    }
}

// Holds references to the run name and the sidecar, so it must not outlive them; runTiming keeps
// it local.
class TimingReader {
  public:
    TimingReader(const std::string& run, const BoldSidecar& sidecar)
        : run_(run), sidecar_(sidecar) {}

    // A sidecar key that must be a number at least `lowest` (exclusive when `strict`).
    std::optional<double> number(const char* key, double lowest, bool strict) const {
        const nlohmann::json& metadata = sidecar_.metadata;
        if (!metadata.contains(key)) return std::nullopt;
        const nlohmann::json& value = metadata[key];
        // An absent key gives none, but a present key that is not a number or is under the bound
        // throws. RepetitionTime (strict, bound 0) refuses 0, while StartTime (not strict) accepts
        // it.
        if (!value.is_number() ||
            (strict ? value.get<double>() <= lowest : value.get<double>() < lowest)) {
            throw DesignError(from(key) + ": expected a number " +
                              (strict ? "above " : "of at least ") + seconds(lowest) + ", found " +
                              value.dump());
        }
        return value.get<double>();
    }

    // "<key> of <file>" for the nearest sidecar; the merged value came from one of them.
    std::string from(const char* key) const {
        std::string files;
        // Lists every contributing file, e.g. "RepetitionTime of a.json, b.json"; with no files
        // the run is named instead.
        for (const std::string& file : sidecar_.files) files += (files.empty() ? "" : ", ") + file;
        return std::string(key) + " of " + (files.empty() ? run_ : files);
    }

  private:
    const std::string& run_;
    const BoldSidecar& sidecar_;
};

}  // namespace

RunTiming runTiming(const std::string& run, const RunHeader& header, const BoldSidecar& sidecar,
                    const TimingChoices& choices) {
    const TimingReader reader(run, sidecar);
    if (sidecar.metadata.contains("VolumeTiming")) {
        throw DesignError(reader.from("VolumeTiming") +
                          ": the run was acquired with sparse volume timing, which quorvis design "
                          "does not support; designs need volumes at a regular repetition time");
    }
    RunTiming timing;
    timing.frames.count = header.volumes;
    // Read before the choice is made, so a malformed RepetitionTime throws even when --tr is
    // given.
    const std::optional<double> fromSidecar = reader.number("RepetitionTime", 0.0, true);
    const std::optional<double> fromHeader = headerSeconds(header);
    const std::string headerText = run + ": pixdim[4] = " + headerValue(header);
    if (choices.repetitionTime) {
        if (!(*choices.repetitionTime > 0.0)) {
            throw DesignError("--tr: expected a repetition time above 0 s");
        }
        timing.frames.repetitionTime = *choices.repetitionTime;
        timing.repetitionTimeSource = "--tr";
        // The sidecar is compared before the header, and the break keeps it to one note. Against
        // 2.0 s, a --tr of 2.0001 agrees (0.0001 ≤ 0.0002), while 2.5 gives a note.
        for (const auto& other : {fromSidecar, fromHeader}) {
            if (other && std::fabs(*other - *choices.repetitionTime) > kAgreement * *other) {
                timing.notes.push_back("--tr " + seconds(*choices.repetitionTime) +
                                       " overrides a repetition time of " + seconds(*other));
                break;
            }
        }
    } else if (fromSidecar) {
        // Here a disagreement throws rather than picking one source. Example: with a sidecar of
        // 2.0 s, a header of 2.001 s differs by 0.001 > 0.0002 and is refused.
        if (fromHeader && std::fabs(*fromHeader - *fromSidecar) > kAgreement * *fromSidecar) {
            throw DesignError(reader.from("RepetitionTime") + " is " + seconds(*fromSidecar) +
                              ", but " + headerText +
                              "; check which is right and give it with --tr");
        }
        timing.frames.repetitionTime = *fromSidecar;
        timing.repetitionTimeSource = reader.from("RepetitionTime");
    } else if (fromHeader) {
        timing.frames.repetitionTime = *fromHeader;
        timing.repetitionTimeSource = run + ": pixdim[4]";
        timing.notes.push_back("no sidecar gives RepetitionTime; the header's " +
                               seconds(*fromHeader) + " is used");
    } else {
        throw DesignError(run +
                          ": no repetition time: no sidecar gives RepetitionTime and the "
                          "header's pixdim[4] is not a time; give it with --tr");
    }
    const double tr = timing.frames.repetitionTime;
    // A present StartTime takes precedence; only its absence lets the slice-time reference decide.
    if (const std::optional<double> start = reader.number("StartTime", 0.0, false)) {
        timing.frames.first = *start;
        timing.firstFrameSource = reader.from("StartTime");
        if (choices.sliceTimeRef) {
            timing.notes.push_back(
                "--slice-time-ref is not used: the sidecar's StartTime gives "
                "the time of the first volume");
        }
    } else {
        const double reference = choices.sliceTimeRef.value_or(0.0);
        // The negated test refuses NaN too. Example: 0.5 with a 2 s repetition time puts the first
        // volume at 1 s; without a choice it is at 0.
        if (!(reference >= 0.0 && reference <= 1.0)) {
            throw DesignError(
                "--slice-time-ref: expected a fraction of the repetition time "
                "from 0 to 1");
        }
        timing.frames.first = reference * tr;
        std::ostringstream text;
        text << "--slice-time-ref " << reference
             << (choices.sliceTimeRef ? "" : " (the default: volumes at the start of each TR)");
        timing.firstFrameSource = text.str();
    }
    return timing;
}

}  // namespace host::design
