// The profile at start-up: one process holds the folder, every other copy of the game reads and
// never writes; damaged files are kept aside each under its own name; temporary files of
// earlier runs are cleared; and the player is told what start-up found.
#include "frontend/menu.h"
#include "tests/frontend/profile_files.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace profile_files;

namespace {

// Holds whatever lock a test took and lets it go, also when an assertion stops the test early.
class ProfileOpenFolder : public ProfileFolder {
protected:
    PlatformLock first{}, second{};
    void TearDown() override
    {
        PlatformLockRelease(first);
        PlatformLockRelease(second);
        ProfileFolder::TearDown();
    }
    ProfileOpenResult Open(Profile &out, PlatformLock &lock) const
    {
        ProfileDefaults(out);
        return ProfileOpen(out, P.c_str(), lock);
    }
    // Every file in the folder but the lock, with its bytes.
    std::vector<std::pair<std::string, Bytes>> Contents() const
    {
        std::vector<std::pair<std::string, Bytes>> files;
        for (const std::string &name : Names(dir))
            if (name != "profile.dat.lock") files.push_back({name, ReadBack(dir + "/" + name)});
        return files;
    }
};

Bytes Damaged(unsigned char mark)
{
    Bytes bytes = Encode(Rich());
    bytes[40] ^= mark;   // a payload byte: the checksum no longer matches
    return bytes;
}

}   // namespace

// [SECTION] One writer

// The second copy of the game loads the same progress but changes nothing on disk: neither the
// damaged journal the first one would keep aside nor the journal's erase it would finish.
TEST_F(ProfileOpenFolder, ASecondCopyReadsTheProfileAndWritesNothing)
{
    Profile erased = Rich();
    ProfileResetProgress(erased);
    Put("", Rich());
    Put(".bak", Rich());
    Profile mine;
    ProfileOpenResult held = Open(mine, first);
    ASSERT_TRUE(held.writable);
    EXPECT_EQ(held.notice, PROFILE_NOTICE_NONE);

    struct Behind {
        const char *label;
        Bytes journal;      // put at P + ".reset" behind the first copy's back
        Profile expected;   // what the second copy loads
    };
    const Behind cases[] = {{"a damaged journal", Damaged(2), Rich()}, {"an erase to finish", Encode(erased), erased}};
    for (const Behind &c : cases) {
        Put(".reset", c.journal);
        const auto before = Contents();
        Profile theirs;
        ProfileOpenResult other = Open(theirs, second);
        EXPECT_FALSE(other.writable) << c.label;
        EXPECT_EQ(other.notice, PROFILE_NOTICE_SECOND_COPY) << c.label;
        EXPECT_TRUE(ProfileEqual(theirs, c.expected)) << c.label;
        EXPECT_EQ(Contents(), before) << c.label;
        EXPECT_FALSE(second.held) << c.label;
    }

    // Once the first copy ends, the next one takes the folder over and finishes the erase.
    PlatformLockRelease(first);
    Profile next;
    ProfileOpenResult later = Open(next, second);
    EXPECT_TRUE(later.writable);
    EXPECT_EQ(later.notice, PROFILE_NOTICE_NONE);
    EXPECT_TRUE(ProfileEqual(next, erased));
    EXPECT_FALSE(Has(".reset"));
}

TEST_F(ProfileOpenFolder, TheFolderLockIsHeldByOneProcessAtATime)
{
    EXPECT_EQ(ProfileLockFolder(first, P.c_str()), PLATFORM_LOCK_HELD);
    EXPECT_TRUE(Has(".lock"));
    EXPECT_EQ(ProfileLockFolder(second, P.c_str()), PLATFORM_LOCK_BUSY);
    EXPECT_EQ(ProfileLockFolder(first, P.c_str()), PLATFORM_LOCK_HELD);   // taking it again is fine
    PlatformLockRelease(first);
    EXPECT_EQ(ProfileLockFolder(second, P.c_str()), PLATFORM_LOCK_HELD);
}

// [SECTION] Damaged files kept aside

// Each damaged file keeps its own name; the same bytes are kept once; past the limit a damaged
// file is removed with one line and saving carries on.
TEST_F(ProfileOpenFolder, EveryDamagedFileIsKeptUnderItsOwnName)
{
    std::vector<Bytes> kept;
    for (unsigned char mark = 1; mark <= PROFILE_KEPT_ASIDE_LIMIT; mark++) {
        Put("", Damaged(mark));
        Put(".bak", Rich());
        Profile p;
        ProfileLoadInfo info;
        ASSERT_TRUE(Load(p, &info)) << (int)mark;
        EXPECT_EQ(info.keptAside, 1) << (int)mark;
        EXPECT_TRUE(info.writable) << (int)mark;
        kept.push_back(Damaged(mark));
        // Damaged twice over with bytes kept already: nothing new is kept.
        Put("", Damaged(mark));
        ASSERT_TRUE(Load(p, &info)) << (int)mark;
        EXPECT_FALSE(Has(""));
    }
    EXPECT_EQ(Get(".corrupt"), kept[0]);
    for (int slot = 1; slot < PROFILE_KEPT_ASIDE_LIMIT; slot++)
        EXPECT_EQ(Get(".corrupt" + std::to_string(slot + 1)), kept[(size_t)slot]) << slot;

    Put("", Damaged(0x80));
    Profile p;
    ProfileLoadInfo info;
    LogCapture log;
    ASSERT_TRUE(Load(p, &info));
    EXPECT_TRUE(info.writable);
    EXPECT_EQ(info.keptAside, 0);
    EXPECT_EQ(log.count(LOG_WARNING), 1);
    EXPECT_FALSE(Has(""));
    EXPECT_FALSE(Has(".corrupt" + std::to_string(PROFILE_KEPT_ASIDE_LIMIT + 1)));
    for (int slot = 1; slot < PROFILE_KEPT_ASIDE_LIMIT; slot++)
        EXPECT_EQ(Get(".corrupt" + std::to_string(slot + 1)), kept[(size_t)slot]) << slot;
    EXPECT_TRUE(ProfileSave(Later(), P.c_str()));
}

// A damaged journal and a damaged main file in the same load each keep their own bytes.
TEST_F(ProfileOpenFolder, TwoDamagedFilesInOneLoadAreBothKept)
{
    Put(".reset", Damaged(4));
    Put("", Damaged(8));
    Put(".bak", Rich());
    Profile p;
    ProfileLoadInfo info;
    ASSERT_TRUE(Load(p, &info));
    EXPECT_EQ(info.keptAside, 2);
    EXPECT_EQ(Get(".reset.corrupt"), Damaged(4));
    EXPECT_EQ(Get(".corrupt"), Damaged(8));
}

// [SECTION] Temporary files

// Taking the folder clears the temporary files a crashed save left, and only those: a name of
// the pattern that is not a plain file of the game's stays untouched.
TEST_F(ProfileOpenFolder, TakingTheFolderRemovesOnlyStaleTemporaryFiles)
{
    const char *stale[] = {".tmp", ".tmp.0000abcd", ".tmp.7fffffff"};
    const char *other[] = {".tmpx", ".tmp.123", ".tmp.0000abcg", ".tmp.0000abcd.bak", ".corrupt"};
    for (const char *suffix : stale) Put(suffix, Bytes(9, 1));
    for (const char *suffix : other) Put(suffix, Bytes(9, 2));
    Put("", Rich());
    ASSERT_EQ(ProfileLockFolder(first, P.c_str()), PLATFORM_LOCK_HELD);
    for (const char *suffix : stale) EXPECT_FALSE(Has(suffix)) << suffix;
    for (const char *suffix : other) EXPECT_EQ(Get(suffix), Bytes(9, 2)) << suffix;
    EXPECT_EQ(Get(""), Encode(Rich()));
}

// A plain file under the process's own temporary name is a save of its own that stopped
// part-way: the next save clears it and goes on.
TEST_F(ProfileOpenFolder, ASaveClearsItsOwnUnfinishedTemporaryFile)
{
    char own[32];
    snprintf(own, sizeof(own), ".tmp.%08x", (unsigned)PlatformProcessId());
    Put(own, Bytes(7, 3));
    ASSERT_TRUE(ProfileSave(Rich(), P.c_str()));
    EXPECT_FALSE(Has(own));
    EXPECT_EQ(Get(""), Encode(Rich()));
}

// [SECTION] What the player is told

struct NoticeCase {
    const char *label;
    std::vector<std::pair<std::string, Bytes>> files;   // suffix of P and contents
    ProfileNotice notice;
    bool writable;
    bool saysNotSaved;   // the main menu's headline says progress is not being saved
};

TEST_F(ProfileOpenFolder, StartUpSaysWhenProgressIsNotSavedOrStartsAgain)
{
    Bytes newer = Encode(Rich());
    newer[8] = 7;
    const NoticeCase cases[] = {
        {"a fresh install", {}, PROFILE_NOTICE_NONE, true, false},
        {"a profile", {{"", Encode(Rich())}}, PROFILE_NOTICE_NONE, true, false},
        {"damaged, the backup loads", {{"", Damaged(1)}, {".bak", Encode(Rich())}}, PROFILE_NOTICE_NONE, true, false},
        {"damaged, no backup", {{"", Damaged(1)}}, PROFILE_NOTICE_RESTARTED, true, false},
        {"damaged, the backup too", {{"", Damaged(1)}, {".bak", Damaged(2)}}, PROFILE_NOTICE_RESTARTED, true, false},
        {"from a newer game", {{"", newer}}, PROFILE_NOTICE_NEWER, false, true},
    };
    for (const NoticeCase &c : cases) {
        std::error_code ignored;
        fs::remove_all(FromUtf8(dir), ignored);
        for (const auto &file : c.files) Put(file.first, file.second);
        Profile p;
        ProfileOpenResult opened = Open(p, first);
        PlatformLockRelease(first);
        EXPECT_EQ(opened.notice, c.notice) << c.label;
        EXPECT_EQ(opened.writable, c.writable) << c.label;
        const char *headline = nullptr, *reason = nullptr;
        EXPECT_EQ(MenuNoticeText(opened.notice, &headline, &reason), c.notice != PROFILE_NOTICE_NONE) << c.label;
        if (c.notice == PROFILE_NOTICE_NONE) continue;
        ASSERT_TRUE(headline && reason) << c.label;
        EXPECT_EQ(std::string(headline) == "Прогресс не сохраняется", c.saysNotSaved) << c.label;
    }

    // A folder that is a file, and no folder at all: nothing is saved and the player is told.
    fs::remove_all(FromUtf8(dir));
    WriteRaw(dir, Bytes(3, 0));
    Profile p;
    ProfileOpenResult blocked = Open(p, first);
    EXPECT_EQ(blocked.notice, PROFILE_NOTICE_NO_FOLDER);
    EXPECT_FALSE(blocked.writable);
    ProfileOpenResult none = ProfileOpen(p, nullptr, second);
    EXPECT_EQ(none.notice, PROFILE_NOTICE_NO_FOLDER);
    EXPECT_FALSE(none.writable);
    const char *headline = nullptr;
    ASSERT_TRUE(MenuNoticeText(PROFILE_NOTICE_NO_FOLDER, &headline, nullptr));
    EXPECT_STREQ(headline, "Прогресс не сохраняется");
    ASSERT_TRUE(MenuNoticeText(PROFILE_NOTICE_SECOND_COPY, &headline, nullptr));
    EXPECT_STREQ(headline, "Прогресс не сохраняется");
    EXPECT_FALSE(MenuNoticeText(PROFILE_NOTICE_RESTARTED + 1, &headline, nullptr));
    EXPECT_EQ(headline, nullptr);
}
