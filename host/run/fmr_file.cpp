/*
 * Reads and writes the FMR document of "Key: value" lines and relates it to a run. FmrParser reads
 * line by line, records each key with its line in seen_, checks the value by key and fills an
 * FmrFile, throwing FmrFormatError with the path and line at the first problem. formatFmrFile
 * writes the same keys back, stcPathOf resolves the stored name, and checkRunMatches compares the
 * stated sizes with a loaded run.
 */
#include "host/run/fmr_file.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/path_names.h"
#include "sdm/text_excerpt.h"

namespace host {
namespace {

constexpr const char* kVersionKey = "FileVersion";
constexpr const char* kStcKey = "STCFile";
constexpr const char* kVolumesKey = "NrOfVolumes";
// Quoted only in the unknown-key message, so it must list the same keys that parseLine accepts.
constexpr const char* kKeyList = "FileVersion, STCFile, NrOfVolumes, DimX, DimY, DimZ";

// The longest time-course file name a document may give; no file system takes a longer path.
constexpr std::size_t kLongestStcFile = 4096;

// Bytes below 0x20 and 0x7F count, so a tab is refused too; bytes from 0x80 up pass because each
// char is compared as unsigned.
bool holdsControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// A quote of file content for a message: short, control characters escaped.
std::string quoted(const std::string& text) {
    return "\"" + sdm::excerpt(text) + "\"";
}

// Strips spaces, tabs and carriage returns, so CRLF line ends read like LF: "  a b \r" gives "a
// b", and an all-blank line gives an empty string.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

class FmrParser {
  public:
    explicit FmrParser(const std::string& path) : path_(path) {}

    // Only FileVersion and STCFile are required, and an omitted size stays empty. Blank lines are
    // skipped but still counted, so line numbers in messages match the file.
    FmrFile parse(std::istream& in) {
        std::string line;
        while (std::getline(in, line)) {
            ++lineNumber_;
            if (!trimmed(line).empty()) parseLine(line);
        }
        if (!seen_.count(kVersionKey)) fail("no \"FileVersion:\" line");
        if (!seen_.count(kStcKey)) fail("no \"STCFile:\" line");
        return document_;
    }

  private:
    [[noreturn]] void fail(const std::string& what) const {
        throw FmrFormatError(path_ + ": " + what);
    }
    [[noreturn]] void failAtLine(const std::string& what) const {
        fail("line " + std::to_string(lineNumber_) + ": " + what);
    }

    void parseLine(const std::string& line) {
        const std::size_t colon = line.find(':');
        // A line with no colon, or with only blanks before the first colon, gets an empty key and
        // fails here. failAtLine never returns, so colon + 1 below always follows a real colon.
        // The value keeps any later colons.
        const std::string key = colon == std::string::npos ? "" : trimmed(line.substr(0, colon));
        if (key.empty()) failAtLine("expected \"Key: value\", found " + quoted(trimmed(line)));
        const std::string value = trimmed(line.substr(colon + 1));
        // A repeated key fails even when both lines give the same value.
        if (!seen_.emplace(key, lineNumber_).second) {
            failAtLine(quoted(key + ":") + " is given a second time");
        }
        if (key == kVersionKey) {
            // Compared as text, so "01" or "1.0" is refused.
            if (value != "1") failAtLine("expected FileVersion 1, found " + quoted(value));
        } else if (key == kStcKey) {
            if (value.empty()) failAtLine("expected a file name after \"STCFile:\", found none");
            if (value.size() > kLongestStcFile) {
                failAtLine("expected a file name of at most " + std::to_string(kLongestStcFile) +
                           " bytes after \"STCFile:\", found " + std::to_string(value.size()) +
                           " bytes");
            }
            if (holdsControlCharacter(value)) {
                failAtLine("the file name after \"STCFile:\" holds a control character: " +
                           quoted(value));
            }
            document_.stcFile = value;
        } else if (key == kVolumesKey) {
            document_.nrOfVolumes = positive(key, value);
        } else if (key == "DimX") {
            document_.dimX = positive(key, value);
        } else if (key == "DimY") {
            document_.dimY = positive(key, value);
        } else if (key == "DimZ") {
            document_.dimZ = positive(key, value);
        } else {
            failAtLine("unknown key " + quoted(key + ":") + "; expected one of " + kKeyList);
        }
    }

    // from_chars must consume the whole trimmed value: "12" gives 12, while "12abc", "+3", "0",
    // "-3" and "2147483648" (out of int32 range) all fail.
    std::int32_t positive(const std::string& key, const std::string& value) const {
        std::int32_t number = 0;
        const char* end = value.data() + value.size();
        const auto [stop, error] = std::from_chars(value.data(), end, number);
        if (error != std::errc() || stop != end || number < 1) {
            failAtLine("expected a positive integer after \"" + key + ":\", found " +
                       quoted(value));
        }
        return number;
    }

    const std::string& path_;
    int lineNumber_ = 0;
    std::map<std::string, int> seen_;
    FmrFile document_;
};

}  // namespace

FmrFile parseFmrFile(std::istream& in, const std::string& path) {
    return FmrParser(path).parse(in);
}

std::string formatFmrFile(const std::string& stcFile, const TimeCourses& run) {
    // A document is read line by line with its values trimmed: a name that would not read back
    // as written is refused.
    const bool control = holdsControlCharacter(stcFile);
    // A control character would break the line, and outer white space would be trimmed on reading,
    // so in either case the name would read back differently.
    if (control || stcFile != trimmed(stcFile)) {
        throw std::invalid_argument("the time-course file name " + quoted(stcFile) +
                                    " cannot be given in an FMR document: it " +
                                    (control ? "holds a line feed or another control character"
                                             : "begins or ends with white space"));
    }
    std::ostringstream text;
    text << kVersionKey << ": 1\n"
         << kStcKey << ": " << stcFile << "\n"
         << kVolumesKey << ": " << run.nrOfVolumes() << "\n"
         << "DimX: " << run.geometry().dim[0] << "\n"
         << "DimY: " << run.geometry().dim[1] << "\n"
         << "DimZ: " << run.geometry().dim[2] << "\n";
    return text.str();
}

// A leading '/' or backslash, or a second character ':' as in "C:x.stc", marks an absolute name,
// which is returned unchanged. Any other name is appended to what platform::folderOf gives for
// fmrPath. An empty name yields fmrPath itself.
std::string stcPathOf(const std::string& fmrPath, const std::string& stcFile) {
    if (stcFile.empty()) return fmrPath;
    const bool absolute = stcFile.front() == '/' || stcFile.front() == '\\' ||
                          (stcFile.size() > 1 && stcFile[1] == ':');
    if (absolute) return stcFile;
    return platform::folderOf(fmrPath) + stcFile;
}

// Only stated sizes are compared: "DimX: 64" against a run 80 voxels wide throws a message naming
// the document, DimX, 64, the time-course file and 80. An absent DimX is not checked.
void checkRunMatches(const FmrFile& document, const TimeCourses& run, const std::string& path) {
    const auto check = [&](const char* key, const std::optional<std::int32_t>& stated,
                           std::int32_t actual) {
        if (stated && *stated != actual) {
            throw FmrFormatError(path + ": states " + key + ": " + std::to_string(*stated) +
                                 ", but " + document.stcFile + " holds " + std::to_string(actual));
        }
    };
    check(kVolumesKey, document.nrOfVolumes, run.nrOfVolumes());
    check("DimX", document.dimX, run.geometry().dim[0]);
    check("DimY", document.dimY, run.geometry().dim[1]);
    check("DimZ", document.dimZ, run.geometry().dim[2]);
}

}  // namespace host
