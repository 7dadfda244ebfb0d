/*
 * Turns a built Design into the text of its three files and writes them. sdmText and tsvText lay
 * out the same columns row by row, one row per volume. Each value goes through designValue, so
 * both files hold identical digits. sidecarJson records the inputs, timing, HRF shape and column
 * list. writeDesign renders all three texts before it creates the folder or opens any file.
 */
#include "host/design/design_files.h"

#include <array>
#include <charconv>
#include <system_error>

#include "host/design/design_error.h"
#include "host/files/atomic_file.h"
#include "platform/native_path.h"

namespace host::design {
namespace {

// Colours cycle through four entries, counted separately for task and confound columns. The fifth
// task column (index 4) gets entry 4 % 4 = 0, red again. The constant is always white.
std::array<int, 3> colourOf(ColumnKind kind, std::size_t index) {
    static constexpr std::array<std::array<int, 3>, 4> kTask = {
        {{255, 0, 0}, {255, 128, 0}, {192, 0, 128}, {255, 192, 0}}};
    static constexpr std::array<std::array<int, 3>, 4> kConfound = {
        {{0, 128, 255}, {0, 192, 128}, {128, 64, 255}, {128, 128, 128}}};
    if (kind == ColumnKind::constant) return {255, 255, 255};
    return kind == ColumnKind::task ? kTask[index % kTask.size()]
                                    : kConfound[index % kConfound.size()];
}

// Pads the key with spaces to 24 characters so the values line up. Every key used here is at most
// 23 characters, so no key is cut.
std::string headerLine(const std::string& key, int value) {
    std::string line = key;
    line.resize(24, ' ');
    return line + std::to_string(value) + "\n";
}

// Both text writers call this. The SDM quotes each name and ends rows at line breaks, and the TSV
// splits fields at tabs, so any of these characters in a name would shift or break the matrix.
void checkNames(const Design& design) {
    for (const DesignColumn& column : design.columns) {
        if (column.name.find_first_of("\"\t\r\n") != std::string::npos) {
            throw DesignError(design.label + ": the column name \"" + column.name +
                              "\" holds a quote, tab or line break, which the files cannot hold");
        }
    }
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    AtomicFile file(platform::utf8Text(path));
    file.write(text.data(), text.size());
    file.commit();
}

}  // namespace

DesignFiles designFileNames(const std::filesystem::path& folder, const std::string& run,
                            const std::string& label) {
    const std::string stem = run + "_" + label;
    return {folder / (stem + ".sdm"), folder / (stem + ".tsv"), folder / (stem + ".json")};
}

std::string designValue(double value) {
    // Negative zero compares equal to zero, so this assignment replaces -0.0 with +0.0, which
    // prints without a sign.
    if (value == 0.0) value = 0.0;  // no "-0"
    char buffer[32];
    // Scientific notation with precision 8 gives one digit before the point and eight after, nine
    // significant digits: 123.456789 becomes 1.23456789e+02. The widest value, such as
    // -1.23456789e+308, is 16 characters and fits the buffer.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 8);
    return std::string(buffer, result.ptr);
}

std::string sdmText(const Design& design) {
    checkNames(design);
    const auto predictors = static_cast<int>(design.columns.size());
    std::string text = headerLine("FileVersion:", 1) + "\n";
    text += headerLine("NrOfPredictors:", predictors);
    text += headerLine("NrOfDataPoints:", design.volumes());
    text += headerLine("IncludesConstant:", 1);
    text += headerLine("FirstConfoundPredictor:", design.firstConfoundPredictor) + "\n";
    // Indexed by the enum's value (task 0, confound 1, constant 2), so each kind keeps its own
    // running index for colourOf.
    std::array<std::size_t, 3> counts{};
    for (std::size_t p = 0; p < design.columns.size(); ++p) {
        const ColumnKind kind = design.columns[p].kind;
        const auto colour = colourOf(kind, counts[static_cast<int>(kind)]++);
        text += (p == 0 ? "" : "   ") + std::to_string(colour[0]) + " " +
                std::to_string(colour[1]) + " " + std::to_string(colour[2]);
    }
    text += "\n";
    for (std::size_t p = 0; p < design.columns.size(); ++p) {
        text += (p == 0 ? "\"" : " \"") + design.columns[p].name + "\"";
    }
    text += "\n";
    // One text row per volume. Every column must hold design.volumes() values, which is the length
    // of the first column.
    for (int t = 0; t < design.volumes(); ++t) {
        for (std::size_t p = 0; p < design.columns.size(); ++p) {
            const std::string value = designValue(design.columns[p].values[t]);
            // A negative value gets one space before it and any other value gets two. The minus
            // sign takes the place of the second space, so the digits of later columns line up.
            text += (p == 0 || value[0] == '-' ? " " : "  ") + value;
        }
        text += "\n";
    }
    return text;
}

std::string tsvText(const Design& design) {
    checkNames(design);
    std::string text;
    for (std::size_t p = 0; p < design.columns.size(); ++p) {
        text += (p == 0 ? "" : "\t") + design.columns[p].name;
    }
    text += "\n";
    for (int t = 0; t < design.volumes(); ++t) {
        for (std::size_t p = 0; p < design.columns.size(); ++p) {
            text += (p == 0 ? "" : "\t") + designValue(design.columns[p].values[t]);
        }
        text += "\n";
    }
    return text;
}

nlohmann::ordered_json sidecarJson(const Design& design, const DesignInputs& inputs,
                                   const DesignFiles& files) {
    using json = nlohmann::ordered_json;
    const RunTiming& timing = inputs.timing;
    const HrfShape shape = hrfShape(inputs.hrf);
    json columns = json::array();
    for (const DesignColumn& column : design.columns) {
        columns.push_back({{"Name", column.name},
                           {"Kind", columnKindName(column.kind)},
                           {"Source", column.source}});
    }
    json sets = json::array();
    // set.text() gives each set with the option the parser filled in, e.g. motion=full when the
    // expression said only motion.
    for (const ConfoundSet& set : design.model.confounds) sets.push_back(set.text());
    return json{
        {"Description", "Design matrix made by quorvis design"},
        {"Model", design.label},
        {"ModelExpression", design.model.text},
        {"ConfoundSets", sets},
        {"Inputs",
         {{"Run", inputs.run},
          {"Events", inputs.events},
          {"Confounds", inputs.confounds},
          {"Sidecars", inputs.sidecar.files}}},
        {"Timing",
         {{"NumberOfVolumes", timing.frames.count},
          {"RepetitionTime", timing.frames.repetitionTime},
          {"RepetitionTimeSource", timing.repetitionTimeSource},
          {"FirstFrameTime", timing.frames.first},
          {"FirstFrameTimeSource", timing.firstFrameSource},
          {"Notes", timing.notes}}},
        {"HRF",
         {{"Model", hrfName(inputs.hrf)},
          {"PeakDelay", shape.peakDelay},
          {"UndershootDelay", shape.undershootDelay},
          {"PeakDispersion", shape.peakDispersion},
          {"UndershootDispersion", shape.undershootDispersion},
          {"Ratio", shape.ratio},
          {"Length", shape.length},
          {"Oversampling", kOversampling}}},
        {"NaFill", naFillName(inputs.naFill)},
        {"Demeaned", "every confound column, over the run"},
        {"FirstConfoundPredictor", design.firstConfoundPredictor},
        {"Columns", columns},
        {"Files",
         {{"SDM", platform::utf8Text(files.sdm.filename())},
          {"TSV", platform::utf8Text(files.tsv.filename())}}},
    };
}

DesignFiles writeDesign(const Design& design, const DesignInputs& inputs,
                        const std::filesystem::path& folder, const std::string& run) {
    const DesignFiles files = designFileNames(folder, run, design.label);
    // All three texts are built before the folder is created, so a DesignError from checkNames
    // leaves the disk untouched.
    const std::string sdm = sdmText(design);
    const std::string tsv = tsvText(design);
    const std::string json = sidecarJson(design, inputs, files).dump(2) + "\n";
    std::error_code error;
    // This error_code overload reports failure instead of throwing. A folder that already exists
    // is not an error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw WriteError("cannot create folder " + platform::utf8Text(folder) + ": " +
                         error.message());
    }
    // The files are written one after another. Nothing here removes files already committed if a
    // later write throws.
    writeText(files.sdm, sdm);
    writeText(files.tsv, tsv);
    writeText(files.json, json);
    return files;
}

}  // namespace host::design
