/*
 * Stands in for the host application in tests. Each exported C function appends a text record of
 * its call to one process-wide FakeHost, then answers from fields a test set beforehand: the run
 * header and volumes, parameters, a picked file and switches that make calls return nothing.
 * `setRun` loads a run, `useInHostApi` fills a HostApiTable with these functions' addresses, and
 * `callsExcept` filters the call log. Created and saved maps are kept in the state so tests can
 * inspect what the code under test wrote.
 */
#include "tests/fake_host/fake_host.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace fakehost {

// A function-local static created on first use and shared by every test in the process, so tests
// call `reset` to start clean.
FakeHost& host() {
    static FakeHost state;
    return state;
}

void reset() {
    // Assigning a fresh FakeHost clears the call log, runs, maps and pointer arrays together.
    host() = FakeHost{};
}

void setRun(const std::string& path, std::int32_t dimX, std::int32_t dimY, std::int32_t dimZ,
            std::vector<std::vector<float>> volumes) {
    FakeHost& state = host();
    state.header = FMRHeader{};
    // FilePath is a fixed char array. The path plus its NUL must fit, hence `>=`, and a longer
    // path throws instead of being cut.
    if (path.size() >= sizeof state.header.FilePath) throw std::length_error("run path too long");
    std::memcpy(state.header.FilePath, path.c_str(), path.size() + 1);
    state.header.NrOfVolumes = static_cast<std::int32_t>(volumes.size());
    state.header.DimX = dimX;
    state.header.DimY = dimY;
    state.header.DimZ = dimZ;
    state.header.DataType = kFloatTimeCourses;
    state.volumes = std::move(volumes);
    state.volumePointers.clear();
    // The array handed out by zvGetSTCFloatDataOfCurrentFMR points into `state.volumes`. It is
    // rebuilt here after the move and stays valid only while those vectors are not resized or
    // replaced.
    for (std::vector<float>& volume : state.volumes) state.volumePointers.push_back(volume.data());
}

// The name is the text before the first '(', so "zvLogText(hi)" matches "zvLogText". A record
// without '(' is compared whole, because `find` returns npos and `substr` keeps the entire string.
std::vector<std::string> callsExcept(std::initializer_list<std::string_view> functions) {
    std::vector<std::string> kept;
    for (const std::string& call : host().calls) {
        const std::string_view name = std::string_view(call).substr(0, call.find('('));
        if (std::find(functions.begin(), functions.end(), name) == functions.end()) {
            kept.push_back(call);
        }
    }
    return kept;
}

// The table is reset first. The function list macro then expands FAKE_HOST_POINT to assign the
// global C function of each name, and FAKE_HOST_SKIP to nothing, so skipped slots keep the fresh
// table's value.
void useInHostApi(contract::HostApiTable& table) {
    table = contract::HostApiTable{};
#define FAKE_HOST_POINT(name, signature) table.name = &::name;
#define FAKE_HOST_SKIP(name)
    TANDREL_HOST_FUNCTIONS(FAKE_HOST_POINT, FAKE_HOST_SKIP)
#undef FAKE_HOST_SKIP
#undef FAKE_HOST_POINT
}

namespace {

void record(std::string call) {
    host().calls.push_back(std::move(call));
}

// The host fills at most kHostTextBufferSize bytes, the NUL included.
void copyInto(char* buffer, const std::string& text) {
    if (text.size() >= contract::kHostTextBufferSize) throw std::length_error("text too long");
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

}  // namespace
}  // namespace fakehost

using fakehost::host;
using fakehost::record;

// C linkage and default visibility keep the names unmangled and visible outside this library, so
// they can be found by name.
#define FAKE_HOST_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_HOST_EXPORT bool zvGetVersionOfQuorvisZV(int* major, int* minor, int* patch) {
    record("zvGetVersionOfQuorvisZV()");
    *major = host().version[0];
    *minor = host().version[1];
    *patch = host().version[2];
    return true;
}

FAKE_HOST_EXPORT void zvShowLogTab() {
    record("zvShowLogTab()");
}
FAKE_HOST_EXPORT void zvLogText(const char* text) {
    record("zvLogText(" + std::string(text) + ")");
    // `logTexts` keeps the raw text apart from the call log, so tests can check logged lines
    // without the "zvLogText(...)" wrapping.
    host().logTexts.emplace_back(text);
}
FAKE_HOST_EXPORT void zvMessageBox(const char* text) {
    record("zvMessageBox(" + std::string(text) + ")");
}

FAKE_HOST_EXPORT bool zvGetOpenFileName(const char* caption, const char* startText,
                                        const char* filter, char* buffer) {
    record("zvGetOpenFileName(" + std::string(caption) + ", " + startText + ", " + filter + ")");
    // When no file is set, the call returns false and leaves the buffer untouched.
    if (!host().pickedFile) return false;
    fakehost::copyInto(buffer, *host().pickedFile);
    return true;
}

FAKE_HOST_EXPORT void zvShowBusyCursor() {
    record("zvShowBusyCursor()");
}
FAKE_HOST_EXPORT void zvStopBusyCursor() {
    record("zvStopBusyCursor()");
}

FAKE_HOST_EXPORT int zvGetDocumentType(int documentId) {
    record("zvGetDocumentType(" + std::to_string(documentId) + ")");
    return host().documentType;
}

FAKE_HOST_EXPORT int zvGetIDOfCurrentDocument() {
    record("zvGetIDOfCurrentDocument()");
    return host().documentId;
}

FAKE_HOST_EXPORT bool zvGetHeaderOfCurrentFMR(FMRHeader* header) {
    record("zvGetHeaderOfCurrentFMR()");
    *header = host().header;
    return true;
}

FAKE_HOST_EXPORT float** zvGetSTCFloatDataOfCurrentFMR() {
    record("zvGetSTCFloatDataOfCurrentFMR()");
    // Null when the test asked for no time courses or no run has been loaded.
    if (host().giveNoTimeCourses || host().volumePointers.empty()) return nullptr;
    return host().volumePointers.data();
}

FAKE_HOST_EXPORT bool zvSaveFMRAndSTC(const char* fmrPath, const char* stcName) {
    record("zvSaveFMRAndSTC(" + std::string(fmrPath) + ", " + stcName + ")");
    // Copies the volumes as they are at the call. The optional hook runs after the save is
    // recorded, so a test can act in the middle of a save.
    host().savedRuns.push_back({fmrPath, stcName, host().volumes});
    if (host().duringRunSave) host().duringRunSave();
    return true;
}

FAKE_HOST_EXPORT bool zvCreateMAPForCurrentFMR() {
    record("zvCreateMAPForCurrentFMR()");
    fakehost::FakeHost& state = host();
    const FMRHeader& run = state.header;
    // A negative mapSize entry means "use the run's size" for that axis. The map is z slices of x
    // * y floats, all -1, and the slice pointers are rebuilt to point at this newest map only.
    const std::int32_t x = state.mapSize[0] >= 0 ? state.mapSize[0] : run.DimX;
    const std::int32_t y = state.mapSize[1] >= 0 ? state.mapSize[1] : run.DimY;
    const std::int32_t z = state.mapSize[2] >= 0 ? state.mapSize[2] : run.DimZ;
    state.maps.emplace_back(z, std::vector<float>(x * y, -1.0f));
    state.newestSlicePointers.clear();
    for (std::vector<float>& slice : state.maps.back())
        state.newestSlicePointers.push_back(slice.data());
    state.newestHeader = MapHeader{};
    state.newestHeader.DimX = x;
    state.newestHeader.DimY = y;
    state.newestHeader.DimZ = z;
    state.newestHeader.ClearedSetting = 1;
    state.newestHeader.DF1 = fakehost::FakeHost::kHostDF1;
    state.newestHeader.DF2 = fakehost::FakeHost::kHostDF2;
    return true;
}

FAKE_HOST_EXPORT float** zvGetMAPOfCurrentFMR(MapHeader* header) {
    record("zvGetMAPOfCurrentFMR()");
    *header = host().newestHeader;
    if (host().giveNoSlices || host().maps.empty()) return nullptr;
    return host().newestSlicePointers.data();
}

FAKE_HOST_EXPORT bool zvSetMAPParametersOfCurrentFMR(MapHeader* header) {
    record("zvSetMAPParametersOfCurrentFMR()");
    // Replaces the newest header wholesale, and a later save stores that header.
    host().newestHeader = *header;
    return true;
}

FAKE_HOST_EXPORT bool zvSaveMAPsOfCurrentFMR(const char* path) {
    record("zvSaveMAPsOfCurrentFMR(" + std::string(path) + ")");
    // With no map created yet, the save fails. Otherwise it copies the newest map together with
    // the current header.
    if (host().maps.empty()) return false;
    host().savedMaps.push_back({path, host().newestHeader, host().maps.back()});
    return true;
}

FAKE_HOST_EXPORT bool zvGetStringParameter(const char* name, char* buffer) {
    record("zvGetStringParameter(" + std::string(name) + ")");
    const auto found = host().stringParameters.find(name);
    // An unknown name returns false and leaves the buffer untouched.
    if (found == host().stringParameters.end()) return false;
    fakehost::copyInto(buffer, found->second);
    return true;
}

FAKE_HOST_EXPORT int zvGetIntParameter(const char* name) {
    record("zvGetIntParameter(" + std::string(name) + ")");
    const auto found = host().intParameters.find(name);
    // An unknown name returns 0, indistinguishable from a stored 0.
    return found == host().intParameters.end() ? 0 : found->second;
}

FAKE_HOST_EXPORT bool zvSetStringParameter(const char* name, const char* text) {
    record("zvSetStringParameter(" + std::string(name) + ", " + text + ")");
    // Stores or overwrites the value, and a later zvGetStringParameter returns it.
    host().stringParameters[name] = text;
    return true;
}
