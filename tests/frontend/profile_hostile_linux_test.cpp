// The profile against a hostile folder on Linux: pipes under every name the game reads or
// writes, links planted where its temporary file goes, a folder it may not write, and paths at
// the length limit. Anything that could hang runs in a child process with a deadline.
#include "tests/frontend/profile_files.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <string>

using namespace profile_files;

namespace {

constexpr int HUNG = -1;

// Runs `body` in a child process that is killed after `seconds`: its exit status, or HUNG.
template <typename Body> int InChild(Body body, unsigned seconds = 20)
{
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return HUNG;
    return WIFEXITED(status) ? WEXITSTATUS(status) : HUNG;
}

// The start-up and one save, as a child reports them: the notice, whether saving is on and
// whether the save went through.
int OpenAndSave(const std::string &P)
{
    Profile p;
    ProfileDefaults(p);
    PlatformLock lock{};
    ProfileOpenResult opened = ProfileOpen(p, P.c_str(), lock);
    bool saved = opened.writable && ProfileSave(Later(), P.c_str());
    return opened.notice * 4 + (opened.writable ? 2 : 0) + (saved ? 1 : 0);
}

int Report(ProfileNotice notice, bool writable, bool saved) { return notice * 4 + (writable ? 2 : 0) + (saved ? 1 : 0); }

bool IsFifo(const std::string &path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool IsLink(const std::string &path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsRegular(const std::string &path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string OwnTemporary()
{
    char suffix[32];
    snprintf(suffix, sizeof(suffix), ".tmp.%08x", (unsigned)PlatformProcessId());
    return suffix;
}

}   // namespace

// [SECTION] Pipes

struct PipeCase {
    const char *label;
    const char *pipe;          // suffix of P that is a named pipe; "own" for the child's temporary
    bool profile;              // a good profile at P
    bool damaged;              // a damaged profile at P with a good backup
    int expected;              // Report(...)
};

// A named pipe under any of the profile's names never stalls the start or a save: it is left
// alone and the game plays on, saving when nothing it must replace is in the way.
TEST_F(ProfileFolder, APipeUnderAnyNameNeverHangsAndIsLeftAlone)
{
    const PipeCase cases[] = {
        {"the profile", "", false, false, Report(PROFILE_NOTICE_UNREADABLE, false, false)},
        {"the journal", ".reset", true, false, Report(PROFILE_NOTICE_UNREADABLE, false, false)},
        {"the backup", ".bak", false, false, Report(PROFILE_NOTICE_UNREADABLE, false, false)},
        {"the old temporary name", ".tmp", true, false, Report(PROFILE_NOTICE_NONE, true, true)},
        {"the lock", ".lock", true, false, Report(PROFILE_NOTICE_NO_FOLDER, false, false)},
        {"the process's own temporary name", "own", true, false, Report(PROFILE_NOTICE_NO_FOLDER, false, false)},
        {"a kept-aside name", ".corrupt", false, true, Report(PROFILE_NOTICE_NONE, true, true)},
    };
    for (const PipeCase &c : cases) {
        std::error_code ignored;
        fs::remove_all(FromUtf8(dir), ignored);
        MakeFolder();
        if (c.profile) Put("", Rich());
        if (c.damaged) {
            Bytes damaged = Encode(Rich());
            damaged[30] ^= 1;
            Put("", damaged);
            Put(".bak", Rich());
        }
        bool own = std::string(c.pipe) == "own";
        std::string pipe = P + c.pipe;
        int got = InChild([&] {
            // The child's own temporary name carries its own process id.
            std::string at = own ? P + OwnTemporary() : pipe;
            if (mkfifo(at.c_str(), 0644) != 0) return 100;
            int report = OpenAndSave(P);
            return IsFifo(at) ? report : 101;
        });
        EXPECT_NE(got, HUNG) << c.label << ": hung";
        EXPECT_EQ(got, c.expected) << c.label;
        if (c.damaged) {
            EXPECT_TRUE(IsFifo(P + ".corrupt")) << c.label;
            EXPECT_TRUE(IsRegular(P + ".corrupt2")) << c.label;
        }
    }
}

// [SECTION] Planted links

struct LinkCase {
    const char *label;
    const char *at;   // suffix of P; "own" for this process's temporary name
    bool hard;        // a hard link rather than a symbolic one
    bool saves;       // the save goes through (around the link, or replacing the link itself)
};

// A link planted where the game writes never gets the other file written: the victim keeps its
// bytes, a link under a temporary name stays as it was, and the backup is never the link.
TEST_F(ProfileFolder, APlantedLinkNeverGetsAnotherFileWritten)
{
    const LinkCase cases[] = {
        {"symbolic link at the old temporary name", ".tmp", false, true},
        {"hard link at the old temporary name", ".tmp", true, true},
        {"symbolic link at the own temporary name", "own", false, false},
        {"hard link at the own temporary name", "own", true, false},
        {"symbolic link as the backup", ".bak", false, true},
        {"symbolic link as the journal", ".reset", false, true},
    };
    const std::string victim = root + "/victim.txt";
    const Bytes precious = {'k', 'e', 'e', 'p', '\n'};
    for (const LinkCase &c : cases) {
        std::error_code ignored;
        fs::remove_all(FromUtf8(dir), ignored);
        WriteRaw(victim, precious);
        Put("", Rich());
        std::string at = P + (std::string(c.at) == "own" ? OwnTemporary() : std::string(c.at));
        if (c.hard) fs::create_hard_link(victim, at);
        else fs::create_symlink(victim, at);

        EXPECT_EQ(ProfileSave(Later(), P.c_str()), c.saves) << c.label;
        EXPECT_EQ(ReadBack(victim), precious) << c.label;
        EXPECT_TRUE(IsRegular(P)) << c.label;
        if (c.saves) {
            Profile p;
            ASSERT_TRUE(Load(p)) << c.label;
            EXPECT_TRUE(ProfileEqual(p, Later())) << c.label;
            EXPECT_TRUE(IsRegular(P + ".bak")) << c.label;
        }
        bool temporary = std::string(c.at) == "own" || std::string(c.at) == ".tmp";
        if (temporary) {
            EXPECT_TRUE(c.hard ? IsRegular(at) : IsLink(at)) << c.label;
            EXPECT_EQ(ReadBack(at), precious) << c.label;
            // Taking the folder clears stale temporary files, never a planted link.
            PlatformLock lock{};
            ProfileLockFolder(lock, P.c_str());
            PlatformLockRelease(lock);
            EXPECT_TRUE(fs::exists(fs::symlink_status(at))) << c.label;
            EXPECT_EQ(ReadBack(victim), precious) << c.label;
        }
    }
}

// [SECTION] A folder that takes no file

// The player is told at start-up, not after a save fails, and still gets the progress there is.
TEST_F(ProfileFolder, AFolderThatTakesNoFileIsFoundAtStartUp)
{
    Put("", Rich());
    {
        // The lock file of an earlier run is there: opening it works, creating a file does not.
        PlatformLock lock{};
        ASSERT_EQ(ProfileLockFolder(lock, P.c_str()), PLATFORM_LOCK_HELD);
        PlatformLockRelease(lock);
    }
    const std::string d = dir;
    int got = InChild([&] {
        // Root writes anywhere: the child becomes an ordinary user for whom the folder is read-only.
        if (geteuid() == 0) {
            if (chown(d.c_str(), 65534, 65534) != 0 || chmod(d.c_str(), 0555) != 0) return 100;
            for (const char *name : {"profile.dat", "profile.dat.lock"})
                if (chown((d + "/" + name).c_str(), 65534, 65534) != 0) return 101;
            if (setgid(65534) != 0 || setuid(65534) != 0) return 102;
        } else if (chmod(d.c_str(), 0555) != 0) {
            return 103;
        }
        Profile p;
        ProfileDefaults(p);
        PlatformLock lock{};
        ProfileOpenResult opened = ProfileOpen(p, P.c_str(), lock);
        if (!ProfileEqual(p, Rich())) return 104;
        return Report(opened.notice, opened.writable, false);
    });
    chmod(d.c_str(), 0755);
    EXPECT_EQ(got, Report(PROFILE_NOTICE_NO_FOLDER, false, false));
    EXPECT_EQ(Get(""), Encode(Rich()));
}

// [SECTION] Path length

// A profile path whose companions all fit a path works in full; a kept-aside name that does not
// fit fails alone, with one line; one byte more and the path is refused with one line.
TEST_F(ProfileFolder, APathWhoseCompanionsFitWorksAndALongerKeptAsideNameFailsAlone)
{
    const size_t longest = PLATFORM_PATH_CAPACITY - 1 - PROFILE_COMPANION_SUFFIX_BYTES;
    std::string folder = dir;
    const std::string name = "/profile.dat";
    while (folder.size() + name.size() < longest) {
        // Folder names of at most 200 bytes; the last one takes exactly what is left.
        size_t room = longest - folder.size() - name.size();
        size_t take = room <= 201 ? room - 1 : (room - 201 >= 2 ? 200 : 150);
        folder.push_back('/');
        folder.append(take, 'd');
    }
    ASSERT_EQ(folder.size() + name.size(), longest);
    const std::string deep = folder + name;

    PlatformLock lock{};
    Profile p;
    ProfileDefaults(p);
    ProfileOpenResult opened = ProfileOpen(p, deep.c_str(), lock);
    EXPECT_TRUE(opened.writable);
    EXPECT_EQ(opened.notice, PROFILE_NOTICE_NONE);
    ASSERT_TRUE(ProfileSave(Rich(), deep.c_str()));
    ASSERT_TRUE(ProfileSave(Later(), deep.c_str()));
    ASSERT_TRUE(ProfileLoad(p, deep.c_str(), nullptr));
    EXPECT_TRUE(ProfileEqual(p, Later()));
    Profile erased = Later();
    ProfileResetProgress(erased);
    EXPECT_TRUE(ProfileErase(erased, deep.c_str()));

    // A damaged journal: "<P>.reset.corrupt" is one byte too long for a path.
    Bytes damaged = Encode(Rich());
    damaged[70] ^= 1;
    WriteRaw(deep + ".reset", damaged);
    {
        LogCapture log;
        ProfileLoadInfo info;
        ASSERT_TRUE(ProfileLoad(p, deep.c_str(), &info));
        EXPECT_EQ(info.source, PROFILE_FILE_MAIN);
        EXPECT_TRUE(info.writable);
        EXPECT_TRUE(ProfileEqual(p, erased));
        EXPECT_EQ(log.count(LOG_WARNING), 1);
        EXPECT_EQ(log.count(LOG_ERROR), 0);
    }
    EXPECT_TRUE(ProfileSave(Rich(), deep.c_str()));
    PlatformLockRelease(lock);

    const std::string tooLong = folder + "/xprofile.dat";
    LogCapture log;
    EXPECT_FALSE(ProfileSave(Rich(), tooLong.c_str()));
    EXPECT_EQ(log.lines().size(), 1u);
}
