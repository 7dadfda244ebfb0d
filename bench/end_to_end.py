"""end_to_end.py - quorvis compare on a generated 96 x 96 x 60 x 600 run, beside a nibabel + numpy
peer doing the same work, set against the machine's I/O floor.

The run and its two designs are generated once by make_demo_data into the benchmark's build folder
and reused by later runs (the generation deflates 1.33 GB and takes minutes). Every figure is the
best of the repetitions, wall clock; the processor time of the best run is shown beside it.

I/O floor = inflating the run with the best inflater (machine_limits) + writing the outputs' bytes
at the machine's durable write bandwidth (machine_limits).
"""
import glob
import json
import os
import resource
import subprocess
import sys
import time

DIMS = ("96", "96", "60")
VOLUMES = "600"
TARGET_FLOOR = {False: 1.5, True: 1.25}  # quorvis / I/O floor, without and with residuals
TARGET_PEER = {False: 10.0, True: 2.5}   # peer / quorvis


def ensure_data(generator, folder):
    run = os.path.join(folder, "demo_bold.nii.gz")
    if not os.path.exists(run):
        print(f"end to end: generating the {'x'.join(DIMS)} x {VOLUMES} run in {folder} (once) ...",
              flush=True)
        subprocess.run([generator, "--out", folder, "--dims", *DIMS, "--volumes", VOLUMES],
                       check=True, stdout=subprocess.DEVNULL)
    return run, os.path.join(folder, "demo_task.sdm"), os.path.join(folder, "demo_full.sdm")


def clean_outputs(folder):
    for pattern in ("*.map", "*_min_confounds_of_*", "peer/*"):
        for path in glob.glob(os.path.join(folder, pattern)):
            os.remove(path)


def timed(cmd):
    """Wall seconds and the child's processor seconds (user + system)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def output_bytes(folder):
    paths = glob.glob(os.path.join(folder, "*.map")) + glob.glob(
        os.path.join(folder, "*_min_confounds_of_*"))
    return sum(os.path.getsize(p) for p in paths)


def run(a, limits):
    """Prints the end-to-end table; returns the list of failures (none: the targets are figures)."""
    folder = os.path.abspath(a.e2e_folder)
    os.makedirs(folder, exist_ok=True)
    run_file, design1, design2 = ensure_data(a.generator, folder)
    limits_inflate = limits.get("inflate_s")
    print(f"\nEnd to end: quorvis compare on {run_file} ({'x'.join(DIMS)} x {VOLUMES}, "
          f"{os.path.getsize(run_file) / 1e6:.0f} MB gzip), best of {a.e2e_repeat}; "
          f"load average at the start {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    print("  | residuals | quorvis | processor | output | I/O floor | x floor | peer | peer / quorvis |")
    print("  |---|---|---|---|---|---|---|---|")
    rows = {}
    for residuals in (False, True):
        extra = ["--residuals", "1,2"] if residuals else []
        best = None
        for _ in range(a.e2e_repeat):
            clean_outputs(folder)
            wall, cpu = timed([a.quorvis, "compare", run_file, design1, design2, "--maps", "all",
                               *extra])
            if best is None or wall < best[0]:
                best = (wall, cpu)
        written = output_bytes(folder)
        floor = limits_inflate + written / limits["write_bytes_per_s"]
        peer = None
        if a.e2e_peer:
            clean_outputs(folder)
            peer_cmd = [sys.executable, a.e2e_peer, run_file, design1, design2, "--out",
                        os.path.join(folder, "peer"), "--json"] + (["--residuals"] if residuals else [])
            peer, _ = timed(peer_cmd)
        clean_outputs(folder)
        rows[residuals] = (best[0], floor, peer)
        ratio = f"{peer / best[0]:.1f}x" if peer else "-"
        peer_text = f"{peer:.1f} s" if peer else "-"
        print(f"  | {'both' if residuals else 'none'} | {best[0]:.2f} s | {best[1]:.2f} s | "
              f"{written / 1e6:.0f} MB | {floor:.2f} s | {best[0] / floor:.2f} | {peer_text} | {ratio} |")
    for residuals, (ours, floor, peer) in rows.items():
        name = "with both residual runs" if residuals else "without residuals"
        verdict = "met" if ours / floor <= TARGET_FLOOR[residuals] else "NOT met"
        print(f"  target {name}: <= {TARGET_FLOOR[residuals]} x the I/O floor: {verdict} "
              f"({ours / floor:.2f}x)")
        if peer:
            verdict = "met" if peer / ours >= TARGET_PEER[residuals] else "NOT met"
            print(f"  target {name}: peer / quorvis >= {TARGET_PEER[residuals]}: {verdict} "
                  f"({peer / ours:.1f}x)")
    return []
