// machine_limits: the limits of this machine, measured at the start of every benchmark run, that
// the benchmark's figures are set against:
//   - the one-core peak of separate multiplies and adds (no FMA), on the widest instruction set
//     the processor runs;
//   - the one-core streaming read bandwidth of memory;
//   - the time the best inflater available to the host (ISA-L) takes for a .nii.gz file;
//   - the bandwidth of durable writes: a file written as the host writes its outputs (past the
//     page cache where allowed, synced, renamed into place).
// Prints one JSON line.
//
//   machine_limits [--inflate FILE] [--write-folder FOLDER] [--write-megabytes N]

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/peak_mul_add.h"
#include "compare/instruction_set.h"
#include "host/files/atomic_file.h"
#include "host/run/run_file_stream.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Peak {
    const char* set;
    double flops;
};

// On the widest path the processor runs.
Peak peakMulAdd() {
    Peak peak{"", 0.0};
#define BENCH_PEAK_IF_SUPPORTED(name, feature)                 \
    if (compare::isSupported(compare::InstructionSet::name)) { \
        peak = {#name, bench::name::peakMulAdd()};             \
    }
    TANDREL_INSTRUCTION_SETS(BENCH_PEAK_IF_SUPPORTED)
#undef BENCH_PEAK_IF_SUPPORTED
    return peak;
}

// Best of three passes summing 1 GiB, far larger than any cache.
double streamingRead() {
    std::vector<std::uint64_t> data(std::size_t{1} << 27);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = i;
    double best = 0.0;
    std::uint64_t sum = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const Clock::time_point start = Clock::now();
        for (const std::uint64_t value : data) sum += value;
        best = std::max(best, static_cast<double>(data.size() * 8) / secondsSince(start));
    }
    __asm__ volatile("" : : "r"(sum));
    return best;
}

// Inflates the whole file into a reused buffer, best of two: the first pass may wait for the disk
// when the file is not in the page cache, which quorvis's own best-of runs do not; returns the
// seconds and the bytes it held.
std::pair<double, double> inflate(const std::string& path) {
    std::vector<unsigned char> buffer(std::size_t{16} << 20);
    double best = 0.0;
    double bytes = 0;
    for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<host::RunFileStream> stream = host::RunFileStream::open(path);
        if (!stream) throw std::runtime_error(path + ": cannot open");
        bytes = 0;
        const Clock::time_point start = Clock::now();
        for (std::size_t got; (got = stream->read(buffer.data(), buffer.size())) > 0;) bytes += got;
        const double seconds = secondsSince(start);
        if (pass == 0 || seconds < best) best = seconds;
    }
    return {best, bytes};
}

// Best of two durable writes of `megabytes`.
double durableWrite(const std::string& folder, std::size_t megabytes) {
    std::vector<unsigned char> data(megabytes << 20);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131);
    const std::string path = folder + "/machine_limits_write.tmp";
    double best = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        const Clock::time_point start = Clock::now();
        host::AtomicFile file(path);
        file.write(data.data(), 352);  // a NIfTI header's length: the rest starts off a block
        file.write(data.data() + 352, data.size() - 352);
        file.commit();
        best = std::max(best, static_cast<double>(data.size()) / secondsSince(start));
        std::filesystem::remove(path);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::string inflateFile;
    std::string writeFolder = ".";
    std::size_t writeMegabytes = 512;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--inflate" && i + 1 < argc) {
            inflateFile = argv[++i];
        } else if (arg == "--write-folder" && i + 1 < argc) {
            writeFolder = argv[++i];
        } else if (arg == "--write-megabytes" && i + 1 < argc) {
            writeMegabytes = std::strtoul(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--inflate FILE] [--write-folder FOLDER] "
                         "[--write-megabytes N]\n",
                         argv[0]);
            return 2;
        }
    }
    try {
        const Peak peak = peakMulAdd();
        const double read = streamingRead();
        std::printf("{\"peak_set\": \"%s\", \"peak_flops\": %.4g, \"read_bytes_per_s\": %.4g",
                    peak.set, peak.flops, read);
        if (!inflateFile.empty()) {
            const auto [seconds, bytes] = inflate(inflateFile);
            std::printf(", \"inflate_s\": %.4f, \"inflate_bytes\": %.0f", seconds, bytes);
        }
        std::printf(", \"write_bytes_per_s\": %.4g}\n", durableWrite(writeFolder, writeMegabytes));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "machine_limits: %s\n", error.what());
        return 1;
    }
    return 0;
}
