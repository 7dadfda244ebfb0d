// BIDS names taken apart and put together, the entity names filter files use, and participant
// labels given with or without "sub-".

#include "host/bids/bids_name.h"

#include <gtest/gtest.h>

namespace host::bids {
namespace {

// get returns an empty optional for an entity the name lacks. with and without return new names.
// with on an entity already present replaces its value in the same position, so desc-brain stays
// before the suffix. prefix drops the suffix and the extension.
TEST(BidsName, ReadsEntitiesSuffixAndExtensionAndWritesThemBack) {
    const auto name =
        parseBidsName("sub-01_ses-2_task-nback_run-1_space-T1w_desc-preproc_bold.nii.gz");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->get("ses"), "2");
    EXPECT_EQ(name->get("space"), "T1w");
    EXPECT_EQ(name->get("echo"), std::nullopt);
    EXPECT_EQ(name->suffix, "bold");
    EXPECT_EQ(name->extension, ".nii.gz");
    EXPECT_EQ(name->fileName(), "sub-01_ses-2_task-nback_run-1_space-T1w_desc-preproc_bold.nii.gz");
    // After desc is removed, the new stat entity follows space.
    const BidsName output = name->without({"desc"}).with("stat", "F");
    EXPECT_EQ(output.prefix(), "sub-01_ses-2_task-nback_run-1_space-T1w_stat-F");
    EXPECT_EQ(name->with("desc", "brain").prefix(),
              "sub-01_ses-2_task-nback_run-1_space-T1w_desc-brain");
}

TEST(BidsName, RefusesNamesThatAreNotEntitiesAndASuffix) {
    // Refused, in order: an entity after the suffix, no suffix, a trailing "_", a "-" inside a
    // value, a repeated entity, a space in a value, an empty first part and an empty part between
    // two "_".
    for (const char* text : {"sub-01_task-a_run-1_bold_extra-1.nii", "sub-01.nii", "sub-01_",
                             "sub-01_task-a-b_bold.nii", "sub-01_sub-02_bold.nii",
                             "sub-0 1_bold.nii", "_bold.nii", "sub-01__bold.nii"}) {
        EXPECT_FALSE(parseBidsName(text)) << text;
    }
    // A name without any entity is accepted, and the whole stem becomes its suffix.
    const auto bare = parseBidsName("participants.tsv");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->entities.empty());
    EXPECT_EQ(bare->suffix, "participants");
}

// Long entity names map to their keys, keys map to themselves, and an unknown name gives an empty
// optional. Only an exact leading "sub-" is stripped from a label.
TEST(BidsName, KnowsLongEntityNamesAndParticipantLabels) {
    EXPECT_EQ(entityKey("subject"), "sub");
    EXPECT_EQ(entityKey("session"), "ses");
    EXPECT_EQ(entityKey("acquisition"), "acq");
    EXPECT_EQ(entityKey("run"), "run");
    EXPECT_EQ(entityKey("echo"), "echo");
    EXPECT_EQ(entityKey("space"), "space");
    EXPECT_EQ(entityKey("sub"), "sub");
    EXPECT_EQ(entityKey("colour"), std::nullopt);
    EXPECT_EQ(participantLabel("sub-01"), "01");
    EXPECT_EQ(participantLabel("01"), "01");
    EXPECT_EQ(participantLabel("subject01"), "subject01");
}

}  // namespace
}  // namespace host::bids
