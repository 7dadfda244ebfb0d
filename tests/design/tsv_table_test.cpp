#include "host/design/tsv_table.h"

#include <gtest/gtest.h>

#include "host/design/design_error.h"
#include "host/design/events.h"

namespace host::design {
namespace {

TEST(TsvTableTest, ReadsCellsNumbersAndNotAvailable) {
    // CRLF line ends are accepted, spaces around a number are trimmed (" -2e1 " gives -20), and
    // the blank final line is not a row, so there are two rows. An absent column gives nullopt
    // from `find`.
    const TsvTable table = TsvTable::parse(
        "onset\tduration\ttrial_type\r\n1.5\t0\tgo\r\n -2e1 \t n/a\tstop\n\n", "e.tsv");
    EXPECT_EQ(table.columns(), (std::vector<std::string>{"onset", "duration", "trial_type"}));
    ASSERT_EQ(table.rowCount(), 2u);
    EXPECT_EQ(table.number(0, 0), 1.5);
    EXPECT_EQ(table.number(1, 0), -20.0);
    EXPECT_EQ(table.number(1, 1), std::nullopt);
    EXPECT_EQ(table.text(1, 2), "stop");
    EXPECT_EQ(table.find("modulation"), std::nullopt);
}

TEST(TsvTableTest, EventsWithExtraColumnsModulationAndNoTrialType) {
    // Column order is free, extra columns are ignored, and n/a in an unused column is accepted. A
    // negative onset is allowed. The conditions come back as {"a", "b"} although "b" appears first
    // in the file.
    const std::vector<Event> events =
        readEvents(TsvTable::parse("onset\tduration\tresponse_time\tmodulation\ttrial_"
                                   "type\n10\t0\tn/a\t2.5\tb\n-4\t6\t0.4\t1\ta\n",
                                   "e.tsv"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].modulation, 2.5);
    EXPECT_EQ(events[1].onset, -4.0);
    EXPECT_EQ(events[1].duration, 6.0);
    EXPECT_EQ(conditionsOf(events), (std::vector<std::string>{"a", "b"}));
    // Without trial_type or modulation columns, each event gets condition "trial" and modulation
    // 1.
    const std::vector<Event> plain =
        readEvents(TsvTable::parse("onset\tduration\n3\t1\n", "e.tsv"));
    EXPECT_EQ(plain.at(0).trialType, "trial");
    EXPECT_EQ(plain.at(0).modulation, 1.0);
}

// onset and modulation refuse n/a, although other columns allow it. "inf" and a decimal comma are
// not numbers, a negative duration is refused, and a space-separated header reads as one column,
// so "onset" is missing.
TEST(TsvTableTest, ErrorsNameFileColumnAndLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "e.tsv: the file is empty; expected a header row"},
        {"onset duration\n1 2\n", "e.tsv: no column \"onset\""},
        {"onset\t\tduration\n", "e.tsv: line 1: column 2 has no name (is the file tab-separated?)"},
        {"onset\tonset\n", "e.tsv: line 1: the column name \"onset\" appears twice"},
        {"onset\tduration\n1\t2\n3\n",
         "e.tsv: line 3: expected 2 tab-separated cells as in the header, found 1"},
        {"onset\tduration\n1\t2\n1,5\t2\n",
         "e.tsv: column \"onset\", line 3: expected a number or n/a, found \"1,5\""},
        {"onset\tduration\n1\tinf\n",
         "e.tsv: column \"duration\", line 2: expected a number or n/a, found \"inf\""},
        {"onset\tduration\nn/a\t2\n",
         "e.tsv: column \"onset\", line 2: expected a number, found n/a"},
        {"onset\tduration\n1\t-2\n",
         "e.tsv: column \"duration\", line 2: expected a duration of 0 or more seconds, found -2"},
        {"onset\tduration\ttrial_type\n1\t2\tn/a\n",
         "e.tsv: column \"trial_type\", line 2: expected a condition name, found \"n/a\""},
        {"onset\tduration\ttrial_type\n1\t2\ta\"b\n",
         "e.tsv: column \"trial_type\", line 2: expected a condition name, found \"a\"b\""},
        {"onset\tduration\tmodulation\n1\t2\tn/a\n",
         "e.tsv: column \"modulation\", line 2: expected a number, found n/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            readEvents(TsvTable::parse(c.text, "e.tsv"));
            ADD_FAILURE() << "no exception";
        } catch (const DesignError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// The inner catch checks the message and rethrows, so EXPECT_THROW still confirms the exception's
// type.
TEST(TsvTableTest, AMissingFileIsNamed) {
    EXPECT_THROW(
        {
            try {
                TsvTable::read("no/such/events.tsv");
            } catch (const DesignError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "no/such/events.tsv: cannot open: No such file or directory");
                throw;
            }
        },
        DesignError);
}

}  // namespace
}  // namespace host::design
