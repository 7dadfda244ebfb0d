"""quorvis compare --stats end to end, held against numpy and nibabel.

Usage: stats_e2e.py QUORVIS MAKE_DEMO_DATA WORK_FOLDER

On a generated run with motion, drift and a task: the dAIC and dBIC maps must equal a
double-precision least-squares fit of the same definition within 1e-3; the maps must carry their
intents, degrees of freedom and display ranges; the sidecar must agree with the maps. Designs that
are not nested must give a plain warning, no F-test maps and still the information criteria.
Prints "N passed, N failed".
"""
import json
import math
import os
import shutil
import subprocess
import sys

import nibabel
import numpy as np

CHECKS = []


def check(what, good, detail=""):
    CHECKS.append(good)
    if not good:
        print("FAILED: %s %s" % (what, detail))


def read_sdm(path):
    lines = open(path).read().splitlines()
    names = next(i for i, line in enumerate(lines) if line.startswith('"'))
    rows = [line.split() for line in lines[names + 1:] if line.strip()]
    return np.array(rows, dtype=float)


def read_map(path):
    return nibabel.Nifti1Image.from_bytes(open(path, "rb").read())


def sse(design, data):
    beta, *_ = np.linalg.lstsq(design, data, rcond=None)
    return ((data - design @ beta) ** 2).sum(axis=0)


def quorvis(program, *arguments):
    return subprocess.run([program, "compare", *arguments], capture_output=True, text=True)


def main(program, generator, work):
    shutil.rmtree(work, ignore_errors=True)
    subprocess.run([generator, "--out", work, "--dims", "24", "24", "10", "--volumes", "200"],
                   check=True, capture_output=True)
    run, task, full = (os.path.join(work, name) for name in
                       ("demo_bold.nii.gz", "demo_task.sdm", "demo_full.sdm"))
    result = quorvis(program, run, task, full, "--maps", "Fmap", "--stats", "--fdr-q", "0.01")
    check("exit status", result.returncode == 0, result.stderr)
    stem = os.path.join(work, "demo_full_%s_diff_demo_task.map")
    sidecar = json.load(open(os.path.join(work, "demo_full_stats_diff_demo_task.json")))

    # As quorvis reads it: scaled to float32.
    data = np.asarray(nibabel.load(run).dataobj, dtype=np.float32).astype(np.float64)
    analysed = data.min(axis=3) > 100
    courses = data[analysed].T
    n = courses.shape[0]
    x1, x2 = read_sdm(task), read_sdm(full)
    p1, p2 = x1.shape[1], x2.shape[1]
    log_ratio = np.log(sse(x2, courses) / sse(x1, courses))
    for name, penalty in (("dAIC", 2.0), ("dBIC", math.log(n))):
        expected = n * log_ratio + (p2 - p1) * penalty
        found = np.asarray(read_map(stem % name).dataobj)[analysed]
        error = np.abs(found - expected).max()
        print("%s: largest difference from a double-precision fit %.3g over %d voxels"
              % (name, error, expected.size))
        check(name + " against the double-precision fit", error <= 1e-3, error)
    bic = np.asarray(read_map(stem % "dBIC").dataobj)[analysed]
    check("dBIC counts", sidecar["delta_bic"] == {"favours_model1": int((bic > 0).sum()),
                                                  "favours_model2": int((bic < 0).sum())})

    test = sidecar["f_test"]
    z, mlog, fdr = (read_map(stem % name) for name in ("zval", "mlog10p", "Fval_fdr"))
    check("z intent", int(z.header["intent_code"]) == 5)
    check("-log10 p intent", int(mlog.header["intent_code"]) == 24)
    check("FDR F intent and effective df",
          int(fdr.header["intent_code"]) == 4 and
          np.allclose([fdr.header["intent_p1"], fdr.header["intent_p2"]],
                      test["df_effective"], rtol=1e-6), fdr.header["intent_p1"])
    check("z display range", z.header["cal_min"] == np.float32(3.0902) and
          z.header["cal_max"] == np.asarray(z.dataobj)[analysed].max())
    fdr_values = np.asarray(fdr.dataobj)[analysed]
    threshold = test["fdr"]["threshold"]
    check("FDR count", test["fdr"]["significant_voxels"] == int((fdr_values > 0).sum()),
          test["fdr"])
    check("FDR threshold", fdr_values[fdr_values > 0].min() == np.float32(threshold["F"]) and
          threshold["p"] <= 0.01 and test["fdr"]["q"] == 0.01)
    check("nested verdict", sidecar["nested"]["verdict"] == "nested", sidecar["nested"])
    check("summary lines", "Statistics of model 2 against model 1" in result.stdout and
          "FDR q 0.01" in result.stdout, result.stdout)

    # Model 1 with its task one volume late: not nested.
    shifted = os.path.join(work, "shifted.sdm")
    lines = open(task).read().splitlines()
    first = next(i for i, line in enumerate(lines) if line.startswith('"')) + 1
    rows = [line for line in lines[first:] if line.strip()]
    rows = [rows[0]] + [" %s %s" % (previous.split()[0], row.split()[1])
                        for row, previous in zip(rows[1:], rows[:-1])]
    open(shifted, "w").write("\n".join(lines[:first] + rows) + "\n")
    result = quorvis(program, run, shifted, full, "--maps", "none", "--stats")
    check("not nested: exit status", result.returncode == 0, result.stderr)
    check("not nested: warning", "the designs are not nested: column 1 (\"Task\") of model 1"
          in result.stderr, result.stderr)
    sidecar = json.load(open(os.path.join(work, "demo_full_stats_diff_shifted.json")))
    check("not nested: no F test", sidecar["f_test"] is None and
          sidecar["nested"]["verdict"] == "not nested" and
          sidecar["maps"]["z"] is None, sidecar)
    check("not nested: information criteria",
          os.path.exists(os.path.join(work, "demo_full_dBIC_diff_shifted.map")) and
          not os.path.exists(os.path.join(work, "demo_full_zval_diff_shifted.map")))

    failed = CHECKS.count(False)
    print("%d passed, %d failed" % (len(CHECKS) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
