// File-system layer: the operations a crash-safe save needs, on the real file system of the
// system the tests run on (Linux, or Windows under Wine).
#include "platform/platform.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Converts UTF-8 bytes to a path through u8string, so on Windows the wide path holds the same
// characters rather than bytes read in the local code page. Every name is passed through this
// before it reaches std::filesystem or fstream.
static fs::path FromUtf8(const std::string &utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The inverse of FromUtf8: copies the path's UTF-8 form byte for byte into a std::string, the form
// the layer's char* calls take and the form Names compares.
static std::string ToUtf8(const fs::path &path)
{
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// LOCALAPPDATA as the Win32 environment sees it (wide) or the POSIX one (bytes); nullopt unsets.
static void SetLocalAppData(const std::optional<std::string> &utf8)
{
#ifdef _WIN32
    // Unsetting passes an empty wide string, which _wputenv_s takes as removing the variable. On
    // Windows the "empty" case further down therefore behaves like "unset", and both expect the
    // reason "not set".
    std::wstring wide = utf8 ? FromUtf8(*utf8).wstring() : std::wstring();
    _wputenv_s(L"LOCALAPPDATA", wide.c_str());
#else
    // On POSIX an empty value stays set and is not the same as unset, so the "empty" case checks
    // that the layer also treats it as not set.
    if (utf8) setenv("LOCALAPPDATA", utf8->c_str(), 1);
    else unsetenv("LOCALAPPDATA");
#endif
}

// Captures the current value so the fixture can restore it; nullopt means the variable was absent,
// and SetLocalAppData turns that back into unset.
static std::optional<std::string> GetLocalAppData()
{
#ifdef _WIN32
    const wchar_t *value = _wgetenv(L"LOCALAPPDATA");
    if (!value) return std::nullopt;
    // The wide value goes back through a path to become UTF-8, matching the encoding
    // SetLocalAppData wrote.
    return ToUtf8(fs::path(value));
#else
    const char *value = getenv("LOCALAPPDATA");
    if (!value) return std::nullopt;
    return std::string(value);
#endif
}

// Builds a deterministic pattern: byte i is seed + 7*i cut to 8 bits. For seed 3 that is 3, 10,
// 17, and so on; at i = 36 it reaches 255, and at i = 37 it wraps to 6. Different seeds give
// different contents, so a file holding the wrong round's bytes fails the comparison.
static std::vector<unsigned char> Bytes(size_t count, unsigned char seed)
{
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; i++) bytes[i] = (unsigned char)(seed + i * 7);
    return bytes;
}

// What a reader other than the layer itself finds in the file.
static std::vector<unsigned char> ReadBack(const std::string &path)
{
    // Opened through fstream rather than the layer, so a match shows the bytes are visible to any
    // reader. A missing file yields an empty vector, which the repeated-save test uses to spot the
    // first round.
    std::ifstream in(FromUtf8(path), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes while bypassing the layer, truncating any earlier content, to plant files the layer then
// has to deal with.
static void WriteRaw(const std::string &path, const std::vector<unsigned char> &bytes)
{
    std::ofstream out(FromUtf8(path), std::ios::binary | std::ios::trunc);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

// Lists only the names, sorted, so tests can compare a whole folder regardless of iteration order;
// a leftover temporary would appear as an extra name.
static std::vector<std::string> Names(const std::string &dir)
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(FromUtf8(dir)))
        names.push_back(ToUtf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh, empty folder per test. Paths below it are joined with '/', so on Windows every
// test also runs with mixed separators, as the profile's "%s/Glorvent/profile.dat" does.
class PlatformFs : public ::testing::Test {
protected:
    // UTF-8 path of this test's own folder; every path a test uses is built on it with At.
    std::string root;

    void SetUp() override
    {
        // Test processes may run in parallel: the test's name and the clock keep folders apart.
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        long long stamp = (long long)std::chrono::steady_clock::now().time_since_epoch().count();
        fs::path base = fs::temp_directory_path() / (std::string("glorvent-fs-") + test->test_suite_name() + "-" +
                                                     test->name() + "-" + std::to_string(stamp));
        // Clears a folder left by an earlier run that happened to get the same name, so each test
        // starts empty.
        fs::remove_all(base);
        fs::create_directories(base);
        // Kept as UTF-8 so that root plus '/' plus a name can go straight to the layer's calls.
        root = ToUtf8(base);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps cleanup from throwing if a test left behind something that
        // cannot be removed.
        fs::remove_all(FromUtf8(root), ignored);
    }
    // The name is not checked, so names containing '/', such as "missing-folder/x", produce nested
    // paths.
    std::string At(const std::string &name) const { return root + "/" + name; }
};

// [SECTION] Whole-file write and read

TEST_F(PlatformFs, WrittenBytesAreInTheFileWhenTheCallReturns)
{
    std::vector<unsigned char> bytes = Bytes(140, 3);
    // ReadBack, not the layer's own read, checks that the bytes are in place as soon as the call
    // returns.
    ASSERT_TRUE(PlatformFileWriteCommitted(At("profile.dat.tmp").c_str(), bytes.data(), bytes.size()));
    EXPECT_EQ(ReadBack(At("profile.dat.tmp")), bytes);
}

// A write only ever creates its file: a file already under the name (another writer's, or one
// planted to be overwritten) keeps every byte, and the write fails with one warning.
TEST_F(PlatformFs, WriteNeverGoesIntoAFileThatIsAlreadyThere)
{
    const std::vector<unsigned char> old = Bytes(500, 9);
    WriteRaw(At("f"), old);
    // Another name of the same file, as a link planted to aim the write at it would be.
    fs::create_hard_link(FromUtf8(At("f")), FromUtf8(At("f.tmp")));
    std::vector<unsigned char> bytes = Bytes(7, 1);
    LogCapture log;
    // The first write aims at the existing file itself and the second at its other name; both must
    // refuse rather than truncate, so f keeps all 500 bytes.
    EXPECT_FALSE(PlatformFileWriteCommitted(At("f").c_str(), bytes.data(), bytes.size()));
    EXPECT_FALSE(PlatformFileWriteCommitted(At("f.tmp").c_str(), bytes.data(), bytes.size()));
    EXPECT_EQ(ReadBack(At("f")), old);
    EXPECT_EQ(log.count(LOG_WARNING), 2);
    // Exactly the two planted names remain: neither failed write left a temporary file or removed
    // a name.
    EXPECT_EQ(Names(root), (std::vector<std::string>{"f", "f.tmp"}));
}

TEST_F(PlatformFs, FailedWriteLeavesNoFileAndOneWarning)
{
    LogCapture log;
    std::vector<unsigned char> bytes = Bytes(140, 3);
    // The parent folder does not exist, so the write fails; the empty listing shows it created
    // nothing anywhere under root.
    EXPECT_FALSE(PlatformFileWriteCommitted(At("missing-folder/profile.dat.tmp").c_str(), bytes.data(), bytes.size()));
    EXPECT_TRUE(Names(root).empty());
    EXPECT_EQ(log.count(LOG_WARNING), 1);
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 is a starts-with test: the single line must begin with the layer's
    // "PLATFORM: " prefix.
    EXPECT_EQ(log.lines()[0].text.rfind("PLATFORM: ", 0), 0u) << log.lines()[0].text;
}

// One read case: the file's size, the capacity passed to the read, and whether the read should
// succeed.
struct ReadCase {
    size_t fileBytes;
    size_t capacity;
    bool ok;
};

TEST_F(PlatformFs, ReadAcceptsFilesThatFitAndRejectsLongerOnes)
{
    // Checks the boundaries: 140 bytes into 140 fits, 141 does not, and a capacity of 0 accepts
    // only an empty file.
    const ReadCase cases[] = {
        {0, 140, true}, {20, 140, true}, {139, 140, true}, {140, 140, true},
        {141, 140, false}, {1000, 140, false}, {1, 0, false}, {0, 0, true},
    };
    for (const ReadCase &c : cases) {
        std::vector<unsigned char> bytes = Bytes(c.fileBytes, 5);
        WriteRaw(At("f"), bytes);
        unsigned char buffer[200];
        // The 0xEE fill marks every byte the read did not write. The buffer holds 200 bytes, so
        // buffer[capacity] is in range for every case, whose largest capacity is 140.
        memset(buffer, 0xEE, sizeof(buffer));
        // The 12345 sentinel shows that the call sets size on every outcome, to 0 when it fails.
        size_t size = 12345;
        LogCapture log;
        bool ok = PlatformFileRead(At("f").c_str(), buffer, c.capacity, &size);
        EXPECT_EQ(ok, c.ok) << c.fileBytes << " bytes into " << c.capacity;
        if (ok) {
            EXPECT_EQ(size, c.fileBytes);
            EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + size), bytes);
            // A successful read writes nothing to the log.
            EXPECT_EQ(log.lines().size(), 0u);
        } else {
            EXPECT_EQ(size, 0u) << c.fileBytes << " bytes into " << c.capacity;
            EXPECT_EQ(log.count(LOG_WARNING), 1);
        }
        // Nothing beyond the capacity is touched, whatever the file holds.
        EXPECT_EQ(buffer[c.capacity], 0xEE) << c.fileBytes << " bytes into " << c.capacity;
    }
}

TEST_F(PlatformFs, ReadingAMissingFileIsAnInfoLineNotAWarning)
{
    LogCapture log;
    unsigned char buffer[16];
    size_t size = 99;
    // A missing file and a file under a missing folder both count as missing: two info lines and
    // no warning between them.
    EXPECT_FALSE(PlatformFileRead(At("profile.dat.reset").c_str(), buffer, sizeof(buffer), &size));
    EXPECT_FALSE(PlatformFileRead(At("no-folder/profile.dat").c_str(), buffer, sizeof(buffer), &size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(log.count(LOG_INFO), 2);
    EXPECT_EQ(log.count(LOG_WARNING), 0);
}

// The reader tells a missing file from one it could not read and from one that is too long,
// and hands over the first bytes of the long one so its header can still be recognised.
TEST_F(PlatformFs, CheckedReadSaysWhyAFileWasNotRead)
{
    std::vector<unsigned char> bytes = Bytes(300, 8);
    WriteRaw(At("long"), bytes);
    WriteRaw(At("short"), Bytes(20, 8));
    fs::create_directory(FromUtf8(At("folder")));
    unsigned char buffer[141];
    size_t size = 99;
    // A 300-byte file read into 141 bytes reports too long, yet it fills the whole buffer with the
    // file's first 141 bytes and sets size to 141.
    EXPECT_EQ(PlatformFileReadChecked(At("long").c_str(), buffer, sizeof(buffer), &size), PLATFORM_READ_TOO_LONG);
    EXPECT_EQ(size, sizeof(buffer));
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + sizeof(buffer)),
              std::vector<unsigned char>(bytes.begin(), bytes.begin() + sizeof(buffer)));
    EXPECT_EQ(PlatformFileReadChecked(At("short").c_str(), buffer, sizeof(buffer), &size), PLATFORM_READ_OK);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(PlatformFileReadChecked(At("missing").c_str(), buffer, sizeof(buffer), &size), PLATFORM_READ_MISSING);
    EXPECT_EQ(size, 0u);
    // Capture starts here so the warning count covers only the folder case; the missing-file call
    // above must not be counted.
    LogCapture log;
    // A folder is neither missing nor too long: it is a read error, the only outcome here that
    // warns.
    EXPECT_EQ(PlatformFileReadChecked(At("folder").c_str(), buffer, sizeof(buffer), &size), PLATFORM_READ_ERROR);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(log.count(LOG_WARNING), 1);
}

// [SECTION] Atomic replace

TEST_F(PlatformFs, ReplaceSwapsInTheNewFileOverAnExistingOne)
{
    WriteRaw(At("profile.dat"), Bytes(300, 1));
    std::vector<unsigned char> fresh = Bytes(140, 2);
    ASSERT_TRUE(PlatformFileWriteCommitted(At("profile.dat.tmp").c_str(), fresh.data(), fresh.size()));
    // The result must be COMMITTED, not merely UNCOMMITTED: in an ordinary folder the rename is
    // expected to be made durable as well.
    ASSERT_EQ(PlatformFileReplace(At("profile.dat.tmp").c_str(), At("profile.dat").c_str()),
              PLATFORM_CHANGE_COMMITTED);
    EXPECT_EQ(ReadBack(At("profile.dat")), fresh);
    // Only the target name remains, so the temporary was moved and not copied.
    EXPECT_EQ(Names(root), std::vector<std::string>{"profile.dat"});
}

TEST_F(PlatformFs, ReplaceCreatesAMissingTarget)
{
    std::vector<unsigned char> fresh = Bytes(140, 4);
    WriteRaw(At("profile.dat.tmp"), fresh);
    ASSERT_EQ(PlatformFileReplace(At("profile.dat.tmp").c_str(), At("profile.dat").c_str()),
              PLATFORM_CHANGE_COMMITTED);
    EXPECT_EQ(ReadBack(At("profile.dat")), fresh);
    // The source name is gone after a replace onto a free name.
    EXPECT_EQ(PlatformPathQuery(At("profile.dat.tmp").c_str()), PLATFORM_PATH_MISSING);
}

TEST_F(PlatformFs, ReplaceFromAMissingSourceKeepsTheTarget)
{
    std::vector<unsigned char> old = Bytes(140, 6);
    WriteRaw(At("profile.dat"), old);
    LogCapture log;
    // A missing source fails with one warning and leaves the existing target's bytes as they were.
    EXPECT_EQ(PlatformFileReplace(At("profile.dat.tmp").c_str(), At("profile.dat").c_str()),
              PLATFORM_CHANGE_FAILED);
    EXPECT_EQ(ReadBack(At("profile.dat")), old);
    EXPECT_EQ(log.count(LOG_WARNING), 1);
}

// The whole save sequence with companions, twice over, the way a profile save uses it.
TEST_F(PlatformFs, RepeatedSavesKeepOnlyTheTargetAndItsBackup)
{
    // Three rounds. Round 0 has no profile yet, so it makes no backup. Rounds 1 and 2 first copy
    // the current profile to .bak through a fresh .tmp, then replace profile.dat with new bytes.
    for (unsigned char round = 0; round < 3; round++) {
        // Empty on the first round because profile.dat does not exist yet.
        std::vector<unsigned char> previous = ReadBack(At("profile.dat"));
        if (!previous.empty()) {
            ASSERT_TRUE(PlatformFileWriteCommitted(At("profile.dat.tmp").c_str(), previous.data(), previous.size()));
            ASSERT_EQ(PlatformFileReplace(At("profile.dat.tmp").c_str(), At("profile.dat.bak").c_str()),
                      PLATFORM_CHANGE_COMMITTED);
        }
        // The seed changes with the round, so a stale target or backup fails the comparison.
        std::vector<unsigned char> next = Bytes(140, round);
        ASSERT_TRUE(PlatformFileWriteCommitted(At("profile.dat.tmp").c_str(), next.data(), next.size()));
        ASSERT_EQ(PlatformFileReplace(At("profile.dat.tmp").c_str(), At("profile.dat").c_str()),
                  PLATFORM_CHANGE_COMMITTED);
        EXPECT_EQ(ReadBack(At("profile.dat")), next);
        if (!previous.empty()) {
            EXPECT_EQ(ReadBack(At("profile.dat.bak")), previous);
        }
    }
    // The .tmp name is written five times: once in round 0 and twice in each later round. Each
    // write only creates, so each earlier replace must have taken the name away; two names are
    // left at the end.
    EXPECT_EQ(Names(root), (std::vector<std::string>{"profile.dat", "profile.dat.bak"}));
}

// [SECTION] Moves that never replace

TEST_F(PlatformFs, MoveTakesOnlyAFreeName)
{
    const std::vector<unsigned char> damaged = Bytes(40, 5), kept = Bytes(30, 6);
    WriteRaw(At("profile.dat"), damaged);
    WriteRaw(At("profile.dat.corrupt"), kept);
    LogCapture log;
    // Unlike Replace, Move refuses a destination that is already taken: both files keep their
    // bytes, and one warning is logged.
    EXPECT_EQ(PlatformFileMove(At("profile.dat").c_str(), At("profile.dat.corrupt").c_str()), PLATFORM_CHANGE_FAILED);
    EXPECT_EQ(log.count(LOG_WARNING), 1);
    EXPECT_EQ(ReadBack(At("profile.dat")), damaged);
    EXPECT_EQ(ReadBack(At("profile.dat.corrupt")), kept);

    // To a free name the move succeeds, and the listing shows the source name is gone.
    EXPECT_EQ(PlatformFileMove(At("profile.dat").c_str(), At("profile.dat.corrupt2").c_str()), PLATFORM_CHANGE_COMMITTED);
    EXPECT_EQ(ReadBack(At("profile.dat.corrupt2")), damaged);
    EXPECT_EQ(Names(root), (std::vector<std::string>{"profile.dat.corrupt", "profile.dat.corrupt2"}));
}

// [SECTION] Plain files, listings, locks

struct PlainCase {
    const char *name;
    bool plain;
};

// Only a regular file with no other name counts as plain: removing it touches nothing else.
TEST_F(PlatformFs, PlainMeansARegularFileWithOneName)
{
    WriteRaw(At("file"), Bytes(3, 0));
    WriteRaw(At("shared"), Bytes(3, 0));
    // A hard link gives "shared" a second name, so neither of its names counts as plain.
    fs::create_hard_link(FromUtf8(At("shared")), FromUtf8(At("other name")));
    fs::create_directory(FromUtf8(At("folder")));
    const PlainCase cases[] = {
        {"file", true}, {"shared", false}, {"other name", false}, {"folder", false}, {"nothing", false},
    };
    // The cases cover a missing path, which is not plain either.
    for (const PlainCase &c : cases) EXPECT_EQ(PlatformFileIsPlain(At(c.name).c_str()), c.plain) << c.name;
}

TEST_F(PlatformFs, AFolderListsEveryNameOnce)
{
    // Mixes a long suffixed name, a Cyrillic name and a subfolder; the listing must include
    // subfolders and give names back in UTF-8.
    const std::vector<std::string> names = {"profile.dat", "profile.dat.tmp.0000abcd", "Профиль", "sub"};
    for (const std::string &name : names) {
        if (name == "sub") fs::create_directory(FromUtf8(At(name)));
        else WriteRaw(At(name), Bytes(1, 0));
    }
    PlatformFolderScan scan;
    ASSERT_TRUE(PlatformFolderOpen(scan, root.c_str()));
    std::vector<std::string> listed;
    char name[PLATFORM_PATH_CAPACITY];
    while (PlatformFolderNext(scan, name, sizeof(name))) listed.push_back(name);
    PlatformFolderClose(scan);
    // Sorted because the test does not depend on the order in which the folder is listed.
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    // After PlatformFolderClose, Next still returns false.
    EXPECT_FALSE(PlatformFolderNext(scan, name, sizeof(name)));

    LogCapture log;
    // Opening a missing folder fails with one warning, and the scan passed in then yields nothing.
    EXPECT_FALSE(PlatformFolderOpen(scan, At("missing").c_str()));
    EXPECT_EQ(log.count(LOG_WARNING), 1);
    EXPECT_FALSE(PlatformFolderNext(scan, name, sizeof(name)));
}

// One holder at a time; the lock goes with its holder and the file stays for the next one.
TEST_F(PlatformFs, ALockHasOneHolderAtATime)
{
    // Zero-initialised so that held starts false before any acquire.
    PlatformLock a{}, b{};
    ASSERT_EQ(PlatformLockAcquire(a, At("profile.dat.lock").c_str()), PLATFORM_LOCK_HELD);
    EXPECT_TRUE(a.held);
    // A second PlatformLock on the same path is BUSY while a holds it, even within the same
    // process.
    EXPECT_EQ(PlatformLockAcquire(b, At("profile.dat.lock").c_str()), PLATFORM_LOCK_BUSY);
    EXPECT_FALSE(b.held);
    PlatformLockRelease(a);
    EXPECT_FALSE(a.held);
    EXPECT_EQ(PlatformLockAcquire(b, At("profile.dat.lock").c_str()), PLATFORM_LOCK_HELD);
    PlatformLockRelease(b);
    PlatformLockRelease(b);   // twice is harmless
    // Release leaves the lock file in place, so it is the only name in the folder.
    EXPECT_EQ(Names(root), std::vector<std::string>{"profile.dat.lock"});

    LogCapture log;
    // Both a missing parent folder and a path that is itself a folder fail, with one warning each,
    // two in all.
    EXPECT_EQ(PlatformLockAcquire(a, At("missing/profile.dat.lock").c_str()), PLATFORM_LOCK_FAILED);
    fs::create_directory(FromUtf8(At("folder")));
    EXPECT_EQ(PlatformLockAcquire(a, At("folder").c_str()), PLATFORM_LOCK_FAILED);
    EXPECT_EQ(log.count(LOG_WARNING), 2);
}

TEST_F(PlatformFs, OpenReadGivesRegularFilesOnly)
{
    const std::vector<unsigned char> bytes = Bytes(300, 8);
    WriteRaw(At("replay"), bytes);
    // The caller gets a plain FILE and closes it with fclose.
    FILE *f = PlatformFileOpenRead(At("replay").c_str());
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> got(400);
    // Asks for 400 bytes, more than the 300 written, and shrinks the vector to what came back, so
    // any extra or missing bytes would show.
    got.resize(fread(got.data(), 1, got.size(), f));
    fclose(f);
    EXPECT_EQ(got, bytes);

    fs::create_directory(FromUtf8(At("folder")));
    LogCapture log;
    EXPECT_EQ(PlatformFileOpenRead(At("folder").c_str()), nullptr);
    EXPECT_EQ(PlatformFileOpenRead(At("missing").c_str()), nullptr);
    // Both refusals log one line each; the test does not fix the level of either.
    EXPECT_EQ(log.lines().size(), 2u);
}

// [SECTION] Folders, queries and removal

TEST_F(PlatformFs, DirectoryCreateAcceptsAnExistingFolderButNotAFile)
{
    EXPECT_EQ(PlatformDirectoryCreate(At("Glorvent").c_str()), PLATFORM_CHANGE_COMMITTED);
    EXPECT_EQ(PlatformPathQuery(At("Glorvent").c_str()), PLATFORM_PATH_DIRECTORY);
    // Creating a folder that already exists is reported as COMMITTED, and so is creating the test
    // root itself.
    EXPECT_EQ(PlatformDirectoryCreate(At("Glorvent").c_str()), PLATFORM_CHANGE_COMMITTED);
    EXPECT_EQ(PlatformDirectoryCreate(root.c_str()), PLATFORM_CHANGE_COMMITTED);

    WriteRaw(At("file"), Bytes(3, 0));
    LogCapture log;
    // A file under the name makes the create fail, and the file is left as a file.
    EXPECT_EQ(PlatformDirectoryCreate(At("file").c_str()), PLATFORM_CHANGE_FAILED);
    EXPECT_EQ(PlatformPathQuery(At("file").c_str()), PLATFORM_PATH_FILE);
    EXPECT_EQ(PlatformDirectoryCreate(At("a/b").c_str()), PLATFORM_CHANGE_FAILED);   // one level at a time
    EXPECT_EQ(log.count(LOG_WARNING), 2);
}

struct QueryCase {
    const char *name;
    PlatformPathKind kind;
};

TEST_F(PlatformFs, QueryTellsFilesFoldersAndMissingPathsApart)
{
    WriteRaw(At("file"), Bytes(3, 0));
    fs::create_directory(FromUtf8(At("folder")));
    // "folder/" with a trailing slash is still a folder. A path through a missing folder, or to a
    // missing entry, is MISSING rather than ERROR.
    const QueryCase cases[] = {
        {"file", PLATFORM_PATH_FILE},
        {"folder", PLATFORM_PATH_DIRECTORY},
        {"folder/", PLATFORM_PATH_DIRECTORY},
        {"nothing", PLATFORM_PATH_MISSING},
        {"nothing/below", PLATFORM_PATH_MISSING},
        {"folder/nothing", PLATFORM_PATH_MISSING},
    };
    LogCapture log;
    for (const QueryCase &c : cases) EXPECT_EQ(PlatformPathQuery(At(c.name).c_str()), c.kind) << c.name;
    // A query never logs, even for a missing path.
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(PlatformFs, RemoveTreatsAnAlreadyMissingFileAsDone)
{
    WriteRaw(At("profile.dat.reset"), Bytes(140, 0));
    EXPECT_EQ(PlatformFileRemove(At("profile.dat.reset").c_str()), PLATFORM_CHANGE_COMMITTED);
    EXPECT_EQ(PlatformPathQuery(At("profile.dat.reset").c_str()), PLATFORM_PATH_MISSING);
    // Removing a file that is already gone is reported as COMMITTED again.
    EXPECT_EQ(PlatformFileRemove(At("profile.dat.reset").c_str()), PLATFORM_CHANGE_COMMITTED);

    fs::create_directory(FromUtf8(At("folder")));
    LogCapture log;
    // Remove does not delete a folder; it warns and leaves the folder in place.
    EXPECT_EQ(PlatformFileRemove(At("folder").c_str()), PLATFORM_CHANGE_FAILED);
    EXPECT_EQ(PlatformPathQuery(At("folder").c_str()), PLATFORM_PATH_DIRECTORY);
    EXPECT_EQ(log.count(LOG_WARNING), 1);
}

TEST_F(PlatformFs, PathsLongerThanTheCapacityAreRefused)
{
    // The last component alone is PLATFORM_PATH_CAPACITY characters long, so the full path plus
    // its terminator is over the capacity whatever root is.
    std::string path = root + "/" + std::string(PLATFORM_PATH_CAPACITY, 'a');
    unsigned char byte = 1;
    size_t size = 5;
    LogCapture log;
    EXPECT_FALSE(PlatformFileWriteCommitted(path.c_str(), &byte, 1));
    EXPECT_FALSE(PlatformFileRead(path.c_str(), &byte, 1, &size));
    EXPECT_EQ(PlatformDirectoryCreate(path.c_str()), PLATFORM_CHANGE_FAILED);
    EXPECT_EQ(PlatformFileRemove(path.c_str()), PLATFORM_CHANGE_FAILED);
    EXPECT_EQ(PlatformFileReplace(path.c_str(), At("x").c_str()), PLATFORM_CHANGE_FAILED);
    EXPECT_EQ(PlatformPathQuery(path.c_str()), PLATFORM_PATH_ERROR);
    EXPECT_EQ(PlatformFileMove(path.c_str(), At("x").c_str()), PLATFORM_CHANGE_FAILED);
    EXPECT_FALSE(PlatformFileIsPlain(path.c_str()));
    EXPECT_EQ(PlatformFileOpenRead(path.c_str()), nullptr);
    PlatformFolderScan scan;
    EXPECT_FALSE(PlatformFolderOpen(scan, path.c_str()));
    PlatformLock lock{};
    EXPECT_EQ(PlatformLockAcquire(lock, path.c_str()), PLATFORM_LOCK_FAILED);
    // Eleven calls give eleven warnings in total.
    EXPECT_EQ(log.count(LOG_WARNING), 11);
    // None of the refused calls created anything under root.
    EXPECT_TRUE(Names(root).empty());
}

// [SECTION] Non-ASCII paths

// A Cyrillic folder and file name go through every operation and arrive on disk as the same
// characters (not as bytes reinterpreted in some code page).
TEST_F(PlatformFs, CyrillicNamesWorkThroughEveryOperation)
{
    // A space and Cyrillic letters in the folder name too, not only in the file name.
    const std::string folder = At("Профиль игрока");
    const std::string target = folder + "/профиль.dat";
    const std::string tmp = target + ".tmp";
    ASSERT_EQ(PlatformDirectoryCreate(folder.c_str()), PLATFORM_CHANGE_COMMITTED);
    EXPECT_EQ(PlatformPathQuery(folder.c_str()), PLATFORM_PATH_DIRECTORY);

    std::vector<unsigned char> bytes = Bytes(140, 11);
    ASSERT_TRUE(PlatformFileWriteCommitted(tmp.c_str(), bytes.data(), bytes.size()));
    ASSERT_EQ(PlatformFileReplace(tmp.c_str(), target.c_str()), PLATFORM_CHANGE_COMMITTED);
    EXPECT_EQ(PlatformPathQuery(target.c_str()), PLATFORM_PATH_FILE);

    unsigned char buffer[140];
    size_t size = 0;
    ASSERT_TRUE(PlatformFileRead(target.c_str(), buffer, sizeof(buffer), &size));
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + size), bytes);

    // Names reads back through std::filesystem as UTF-8, so equal strings mean the characters
    // reached the disk unchanged.
    EXPECT_EQ(Names(root), std::vector<std::string>{"Профиль игрока"});
    EXPECT_EQ(Names(folder), std::vector<std::string>{"профиль.dat"});
    EXPECT_EQ(PlatformFileRemove(target.c_str()), PLATFORM_CHANGE_COMMITTED);
    EXPECT_TRUE(Names(folder).empty());
}

// [SECTION] LOCALAPPDATA

class PlatformLocalAppData : public PlatformFs {
protected:
    // The LOCALAPPDATA value from before the test, or nullopt if it was unset.
    std::optional<std::string> saved;
    void SetUp() override
    {
        // The base SetUp runs first so root exists. TearDown restores the variable before the base
        // removes the folder.
        PlatformFs::SetUp();
        saved = GetLocalAppData();
    }
    void TearDown() override
    {
        SetLocalAppData(saved);
        PlatformFs::TearDown();
    }
};

TEST_F(PlatformLocalAppData, UsableFolderIsReturnedWithoutATrailingSeparator)
{
    fs::create_directory(FromUtf8(At("Локальные данные")));
    const std::string expected = At("Локальные данные");
    // With no trailing slash, one, or two, the result must name the same folder.
    const std::string values[] = {expected, expected + "/", expected + "//"};
    for (const std::string &value : values) {
        SetLocalAppData(value);
        char out[PLATFORM_PATH_CAPACITY];
        ASSERT_TRUE(PlatformLocalAppDataDirectory(out, sizeof(out))) << value;
        EXPECT_EQ(PlatformPathQuery(out), PLATFORM_PATH_DIRECTORY) << out;
        // The same folder, named the way a profile path is then built on it.
        EXPECT_EQ(fs::equivalent(FromUtf8(out), FromUtf8(expected)), true) << out;
        // The result may end in neither separator, since a profile path is built by appending
        // "/Glorvent/..." to it.
        EXPECT_NE(out[strlen(out) - 1], '/') << out;
        EXPECT_NE(out[strlen(out) - 1], '\\') << out;
    }
}

struct AppDataCase {
    const char *label;
    std::optional<std::string> value;   // relative to the test folder when it starts with "@"
    const char *reason;                 // in the one log line
};

TEST_F(PlatformLocalAppData, UnsetOrUnusableDisablesPersistence)
{
    WriteRaw(At("file"), Bytes(3, 0));
    // "unset" and "empty" share one reason. A relative path fails for not being absolute, while a
    // missing folder and a plain file both fail as "not a folder".
    const AppDataCase cases[] = {
        {"unset", std::nullopt, "not set"},
        {"empty", std::string(), "not set"},
        {"relative", std::string("relative/folder"), "absolute"},
        {"missing folder", std::string("@missing"), "not a folder"},
        {"a file", std::string("@file"), "not a folder"},
    };
    for (const AppDataCase &c : cases) {
        std::optional<std::string> value = c.value;
        // "@missing" becomes At("missing"), an absolute path under this test's folder.
        if (value && !value->empty() && (*value)[0] == '@') value = At(value->substr(1));
        SetLocalAppData(value);
        // The "stale" content checks that a failure clears the buffer to an empty string.
        char out[PLATFORM_PATH_CAPACITY] = "stale";
        LogCapture log;
        EXPECT_FALSE(PlatformLocalAppDataDirectory(out, sizeof(out))) << c.label;
        EXPECT_STREQ(out, "") << c.label;
        // Exactly one log line per case, and it must contain the case's reason.
        ASSERT_EQ(log.lines().size(), 1u) << c.label;
        EXPECT_NE(log.lines()[0].text.find(c.reason), std::string::npos) << c.label << ": " << log.lines()[0].text;
    }
}

TEST_F(PlatformLocalAppData, TooSmallBufferFailsAndLeavesItEmpty)
{
    SetLocalAppData(root);
    char out[4] = "abc";
    // A 4-byte buffer cannot hold root, so the call fails and leaves out empty. A size of 1 holds
    // only the terminator and fails too, and a null buffer fails.
    EXPECT_FALSE(PlatformLocalAppDataDirectory(out, sizeof(out)));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(PlatformLocalAppDataDirectory(out, 1));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(PlatformLocalAppDataDirectory(nullptr, 4096));

    char exact[PLATFORM_PATH_CAPACITY];
    ASSERT_TRUE(PlatformLocalAppDataDirectory(exact, sizeof(exact)));
    // needed counts the terminator; a 40-character path, for example, needs 41. Exactly that size
    // succeeds, and one byte less fails and empties the buffer.
    size_t needed = strlen(exact) + 1;
    EXPECT_TRUE(PlatformLocalAppDataDirectory(exact, needed));
    EXPECT_FALSE(PlatformLocalAppDataDirectory(exact, needed - 1));
    EXPECT_STREQ(exact, "");
}

// LOCALAPPDATA, when set, is the data folder on every system, which keeps tests out of the
// player's own folders.
TEST_F(PlatformLocalAppData, UserDataFolderIsLocalAppDataWhenSet)
{
    // PlatformUserDataDirectory takes LOCALAPPDATA first whenever it is set.
    SetLocalAppData(root);
    char out[PLATFORM_PATH_CAPACITY];
    ASSERT_TRUE(PlatformUserDataDirectory(out, sizeof(out)));
    EXPECT_TRUE(fs::equivalent(FromUtf8(out), FromUtf8(root))) << out;
    // A LOCALAPPDATA that names a missing folder fails with out left empty; the call does not fall
    // back to another folder.
    SetLocalAppData(At("missing"));
    EXPECT_FALSE(PlatformUserDataDirectory(out, sizeof(out)));
    EXPECT_STREQ(out, "");
}
