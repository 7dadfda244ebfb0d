/*
 * Writes a bash script for sbatch and quotes arguments for bash. Participant labels are split into
 * fixed-size chunks, one array element per chunk. Task 0 submits the group job with an afterany
 * dependency on the whole array. Each task then execs the participant command with its own chunk's
 * labels. Inputs that the script could not carry literally are refused with SlurmError before any
 * text is built.
 */
#include "host/bids/slurm_script.h"

#include <algorithm>
#include <cctype>

namespace host::bids {
namespace {

// The characters bash reads literally inside a word; any other character forces single quoting in
// shellQuoted.
bool safeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._-+=:,@").find(c) != std::string_view::npos;
}

// The arguments joined by single spaces, each quoted, so the text can sit inside a bash array
// literal such as group=(...).
std::string quotedCommand(const std::vector<std::string>& command) {
    std::string text;
    for (const std::string& argument : command) {
        text += (text.empty() ? "" : " ") + shellQuoted(argument);
    }
    return text;
}

}  // namespace

std::string shellQuoted(const std::string& text) {
    // An empty string falls through to the quoting and becomes '' so that it stays a separate
    // argument.
    if (!text.empty() && std::all_of(text.begin(), text.end(), safeCharacter)) return text;
    std::string quoted = "'";
    // A single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string slurmScript(const SlurmRequest& request) {
    const std::string logs = request.logFolder.string();
    if (logs.find_first_of(" \t\n%") != std::string::npos) {
        throw SlurmError(logs +
                         ": sbatch cannot take a log folder whose path holds white space "
                         "or '%'; choose an output folder without them");
    }
    std::vector<std::string> chunks;
    // For example, five labels with chunk 2 give "a b", "c d" and "e", so the array is 0-2. A
    // chunk of zero would never advance start; the command line checks --chunk to be at least 1.
    for (std::size_t start = 0; start < request.participants.size(); start += request.chunk) {
        std::string chunk;
        const std::size_t end = std::min(start + request.chunk, request.participants.size());
        for (std::size_t i = start; i < end; ++i) {
            const std::string& label = request.participants[i];
            // Allowing only letters and digits is what lets each chunk go in plain single quotes
            // and be split on spaces by `read -a` in the script.
            if (label.empty() || !std::all_of(label.begin(), label.end(), [](char c) {
                    return std::isalnum(static_cast<unsigned char>(c)) != 0;
                })) {
                throw SlurmError("participant label \"" + label + "\" cannot go into the script");
            }
            chunk += (chunk.empty() ? "" : " ") + label;
        }
        chunks.push_back(chunk);
    }
    // In sbatch, %A is the array job id and %a the task index; in the group job's --output, %j is
    // that job's id.
    std::string text =
        "#!/bin/bash\n"
        "# quorvis bids on a SLURM cluster: one array task per chunk of " +
        std::to_string(request.chunk) +
        " participant(s), then the group\n"
        "# level in a job that starts when every task has ended. Submit it with: sbatch FILE\n"
        "# Add your site's options (partition, account, time, memory) as further #SBATCH lines.\n"
        "#SBATCH --job-name=quorvis-participant\n"
        "#SBATCH --array=0-" +
        std::to_string(chunks.size() - 1) +
        "\n"
        "#SBATCH --ntasks=1\n"
        "#SBATCH --cpus-per-task=" +
        std::to_string(request.cpusPerTask) +
        "\n"
        "#SBATCH --output=" +
        logs + "/participant_%A_%a.log\n" +
        "set -euo pipefail\n"
        "if [[ -z ${SLURM_ARRAY_TASK_ID:-} ]]; then\n"
        "    echo \"submit this script with sbatch; it runs as a job array\" >&2\n"
        "    exit 2\n"
        "fi\n"
        "chunks=(\n";
    for (const std::string& chunk : chunks) text += "    '" + chunk + "'\n";
    // printf '%q ' re-quotes each group argument so that --wrap receives one command line bash can
    // parse back into the same arguments.
    text +=
        ")\n"
        "group=(" +
        quotedCommand(request.groupCommand) +
        ")\n"
        "if [[ $SLURM_ARRAY_TASK_ID == 0 ]]; then\n"
        "    # The group level waits for every task of this array, failed ones included.\n"
        "    sbatch --parsable --job-name=quorvis-group --ntasks=1 \\\n"
        "        --dependency=afterany:$SLURM_ARRAY_JOB_ID \\\n"
        "        --output=" +
        logs +
        "/group_%j.log \\\n"
        "        --wrap=\"$(printf '%q ' \"${group[@]}\")\"\n"
        "fi\n"
        "read -r -a labels <<<\"${chunks[$SLURM_ARRAY_TASK_ID]}\"\n"
        "exec " +
        quotedCommand(request.participantCommand) + " --participant-label \"${labels[@]}\"\n";
    return text;
}

}  // namespace host::bids
