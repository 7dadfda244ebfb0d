// Filter files as the preprocessing reads them: labels, integer runs, lists, null for an absent
// entity, "*" for a present one, the fixed keys of BOLD files, and files that cannot be used.

#include "host/bids/bids_filter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace host::bids {
namespace {

using testing::HasSubstr;

// Parses a name the cases rely on being valid.
BidsName named(const std::string& fileName) {
    return *parseBidsName(fileName);
}

TEST(BidsFilter, SelectsRunsAsTheEntitiesSay) {
    // "plain" has run-01 and space-T1w but no session, acquisition or echo.
    const BidsName plain = named("sub-01_task-rest_run-01_space-T1w_desc-preproc_bold.nii.gz");
    // "session" has ses-2, acq-mb4 and echo-2 but no run and no space. Between them the two names
    // make each case accept one, both or neither.
    const BidsName session =
        named("sub-01_ses-2_task-nback_acq-mb4_echo-2_desc-preproc_bold.nii.gz");
    // Each case gives a filter text and whether each of the two names must pass it. Worked
    // examples: run 1, given as a number or as the string "1", matches "run-01". A null session
    // keeps only the name without one. "*" keeps only the name with one. The list [1, 3] rejects
    // echo 2 and also the name with no echo. A null description still accepts both names, though
    // each has desc-preproc.
    struct Case {
        const char* filter;
        bool plain;
        bool session;
    } cases[] = {
        {R"({})", true, true},
        {R"({"t1w": {"datatype": "anat"}})", true, true},
        {R"({"bold": {"task": "rest"}})", true, false},
        {R"({"bold": {"run": 1}})", true, false},
        {R"({"bold": {"run": "1"}})", true, false},
        {R"({"bold": {"session": null}})", true, false},
        {R"({"bold": {"ses": "*"}})", false, true},
        {R"({"bold": {"session": ["1", "2"]}})", false, true},
        {R"({"bold": {"acquisition": "mb4", "echo": 2}})", false, true},
        {R"({"bold": {"echo": [1, 3]}})", false, false},
        {R"({"bold": {"subject": "01", "datatype": "func", "suffix": "bold"}})", true, true},
        {R"({"bold": {"space": "T1w"}})", true, false},
        {R"({"bold": {"description": null}})", true, true},
    };
    for (const Case& c : cases) {
        const BidsFilter filter = BidsFilter::parse(c.filter, "filter.json");
        EXPECT_EQ(filter.accepts(plain), c.plain) << c.filter;
        EXPECT_EQ(filter.accepts(session), c.session) << c.filter;
    }
}

// Each case must throw FilterError, and the message must name the file and the offending key or
// problem. A "datatype" of anat or a "suffix" of sbref under "bold" can match no BOLD file, so it
// is refused rather than silently selecting nothing.
TEST(BidsFilter, RefusesWhatItCannotApplyNamingTheKey) {
    struct Case {
        const char* filter;
        const char* message;
    } cases[] = {
        {"{\"bold\": ", "not valid JSON"},
        {"[1, 2]", "expected a JSON object"},
        {R"({"bold": ["task"]})", "must be an object"},
        {R"({"bold": {"colour": "red"}})", "\"colour\": not a BIDS entity"},
        {R"({"bold": {"task": 1.5}})", "\"task\": expected a label"},
        {R"({"bold": {"task": {"a": 1}}})", "expected a label"},
        {R"({"bold": {"run": []}})", "an empty list"},
        {R"({"bold": {"datatype": "anat"}})", "selects none"},
        {R"({"bold": {"suffix": "sbref"}})", "selects none"},
    };
    for (const Case& c : cases) {
        try {
            BidsFilter::parse(c.filter, "filter.json");
            ADD_FAILURE() << c.filter << " was accepted";
        } catch (const FilterError& error) {
            EXPECT_THAT(error.what(), HasSubstr("filter.json")) << c.filter;
            EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.filter;
        }
    }
    // Reading a path that does not exist throws the same error type as a bad filter text.
    EXPECT_THROW(BidsFilter::read("/nonexistent/filter.json"), FilterError);
}

}  // namespace
}  // namespace host::bids
