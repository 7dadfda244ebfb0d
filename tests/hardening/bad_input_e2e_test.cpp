// Bad input end to end: the real quorvis loads the real plug-in and is handed one fault at a time
// (a malformed or missing design, a run it cannot use, a text too long for the dialog, an output it
// cannot write, a switch that is no number). Each case must end with the documented exit status
// and exactly one message that names the file and the fault; the folder holding the inputs must
// hold the same files with the same bytes afterwards (nothing written, nothing half-written,
// nothing changed); and no case may hold much memory, whatever sizes a file claims.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/hardening/child_process.h"
#include "tests/hardening/comparison_inputs.h"
#include "tests/hardening/nifti_headers.h"
#include "tests/sdm/malformed_sdm_files.h"
#include "tests/sdm/sdm_files.h"

namespace hardening {
namespace {

namespace fs = std::filesystem;

// A comparison of the small run here holds a few megabytes (tens under the sanitizers); a case
// that allocates what a file merely claims would hold gigabytes.
constexpr long kPeakResidentLimitKiB = 256 * 1024;

// Runs the real quorvis once per row of a table of faulty inputs and checks how each run ends.
// badInputs builds the rows. SetUpTestSuite writes the good inputs once for the whole suite. Each
// test copies them into a fresh folder, applies the row's fault, takes a snapshot of the folder
// and runs quorvis there as a child process. It then takes a second snapshot and checks the exit
// status, the single remaining line on standard error, the unchanged snapshot and the child's peak
// memory. errorLines drops every line starting with kDescriptorLine.
constexpr const char* kDescriptorLine = "quorvis: plug-in \"";

// The nine dialog switches; comparison sets each of them to 1 when a row names no switches of its
// own.
const char* const kSwitches[] = {"tSNR1",  "tSNR2", "tSNR3",      "R2adj1",    "R2adj2",
                                 "R2adj3", "Fmap",  "residuals1", "residuals2"};

struct BadInput {
    std::string name;
    std::function<void(const fs::path&)> makeFault;  // applied to a copy of the good inputs
    std::vector<std::string> arguments;              // quorvis's arguments
    // The exit status quorvis must end with; the rows use 1 and 2.
    int status;
    std::string message;  // the one line on standard error besides the plug-in's descriptor
    bool permissionsMatter = false;  // a fault made with file permissions, which root ignores
};

// Google Test calls this to show a parameter in its output. Each argument is single-quoted, so a
// line feed, as in run\n1.nii.gz, or a trailing space stays visible.
void PrintTo(const BadInput& c, std::ostream* out) {
    *out << c.name << ": quorvis";
    for (const std::string& argument : c.arguments) *out << " '" << argument << "'";
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // Opens in binary mode so that bytes such as the NUL of nul.sdm are written unchanged, with no
    // line-ending translation.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes the bytes gzip-compressed. The truncation the reader must find is then in the
// decompressed data, not in the compressed file's length.
void writeGzip(const fs::path& path, const std::string& bytes) {
    gzFile file = gzopen(path.c_str(), "wb");
    gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(file);
}

// The arguments of a comparison of two designs on a run; every map and residual run selected
// unless `switches` names the only ones wanted.
std::vector<std::string> comparison(const std::string& design1, const std::string& design2,
                                    const std::string& run, std::vector<std::string> switches = {},
                                    std::vector<std::string> extra = {}) {
    // An empty list means every switch. For example, comparison("task.sdm", "full.sdm",
    // "run.nii.gz", {"R2adj1"}) yields --set sdmfile1=task.sdm --set sdmfile2=full.sdm --set
    // R2adj1=1 --task start run.nii.gz.
    if (switches.empty()) switches.assign(std::begin(kSwitches), std::end(kSwitches));
    std::vector<std::string> arguments{"--set", "sdmfile1=" + design1, "--set",
                                       "sdmfile2=" + design2};
    for (const std::string& name : switches) {
        arguments.insert(arguments.end(), {"--set", name + "=1"});
    }
    // The extra arguments come after the switches. A switch in extra, as in "Fmap=yes", is
    // therefore given twice, the faulty text second.
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    // The run is always the last argument, after --task start.
    arguments.insert(arguments.end(), {"--task", "start", run});
    return arguments;
}

// The good inputs unchanged, so that any failure comes only from the extra arguments.
std::vector<std::string> goodComparisonWith(std::vector<std::string> extra) {
    return comparison("task.sdm", "full.sdm", "run.nii.gz", {}, std::move(extra));
}

// A fault that is a file of its own (a design or a run), written beside the good inputs.
std::function<void(const fs::path&)> withFile(std::string name, std::string bytes) {
    // Captures name and bytes by value: the function is stored in a BadInput and runs long after
    // this call has returned.
    return [name, bytes](const fs::path& folder) { writeFile(folder / name, bytes); };
}

// The fault of rows whose fault lies wholly in the arguments.
void nothing(const fs::path&) {}

// The standard-error line expected for a fault reported through a message box.
std::string messageBox(const std::string& text) {
    return "message box: Error: " + text;
}

std::vector<BadInput> badInputs() {
    std::vector<BadInput> cases;
    // Each shared malformed design becomes case.sdm, used as design 1 against the good full.sdm.
    // Each row expects status 1 and that case's own message.
    for (const sdm::test::MalformedCase& c : sdm::test::malformedSdmFiles()) {
        cases.push_back({"malformed SDM: " + c.name, withFile("case.sdm", c.content),
                         comparison("case.sdm", "full.sdm", "run.nii.gz"), 1,
                         messageBox(c.message)});
    }
    // 600 characters plus ".sdm" make 604, past the 511 a dialog text holds, which the expected
    // message quotes.
    const std::string longPath = std::string(600, 'a') + ".sdm";
    // Adds "./" while size + 11 < 511. It stops at 500 characters (250 pairs), since 500 + 11 is
    // not below 511. Appending "missing.sdm" (11) then gives exactly 511, so the path fits the
    // dialog and fails only when opened.
    std::string longestPath;
    while (longestPath.size() + 11 < 511) longestPath += "./";
    longestPath += "missing.sdm";
    // A 4D header of 6 x 6 x 3 x 16 with only 1000 image bytes. The expected messages count
    // 6·6·3·16·4 = 6912 bytes promised after byte 352.
    const std::string shortImage = niftiFile(4, {6, 6, 3, 16}, 1000);

    // Checking the size rows' numbers: 32767³ ≈ 3.5·10¹³ voxels exceed 2147483647 per volume.
    // 2000·2000·1 = 4,000,000 voxels fit in a volume, but times 1000 volumes they make 4·10⁹
    // values. 32767·32767·2 voxels of 4 bytes are 8589410312 bytes, claimed by a file holding only
    // its 352-byte header. Each such row is also held to kPeakResidentLimitKiB.
    const std::vector<BadInput> others = {
        {"SDM that does not exist", nothing, comparison("task.sdm", "missing.sdm", "run.nii.gz"), 1,
         messageBox("Failed opening for reading: missing.sdm")},
        {"folder given as SDM", [](const fs::path& f) { fs::create_directory(f / "folder.sdm"); },
         comparison("folder.sdm", "full.sdm", "run.nii.gz"), 1,
         messageBox("Failed opening for reading: folder.sdm")},
        {"device given as SDM", nothing, comparison("/dev/zero", "full.sdm", "run.nii.gz"), 1,
         messageBox("Failed opening for reading: /dev/zero")},
        {"SDM that cannot be read",
         [](const fs::path& f) { fs::permissions(f / "full.sdm", fs::perms::none); },
         comparison("task.sdm", "full.sdm", "run.nii.gz"), 1,
         messageBox("Failed opening for reading: full.sdm"), true},
        {"SDM path of 511 characters is passed whole", nothing,
         comparison("task.sdm", longestPath, "run.nii.gz"), 1,
         messageBox("Failed opening for reading: " + longestPath)},
        {"SDM path longer than a dialog text", nothing,
         comparison("task.sdm", longPath, "run.nii.gz"), 2,
         "quorvis: parameter \"sdmfile2\": the text has 604 characters; a dialog parameter holds "
         "at most 511"},
        {"SDM without predictors claiming two billion data points",
         withFile("huge.sdm",
                  "NrOfPredictors: 0\nNrOfDataPoints: 2000000000\n"
                  "FirstConfoundPredictor: 1\n"),
         comparison("task.sdm", "huge.sdm", "run.nii.gz"), 1,
         messageBox("huge.sdm does not have the same number of volumes as the FMR")},
        {"run that does not exist", nothing, comparison("task.sdm", "full.sdm", "absent.nii"), 2,
         "quorvis: absent.nii: cannot open: No such file or directory"},
        {"folder given as run", [](const fs::path& f) { fs::create_directory(f / "folder.nii"); },
         comparison("task.sdm", "full.sdm", "folder.nii"), 2,
         "quorvis: folder.nii: is a folder, not a NIfTI file"},
        {"run of an unknown kind", withFile("run.txt", "x"),
         comparison("task.sdm", "full.sdm", "run.txt"), 2,
         "quorvis: run.txt: unknown kind of run; expected a .nii, .nii.gz or .fmr file"},
        {"run that is 3D", withFile("flat.nii", niftiFile(3, {6, 6, 3}, 6 * 6 * 3 * 4)),
         comparison("task.sdm", "full.sdm", "flat.nii"), 2,
         "quorvis: flat.nii: holds a 3D image; a run needs 4 dimensions (x, y, z and time)"},
        {"run whose header gives more dimensions than NIfTI-1 has",
         withFile("rank.nii", niftiFile(9, {6, 6, 3, 16}, 6 * 6 * 3 * 16 * 4)),
         comparison("task.sdm", "full.sdm", "rank.nii"), 2,
         "quorvis: rank.nii: not a NIfTI-1 file: its header gives 9 dimensions, NIfTI-1 allows "
         "at most 7"},
        {"run whose header gives no dimensions and no sizes",
         withFile("none.nii", niftiFile(0, {0, 0, 0, 0}, 0)),
         comparison("task.sdm", "full.sdm", "none.nii"), 2,
         "quorvis: none.nii: holds a 0D image; a run needs 4 dimensions (x, y, z and time)"},
        {"run that is truncated", withFile("cut.nii", shortImage),
         comparison("task.sdm", "full.sdm", "cut.nii"), 2,
         "quorvis: cut.nii: is truncated: its header promises 6912 bytes of image data after "
         "byte 352, it holds 1000"},
        {"compressed run that is truncated",
         [shortImage](const fs::path& f) { writeGzip(f / "cut.nii.gz", shortImage); },
         comparison("task.sdm", "full.sdm", "cut.nii.gz"), 2,
         "quorvis: cut.nii.gz: is truncated: its header promises 6912 bytes of image data after "
         "byte 352, it holds 1000"},
        {"run that is a short text", withFile("notes.nii", "this is not an image\n"),
         comparison("task.sdm", "full.sdm", "notes.nii"), 2,
         "quorvis: notes.nii: not a NIfTI-1 file: it holds 21 bytes, a NIfTI-1 header needs 348"},
        {"run that is a long text", withFile("notes.nii", std::string(400, 'x')),
         comparison("task.sdm", "full.sdm", "notes.nii"), 2,
         "quorvis: notes.nii: not a NIfTI-1 file: no NIfTI-1 header at its start"},
        {"run whose volume overflows 32 bits",
         withFile("cube.nii", niftiFile(4, {32767, 32767, 32767, 2}, 0)),
         comparison("task.sdm", "full.sdm", "cube.nii"), 2,
         "quorvis: cube.nii: 32767 x 32767 x 32767 voxels are more than the 2147483647 a volume "
         "of the host can hold"},
        {"run whose values overflow 32 bits",
         withFile("long.nii", niftiFile(4, {2000, 2000, 1, 1000}, 0)),
         comparison("task.sdm", "full.sdm", "long.nii"), 2,
         "quorvis: long.nii: 2000 x 2000 x 1 voxels x 1000 volumes are more than the 2147483647 "
         "values a run of the host can hold"},
        {"run without volumes", withFile("empty.nii", niftiFile(4, {6, 6, 3, 0}, 0)),
         comparison("task.sdm", "full.sdm", "empty.nii"), 2,
         "quorvis: empty.nii: holds no volumes (its time dimension is 0)"},
        {"run claiming 8 GB in a file of 352 bytes",
         withFile("claim.nii", niftiFile(4, {32767, 32767, 2, 1}, 0)),
         comparison("task.sdm", "full.sdm", "claim.nii"), 2,
         "quorvis: claim.nii: is truncated: its header promises 8589410312 bytes of image data "
         "after byte 352, it holds 0"},
        {"output folder that cannot be written",
         [](const fs::path& f) {
             // Removes write permission from the folder itself while read and search stay, so the
             // inputs still open but no output can be created. With only R2adj1 selected, the map
             // is the first save tried.
             fs::permissions(
                 f, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                 fs::perm_options::remove);
         },
         comparison("task.sdm", "full.sdm", "run.nii.gz", {"R2adj1"}), 1,
         "quorvis: zvSaveMAPsOfCurrentFMR: cannot write task_R2adj.map: Permission denied "
         "(folder {folder}); no further file of this session is saved",
         true},
        {"output folder that cannot be written, every output selected",
         [](const fs::path& f) {
             // The same fault with every output selected. The expected message names the residual
             // run's .stc under zvSaveFMRAndSTC as the first write tried.
             fs::permissions(
                 f, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                 fs::perm_options::remove);
         },
         comparison("task.sdm", "full.sdm", "run.nii.gz"), 1,
         "quorvis: zvSaveFMRAndSTC: cannot write run_min_confounds_of_task.stc: Permission "
         "denied (folder {folder}); no further file of this session is saved",
         true},
        {"output file whose place a folder takes",
         [](const fs::path& f) { fs::create_directory(f / "task_R2adj.map"); },
         comparison("task.sdm", "full.sdm", "run.nii.gz", {"R2adj1"}), 1,
         "quorvis: zvSaveMAPsOfCurrentFMR: cannot replace task_R2adj.map: Is a directory "
         "(folder {folder}); no further file of this session is saved"},
        {"first output whose place a folder takes, every output selected",
         [](const fs::path& f) { fs::create_directory(f / "run_min_confounds_of_task.stc"); },
         comparison("task.sdm", "full.sdm", "run.nii.gz"), 1,
         "quorvis: zvSaveFMRAndSTC: cannot replace run_min_confounds_of_task.stc: Is a "
         "directory (folder {folder}); no further file of this session is saved"},
        {"design named like a map of the other design",
         [](const fs::path& f) { fs::copy_file(f / "full.sdm", f / "task_R2adj.map"); },
         comparison("task.sdm", "task_R2adj.map", "run.nii.gz"), 1,
         messageBox("task_R2adj.map, an output of this comparison, would overwrite the design of "
                    "model 2 (task_R2adj.map); nothing was saved")},
        // Every output selected: the maps saved before the one that collides would be written.
        {"FMR document whose time courses are named like a map",
         [](const fs::path& f) {
             // Copies the good run under the name of a map output. The FMR document written next
             // then reads its time courses from a file the comparison would overwrite.
             fs::copy_file(f / "run.nii.gz", f / "task_R2adj.map");
             writeFile(f / "run.fmr", "FileVersion: 1\nSTCFile: task_R2adj.map\n");
         },
         comparison("task.sdm", "full.sdm", "run.fmr"), 1,
         "quorvis: task_R2adj.map, an output of this comparison, would overwrite task_R2adj.map, "
         "a file the run was read from; nothing was saved"},
        {"FMR document whose time courses are named like a residual run's",
         [](const fs::path& f) {
             // The same collision, this time with a residual run's name.
             fs::copy_file(f / "run.nii.gz", f / "run_min_confounds_of_full.stc");
             writeFile(f / "run.fmr", "FileVersion: 1\nSTCFile: run_min_confounds_of_full.stc\n");
         },
         comparison("task.sdm", "full.sdm", "run.fmr"), 1,
         "quorvis: run_min_confounds_of_full.stc, an output of this comparison, would overwrite "
         "run_min_confounds_of_full.stc, a file the run was read from; nothing was saved"},
        {"FMR document whose time courses are named like a statistics map",
         [](const fs::path& f) {
             // The statistics map is reached through the compare subcommand with --stats, so these
             // arguments are written out rather than built by comparison().
             fs::copy_file(f / "run.nii.gz", f / "full_zval_diff_task.map");
             writeFile(f / "run.fmr", "FileVersion: 1\nSTCFile: full_zval_diff_task.map\n");
         },
         {"compare", "run.fmr", "task.sdm", "full.sdm", "--stats"},
         1,
         "quorvis: full_zval_diff_task.map, an output of this comparison, would overwrite "
         "full_zval_diff_task.map, a file the run was read from; nothing was saved"},
        {"designs of one name in two folders, both residual runs selected",
         [](const fs::path& f) {
             // other/task.sdm holds full.sdm's bytes but shares the base name task. The expected
             // message shows both models' residual runs named run_min_confounds_of_task.fmr.
             fs::create_directory(f / "other");
             fs::copy_file(f / "full.sdm", f / "other" / "task.sdm");
         },
         comparison("task.sdm", "other/task.sdm", "run.nii.gz"), 1,
         messageBox("run_min_confounds_of_task.fmr would be saved for both models, the one "
                    "replacing the other: the designs need different file names; nothing was "
                    "saved")},
        {"designs of one name with two extensions in one folder",
         [](const fs::path& f) { fs::copy_file(f / "full.sdm", f / "task.txt"); },
         comparison("task.sdm", "task.txt", "run.nii.gz"), 1,
         messageBox("task_tSNR_residuals.map would be saved for both models, the one replacing "
                    "the other: the designs need different file names; nothing was saved")},
        {"switch given a word", nothing, goodComparisonWith({"--set", "Fmap=yes"}), 2,
         "quorvis: parameter \"Fmap\": expected an integer, found \"yes\""},
        {"switch given a fraction", nothing, goodComparisonWith({"--set", "residuals1=1.5"}), 2,
         "quorvis: parameter \"residuals1\": expected an integer, found \"1.5\""},
        {"switch given nothing", nothing, goodComparisonWith({"--set", "tSNR1="}), 2,
         "quorvis: parameter \"tSNR1\": expected an integer, found \"\""},
        {"switch beyond 32 bits", nothing, goodComparisonWith({"--set", "R2adj3=99999999999"}), 2,
         "quorvis: parameter \"R2adj3\": expected an integer, found \"99999999999\""},
    };
    // The malformed-design rows come first, then these; the order sets only the order of the
    // tests.
    cases.insert(cases.end(), others.begin(), others.end());

    // Image offsets that would read header or extension bytes as voxels, or nothing at all.
    const std::size_t imageBytes = 6 * 6 * 4 * 16 * 4;
    // The image is 6·6·4·16 floats = 9216 bytes. The offsets fall inside the 352-byte header (0,
    // 100, 351), are negative, are not whole, are not numbers, or are 2³¹ = 2147483648, one past
    // 2147483647. Each is paired with its text as the message must print it.
    const std::pair<float, std::string> offsets[] = {
        {0.0f, "0"},       {100.0f, "100"}, {351.0f, "351"},   {-352.0f, "-352"},
        {352.5f, "352.5"}, {NAN, "nan"},    {INFINITY, "inf"}, {0x1p31f, "2147483648"}};
    // The shown text goes into the row's name and its message, so each offset gives a distinct
    // test name.
    for (const auto& [offset, shown] : offsets) {
        cases.push_back({"run whose image offset is " + shown,
                         withFile("offset.nii", niftiFile(4, {6, 6, 4, 16}, imageBytes, offset)),
                         comparison("task.sdm", "full.sdm", "offset.nii"), 2,
                         "quorvis: offset.nii: has an invalid image offset (vox_offset) of " +
                             shown +
                             ": the image of a single NIfTI-1 file starts at a whole byte from "
                             "352 to 2147483647"});
    }
    // 14 predictors and the constant the plug-in adds leave the 16 volumes no residual degrees
    // of freedom for adjusted R2 (N - p - 1 = 0).
    std::vector<std::vector<float>> wide(14, std::vector<float>(16, 0.0f));
    // Predictor k is 1 at volume k and 0 elsewhere. The expected message counts 14 + 1 = 15
    // predictors against 16 volumes and asks for 17.
    for (std::size_t k = 0; k < wide.size(); ++k) wide[k][k] = 1.0f;
    cases.push_back({"design with as many predictors as volumes less one",
                     withFile("wide.sdm", sdm::test::sdmText(wide, 2)),
                     comparison("task.sdm", "wide.sdm", "run.nii.gz"), 1,
                     messageBox("wide.sdm has 15 predictors (the constant included) for the 16 "
                                "volumes of the FMR; a model needs at least 17 volumes for that "
                                "many predictors")});
    // The header allows as many predictors as the file has bytes; held before the rows were
    // read, 8 million of them took 800 MB.
    cases.push_back({"SDM of blanks claiming 8 million predictors",
                     withFile("blank.sdm",
                              "NrOfPredictors: 8000000\nNrOfDataPoints: 1\n"
                              "FirstConfoundPredictor: 1\n" +
                                  std::string(8 << 20, ' ')),
                     comparison("task.sdm", "blank.sdm", "run.nii.gz"), 1,
                     messageBox("blank.sdm: line 4: expected 1 data row, found 0")});
    // File bytes in messages: quoted short, control characters escaped.
    cases.push_back({"SDM path that is empty", nothing, comparison("", "full.sdm", "run.nii.gz"), 1,
                     messageBox("Failed opening for reading: an empty path (no file was chosen)")});
    cases.push_back({"SDM row holding a NUL",
                     withFile("nul.sdm", std::string("NrOfPredictors: 1\nNrOfDataPoints: 16\n"
                                                     "FirstConfoundPredictor: 2\n\"A\"\n1.0\0x\n",
                                                     73)),
                     comparison("task.sdm", "nul.sdm", "run.nii.gz"), 1,
                     messageBox("nul.sdm: line 5: expected a number, found '1.0\\0x'")});
    // 2 << 20 = 2097152 bytes with no line feed. The message must quote only the first 40 of them,
    // followed by "...".
    cases.push_back({"FMR document with a line of two megabytes",
                     withFile("run.fmr", "FileVersion: 1\n" + std::string(2 << 20, 'x')),
                     comparison("task.sdm", "full.sdm", "run.fmr"), 2,
                     "quorvis: run.fmr: line 2: expected \"Key: value\", found \"" +
                         std::string(40, 'x') + "...\""});
    // A line feed in the run's name would end the document's line early.
    cases.push_back(
        {"run whose name holds a line feed",
         [](const fs::path& f) { fs::copy_file(f / "run.nii.gz", f / "run\n1.nii.gz"); },
         comparison("task.sdm", "full.sdm", "run\n1.nii.gz", {"residuals1"}), 1,
         "quorvis: zvSaveFMRAndSTC: the time-course file name "
         "\"run\\n1_min_confounds_of_task.stc\" cannot be given in an FMR document: it "
         "holds a line feed or another control character (folder {folder}); no further "
         "file of this session is saved"});
    // Opening a named pipe waits for a writer that never comes.
    const auto pipe = [](std::string name) {
        // Returns a fault that creates a FIFO of mode 0644 under the given name. If mkfifo fails,
        // the test is marked failed.
        return [name](const fs::path& f) { ASSERT_EQ(::mkfifo((f / name).c_str(), 0644), 0); };
    };
    cases.push_back({"named pipe given as run", pipe("pipe.nii"),
                     comparison("task.sdm", "full.sdm", "pipe.nii"), 2,
                     "quorvis: pipe.nii: is a named pipe, not a regular file"});
    cases.push_back({"named pipe given as SDM", pipe("pipe.sdm"),
                     comparison("task.sdm", "pipe.sdm", "run.nii.gz"), 1,
                     messageBox("Failed opening for reading: pipe.sdm")});
    // Uses the pipe factory for the time-course file and then writes the FMR document naming it,
    // so the pipe is reached only through the document.
    cases.push_back({"named pipe given as the time courses of an FMR document",
                     [pipe](const fs::path& f) {
                         pipe("pipe.stc")(f);
                         writeFile(f / "run.fmr", "FileVersion: 1\nSTCFile: pipe.stc\n");
                     },
                     comparison("task.sdm", "full.sdm", "run.fmr"), 2,
                     "quorvis: pipe.stc: is a named pipe, not a regular file"});
    // 1000000 is a whole offset within range but lies past the file's end. The row expects a
    // truncation message instead of an invalid offset.
    cases.push_back({"run whose image offset lies past its end",
                     withFile("offset.nii", niftiFile(4, {6, 6, 4, 16}, imageBytes, 1e6f)),
                     comparison("task.sdm", "full.sdm", "offset.nii"), 2,
                     "quorvis: offset.nii: is truncated: its header promises 9216 bytes of image "
                     "data after byte 1000000, it holds 0"});
    return cases;
}

// Test names may hold only letters, digits and underscores. Every other character becomes '_', so
// "-352" gives "run_whose_image_offset_is__352". Two rows whose names differ only in such
// characters would clash.
std::string testName(const ::testing::TestParamInfo<BadInput>& info) {
    std::string name;
    for (const char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Every entry under the folder: its kind and, for a file, its bytes.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    // A std::map keyed by path relative to the folder, so two snapshots compare equal whatever
    // order the walk visits entries in.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            contents[name] = "folder";
            continue;
        }
        if (!entry.is_regular_file()) {  // opening a named pipe would wait for a writer
            contents[name] = "special file";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        // A file that cannot be opened, like full.sdm after fs::perms::none, is recorded by its
        // size, so the snapshot still works and a change of length shows.
        contents[name] = in ? "file: " + std::string(std::istreambuf_iterator<char>(in), {})
                            : "unreadable file of " + std::to_string(entry.file_size()) + " bytes";
    }
    return contents;
}

// What quorvis said on standard error, less the plug-in's descriptor, line by line.
std::vector<std::string> errorLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        // Keeps non-empty lines that do not start with the descriptor; rfind(x, 0) == 0 tests for
        // a prefix.
        if (!line.empty() && line.rfind(kDescriptorLine, 0) != 0) lines.push_back(line);
    }
    return lines;
}

class BadInputEndToEnd : public ::testing::TestWithParam<BadInput> {
  protected:
    // The good inputs every case starts from: a small generated run and its two designs.
    static void SetUpTestSuite() {
        // Created once for the whole suite and only read afterwards; each case works on its own
        // copy.
        good = new sdm::test::TempDir;
        // A 6 x 6 x 4 run of 16 volumes. The wide design and the offset rows depend on these sizes
        // in their messages.
        writeComparisonInputs(good->path(), 6, 6, 4, 16);
    }
    static void TearDownTestSuite() {
        delete good;
        good = nullptr;
    }

    // Makes the folder and everything in it writable again, so it can be removed.
    static void restorePermissions(const fs::path& folder) {
        // Gives the owner full access to the folder and to every entry beneath it, including a
        // file set to no permissions or a folder stripped of write access.
        fs::permissions(folder, fs::perms::owner_all);
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            fs::permissions(entry.path(), fs::perms::owner_all);
        }
    }

    // The shared good inputs, null outside the suite's lifetime.
    static sdm::test::TempDir* good;
};

sdm::test::TempDir* BadInputEndToEnd::good = nullptr;

TEST_P(BadInputEndToEnd, FailsWithOneClearMessageAndChangesNothing) {
    const BadInput& c = GetParam();
    // The effective user ID 0 passes permission checks, so faults made with permissions would not
    // fail.
    if (c.permissionsMatter && ::geteuid() == 0) {
        GTEST_SKIP() << "running as root, whom file permissions do not stop from reading or "
                        "writing, so this fault cannot be made";
    }
    // A fresh folder per case holding only the three good inputs, so no case sees another's files
    // or outputs.
    const sdm::test::TempDir folder;
    for (const char* name : {"run.nii.gz", "task.sdm", "full.sdm"}) {
        fs::copy_file(good->path() / name, folder.path() / name);
    }
    // The fault is applied before the first snapshot, so only what quorvis changes can make the
    // snapshots differ.
    c.makeFault(folder.path());
    const auto before = contentsOf(folder.path());

    std::vector<std::string> command{TANDREL_QUORVIS_PATH};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    // Runs in the case's folder, which the relative names in the arguments refer to.
    const ChildResult result = runChild(command, folder.path().string());
    // Taken before permissions are restored. Otherwise a file unreadable before the run would read
    // as "file: …" after it and the snapshots would differ.
    const auto after = contentsOf(folder.path());
    restorePermissions(folder.path());

    // A run killed by a signal fails here even when its status matches.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, c.status);
    std::string message = c.message;
    // Replaces the first "{folder}" (8 characters) with this case's folder path.
    if (const auto at = message.find("{folder}"); at != std::string::npos)
        message.replace(at, 8, folder.path().string());
    // Standard error must hold exactly one line besides the descriptor; the whole of it is printed
    // on failure.
    EXPECT_EQ(errorLines(result.err), std::vector<std::string>{message}) << result.err;
    EXPECT_TRUE(after == before) << "the folder's files changed";
    EXPECT_LT(result.peakResidentKiB, kPeakResidentLimitKiB);
}

// The table is built once when the tests are registered; testName supplies each row's test name.
INSTANTIATE_TEST_SUITE_P(Table, BadInputEndToEnd, ::testing::ValuesIn(badInputs()), testName);

}  // namespace
}  // namespace hardening
