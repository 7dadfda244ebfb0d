#!/usr/bin/python3
"""Task regressors of `quorvis design` against an independent reference.

The reference follows the same definitions with other means: the response is the difference of
two gamma densities from scipy.stats, and each event's contribution at a volume's time is the
exact integral of the response over the event (the difference of two gamma CDFs), or the response
itself for an event of duration 0. For each table of events the command builds a design from a
generated run, events table and sidecar; every task column must correlate with the reference at
0.9999 or better and match it within 0.1 % of its peak.

Usage: task_regressor_reference.py QUORVIS
"""

import csv
import json
import os
import subprocess
import sys
import tempfile

import nibabel
import numpy
from scipy.stats import gamma

# name: (peak delay, undershoot delay, peak dispersion, undershoot dispersion, undershoot ratio)
RESPONSES = {"spm": (6.0, 16.0, 1.0, 1.0, 1.0 / 6.0), "glover": (6.0, 12.0, 0.9, 0.9, 0.35)}
LENGTH = 32.0


def response(model, seconds):
    peak, under, peak_disp, under_disp, ratio = RESPONSES[model]
    inside = (seconds >= 0) & (seconds <= LENGTH)
    value = gamma.pdf(seconds, peak / peak_disp, scale=peak_disp) - ratio * gamma.pdf(
        seconds, under / under_disp, scale=under_disp)
    return numpy.where(inside, value, 0.0)


def integral(model, seconds):
    """The response integrated from 0 to `seconds` (0 before, the whole after its length)."""
    peak, under, peak_disp, under_disp, ratio = RESPONSES[model]
    s = numpy.clip(seconds, 0.0, LENGTH)
    return gamma.cdf(s, peak / peak_disp, scale=peak_disp) - ratio * gamma.cdf(
        s, under / under_disp, scale=under_disp)


def reference(model, events, frame_times):
    total = integral(model, numpy.array(LENGTH))
    column = numpy.zeros_like(frame_times)
    for onset, duration, modulation in events:
        if duration == 0:
            column += modulation * response(model, frame_times - onset)
        else:
            column += modulation * (integral(model, frame_times - onset) -
                                    integral(model, frame_times - onset - duration))
    return column / total


# Each case: events as (onset, duration, trial_type, modulation or None), volumes, TR, sidecar
# keys, extra command-line options.
CASES = {
    "blocks": ([(10, 20, "task", None), (50, 20, "task", None), (90, 25, "task", None)], 80, 2.0,
               {}, []),
    "impulses": ([(5.3, 0, "go", None), (17.1, 0, "go", None), (33.9, 0, "go", None),
                  (61.25, 0, "go", None), (62.0, 0, "stop", None), (100.7, 0, "stop", None)], 70,
                 2.0, {}, []),
    "negative onsets": ([(-6, 10, "cue", None), (-20, 4, "cue", None), (30, 3, "cue", None)], 50,
                        2.0, {}, []),
    "modulation": ([(4, 2, "a", 1.0), (20, 2, "a", -0.5), (36, 2, "b", 2.5), (60, 0, "b", 0.7),
                    (70, 6, "a", 3.0)], 60, 1.5, {}, []),
    "past the end": ([(20, 10, "task", None), (150, 30, "task", None), (158, 0, "task", None)], 80,
                     2.0, {}, []),
    "start time": ([(10, 20, "task", None), (55, 0, "task", None)], 60, 2.0, {"StartTime": 0.9},
                   []),
    "slice-time reference": ([(10, 20, "task", None), (55, 0, "task", None)], 60, 2.5, {},
                             ["--slice-time-ref", "0.5"]),
    "glover": ([(8, 12, "task", None), (47.3, 0, "task", None), (70, 5, "task", None)], 60, 1.5,
               {}, ["--hrf", "glover"]),
}


def write_run(folder, case):
    events, volumes, tr, sidecar, _ = CASES[case]
    image = nibabel.Nifti1Image(numpy.full((2, 2, 2, volumes), 1000, numpy.float32), numpy.eye(4))
    image.header.set_zooms((1.0, 1.0, 1.0, tr))
    image.header.set_xyzt_units("mm", "sec")
    nibabel.save(image, os.path.join(folder, "sub-01_task-x_bold.nii.gz"))
    with open(os.path.join(folder, "sub-01_task-x_bold.json"), "w") as out:
        json.dump(dict(RepetitionTime=tr, **sidecar), out)
    modulated = any(m is not None for *_, m in events)
    with open(os.path.join(folder, "sub-01_task-x_events.tsv"), "w") as out:
        out.write("onset\tduration\ttrial_type" + ("\tmodulation" if modulated else "") +
                  "\tresponse_time\n")
        for onset, duration, trial_type, modulation in events:
            out.write(f"{onset}\t{duration}\t{trial_type}" +
                      (f"\t{modulation}" if modulated else "") + "\tn/a\n")


def check(quorvis, case, folder):
    events, volumes, tr, sidecar, options = CASES[case]
    write_run(folder, case)
    command = [quorvis, "design", "--bold", os.path.join(folder, "sub-01_task-x_bold.nii.gz"),
               "--events", os.path.join(folder, "sub-01_task-x_events.tsv"), "--model1", "task",
               "--model2", "none", "--out-dir", os.path.join(folder, "designs")] + options
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        return [f"{case}: quorvis design failed ({result.returncode}): {result.stderr}"]
    with open(os.path.join(folder, "designs", "sub-01_task-x_model-1.tsv")) as table:
        rows = list(csv.reader(table, delimiter="\t"))
    header, values = rows[0], numpy.array(rows[1:], dtype=float)
    reference_tr = float(options[options.index("--slice-time-ref") + 1]) * tr \
        if "--slice-time-ref" in options else sidecar.get("StartTime", 0.0)
    frame_times = reference_tr + tr * numpy.arange(volumes)
    model = options[options.index("--hrf") + 1] if "--hrf" in options else "spm"
    conditions = sorted({trial_type for _, _, trial_type, _ in events})
    failures = []
    if header != conditions + ["Constant"] or len(values) != volumes:
        return [f"{case}: columns {header}, {len(values)} rows; expected {conditions + ['Constant']}"
                f", {volumes} rows"]
    for index, condition in enumerate(conditions):
        chosen = [(o, d, 1.0 if m is None else m) for o, d, t, m in events if t == condition]
        expected = reference(model, chosen, frame_times)
        got = values[:, index]
        correlation = numpy.corrcoef(got, expected)[0, 1]
        scale = numpy.abs(got - expected).max() / numpy.abs(expected).max()
        print(f"{case:22s} {condition:5s} correlation {correlation:.9f}  "
              f"largest difference {scale:.2e} of the peak")
        if not correlation >= 0.9999 or not scale <= 0.001:
            failures.append(f"{case}, {condition}: correlation {correlation}, difference {scale}")
    return failures


def main():
    quorvis = sys.argv[1]
    failures = []
    for case in CASES:
        with tempfile.TemporaryDirectory() as folder:
            failures += check(quorvis, case, folder)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
