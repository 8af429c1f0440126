// Member lists: the brace count of members, the check that a list names every member once, and
// the walk that the consistency check, the soak and the replay hash share.
#include "common/members.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Small records with what real ones hold: arrays, nested records, padding, flags, a pointer.
struct Inner {
    float a;
    int32_t b[3];
};
struct Outer {
    uint8_t flag;          // padding follows
    double value;
    Inner inner[2];
    Vector3 where;
    bool done;
    float *storage;
};

// A list that is right, and lists that each get one thing wrong.
enum class Mistake { NONE, MISSING, TWICE, ORDER, NESTED_MISSING };
Mistake mistake = Mistake::NONE;

template <RecordOf<Inner> R, typename V> void VisitMembers(R &r, V &v)
{
    v(r.a, "a");
    if (mistake != Mistake::NESTED_MISSING) v(r.b, {"b", 0, 9});
}

template <RecordOf<Outer> R, typename V> void VisitMembers(R &r, V &v)
{
    if (mistake == Mistake::ORDER) {
        v(r.value, "value");
        v(r.flag, "flag");
    } else {
        v(r.flag, "flag");
        v(r.value, "value");
    }
    v(r.inner, {"inner", MEMBER_HOST});
    if (mistake == Mistake::TWICE) v(r.inner, "inner");
    else v(r.where, "where");
    if (mistake != Mistake::MISSING) v(r.done, "done");
    v.Handle(r.storage, "storage");
}

struct WithArray {
    float x[4];
};
struct WithNested {
    Vector3 a, b;
    float c;
};
struct Padded {
    uint8_t a;
    double b;
    uint8_t c;
};

TEST(MemberArity, CountsMembersNotElementsOrPadding)
{
    EXPECT_EQ(MemberArity<WithArray>(), 1u);
    EXPECT_EQ(MemberArity<WithNested>(), 3u);
    EXPECT_EQ(MemberArity<Padded>(), 3u);
    EXPECT_EQ(MemberArity<Inner>(), 2u);
    EXPECT_EQ(MemberArity<Outer>(), 6u);
    EXPECT_EQ(MemberArity<Camera3D>(), 5u);
}

// Each kind of mistake in a list is caught and the record named; the right list passes.
TEST(MembersListedOnce, CatchesEveryKindOfMistake)
{
    struct Case {
        Mistake mistake;
        const char *where;
    };
    const Case cases[] = {
        {Mistake::NONE, ""},
        {Mistake::MISSING, "outer: 5 of 6 members listed"},
        {Mistake::TWICE, "outer: members listed out of order or twice"},
        {Mistake::ORDER, "outer: members listed out of order or twice"},
        {Mistake::NESTED_MISSING, "outer.inner: 1 of 2 members listed"},
    };
    Outer record{};
    for (const Case &c : cases) {
        mistake = c.mistake;
        char where[120] = "";
        EXPECT_EQ(MembersListedOnce(record, where, sizeof(where), "outer"), c.mistake == Mistake::NONE);
        EXPECT_STREQ(where, c.where);
    }
    mistake = Mistake::NONE;
}

// The walk reaches every scalar in list order with its path, hands arrays of scalars over whole,
// carries the host's mark down into nested records, and never follows a handle.
struct Seen {
    std::string path;
    size_t count;
    MemberKind kind;
    bool bounded;
};

struct SeenLeaf {
    std::vector<Seen> seen;
    template <typename T> void operator()(T *, size_t count, const MemberInfo &info, MemberKind kind, MemberPath &path)
    {
        char text[80];
        path.Format(text, sizeof(text));
        seen.push_back({text, count, kind, info.bounded});
    }
};

TEST(MembersWalk, ReachesEveryScalarWithItsPathAndKind)
{
    SeenLeaf leaf;
    Outer record{};
    MembersWalk(record, leaf, "o");
    const Seen expected[] = {
        {"o.flag", 1, MEMBER_STATE, false},          {"o.value", 1, MEMBER_STATE, false},
        {"o.inner[0].a", 1, MEMBER_HOST, false},     {"o.inner[0].b", 3, MEMBER_HOST, true},
        {"o.inner[1].a", 1, MEMBER_HOST, false},     {"o.inner[1].b", 3, MEMBER_HOST, true},
        {"o.where.x", 1, MEMBER_STATE, false},       {"o.where.y", 1, MEMBER_STATE, false},
        {"o.where.z", 1, MEMBER_STATE, false},       {"o.done", 1, MEMBER_STATE, false},
    };
    ASSERT_EQ(leaf.seen.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < leaf.seen.size(); i++) {
        EXPECT_EQ(leaf.seen[i].path, expected[i].path) << i;
        EXPECT_EQ(leaf.seen[i].count, expected[i].count) << expected[i].path;
        EXPECT_EQ(leaf.seen[i].kind, expected[i].kind) << expected[i].path;
        EXPECT_EQ(leaf.seen[i].bounded, expected[i].bounded) << expected[i].path;
    }
}

TEST(MembersFinite, NamesTheFirstValueThatIsNotFinite)
{
    Outer record{};
    char where[80];
    EXPECT_TRUE(MembersFinite(record, where, sizeof(where), "o"));
    EXPECT_STREQ(where, "");
    record.inner[1].a = INFINITY;
    record.where.y = NAN;
    EXPECT_FALSE(MembersFinite(record, where, sizeof(where), "o"));
    EXPECT_STREQ(where, "o.inner[1].a");
    record.inner[1].a = 0.0f;
    EXPECT_FALSE(MembersFinite(record, where, sizeof(where)));
    EXPECT_STREQ(where, "where.y");
}

}  // namespace
