/*
 * Tests `parseModelExpression`, which splits a `+`-joined expression into a task flag and confound
 * sets with their defaults and presets expanded. `setsOf` prints the result back as text so each
 * case compares one string. Faults throw DesignError, whose message starts with the option label
 * and the expression, followed by the specific complaint. Both tests are table-driven and name the
 * failing expression through the stream or SCOPED_TRACE.
 */
#include "host/design/model_expression.h"

#include <gtest/gtest.h>

#include "host/design/design_error.h"

namespace host::design {
namespace {

// Puts "task" first whenever the flag is set, then each set's `text()` joined by spaces. So
// "motion=basic+task" prints as "task motion=basic", and "none" prints as the empty string.
std::string setsOf(const ModelExpression& model) {
    std::string text = model.task ? "task" : "";
    for (const ConfoundSet& set : model.confounds) text += (text.empty() ? "" : " ") + set.text();
    return text;
}

// Repeated sets merge in first-appearance order. In the last case, "simple" expands to
// motion=full, wm_csf=basic and high_pass; motion and high_pass are already present, so only
// wm_csf=basic is appended. The result is "task motion=full high_pass wm_csf=basic". A bare
// "compcor" is the preset, not the set.
TEST(ModelExpressionTest, SetsWithTheirDefaultsAndPresets) {
    const struct {
        const char* expression;
        const char* sets;
    } cases[] = {
        {"task", "task"},
        {"none", ""},
        {"task+motion", "task motion=full"},
        {"motion=basic+task+wm_csf+global_signal",
         "task motion=basic wm_csf=basic global_signal=basic"},
        {"task+compcor=temporal:5+high_pass", "task compcor=temporal:5 high_pass"},
        {"compcor=anat_separated+high_pass", "compcor=anat_separated:all high_pass"},
        {"task+scrub", "task scrub=0.5,1.5"},
        {"scrub=0.2,3+non_steady_state", "scrub=0.2,3 non_steady_state"},
        {"cols=trans_x,rot_*", "cols=trans_x,rot_*"},
        {"task+simple", "task motion=full wm_csf=basic high_pass"},
        {"scrubbing", "motion=full wm_csf=full high_pass scrub=0.2,3"},
        {"compcor+task", "task motion=full high_pass compcor=anat_combined:all"},
        {"task+motion+motion=full+high_pass+simple", "task motion=full high_pass wm_csf=basic"},
    };
    for (const auto& c : cases) {
        // The label "--model2" is passed only so that it can appear at the start of error
        // messages.
        EXPECT_EQ(setsOf(parseModelExpression(c.expression, "--model2")), c.sets) << c.expression;
    }
}

// Messages are the label, a space, the expression, a colon, then the fault. An empty expression
// therefore yields "--model2 : ". Faults inside one term repeat that term before the explanation,
// as in "motion=all: expected ...".
TEST(ModelExpressionTest, ErrorsNameTheOptionTheExpressionAndTheFault) {
    const struct {
        const char* expression;
        const char* message;
    } cases[] = {
        {"", "--model2 : empty term; sets are joined by a single +"},
        {"task++motion", "--model2 task++motion: empty term; sets are joined by a single +"},
        {"task+motoin",
         "--model2 task+motoin: unknown set \"motoin\"; the sets are task, none, motion, wm_csf, "
         "global_signal, high_pass, compcor, scrub, non_steady_state, cols, and the presets "
         "simple, scrubbing, compcor"},
        {"motion=all",
         "--model2 motion=all: motion=all: expected basic, power2, derivatives or full"},
        {"none+task", "--model2 none+task: \"none\" is the constant alone and joins no other set"},
        {"task=1", "--model2 task=1: \"task\" takes no option"},
        {"high_pass=128", "--model2 high_pass=128: \"high_pass\" takes no option"},
        {"compcor=anat_combined:5",
         "--model2 compcor=anat_combined:5: compcor needs high_pass in the same model (the CompCor "
         "components are computed from high-pass filtered data); add +high_pass"},
        {"compcor=anatomical:5+high_pass",
         "--model2 compcor=anatomical:5+high_pass: compcor=anatomical:5: expected anat_combined, "
         "anat_separated or temporal, then :K (a number of components) or :all"},
        {"compcor=temporal:0+high_pass",
         "--model2 compcor=temporal:0+high_pass: compcor=temporal:0: expected anat_combined, "
         "anat_separated or temporal, then :K (a number of components) or :all"},
        {"scrub=0.5",
         "--model2 scrub=0.5: scrub=0.5: expected FD,DVARS, the framewise-displacement "
         "limit in mm and the std_dvars limit, both positive, e.g. scrub=0.5,1.5"},
        {"scrub=0.5,-1",
         "--model2 scrub=0.5,-1: scrub=0.5,-1: expected FD,DVARS, the "
         "framewise-displacement limit in mm and the std_dvars limit, both "
         "positive, e.g. scrub=0.5,1.5"},
        {"cols=a,,b",
         "--model2 cols=a,,b: cols=a,,b: expected column names or prefixes P*, "
         "comma-separated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        // If nothing is thrown, ADD_FAILURE records it. An exception of another type is not caught
        // here and fails the test.
        try {
            parseModelExpression(c.expression, "--model2");
            ADD_FAILURE() << "no exception";
        } catch (const DesignError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace host::design
