#!/usr/bin/env bash
# quorvis bids on 100 small runs with --nprocs 2 against --nprocs 1: the participant level's time
# from a fresh output folder each time, measured with hyperfine, and the speed-up ratio.
#
#   bench/bids_nprocs.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build}")
command -v hyperfine >/dev/null || { echo "bench: hyperfine is missing (scripts/bootstrap-bench)" >&2; exit 1; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvis-bids-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# 49 subjects, sub-02 in two sessions: 100 runs of 16 x 16 x 8 voxels and 60 volumes.
"$build/make_demo_data" --bids-dataset --subjects 49 --out "$scratch/study" --dims 16 16 8 \
    --volumes 60 >/dev/null
runs=$(find "$scratch/study/derivatives" -name '*_desc-preproc_bold.nii.gz' | wc -l)
echo "bench: $runs runs, $(nproc) cores"

hyperfine --warmup 1 --runs 3 --export-json "$scratch/times.json" \
    --prepare "rm -rf $scratch/out" \
    -n "nprocs=1" "$build/quorvis bids $scratch/study $scratch/out participant --nprocs 1" \
    -n "nprocs=2" "$build/quorvis bids $scratch/study $scratch/out participant --nprocs 2"

python3 - "$scratch/times.json" "$runs" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
runs = int(sys.argv[2])
for what in ("mean", "min"):
    one, two = (r[what] for r in results)
    print(f"bench ({what}): --nprocs 1 {one:.2f} s ({1000 * one / runs:.0f} ms per run), "
          f"--nprocs 2 {two:.2f} s ({1000 * two / runs:.0f} ms per run); speed-up {one / two:.2f}")
PY
