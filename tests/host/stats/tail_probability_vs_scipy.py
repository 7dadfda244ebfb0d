"""p, z and -log10 p of the F test against scipy, over a grid of degrees of freedom and F values.

Usage: tail_probability_vs_scipy.py TAIL_TABLE_PROGRAM

Where scipy's upper tail q is at least 1e-300, q and z must agree to 1e-10 relative (z near 0
relative to 1) and -log10 p to 1e-10 relative; below it the values must be clamped at 37.05 and
300. Prints "N passed, N failed".
"""
import subprocess
import sys

import numpy as np
from scipy import stats

DF1 = [1, 2, 3, 6.83, 7, 20, 100]
DF2 = [5, 12.5, 50, 93.89, 191, 1000, 1e4]
F = np.concatenate([np.logspace(-3, 5, 33), [0.5, 1.0, 2.0, 3.0]])


def main(program):
    grid = [(f, a, b) for a in DF1 for b in DF2 for f in F]
    text = "".join("%.17g %.17g %.17g\n" % row for row in grid)
    output = subprocess.run([program], input=text, capture_output=True, text=True, check=True)
    rows = [line.split() for line in output.stdout.splitlines()]
    passed = failed = 0
    for (f, a, b), (q, z, mlog, clamped) in zip(grid, rows):
        q, z, mlog, clamped = float(q), float(z), float(mlog), clamped == "1"
        ref_q = stats.f.sf(f, a, b)
        if ref_q >= 1e-300:
            ref_z = stats.norm.isf(ref_q) if ref_q <= 0.5 else -stats.norm.isf(stats.f.cdf(f, a, b))
            errors = [abs(q - ref_q) / ref_q,
                      abs(z - ref_z) / max(abs(ref_z), 1.0),
                      abs(mlog + np.log10(ref_q)) / max(abs(np.log10(ref_q)), 1.0)]
            good = max(errors) <= 1e-10 and not clamped
        else:
            errors = [q]
            good = clamped and z == 37.05 and mlog == 300.0
        if good:
            passed += 1
        else:
            failed += 1
            print("F %g df %g %g: q %.17g (scipy %.17g), z %.17g, -log10 p %.17g, errors %s"
                  % (f, a, b, q, ref_q, z, mlog, errors))
    if len(rows) != len(grid):
        print("the program printed %d rows for %d inputs" % (len(rows), len(grid)))
        failed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
