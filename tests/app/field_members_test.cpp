// Field's member lists: every record of a run, and the records its heap holds, name each of their
// members once. A member added to any of them without its entry in the list fails here, and with
// it the consistency check, the soak and the replay hash would miss it.
#include "app/field.h"
#include "common/members.h"

#include <gtest/gtest.h>

#include <memory>

TEST(FieldMembers, EveryRecordListsEachMemberOnce)
{
    auto field = std::make_unique<Field>();
    char where[200] = "";
    EXPECT_TRUE(MembersListedOnce(*field, where, sizeof(where), "field")) << where;
    SoilCell cell{};
    EXPECT_TRUE(MembersListedOnce(cell, where, sizeof(where), "soil cell")) << where;
    EyeCoin eye{};
    EXPECT_TRUE(MembersListedOnce(eye, where, sizeof(where), "eye")) << where;
}
