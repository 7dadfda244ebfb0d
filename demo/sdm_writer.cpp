/*
 * Turns a Design into the text of an SDM file and writes it. sdmText first checks every predictor.
 * It then emits a key/value header, a line of colours, a line of quoted names, and one row per
 * data point. Each value in a row is formatted by formatSdmValue and right-aligned in a column.
 * sdmValue returns the number a reader of that text would get back, so callers can compute with
 * exactly what the file holds.
 */
#include "demo/sdm_writer.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "host/files/atomic_file.h"

namespace demo {
namespace {

// Nine characters fit a fixed value such as -1.000000.
constexpr int kValueWidth = 9;

std::string toChars(double value, std::chars_format format, int precision) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

// Keys are padded with spaces to 24 characters, so the values line up in one column.
std::string headerLine(const std::string& key, int value) {
    std::string line = key;
    line.resize(24, ' ');
    return line + std::to_string(value) + "\n";
}

// Names must fit inside one quoted field on one line. Each predictor needs one finite value per
// data point. The first predictor that breaks a rule is named, by 1-based number, in the
// exception.
void checkDesign(const Design& design) {
    const auto points = static_cast<std::size_t>(design.nrOfDataPoints());
    for (int p = 0; p < design.nrOfPredictors(); ++p) {
        const Predictor& predictor = design.predictors[p];
        const std::string which =
            "predictor " + std::to_string(p + 1) + " \"" + predictor.name + "\"";
        if (predictor.name.find_first_of("\"\r\n") != std::string::npos) {
            throw std::invalid_argument(which + ": a name cannot hold a quote or a line break");
        }
        if (predictor.values.size() != points) {
            throw std::invalid_argument(which + ": expected " + std::to_string(points) +
                                        " values, found " +
                                        std::to_string(predictor.values.size()));
        }
        for (std::size_t t = 0; t < points; ++t) {
            if (!std::isfinite(predictor.values[t])) {
                throw std::invalid_argument(which + ", data point " + std::to_string(t + 1) +
                                            ": value is not finite");
            }
        }
    }
}

}  // namespace

// Values print with six decimals. When the integer part is longer than two characters, scientific
// notation is used with the same number of significant digits. For example, 123.0 has lead 3, so
// precision 8 gives 1.23000000e+02.
std::string formatSdmValue(double value) {
    std::string text = toChars(value, std::chars_format::fixed, 6);
    // Values that round to negative zero, such as -0.0000001, print without the sign.
    if (text == "-0.000000") return "0.000000";
    const std::size_t lead = text.find('.');
    if (lead <= 2) return text;
    const int integerDigits = static_cast<int>(lead) - (text[0] == '-' ? 1 : 0);
    return toChars(value, std::chars_format::scientific, integerDigits - 1 + 6);
}

// Round-trips through the written text, so 0.1234567 comes back as 0.123457.
double sdmValue(double value) {
    const std::string text = formatSdmValue(value);
    double parsed = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    return parsed;
}

std::string sdmText(const Design& design) {
    checkDesign(design);
    // Blank lines follow the version and the FirstConfoundPredictor lines.
    std::string text = headerLine("FileVersion:", 1) + "\n";
    text += headerLine("NrOfPredictors:", design.nrOfPredictors());
    text += headerLine("NrOfDataPoints:", design.nrOfDataPoints());
    text += headerLine("IncludesConstant:", design.includesConstant ? 1 : 0);
    text += headerLine("FirstConfoundPredictor:", design.firstConfoundPredictor) + "\n";
    for (int p = 0; p < design.nrOfPredictors(); ++p) {
        // Each predictor's three colour components are separated by single spaces, and
        // neighbouring predictors by three spaces.
        const auto& c = design.predictors[p].colour;
        text += (p == 0 ? "" : "   ") + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
                std::to_string(c[2]);
    }
    text += "\n";
    for (int p = 0; p < design.nrOfPredictors(); ++p) {
        text += (p == 0 ? "\"" : " \"") + design.predictors[p].name + "\"";
    }
    text += "\n";
    for (int t = 0; t < design.nrOfDataPoints(); ++t) {
        for (int p = 0; p < design.nrOfPredictors(); ++p) {
            const std::string value = formatSdmValue(design.predictors[p].values[t]);
            if (p > 0) text += ' ';
            if (value.size() < kValueWidth) text.append(kValueWidth - value.size(), ' ');
            text += value;
        }
        text += "\n";
    }
    return text;
}

// The whole text is built and checked before the file is opened, so an invalid design throws
// without opening it.
void writeSdm(const Design& design, const std::filesystem::path& path) {
    const std::string text = sdmText(design);
    host::AtomicFile file(path.string());
    file.write(text.data(), text.size());
    file.commit();
}

}  // namespace demo
