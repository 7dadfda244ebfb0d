/*
 * Tests the SDM writer. sdmText must produce the header, colour row, quoted names and fixed-width
 * value rows, and formatSdmValue must switch to exponent form for values it cannot show in the
 * short form. writeSdm's file must read back through the project's sdm::DesignMatrix, and designs
 * that cannot be written must be refused with exact messages. exampleDesign gives the
 * three-predictor, four-point design each test starts from.
 */
#include "demo/sdm_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "sdm/design_matrix.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

// Each predictor is a name, an RGB colour and its values; the 2 and true appear in the output as
// FirstConfoundPredictor and IncludesConstant.
Design exampleDesign() {
    return Design{{{"Task", {255, 0, 0}, {1.0, 1.0, 0.0, 0.0}},
                   {"Drift", {0, 255, 0}, {-0.75, -0.25, 0.25, 0.75}},
                   {"Constant", {255, 255, 255}, {1.0, 1.0, 1.0, 1.0}}},
                  2,
                  true};
}

TEST(SdmWriter, WritesTheUsualLayout) {
    EXPECT_EQ(sdmText(exampleDesign()),
              "FileVersion:            1\n"
              "\n"
              "NrOfPredictors:         3\n"
              "NrOfDataPoints:         4\n"
              "IncludesConstant:       1\n"
              "FirstConfoundPredictor: 2\n"
              "\n"
              "255 0 0   0 255 0   255 255 255\n"
              "\"Task\" \"Drift\" \"Constant\"\n"
              " 1.000000 -0.750000  1.000000\n"
              " 1.000000 -0.250000  1.000000\n"
              " 0.000000  0.250000  1.000000\n"
              " 0.000000  0.750000  1.000000\n");
}

// Up to two characters before the point ("99", "-9") keep six decimals; -4e-7 rounds to zero and
// loses its sign. "-10" needs three characters, so it takes the exponent form, whose digit count
// grows with the magnitude, as 1.99000000e+02 and 1.199125000e+03 show.
TEST(SdmWriter, ValuesKeepAtMostTwoCharactersBeforeTheDecimalPoint) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.000000"},         {-4e-7, "0.000000"},           {0.1234567, "0.123457"},
        {-9.5, "-9.500000"},       {99.25, "99.250000"},          {-10.0, "-1.0000000e+01"},
        {199.0, "1.99000000e+02"}, {1199.125, "1.199125000e+03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatSdmValue(c.value), c.text);
        // sdmValue must equal the text parsed back, i.e. the value a reader of the file will see.
        EXPECT_EQ(sdmValue(c.value), std::stod(c.text));
    }
}

// The project's own SDM reader gets back every value as written, narrowed to single precision,
// also where a value needs the exponent form (a raw drift of 0 ... N-1 beside other columns).
TEST(SdmWriter, TheReaderGetsBackWhatWasWritten) {
    Design design = exampleDesign();
    design.predictors[1].values = {0.0, 1.0, 150.0, -1234.5};
    design.predictors[0].values = {0.0123456, -0.5, 12.0, 1.0};
    for (auto& predictor : design.predictors) {
        // The design is rounded through sdmValue first, so the comparison below is against what
        // the file actually holds.
        for (double& v : predictor.values) v = sdmValue(v);
    }
    const fs::path path = fs::path(testing::TempDir()) / "sdm_writer_roundtrip.sdm";
    writeSdm(design, path);
    const sdm::DesignMatrix read(path.string());
    EXPECT_EQ(read.nrOfPredictors.value, 3);
    EXPECT_EQ(read.nrOfDataPoints.value, 4);
    EXPECT_EQ(read.firstConfoundPredictor.value, 2);
    EXPECT_EQ(read.predictorNames, (std::vector<std::string>{"Task", "Drift", "Constant"}));
    // Green channels of the three colours: 0 from Task's red, then 255 and 255.
    EXPECT_EQ(read.green, (std::vector<std::int32_t>{0, 255, 255}));
    for (int p = 0; p < 3; ++p) {
        for (int t = 0; t < 4; ++t) {
            SCOPED_TRACE(testing::Message() << "predictor " << p << " point " << t);
            // The reader keeps single precision, so the expected value is narrowed to float.
            EXPECT_EQ(read.columns[p][t], static_cast<float>(design.predictors[p].values[t]));
        }
    }
    fs::remove(path);
}

TEST(SdmWriter, RefusesDesignsItCannotWriteFaithfully) {
    const struct {
        // Predictors and data points are numbered from 1 in the messages: index 2 of Drift's
        // values is data point 3.
        const char* fault;
        void (*spoil)(Design&);
        const char* message;
    } cases[] = {
        {"short predictor", [](Design& d) { d.predictors[2].values.pop_back(); },
         "predictor 3 \"Constant\": expected 4 values, found 3"},
        {"quote in a name", [](Design& d) { d.predictors[1].name = "Dr\"ift"; },
         "predictor 2 \"Dr\"ift\": a name cannot hold a quote or a line break"},
        {"line break in a name", [](Design& d) { d.predictors[0].name = "Ta\nsk"; },
         "predictor 1 \"Ta\nsk\": a name cannot hold a quote or a line break"},
        {"not a number", [](Design& d) { d.predictors[1].values[2] = std::nan(""); },
         "predictor 2 \"Drift\", data point 3: value is not finite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Design design = exampleDesign();
        c.spoil(design);
        try {
            sdmText(design);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(SdmWriter, UnwritableFolderNamesThePath) {
    // The parent folder does not exist; the error names the full path with the system's text for
    // ENOENT, and no file must appear.
    const fs::path path = fs::path(testing::TempDir()) / "no_such_folder" / "design.sdm";
    try {
        writeSdm(exampleDesign(), path);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot write " + path.string() + ": " + std::strerror(ENOENT));
    }
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace demo
