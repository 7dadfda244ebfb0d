/*
 * Tests confoundColumns, which turns the confound sets of a parsed model expression into named,
 * demeaned regressor columns taken from a confounds TSV. The checks cover which columns each
 * strategy selects, demeaning, the fill for n/a in the first row, spike columns from scrubbing,
 * and error messages that name file, column and line. Most cases share one table produced once by
 * the demo generator for 40 volumes; the others parse small inline tables named c.tsv, so that
 * name appears in the messages.
 */
#include "host/design/confound_columns.h"

#include <gtest/gtest.h>

#include <cmath>

#include "demo/bids_run_files.h"
#include "host/design/design_error.h"

namespace host::design {
namespace {

// Rows in the generated table; it must equal the volume count passed to confoundColumns or the
// row-count check fails.
constexpr int kVolumes = 40;

// A confounds table with the columns and n/a cells of the usual preprocessing output, from the
// demo generator.
const TsvTable& generatedTable() {
    // Built on first use and kept for the rest of the test program, so the generator runs at most
    // once.
    static const TsvTable table = [] {
        demo::DemoOptions options;
        options.dimX = 16;
        options.dimY = 16;
        options.dimZ = 8;
        options.volumes = kVolumes;
        const demo::DemoRun run = demo::makeDemoRun(options);
        return TsvTable::parse(demo::confoundsText(run, options.seed), "c.tsv");
    }();
    return table;
}

// Parses as --model2 and fills n/a with zero; only the names are kept, in the order
// confoundColumns returns them.
std::vector<std::string> namesOf(const std::string& expression) {
    std::vector<std::string> names;
    for (const ConfoundColumn& column :
         confoundColumns(parseModelExpression(expression, "--model2").confounds, generatedTable(),
                         kVolumes, NaFill::zero)) {
        names.push_back(column.name);
    }
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    // Joins with single spaces; an empty list gives "", as the non_steady_state case expects.
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
}

// cols=trans_y* matches every column starting with trans_y; :all takes every a_comp_cor column of
// the generated table, five of them; anat_separated:1 takes one c_ and one w_ component;
// non_steady_state yields no column from this table.
TEST(ConfoundColumnsTest, EachStrategyTakesItsDocumentedColumns) {
    const struct {
        const char* expression;
        const char* columns;
    } cases[] = {
        {"motion=basic", "trans_x trans_y trans_z rot_x rot_y rot_z"},
        {"motion=power2",
         "trans_x trans_y trans_z rot_x rot_y rot_z trans_x_power2 trans_y_power2 trans_z_power2 "
         "rot_x_power2 rot_y_power2 rot_z_power2"},
        {"motion=derivatives",
         "trans_x trans_y trans_z rot_x rot_y rot_z trans_x_derivative1 trans_y_derivative1 "
         "trans_z_derivative1 rot_x_derivative1 rot_y_derivative1 rot_z_derivative1"},
        {"wm_csf=full",
         "csf white_matter csf_derivative1 white_matter_derivative1 csf_power2 white_matter_power2 "
         "csf_derivative1_power2 white_matter_derivative1_power2"},
        {"global_signal=derivatives", "global_signal global_signal_derivative1"},
        {"high_pass", "cosine00"},
        {"compcor=anat_combined:2+high_pass", "a_comp_cor_00 a_comp_cor_01 cosine00"},
        {"compcor=anat_combined:all+high_pass",
         "a_comp_cor_00 a_comp_cor_01 a_comp_cor_02 a_comp_cor_03 a_comp_cor_04 cosine00"},
        {"compcor=anat_separated:1+high_pass", "c_comp_cor_00 w_comp_cor_00 cosine00"},
        {"compcor=temporal:3+high_pass", "t_comp_cor_00 t_comp_cor_01 t_comp_cor_02 cosine00"},
        {"non_steady_state", ""},
        {"cols=rmsd,trans_y*",
         "rmsd trans_y trans_y_derivative1 trans_y_derivative1_power2 "
         "trans_y_power2"},
        {"motion=basic+cols=trans_x,dvars", "trans_x trans_y trans_z rot_x rot_y rot_z dvars"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joined(namesOf(c.expression)), c.columns) << c.expression;
    }
    EXPECT_EQ(namesOf("motion=full").size(), 24u);
}

TEST(ConfoundColumnsTest, EveryColumnIsDemeanedOverTheRun) {
    const auto columns =
        confoundColumns(parseModelExpression("motion=full+wm_csf=full+global_signal=full+"
                                             "high_pass+compcor=temporal:3+scrub=0.1,1",
                                             "--model2")
                            .confounds,
                        generatedTable(), kVolumes, NaFill::zero);
    // Enough columns that most strategies, the cosine and spikes are all exercised.
    ASSERT_GT(columns.size(), 40u);
    for (const ConfoundColumn& column : columns) {
        double sum = 0.0;
        for (double value : column.values) sum += value;
        const double mean = sum / kVolumes;
        double squares = 0.0;
        for (double value : column.values) squares += (value - mean) * (value - mean);
        // The bound is relative to the column's sample spread, so it holds for columns on any
        // scale.
        EXPECT_LE(std::fabs(mean), 1e-6 * std::sqrt(squares / (kVolumes - 1))) << column.name;
    }
}

TEST(ConfoundColumnsTest, FirstRowNotAvailableIsFilledWithZeroOrTheNextValue) {
    const TsvTable table = TsvTable::parse("d\tfd\nn/a\tn/a\n2\t0.1\n4\t0.9\n", "c.tsv");
    // With zero fill the column is 0, 2, 4 with mean 2, giving -2, 0, 2; with next fill it is 2,
    // 2, 4 with mean 8/3.
    const auto zero = confoundColumns({{"cols", "d"}}, table, 3, NaFill::zero);
    EXPECT_EQ(zero.at(0).values, (std::vector<double>{-2.0, 0.0, 2.0}));
    const auto next = confoundColumns({{"cols", "d"}}, table, 3, NaFill::next);
    EXPECT_EQ(next.at(0).values,
              (std::vector<double>{2.0 - 8.0 / 3, 2.0 - 8.0 / 3, 4.0 - 8.0 / 3}));
    EXPECT_EQ(naFillName(parseNaFill("next")), "next");
}

TEST(ConfoundColumnsTest, ScrubbingAddsASpikePerVolumeOverEitherLimit) {
    const TsvTable table = TsvTable::parse(
        "framewise_displacement\tstd_dvars\nn/a\tn/a\n0.1\t1.0\n0.7\t1.0\n0.2\t2.0\n0.3\t1.2\n",
        "c.tsv");
    // Limits are 0.5 for framewise_displacement and 1.5 for std_dvars: volume 2 (0.7) and volume 3
    // (2.0) exceed one each, counted from 0, and the zero-filled first row exceeds neither.
    const auto columns = confoundColumns({{"scrub", "0.5,1.5"}}, table, 5, NaFill::zero);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].name, "spike_2");
    EXPECT_EQ(columns[1].name, "spike_3");
    EXPECT_EQ(columns[0].set, "scrub=0.5,1.5");
    // A spike is 1 at its volume and 0 elsewhere, minus its mean of 1/5: 0.8 and -0.2.
    const double expected[] = {-0.2, -0.2, -0.2, 0.8, -0.2};
    for (int t = 0; t < 5; ++t) EXPECT_NEAR(columns[1].values[t], expected[t], 1e-15) << t;
}

TEST(ConfoundColumnsTest, ErrorsNameFileColumnAndRow) {
    const struct {
        const char* text;
        const char* set;
        const char* option;
        NaFill fill;
        const char* message;
    } cases[] = {
        {"a\n1\n2\n", "cols", "a", NaFill::zero,
         "c.tsv: 2 rows of confounds, the run has 3 volumes; expected one row per volume"},
        {"a\n1\nn/a\n2\n", "cols", "a", NaFill::zero,
         "c.tsv: column \"a\", line 3: n/a; only the first volume may lack a value"},
        {"a\nn/a\nn/a\n2\n", "cols", "a", NaFill::next,
         "c.tsv: column \"a\", line 3: n/a; only the first volume may lack a value"},
        {"a\n1\nx\n2\n", "cols", "a", NaFill::zero,
         "c.tsv: column \"a\", line 3: expected a number or n/a, found \"x\""},
        {"a\n1\n2\n3\n", "cols", "b", NaFill::zero, "c.tsv: no column \"b\", which cols=b needs"},
        {"a\n1\n2\n3\n", "cols", "b*", NaFill::zero,
         "c.tsv: no column starting with \"b\", which cols=b* needs"},
        {"trans_x\n1\n2\n3\n", "motion", "basic", NaFill::zero,
         "c.tsv: no column \"trans_y\", which motion=basic needs"},
        {"a\n1\n2\n3\n", "high_pass", "", NaFill::zero,
         "c.tsv: no column starting with \"cosine\", which high_pass needs"},
        {"a_comp_cor_00\n1\n2\n3\n", "compcor", "anat_combined:2", NaFill::zero,
         "c.tsv: compcor=anat_combined:2 asks for 2 \"a_comp_cor_XX\" columns, the file has 1"},
        {"a\n1\n2\n3\n", "compcor", "temporal:all", NaFill::zero,
         "c.tsv: compcor=temporal:all asks for the \"t_comp_cor_XX\" columns, the file has 0"},
        {"std_dvars\n1\n2\n3\n", "scrub", "0.5,1.5", NaFill::zero,
         "c.tsv: no column \"framewise_displacement\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // Every case declares 3 volumes, so the two-row table in the first case fails the row
            // count.
            confoundColumns({{c.set, c.option}}, TsvTable::parse(c.text, "c.tsv"), 3, c.fill);
            ADD_FAILURE() << "no exception";
        } catch (const DesignError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace host::design
