#!/usr/bin/env bash
# A single-node SLURM cluster on this machine for the dataset tests: munged, slurmctld and slurmd
# with a minimal configuration in a scratch folder, on ports of their own, so nothing of the
# machine's own configuration is used or changed.
#
#   slurm_cluster.sh start FOLDER   starts the daemons; prints the SLURM_CONF to export, or exits
#                                   with status 77 and the reason when they cannot start
#   slurm_cluster.sh stop FOLDER    stops exactly the daemons it started (by their pid files)
set -euo pipefail

action=$1
folder=$(realpath -m "$2")

stop() {
    for name in slurmd slurmctld munged; do
        if [[ -f $folder/$name.pid ]]; then
            pid=$(cat "$folder/$name.pid")
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null || true
            rm -f "$folder/$name.pid"
        fi
    done
}

skip() {
    echo "SLURM cluster unavailable: $1" >&2
    stop
    exit 77
}

if [[ $action == stop ]]; then
    stop
    exit 0
fi

[[ $(id -u) -eq 0 ]] || skip "the daemons run as root in this test; not root"
for program in munged slurmctld slurmd sbatch squeue scontrol; do
    command -v "$program" >/dev/null || skip "$program is not installed (scripts/bootstrap)"
done

mkdir -p "$folder/state" "$folder/spool" "$folder/munge"
chmod 700 "$folder/munge"
node=$(hostname -s)
cpus=$(nproc)
# Ports of this test, away from the usual 6817/6818 of a real cluster on the machine.
ctld_port=$((20000 + RANDOM % 20000))
slurmd_port=$((ctld_port + 1))

dd if=/dev/urandom of="$folder/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$folder/munge/munge.key"
munged --force --key-file="$folder/munge/munge.key" --socket="$folder/munge/socket" \
    --pid-file="$folder/munged.pid" --log-file="$folder/munged.log" \
    --seed-file="$folder/munge/seed" || skip "munged did not start (see $folder/munged.log)"

cat >"$folder/slurm.conf" <<CONF
ClusterName=quorvistest
SlurmctldHost=$node(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$folder/munge/socket
CredType=cred/munge
StateSaveLocation=$folder/state
SlurmdSpoolDir=$folder/spool
SlurmctldPidFile=$folder/slurmctld.pid
SlurmdPidFile=$folder/slurmd.pid
SlurmctldLogFile=$folder/slurmctld.log
SlurmdLogFile=$folder/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
SlurmdTimeout=30
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
# cgroups are not used (proctrack/linuxproc, task/none); slurmd still reads this file.
echo "CgroupAutomount=no" >"$folder/cgroup.conf"
export SLURM_CONF=$folder/slurm.conf

slurmctld -i -f "$SLURM_CONF" || skip "slurmctld did not start (see $folder/slurmctld.log)"
slurmd -f "$SLURM_CONF" || skip "slurmd did not start (see $folder/slurmd.log)"

# Ready when the node takes jobs.
for _ in $(seq 100); do
    state=$(sinfo -h -n "$node" -o %T 2>/dev/null || true)
    if [[ $state == idle* ]]; then
        echo "$SLURM_CONF"
        exit 0
    fi
    sleep 0.2
done
skip "the node did not become idle within 20 s (state \"${state:-none}\"; see $folder/slurmd.log)"
