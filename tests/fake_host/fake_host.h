#pragma once
// One stand-in for the host, for every test of the plug-in: the functions the plug-in calls,
// under the host's names and with its C signatures, answering from settings a test controls over
// one static state and recording every call, in order, as "name(arguments)", with every log text,
// map and run the plug-in hands over.
//
// A test program that loads the built module exports these functions by name, as the host
// executable does; an in-process test points the plug-in's table at them with useInHostApi().

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "contract/host_api_table.h"

namespace fakehost {

// A map as the plug-in left it when it asked the host to save it.
struct SavedMap {
    std::string path;
    MapHeader header;
    std::vector<std::vector<float>> slices;  // DimZ slices, element (x, y) at y·DimX + x
};

// The run's time courses at the moment the plug-in asked the host to save it.
struct SavedRun {
    std::string fmrPath;
    std::string stcName;
    std::vector<std::vector<float>> volumes;
};

struct FakeHost {
    std::array<int, 3> version{3, 0, 0};
    int documentId = 0;
    int documentType = 1;
    // Dialog parameters; asking for a text that is not set leaves the buffer untouched, a switch
    // that is not set is 0.
    std::map<std::string, std::string> stringParameters;
    std::map<std::string, int> intParameters;
    // The file dialog's answer; none: the dialog is cancelled and the buffer left untouched.
    std::optional<std::string> pickedFile;

    // The current run: its header (float time courses unless a test says otherwise) and its time
    // courses, one vector per volume; none until setRun.
    FMRHeader header = [] {
        FMRHeader floats{};
        floats.DataType = kFloatTimeCourses;
        return floats;
    }();
    std::vector<std::vector<float>> volumes;
    std::vector<float*> volumePointers;
    bool giveNoTimeCourses = false;

    // Maps: each created map has the run's size unless mapSize (x, y, z) says otherwise; the host
    // fills DF1 and DF2 with its own values, which a df of 0 must leave alone.
    std::vector<std::vector<std::vector<float>>> maps;
    std::vector<float*> newestSlicePointers;
    MapHeader newestHeader{};
    std::array<std::int32_t, 3> mapSize{-1, -1, -1};
    bool giveNoSlices = false;
    static constexpr std::int32_t kHostDF1 = 17;
    static constexpr std::int32_t kHostDF2 = 23;

    // Called inside zvSaveFMRAndSTC after the run has been recorded, e.g. to fail the save.
    std::function<void()> duringRunSave;

    std::vector<std::string> calls;     // every call, in order
    std::vector<std::string> logTexts;  // one entry per zvLogText call
    std::vector<SavedMap> savedMaps;
    std::vector<SavedRun> savedRuns;
};

// The host's state, reset to its defaults by reset().
FakeHost& host();
void reset();

// Makes the current run: path (at most 303 characters), its sizes and its volumes.
void setRun(const std::string& path, std::int32_t dimX, std::int32_t dimY, std::int32_t dimZ,
            std::vector<std::vector<float>> volumes);

// The calls so far, leaving out those of the named functions.
std::vector<std::string> callsExcept(std::initializer_list<std::string_view> functions);

// Points every entry of `table` that the plug-in calls at this host, for tests that run the
// plug-in's code in process.
void useInHostApi(contract::HostApiTable& table);

}  // namespace fakehost

// The stand-in's functions, declared from the table so that their signatures are the host's.
#define FAKE_HOST_DECLARE(name, signature) extern "C" std::type_identity_t<signature> name;
#define FAKE_HOST_IGNORE(name)
TANDREL_HOST_FUNCTIONS(FAKE_HOST_DECLARE, FAKE_HOST_IGNORE)
#undef FAKE_HOST_DECLARE
#undef FAKE_HOST_IGNORE
