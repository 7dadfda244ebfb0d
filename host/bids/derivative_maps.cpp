/*
 * Maps the plug-in's saved maps to derivative statmap names and turns each saved NIfTI-1 file into
 * a gzip-compressed statmap with a JSON sidecar. The table of map kinds is built once from the
 * same design names the working folder uses, so each savedName matches a file the plug-in or the
 * statistics write. mapKindOf looks a file up in that table, statmapName names the output, and
 * writeStatmap compresses the bytes and writes the sidecar.
 */
#include "host/bids/derivative_maps.h"

#include <zlib.h>

#include <cstring>

#include "contract/plugin_outputs.h"
#include "host/bids/output_files.h"
#include "host/files/atomic_file.h"
#include "host/stats/stats_json.h"

namespace host::bids {
namespace {

// A NIfTI-1 header keeps the intent parameters at byte 56 and the intent code at byte 68.
constexpr std::size_t kIntentP1 = 56;
constexpr std::size_t kIntentCode = 68;
constexpr short kIntentFtest = 4;

// The first seven kinds index the plug-in's paths in the order it saves them; the rest take the
// statistics' file names for the same two designs.
std::vector<MapKind> makeComparisonMaps() {
    const std::string sdm1 = std::string(kModel1Name) + ".sdm";
    const std::string sdm2 = std::string(kModel2Name) + ".sdm";
    const auto plugin = contract::pluginMapPaths(sdm1, sdm2);
    const stats::StatsFiles statistics = stats::statsFilesFor(sdm1, sdm2, true);
    const std::string m1 = kModel1Name;
    const std::string m2 = kModel2Name;
    return {
        {plugin[0], m1, "tsnr", "tSNR of model 1's confound-cleaned time course"},
        {plugin[1], m2, "tsnr", "tSNR of model 2's confound-cleaned time course"},
        {plugin[2], "", "dtsnr", "tSNR of model 2 minus tSNR of model 1"},
        {plugin[3], m1, "r2adj", "adjusted R2 of model 1"},
        {plugin[4], m2, "r2adj", "adjusted R2 of model 2"},
        {plugin[5], "", "dr2adj", "adjusted R2 of model 2 minus adjusted R2 of model 1"},
        {plugin[6], "", "F",
         "F of the extra-sum-of-squares test between the models (naive degrees of freedom)"},
        {statistics.z, "", "z",
         "z of the F test with the effective degrees of freedom (from its upper tail)"},
        {statistics.minusLog10P, "", "p",
         "-log10 p of the F test with the effective degrees of freedom"},
        {statistics.fdrF, "fdr", "F",
         "effective F where the test is significant at the FDR level, else 0"},
        {statistics.deltaAic, "", "daic",
         "AIC of model 2 minus AIC of model 1 (negative favours model 2)"},
        {statistics.deltaBic, "", "dbic",
         "BIC of model 2 minus BIC of model 1 (negative favours model 2)"},
    };
}

}  // namespace

const std::vector<MapKind>& comparisonMaps() {
    // Built on the first call; a function-local static is initialised once even under concurrent
    // calls. The returned reference, and any pointer from mapKindOf, stay valid for the rest of
    // the program.
    static const std::vector<MapKind> maps = makeComparisonMaps();
    return maps;
}

const MapKind* mapKindOf(const std::string& savedName) {
    for (const MapKind& kind : comparisonMaps()) {
        if (kind.savedName == savedName) return &kind;
    }
    return nullptr;
}

std::string statmapName(const BidsName& run, const MapKind& kind) {
    // A one-model map replaces desc-preproc in place, and a difference or test drops desc. For run
    // sub-01_task-x_space-MNI_desc-preproc and the model 1 tSNR kind this gives
    // sub-01_task-x_space-MNI_desc-model1_stat-tsnr_statmap.nii.gz.
    BidsName name = kind.model.empty() ? run.without({"desc"}) : run.with("desc", kind.model);
    name = name.with("stat", kind.statistic);
    name.suffix = "statmap";
    name.extension = ".nii.gz";
    return name.fileName();
}

std::string gzipBytes(const std::string& bytes) {
    z_stream stream{};
    // 15 + 16: a gzip wrapper, whose header zlib writes without a name and with time stamp 0.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw WriteError("gzip: zlib cannot start a stream");
    }
    // deflateBound gives the largest output the whole input can need, so one deflate call with
    // Z_FINISH is expected to finish the stream.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // The stream is freed before the status check, so a failed compression still releases zlib's
    // state.
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw WriteError("gzip: zlib could not compress the map");
    return out;
}

void writeStatmap(const std::filesystem::path& saved, const std::filesystem::path& statmap,
                  const MapKind& kind, const nlohmann::ordered_json& about) {
    const auto bytes = readExisting(saved);
    // 348 bytes is the size of a NIfTI-1 header; a shorter file cannot hold the intent fields read
    // below.
    if (!bytes || bytes->size() < 348) {
        throw WriteError(saved.string() + ": the plug-in's map is missing or not a NIfTI-1 file");
    }
    nlohmann::ordered_json sidecar;
    sidecar["Description"] = kind.description;
    sidecar["Statistic"] = kind.statistic;
    short intent = 0;
    std::memcpy(&intent, bytes->data() + kIntentCode, sizeof intent);
    // Only an F-test map has its two degrees of freedom read, taken as two consecutive floats from
    // the intent parameters.
    if (intent == kIntentFtest) {
        float df[2];
        std::memcpy(df, bytes->data() + kIntentP1, sizeof df);
        sidecar["DegreesOfFreedom"] = {df[0], df[1]};
    }
    // about is merged last, so its keys override Description, Statistic and DegreesOfFreedom of
    // the same name.
    for (const auto& [key, value] : about.items()) sidecar[key] = value;
    writeIfChanged(statmap, gzipBytes(*bytes));
    std::filesystem::path json = statmap;
    // The first call strips ".gz" and the second swaps ".nii" for ".json": x_statmap.nii.gz
    // becomes x_statmap.json.
    json.replace_extension().replace_extension(".json");
    writeIfChanged(json, sidecar.dump(2) + "\n");
}

}  // namespace host::bids
