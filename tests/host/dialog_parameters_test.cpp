/*
 * Tests DialogParameters, a table of named texts that starts with the dialog's own 13 entries at
 * their defaults, together with parseInteger, which decides which texts are integers. set checks
 * the text before storing it. A switch such as Fmap takes only a decimal int, and a dialog text
 * such as sdmfile2 takes at most 511 characters. A refused set throws ParameterError and keeps the
 * old value. Names outside the table accept any text; reading one that was never set gives nullopt
 * as text and 0 as integer.
 */
#include "host/services/dialog_parameters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace host {
namespace {

TEST(DialogParameters, StartWithTheDialogsOwnParametersAtTheirDefaults) {
    const DialogParameters parameters;
    EXPECT_EQ(parameters.all().size(), 13u);
    EXPECT_EQ(parameters.text("sdmfile1"), "");
    EXPECT_EQ(parameters.text("residuals2"), "0");
    // colour is not a default entry, so text has nothing to return and integer falls back to 0.
    EXPECT_EQ(parameters.text("colour"), std::nullopt);
    EXPECT_EQ(parameters.integer("colour"), 0);
}

TEST(DialogParameters, SwitchesTakeDecimalIntegersOnly) {
    // Leading zeros and the full int range are accepted; INT_MIN is written as -2147483647 - 1
    // because the literal 2147483648 does not fit an int. One past INT_MAX, a '+' sign,
    // surrounding spaces, decimals, words, the empty text and a lone minus are all refused.
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"0", 0},
        {"1", 1},
        {"-3", -3},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"yes", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(parseInteger(text), value) << "text \"" << text << "\"";
        DialogParameters parameters;
        if (value) {
            parameters.set("Fmap", text);
            EXPECT_EQ(parameters.integer("Fmap"), *value) << "text \"" << text << "\"";
        } else {
            EXPECT_THROW(parameters.set("Fmap", text), ParameterError) << "text \"" << text << "\"";
            // After the refused set, Fmap still holds its default "0".
            EXPECT_EQ(parameters.text("Fmap"), "0");
        }
    }
}

TEST(DialogParameters, TextsHoldUpTo511CharactersAndOtherNamesAnyText) {
    DialogParameters parameters;
    // 511 characters is exactly the limit; 512 below is one over.
    parameters.set("sdmfile2", std::string(511, 'a'));
    parameters.set("colour", "dark blue");
    EXPECT_EQ(parameters.integer("colour"), 0);
    parameters.set("level", "12");
    EXPECT_EQ(parameters.integer("level"), 12);
    try {
        parameters.set("sdmfile2", std::string(512, 'b'));
        FAIL() << "no error";
    } catch (const ParameterError& error) {
        EXPECT_STREQ(error.what(),
                     "parameter \"sdmfile2\": the text has 512 characters; a dialog parameter "
                     "holds at most 511");
    }
    // The failed set left the earlier 511-character text in place.
    EXPECT_EQ(parameters.text("sdmfile2"), std::string(511, 'a'));
}

}  // namespace
}  // namespace host
