#!/usr/bin/env bash
# The dataset on a real single-node SLURM cluster: a small study made by make_demo_data, the
# sbatch script that `quorvis bids ... --write-slurm` writes submitted as it is (a job array of
# participant chunks whose first task submits the group level), every task and the group job
# completed within a bound, and the derivative dataset equal, byte for byte, to a plain local run
# (the logs aside: they name the folder they were written in). Exits 77 (skipped, with the reason)
# when the daemons cannot start here.
#
#   slurm_e2e_test.sh BUILD_DIR
set -euo pipefail

build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvis-slurm-XXXXXX")
cleanup() {
    "$here/slurm_cluster.sh" stop "$scratch/cluster" || true
    rm -rf "$scratch"
}
trap cleanup EXIT
# A test runner's timeout ends the script with a signal: the daemons are stopped then too.
trap 'exit 1' INT TERM

status=0
conf=$("$here/slurm_cluster.sh" start "$scratch/cluster") || status=$?
if [[ $status -ne 0 ]]; then
    echo "skipped: the SLURM daemons could not start (status $status)" >&2
    exit 77
fi
export SLURM_CONF=$conf

"$build/make_demo_data" --bids-dataset --out "$scratch/study" --dims 16 16 8 --volumes 60 >/dev/null

quorvis=$build/quorvis
"$quorvis" bids "$scratch/study" "$scratch/local" participant --nprocs 2 2>/dev/null
"$quorvis" bids "$scratch/study" "$scratch/local" group >/dev/null

"$quorvis" bids "$scratch/study" "$scratch/cluster-out" participant --nprocs 1 --chunk 2 \
    --write-slurm "$scratch/study.sbatch"
array=$(cd "$scratch" && sbatch --parsable study.sbatch)
echo "submitted the array as job $array"

# Bounded wait: the array and the group job it submits, then the group's last file.
deadline=$((SECONDS + 150))
report=$scratch/cluster-out/group/report.html
while true; do
    jobs=$(squeue -h -o %i 2>/dev/null | wc -l)
    if [[ $jobs -eq 0 && -f $report ]]; then break; fi
    if ((SECONDS > deadline)); then
        echo "FAIL: the jobs did not finish within 150 s" >&2
        squeue >&2 || true
        tail -n 20 "$scratch"/cluster-out/logs/slurm/* "$scratch/cluster/slurmctld.log" >&2 || true
        exit 1
    fi
    sleep 1
done

logs=$(ls "$scratch/cluster-out/logs/slurm")
echo "task logs: $(echo $logs)"
for expected in "participant_${array}_0.log" "participant_${array}_1.log"; do
    grep -qx "$expected" <<<"$logs" || { echo "FAIL: no log $expected" >&2; exit 1; }
done
grep -q '^group_[0-9]*\.log$' <<<"$logs" || { echo "FAIL: no group job log" >&2; exit 1; }
for log in "$scratch"/cluster-out/logs/slurm/participant_*; do
    grep -q "runs compared into" "$log" || { echo "FAIL: $log: no run was compared" >&2; exit 1; }
    if grep -q "failed" "$log"; then echo "FAIL: $log names failed runs" >&2; exit 1; fi
done

if ! diff -r -x logs "$scratch/local" "$scratch/cluster-out"; then
    echo "FAIL: the cluster's derivative dataset differs from the local run's" >&2
    exit 1
fi
echo "PASS: $(find "$scratch/cluster-out/group" -type f | wc -l) group files and every run's files equal the local run's"
