// The Windows package under Wine, through the real Windows loader: Quorvis.exe loads Tandrel.dll,
// which finds its host with GetModuleHandleA and GetProcAddress. On the same run and designs the
// package must save exactly what the Linux build saves, and a plug-in loaded by a program of
// another name must stay silent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compare/instruction_set.h"
#include "tests/host/host_test_support.h"
#include "tests/host/process_runner.h"

namespace {

namespace fs = std::filesystem;
using host_test::ProcessResult;
using host_test::TempFolder;
using testing::HasSubstr;
using testing::Not;

const std::string kPackage = WINDOWS_PACKAGE_DIR;
const std::vector<std::string> kInputs = {"demo_bold.nii.gz", "demo_task.sdm", "demo_full.sdm"};

// Every output switch on: all seven maps and both residual runs, of the run and designs in
// `folder` (the working folder when empty; with a trailing slash otherwise).
std::vector<std::string> startEverything(const std::string& folder = "",
                                         const std::string& run = "demo_bold.nii.gz") {
    std::vector<std::string> arguments;
    for (const char* setting : {"tSNR1=1", "tSNR2=1", "tSNR3=1", "R2adj1=1", "R2adj2=1", "R2adj3=1",
                                "Fmap=1", "residuals1=1", "residuals2=1"}) {
        arguments.insert(arguments.end(), {"--set", setting});
    }
    arguments.insert(arguments.end(),
                     {"--set", "sdmfile1=" + folder + "demo_task.sdm", "--set",
                      "sdmfile2=" + folder + "demo_full.sdm", "--task", "start", folder + run});
    return arguments;
}

// Runs a Windows program under Wine; a non-empty `instructionSet` forces the comparison's voxel
// engine onto that path (TANDREL_ISA), so each of its kernels runs as MinGW compiled it.
ProcessResult underWine(const std::string& program, std::vector<std::string> arguments,
                        const std::string& folder, const std::string& instructionSet = "") {
    setenv("WINEPREFIX", WINEPREFIX_PATH, 1);
    setenv("WINEDEBUG", "-all", 1);
    if (!instructionSet.empty()) setenv("TANDREL_ISA", instructionSet.c_str(), 1);
    arguments.insert(arguments.begin(), {WINE_PATH, program});
    ProcessResult result = host_test::runProcess(arguments, folder);
    unsetenv("TANDREL_ISA");
    return result;
}

bool processorRuns(const std::string& instructionSet) {
    for (compare::InstructionSet set : compare::kInstructionSets) {
        if (instructionSet == compare::instructionSetName(set)) return compare::isSupported(set);
    }
    return true;
}

// The package's own choice (""), then every path by its name.
std::vector<const char*> pathChoices() {
    std::vector<const char*> choices{""};
    for (compare::InstructionSet set : compare::kInstructionSets) {
        choices.push_back(compare::instructionSetName(set));
    }
    return choices;
}

// Windows programs end their lines with CR LF on standard output and error.
std::string withUnixLineEnds(std::string text) {
    std::erase(text, '\r');
    return text;
}

// Every file under the folder, by its path relative to it (UTF-8), sorted.
std::vector<std::string> filesUnder(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder.root())) {
        if (entry.is_regular_file()) {
            const std::u8string name = entry.path().lexically_relative(folder.root()).u8string();
            names.emplace_back(name.begin(), name.end());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> namesWithExtension(const TempFolder& folder,
                                            const std::string& extension) {
    std::vector<std::string> names = filesUnder(folder);
    std::erase_if(names,
                  [&](const std::string& name) { return fs::path(name).extension() != extension; });
    return names;
}

// What a reader of a saved map or time-course file sees: sizes, data type, statistic and display
// range, then every voxel bit for bit. The bytes of the two headers may differ elsewhere.
void expectSameImage(const std::string& linuxPath, const std::string& windowsPath) {
    SCOPED_TRACE(fs::path(linuxPath).filename().string());
    const host_test::Image expected = host_test::readImage(linuxPath);
    const host_test::Image actual = host_test::readImage(windowsPath);
    EXPECT_TRUE(std::equal(expected->dim, expected->dim + 8, actual->dim));
    EXPECT_EQ(actual->datatype, expected->datatype);
    EXPECT_EQ(actual->intent_code, expected->intent_code);
    EXPECT_EQ(actual->intent_p1, expected->intent_p1);
    EXPECT_EQ(actual->intent_p2, expected->intent_p2);
    EXPECT_EQ(actual->cal_min, expected->cal_min);
    EXPECT_EQ(actual->cal_max, expected->cal_max);
    ASSERT_EQ(actual->nvox * actual->nbyper, expected->nvox * expected->nbyper);
    const auto* a = static_cast<const unsigned char*>(expected->data);
    const auto* b = static_cast<const unsigned char*>(actual->data);
    const std::size_t bytes = expected->nvox * expected->nbyper;
    const auto differ = std::mismatch(a, a + bytes, b);
    EXPECT_EQ(differ.first, a + bytes)
        << "first difference in voxel " << (differ.first - a) / expected->nbyper;
    // A comparison of two empty results would prove nothing.
    EXPECT_TRUE(std::any_of(a, a + bytes, [](unsigned char byte) { return byte != 0; }));
}

// The two runs of the comparison said the same and left the same files, with the same names and
// the same maps, residual runs and documents: seven maps, two residual runs and no temporary file.
void expectSameResults(const ProcessResult& linux, const TempFolder& onLinux,
                       const ProcessResult& windows, const TempFolder& onWindows) {
    ASSERT_EQ(linux.status, 0) << linux.err;
    EXPECT_EQ(windows.status, 0) << windows.err;
    EXPECT_EQ(withUnixLineEnds(windows.out), linux.out);
    EXPECT_EQ(withUnixLineEnds(windows.err), linux.err);
    ASSERT_EQ(filesUnder(onWindows), filesUnder(onLinux));
    EXPECT_EQ(namesWithExtension(onLinux, ".map").size(), 7u);
    EXPECT_EQ(namesWithExtension(onLinux, ".stc").size(), 2u);
    for (const std::string& name : filesUnder(onWindows)) {
        EXPECT_NE(fs::path(name).filename().string().front(), '.') << "left behind: " << name;
    }
    for (const char* extension : {".map", ".stc"}) {
        for (const std::string& name : namesWithExtension(onLinux, extension)) {
            expectSameImage(onLinux.path(name), onWindows.path(name));
        }
    }
    for (const std::string& name : namesWithExtension(onLinux, ".fmr")) {
        EXPECT_EQ(host_test::readFile(onWindows.path(name)),
                  host_test::readFile(onLinux.path(name)))
            << name;
    }
}

// The demo data set, small: 16 x 16 x 8 voxels, 40 volumes, and its two designs.
class WindowsPackage : public testing::Test {
  protected:
    void SetUp() override {
        const ProcessResult made =
            host_test::runProcess({MAKE_DEMO_DATA_PATH, "--out", data.root(), "--dims", "16", "16",
                                   "8", "--volumes", "40"},
                                  data.root());
        ASSERT_EQ(made.status, 0) << made.err;
    }

    void copyInputsTo(const TempFolder& folder) const {
        for (const std::string& name : kInputs) fs::copy_file(data.path(name), folder.path(name));
    }

    // The inputs in `folder` (made where missing) inside `root`, the run renamed to `run`.
    void copyInputsTo(const TempFolder& root, const std::string& folder,
                      const std::string& run) const {
        const fs::path into = utf8(root.path(folder));
        fs::create_directories(into);
        for (const std::string& name : kInputs) {
            fs::copy_file(data.path(name), into / utf8(name == kInputs[0] ? run : name));
        }
    }

    static fs::path utf8(const std::string& text) {
        return fs::path(std::u8string(text.begin(), text.end()));
    }

    TempFolder data;
};

// Each run of the package: the voxel engine's own choice, then each of its paths in turn.
class WindowsPackageOnEachPath : public WindowsPackage,
                                 public testing::WithParamInterface<const char*> {};

TEST_P(WindowsPackageOnEachPath, SavesTheMapsAndResidualRunsOfTheLinuxBuildBitForBit) {
    const std::string instructionSet = GetParam();
    if (!processorRuns(instructionSet)) GTEST_SKIP() << "this processor lacks " << instructionSet;
    TempFolder onLinux;
    TempFolder onWindows;
    copyInputsTo(onLinux);
    copyInputsTo(onWindows);
    std::vector<std::string> arguments = startEverything();
    arguments.insert(arguments.begin(), QUORVIS_PATH);
    const ProcessResult linux = host_test::runProcess(arguments, onLinux.root());
    const ProcessResult windows =
        underWine(kPackage + "/Quorvis.exe", startEverything(), onWindows.root(), instructionSet);

    expectSameResults(linux, onLinux, windows, onWindows);
}

INSTANTIATE_TEST_SUITE_P(Wine, WindowsPackageOnEachPath, testing::ValuesIn(pathChoices()),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return *info.param == '\0' ? std::string("chosen") : info.param;
                         });

// Runs in folders named in other alphabets, named so themselves, and deep enough that their
// temporary files' names pass Windows' old limit of 260 characters: the package reads and writes
// them under their own names (the documents name their time courses in UTF-8, as on Linux) and
// leaves no temporary file behind.
struct Placement {
    const char* label;
    std::string folder;
    std::string run;
    std::size_t longerThan = 0;  // the least length of the run's absolute path
};

// 244 characters: the run's document path stays within what an FMR header holds (303), while
// the outputs' absolute names, and more so their temporary names, pass 260.
std::string deepFolder() {
    std::string folder;
    for (const char letter : {'p', 'q', 'r', 's'}) folder += std::string(60, letter) + "/";
    return folder;
}

class WindowsPackageInFolder : public WindowsPackage,
                               public testing::WithParamInterface<Placement> {};

TEST_P(WindowsPackageInFolder, SavesUnderTheRightNamesAndLeavesNoTemporaryFile) {
    const Placement& placement = GetParam();
    TempFolder onLinux;
    TempFolder onWindows;
    copyInputsTo(onLinux, placement.folder, placement.run);
    copyInputsTo(onWindows, placement.folder, placement.run);
    std::vector<std::string> arguments = startEverything(placement.folder, placement.run);
    arguments.insert(arguments.begin(), QUORVIS_PATH);
    const ProcessResult linux = host_test::runProcess(arguments, onLinux.root());
    const ProcessResult windows =
        underWine(kPackage + "/Quorvis.exe", startEverything(placement.folder, placement.run),
                  onWindows.root());

    expectSameResults(linux, onLinux, windows, onWindows);
    EXPECT_GT(onWindows.root().size() + placement.folder.size() + placement.run.size(),
              placement.longerThan);
    const std::string stem = placement.run.substr(0, placement.run.find('.'));
    EXPECT_THAT(filesUnder(onWindows),
                testing::Contains(placement.folder + stem + "_min_confounds_of_demo_task.stc"));
}

INSTANTIATE_TEST_SUITE_P(
    Wine, WindowsPackageInFolder,
    testing::Values(Placement{"Greek", "Δεδομένα λειτουργίας/", "λειτουργικό_bold.nii.gz"},
                    Placement{"Japanese", "機能画像データ/", "被験者01_bold.nii.gz"},
                    Placement{"LongPath", deepFolder(), "demo_bold.nii.gz", 260}),
    [](const testing::TestParamInfo<Placement>& info) { return std::string(info.param.label); });

// quorvis design reads a run, its events, confounds and sidecar from a folder named in Greek and
// writes its designs into one named in Japanese: the same designs as the Linux build's.
TEST_F(WindowsPackage, DesignsFromAndIntoFoldersOfOtherAlphabetsAreThoseOfTheLinuxBuild) {
    const std::string in = "Δεδομένα/";
    const std::vector<std::string> arguments = {"design",
                                                "--bold",
                                                in + "demo_bold.nii.gz",
                                                "--events",
                                                in + "demo_events.tsv",
                                                "--confounds",
                                                in + "demo_desc-confounds_timeseries.tsv",
                                                "--model1",
                                                "motion",
                                                "--model2",
                                                "task+motion",
                                                "--out-dir",
                                                "設計"};
    TempFolder onLinux;
    TempFolder onWindows;
    for (const TempFolder* folder : {&onLinux, &onWindows}) {
        fs::create_directory(utf8(folder->path(in)));
        for (const char* name : {"demo_bold.nii.gz", "demo_bold.json", "demo_events.tsv",
                                 "demo_desc-confounds_timeseries.tsv"}) {
            fs::copy_file(data.path(name), utf8(folder->path(in + name)));
        }
    }
    std::vector<std::string> onLinuxArguments = arguments;
    onLinuxArguments.insert(onLinuxArguments.begin(), QUORVIS_PATH);
    const ProcessResult linux = host_test::runProcess(onLinuxArguments, onLinux.root());
    const ProcessResult windows = underWine(kPackage + "/Quorvis.exe", arguments, onWindows.root());

    ASSERT_EQ(linux.status, 0) << linux.err;
    EXPECT_EQ(windows.status, 0) << windows.err;
    ASSERT_EQ(filesUnder(onWindows), filesUnder(onLinux));
    for (const char* name : {"設計/demo_model-1.sdm", "設計/demo_model-2.sdm"}) {
        EXPECT_EQ(host_test::readFile(onWindows.path(name)),
                  host_test::readFile(onLinux.path(name)))
            << name;
    }
}

TEST_F(WindowsPackage, PluginLoadedByAProgramOfAnotherNameDoesNotInitialise) {
    TempFolder folder;
    copyInputsTo(folder);
    fs::copy_file(kPackage + "/Quorvis.exe", folder.path("Viewer.exe"));
    fs::copy_file(kPackage + "/Tandrel.dll", folder.path("Tandrel.dll"));
    const std::vector<std::string> before = folder.fileNames();

    const ProcessResult result =
        underWine(folder.path("Viewer.exe"), startEverything(), folder.root());

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");  // not a single log line
    const std::string notes = withUnixLineEnds(result.err);
    EXPECT_THAT(notes, HasSubstr("quorvis: the plug-in did not initialise; no task was run\n"));
    EXPECT_THAT(notes, Not(HasSubstr("message box")));
    EXPECT_EQ(folder.fileNames(), before);
}

}  // namespace
