#pragma once
// A model as researchers name it: sets of regressors joined by "+", with the confound strategies
// named as nilearn's confound loading names them.
//
//   task                              one column per condition of the events
//   none                              nothing but the constant (alone only)
//   motion[=basic|power2|derivatives|full]   trans_x ... rot_z: 6, 12, 12 or 24 columns (full)
//   wm_csf[=basic|power2|derivatives|full]   csf, white_matter: 2, 4, 4 or 8 columns (basic)
//   global_signal[=basic|power2|derivatives|full]   1, 2, 2 or 4 columns (basic)
//   high_pass                         the cosine basis (cosineXX)
//   compcor=anat_combined|anat_separated|temporal[:K|:all]   a_comp_cor / c_ and w_comp_cor /
//                                     t_comp_cor columns, the first K of each (needs high_pass)
//   scrub[=FD,DVARS]                  a spike column per volume whose framewise displacement
//                                     exceeds FD mm or whose std_dvars exceeds DVARS (0.5, 1.5)
//   non_steady_state                  the non_steady_state_outlierXX columns
//   cols=NAME,...                     columns by exact name, or every column starting with P
//                                     for P*
//   simple, scrubbing, compcor        nilearn's presets: motion=full+wm_csf=basic+high_pass;
//                                     motion=full+wm_csf=full+high_pass+scrub=0.2,3;
//                                     motion=full+high_pass+compcor=anat_combined:all

#include <string>
#include <vector>

namespace host::design {

// One confound set of a model, its option filled in with the default when none was given.
struct ConfoundSet {
    std::string name;    // "motion", "wm_csf", "global_signal", "high_pass", "compcor", "scrub",
                         // "non_steady_state", "cols"
    std::string option;  // e.g. "full", "anat_combined:5", "0.5,1.5", "trans_x,rot_*"; may be empty

    std::string text() const { return option.empty() ? name : name + "=" + option; }
    bool operator==(const ConfoundSet&) const = default;
};

struct ModelExpression {
    std::string text;  // as given
    bool task = false;
    std::vector<ConfoundSet> confounds;  // in the order given, each once
};

// Parses a model expression; `option` (e.g. "--model2") names it in messages. Throws DesignError
// for an empty term, an unknown set or option, "none" joined to anything, compcor without
// high_pass, and scrub limits that are not positive numbers.
ModelExpression parseModelExpression(const std::string& text, const std::string& option);

// The names of the sets, for messages and help.
inline constexpr const char* kModelSets =
    "task, none, motion, wm_csf, global_signal, high_pass, compcor, scrub, non_steady_state, "
    "cols, and the presets simple, scrubbing, compcor";

}  // namespace host::design
