#!/usr/bin/python3
"""peer_nibabel.py - what a researcher would write instead of quorvis compare: nibabel + numpy.

Reads the run (.nii/.nii.gz) with nibabel as float64, reads both designs (SDM text files),
fits both models by least squares (numpy's pseudo-inverse) at every voxel whose time course stays
above 100, and writes the seven maps (tSNR of the confound-cleaned course, adjusted R2, their
differences, F between the models) as NIfTI files; with --residuals also each model's
confound-cleaned run as a NIfTI file, as quorvis does. Nothing is synced to the disk.

  peer_nibabel.py RUN DESIGN1 DESIGN2 --out FOLDER [--residuals] [--json]
"""
import argparse
import json
import os
import time

import nibabel as nib
import numpy as np

FLOOR = 100.0


def read_sdm(path):
    """The design matrix (volumes x predictors) and its first confound predictor (1-based)."""
    with open(path) as f:
        lines = f.read().splitlines()
    fields = {}
    rows = []
    names_seen = False
    for line in lines:
        text = line.strip()
        if not text:
            continue
        if ":" in text and not names_seen:
            key, value = text.split(":", 1)
            fields[key.strip()] = value.strip()
        elif text.startswith('"'):
            names_seen = True
        elif names_seen:
            rows.append([float(v) for v in text.split()])
    x = np.array(rows, dtype=np.float64)
    if x.shape != (int(fields["NrOfDataPoints"]), int(fields["NrOfPredictors"])):
        raise SystemExit(f"{path}: {x.shape} values, the header says otherwise")
    return x, int(fields.get("FirstConfoundPredictor", "1"))


def fit(x, first_confound, y):
    """SSE, tSNR of the cleaned courses, adjusted R2, and the cleaned courses (volumes x voxels)."""
    n, p = x.shape
    mask = np.zeros(p)
    mask[max(first_confound - 1, 0):p - 1] = 1.0
    beta = np.linalg.pinv(x) @ y
    sse = ((y - x @ beta) ** 2).sum(axis=0)
    cleaned = y - x @ (beta * mask[:, None])
    sst = ((y - y.mean(axis=0)) ** 2).sum(axis=0)
    tsnr = cleaned.mean(axis=0) / cleaned.std(axis=0, ddof=1)
    r2adj = 1.0 - (sse / sst) * (n - 1) / (n - p - 1)
    return sse, tsnr, r2adj, cleaned


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("run")
    ap.add_argument("design1")
    ap.add_argument("design2")
    ap.add_argument("--out", required=True)
    ap.add_argument("--residuals", action="store_true")
    ap.add_argument("--json", action="store_true")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)

    start = time.perf_counter()
    image = nib.load(a.run)
    data = image.get_fdata(dtype=np.float64)  # x, y, z, t
    loaded = time.perf_counter()
    shape = data.shape[:3]
    n = data.shape[3]
    flat = data.reshape(-1, n)
    analysed = np.flatnonzero(flat.min(axis=1) > FLOOR)
    y = flat[analysed].T.copy()  # volumes x voxels
    x1, c1 = read_sdm(a.design1)
    x2, c2 = read_sdm(a.design2)
    sse1, tsnr1, r2adj1, cleaned1 = fit(x1, c1, y)
    sse2, tsnr2, r2adj2, cleaned2 = fit(x2, c2, y)
    p1, p2 = x1.shape[1], x2.shape[1]
    full, reduced = (sse2, sse1) if p2 > p1 else (sse1, sse2)
    pf, pr = max(p1, p2), min(p1, p2)
    f = ((reduced - full) / (pf - pr)) / (full / (n - pf)) if p1 != p2 else np.zeros_like(sse1)
    fitted = time.perf_counter()

    def volume(values):
        out = np.zeros(flat.shape[0], dtype=np.float32)
        out[analysed] = values
        return out.reshape(shape)

    maps = {"tSNR1": tsnr1, "tSNR2": tsnr2, "tSNR_diff": tsnr2 - tsnr1, "R2adj1": r2adj1,
            "R2adj2": r2adj2, "R2adj_diff": r2adj2 - r2adj1, "F": f}
    for name, values in maps.items():
        nib.save(nib.Nifti1Image(volume(values), image.affine), os.path.join(a.out, name + ".nii"))
    if a.residuals:
        for name, cleaned in (("residuals1", cleaned1), ("residuals2", cleaned2)):
            run = flat.astype(np.float32)
            run[analysed] = cleaned.T
            nib.save(nib.Nifti1Image(run.reshape(data.shape), image.affine),
                     os.path.join(a.out, name + ".nii"))
    done = time.perf_counter()
    result = {"seconds": done - start, "load_s": loaded - start, "fit_s": fitted - loaded,
              "write_s": done - fitted, "analysed": int(analysed.size)}
    print(json.dumps(result) if a.json else
          f"{result['seconds']:.2f} s (load {result['load_s']:.2f} s, fit {result['fit_s']:.2f} s, "
          f"write {result['write_s']:.2f} s), {result['analysed']} voxels analysed")


if __name__ == "__main__":
    main()
