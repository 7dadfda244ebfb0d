/*
 * Maps a run file to its document path and opens it as an in-memory document. A NIfTI run is read
 * directly. An FMR document is parsed, the time-course file it names is read, and the two are
 * checked against each other. The document fills the header the plug-in reads, owns the maps it
 * creates, and saves a copy of its run as a time-course file plus a document naming it, refusing
 * to overwrite listed inputs.
 */
#include "host/document/fmr_document.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/files/atomic_file.h"
#include "host/files/input_guard.h"
#include "host/run/fmr_file.h"
#include "host/run/nifti_io.h"
#include "platform/native_path.h"
#include "platform/path_names.h"

namespace host {
namespace {

// Only the text is lowered, so suffixes must be given in lower case; "RUN.NII.GZ" ends with
// ".nii.gz".
bool endsWith(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const char c = text[text.size() - suffix.size() + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != suffix[i]) {
            return false;
        }
    }
    return true;
}

FmrDocument openFmrDocument(const std::string& path) {
    // A device such as /dev/zero would be read as one endless line.
    std::error_code unknown;  // a path that cannot be looked at is reported by the open below
    const std::filesystem::file_status status =
        std::filesystem::status(platform::nativePath(path), unknown);
    // A missing path passes this check and fails at the open below, with its errno.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw RunReadError(path + ": is not a regular file");
    }
    std::ifstream in(platform::nativePath(path), std::ios::binary);
    if (!in) throw RunReadError(path + ": cannot open: " + std::strerror(errno));
    const FmrFile document = parseFmrFile(in, path);
    const std::string stcPath = stcPathOf(path, document.stcFile);
    TimeCourses run = readNiftiRun(stcPath);
    checkRunMatches(document, run, path);
    return FmrDocument(path, std::move(run), {path, stcPath});
}

}  // namespace

std::string documentPathFor(const std::string& runPath) {
    std::string path;
    if (endsWith(runPath, ".fmr")) {
        path = runPath;
    } else if (endsWith(runPath, ".nii.gz")) {
        // Example: "dir/run1.nii.gz" loses its seven-character extension to give "dir/run1.fmr".
        path = runPath.substr(0, runPath.size() - 7) + ".fmr";
    } else if (endsWith(runPath, ".nii")) {
        path = runPath.substr(0, runPath.size() - 4) + ".fmr";
    } else {
        throw RunReadError(runPath +
                           ": unknown kind of run; expected a .nii, .nii.gz or .fmr file");
    }
    if (path.size() > kMaxDocumentPath) {
        throw RunReadError(
            runPath + ": the run's document path " + path + " has " + std::to_string(path.size()) +
            " characters; an FMR header holds at most " + std::to_string(kMaxDocumentPath));
    }
    return path;
}

FmrDocument::FmrDocument(std::string path, TimeCourses run, std::vector<std::string> sources)
    : path_(std::move(path)), run_(std::move(run)), sources_(std::move(sources)) {}

void FmrDocument::fillHeader(FMRHeader& header) const {
    // Zeroing first leaves the byte after the copied path as its NUL, since at most
    // kMaxDocumentPath bytes go into a field one byte longer.
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.FilePath, path_.data(), std::min(path_.size(), kMaxDocumentPath));
    header.NrOfVolumes = run_.nrOfVolumes();
    header.DimX = run_.geometry().dim[0];
    header.DimY = run_.geometry().dim[1];
    header.DimZ = run_.geometry().dim[2];
    header.DataType = kFloatTimeCourses;
}

FmrMap& FmrDocument::createMap() {
    // Each map sits behind its own pointer, so references handed out earlier stay valid when the
    // vector grows.
    maps_.push_back(std::make_unique<FmrMap>(run_.geometry()));
    return *maps_.back();
}

std::string FmrDocument::saveCopy(const std::string& fmrPath, const std::string& stcName,
                                  const std::vector<std::string>& inputs) const {
    if (stcName.empty() || stcName.find_first_of("/\\") != std::string::npos) {
        throw std::invalid_argument("the time-course name \"" + stcName +
                                    "\" is not a plain file name");
    }
    const std::string stcFile = stcName + ".stc";
    const std::string stcPath = platform::folderOf(fmrPath) + stcFile;
    // Catches, e.g., fmrPath "dir/x.stc" with stcName "x", where the document would replace its
    // own time courses.
    if (stcPath == fmrPath) {
        throw std::invalid_argument("the document " + fmrPath +
                                    " and its time courses would share one file");
    }
    // Both checks come before any temporary file is made, so a refused save leaves nothing behind.
    refuseOverwritingInput(stcPath, inputs);
    refuseOverwritingInput(fmrPath, inputs);
    const std::string text = formatFmrFile(stcFile, run_);
    AtomicFile timeCourses(stcPath);
    writeNiftiRun(timeCourses, run_);
    AtomicFile document(fmrPath);
    document.write(text.data(), text.size());
    // Both files are fully written to temporaries before either replaces its target. The time
    // courses go first, so the document is put in place only after the file it names.
    timeCourses.commit();
    document.commit();
    return stcPath;
}

FmrDocument openDocument(const std::string& runPath) {
    // Run for .fmr paths too, so an unknown extension or an over-long path is refused before any
    // file is opened.
    const std::string path = documentPathFor(runPath);
    if (endsWith(runPath, ".fmr")) return openFmrDocument(runPath);
    return FmrDocument(path, readNiftiRun(runPath), {runPath});
}

}  // namespace host
