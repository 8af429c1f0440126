// Profile self-check and loader fuzzer.
//
// Index:
//   [SECTION] Fuzzer
//   [SECTION] Folder helpers
//   [SECTION] Self-check
#include "dev/profile_checks.h"

#include "dev/dev_check.h"
#include "raylib.h"
#include "common/maths.h"
#include "frontend/profile.h"
#include "platform/platform.h"
#include "platform/platform_fault.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// ---------------------------------------------------------------------------------------------
// [SECTION] Fuzzer
// ---------------------------------------------------------------------------------------------

static constexpr size_t FUZZ_CAPACITY = 160;   // room to grow a record past its 140 bytes

// Computes 32-bit FNV-1a over `count` bytes, one byte per step. A zero count returns the starting
// value unchanged. The profile checksum is this hash taken over the payload after the header.
static uint32_t Fnv(const unsigned char *bytes, size_t count)
{
    uint32_t hash = 0x811C9DC5u;
    for (size_t i = 0; i < count; i++) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// Recomputes the checksum over everything after the header and stores it at byte 16. A relabelled
// or mutated file then passes the checksum and reaches the field checks. A file shorter than the
// header is left as it is.
static void FixChecksum(unsigned char *bytes, size_t size)
{
    if (size < PROFILE_HEADER_BYTES) return;
    uint32_t sum = Fnv(bytes + PROFILE_HEADER_BYTES, size - PROFILE_HEADER_BYTES);
    memcpy(bytes + 16, &sum, 4);
}

// One encoded record cut to the length of one file version. `bytes` always has room for the newest
// record, and `size` says how many of those bytes count.
struct FuzzSeed {
    unsigned char bytes[PROFILE_BYTES];
    size_t size;
};

// Valid files to mutate: three records in each of the six versions.
static int FuzzSeeds(FuzzSeed seeds[18])
{
    // The three records are the defaults, a record with every upgrade at its maximum and the
    // counters at their type limits, and a record in between.
    Profile records[3];
    ProfileDefaults(records[0]);
    Profile &rich = records[1];
    ProfileDefaults(rich);
    for (int i = 0; i < PROFILE_UPGRADES; i++) rich.shop.level[i] = PROFILE_UPGRADE_MAX[i];
    rich.coins = UINT64_MAX;
    rich.coinRemainder = 9;
    rich.discoveries = 127;
    rich.introSeen = rich.borderless = rich.gamepad = true;
    rich.musicVolume = 1.0f;
    rich.soundVolume = 0.0f;
    rich.bestLevel = 4;
    rich.bestLevelSeconds = 90.0f;
    rich.bestVictorySeconds = 1234.5;
    rich.victories = UINT32_MAX;
    Profile &middle = records[2];
    ProfileDefaults(middle);
    middle.bestLevel = 3;
    middle.bestLevelSeconds = 59.0f;
    middle.shop.level[2] = 3;
    ProfileApplyGraphicsPreset(middle, 0);
    // These are the byte lengths of versions 1 to 6, indexed by version minus one.
    const size_t sizes[6] = {PROFILE_V1_BYTES, PROFILE_V2_BYTES, PROFILE_V3_BYTES,
                             PROFILE_V4_BYTES, PROFILE_V5_BYTES, PROFILE_BYTES};
    int n = 0;
    for (const Profile &record : records) {
        // Each record is encoded at full length and then relabelled. The version word at byte 8
        // and the payload length at byte 12 are overwritten, and the checksum is recomputed over
        // the shortened payload. Three records times six versions gives 18 seeds, which fills the
        // caller's array exactly.
        for (uint32_t version = 1; version <= 6; version++) {
            FuzzSeed &seed = seeds[n++];
            ProfileEncode(record, seed.bytes);
            seed.size = sizes[version - 1];
            uint32_t payload = (uint32_t)(seed.size - PROFILE_HEADER_BYTES);
            memcpy(seed.bytes + 8, &version, 4);
            memcpy(seed.bytes + 12, &payload, 4);
            FixChecksum(seed.bytes, seed.size);
        }
    }
    return n;
}

// Values that sit on the edges of the fields' ranges, as 32-bit words.
static uint32_t InterestingWord(uint32_t &r)
{
    // Odd picks take a float and even picks take an int. The remaining bits of the pick choose the
    // entry, and memcpy copies its bit pattern into the word.
    static const float floats[] = {0.0f, -0.0f, 0.5f, 1.0f, 1.0001f, -1.0f, 59.0f, 60.5f, 90.0f,
                                   90.5f, 180.0f, 180.5f, INFINITY, -INFINITY, NAN};
    static const int32_t ints[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 49, 50, 100, 101, 127, 128,
                                   -1, -2, INT32_MAX, INT32_MIN, 0x7FFF, 0xFFFF};
    uint32_t pick = Xorshift32(r);
    uint32_t word;
    if (pick & 1) memcpy(&word, &floats[(pick >> 1) % (sizeof(floats) / sizeof(floats[0]))], 4);
    else memcpy(&word, &ints[(pick >> 1) % (sizeof(ints) / sizeof(ints[0]))], 4);
    return word;
}

// Applies one to four random edits in place. `size` may shrink to zero or grow up to
// FUZZ_CAPACITY, so `bytes` must hold FUZZ_CAPACITY bytes.
static void Mutate(unsigned char *bytes, size_t &size, uint32_t &r)
{
    int steps = 1 + (int)(Xorshift32(r) % 4);
    for (int s = 0; s < steps; s++) {
        uint32_t kind = Xorshift32(r) % 8;
        // On an empty file `at` is 0, and the single-byte edits of kinds 0 and 1 do nothing.
        size_t at = size > 0 ? Xorshift32(r) % size : 0;
        switch (kind) {
        case 0: if (size > 0) bytes[at] ^= (unsigned char)(1u << (Xorshift32(r) % 8)); break;
        case 1: if (size > 0) bytes[at] = (unsigned char)Xorshift32(r); break;
        case 2: case 3: {
            // A whole field: every field starts on a multiple of four.
            size_t field = (Xorshift32(r) % (FUZZ_CAPACITY / 4)) * 4;
            // A field that reaches past the current size is skipped, so a truncated file is never
            // written beyond its end.
            if (field + 4 <= size) {
                uint32_t word = InterestingWord(r);
                memcpy(bytes + field, &word, 4);
            }
            break;
        }
        // Truncates to any length from 0 up to the full size. For a 140-byte file that means 0 to
        // 140.
        case 4: size = Xorshift32(r) % (size + 1); break;
        case 5: {
            size_t grow = 1 + Xorshift32(r) % 8;
            // Appends one to eight random bytes, stopping early at FUZZ_CAPACITY.
            for (size_t i = 0; i < grow && size < FUZZ_CAPACITY; i++) bytes[size++] = (unsigned char)Xorshift32(r);
            break;
        }
        // Writes a version from 0 to 8, so values below the first version and above version 6 both
        // get tried.
        case 6: if (size >= 12) { uint32_t v = Xorshift32(r) % 9; memcpy(bytes + 8, &v, 4); } break;
        // Writes size minus 20 into the length word. Sizes 16 to 19 wrap to a huge unsigned value.
        default: if (size >= 16) { uint32_t v = (uint32_t)size - 20; memcpy(bytes + 12, &v, 4); } break;
        }
    }
}

// Every failure is counted, but only the first five are printed, each with a hex dump of the file
// that caused it.
static void FuzzFailure(DevFuzzReport &report, const char *what, const unsigned char *bytes, size_t size)
{
    if (report.failures++ >= 5) return;
    printf("FAIL fuzz: %s (%zu bytes:", what, size);
    for (size_t i = 0; i < size; i++) printf(" %02X", bytes[i]);
    printf(")\n");
}

// Each run mutates a random seed, usually repairs the checksum, and decodes the result into a copy
// of the sentinel. Rejected files must leave the record untouched. Accepted records must be valid,
// spend no revives, survive a round trip, and re-encode byte for byte when the file was a full
// version-6 one. A zero seed is replaced by 1.
DevFuzzReport DevFuzzProfile(long long count, uint32_t seed)
{
    DevFuzzReport report = {};
    FuzzSeed seeds[18];
    int seedCount = FuzzSeeds(seeds);
    uint32_t r = seed != 0 ? seed : 1;
    // The sentinel has unusual coins and three spent revives, so any write into the record by a
    // rejected decode shows up.
    Profile sentinel;
    ProfileDefaults(sentinel);
    sentinel.coins = 0x5EED5EEDull;
    sentinel.shop.revivesUsed = 3;
    unsigned char sentinelBytes[PROFILE_BYTES];
    ProfileEncode(sentinel, sentinelBytes);

    unsigned char bytes[FUZZ_CAPACITY];
    for (long long run = 0; run < count; run++) {
        const FuzzSeed &from = seeds[Xorshift32(r) % (uint32_t)seedCount];
        size_t size = from.size;
        memcpy(bytes, from.bytes, size);
        Mutate(bytes, size, r);
        // Most files get a valid checksum, or almost nothing would reach the field checks.
        if (Xorshift32(r) % 8 != 0) FixChecksum(bytes, size);

        Profile p = sentinel;
        bool ok = ProfileDecode(p, bytes, size);
        report.runs++;
        unsigned char encoded[PROFILE_BYTES];
        ProfileEncode(p, encoded);
        // On rejection, `revivesUsed` is checked by itself as well as through the encoding. On the
        // accepted path it must come out 0, which is what the checks below expect from a decode.
        if (!ok) {
            if (memcmp(encoded, sentinelBytes, PROFILE_BYTES) != 0 || p.shop.revivesUsed != 3)
                FuzzFailure(report, "a rejected file changed the record", bytes, size);
            continue;
        }
        report.accepted++;
        if (!ProfileValid(p, PROFILE_LEVEL_SECONDS)) FuzzFailure(report, "an accepted record cannot be saved", bytes, size);
        if (p.shop.revivesUsed != 0) FuzzFailure(report, "revives spent came from a file", bytes, size);
        // Decodes the record's own encoding again; the result must load and equal `p`.
        Profile again = sentinel;
        if (!ProfileDecode(again, encoded, PROFILE_BYTES) || !ProfileEqual(again, p))
            FuzzFailure(report, "a record does not survive its own encoding", bytes, size);
        // Byte 88 of the input holds the stored best-level seconds. If decoding changed that value
        // (a NaN counts as changed), the re-encode cannot match the input, so the byte-exact check
        // is skipped.
        float storedSeconds;
        memcpy(&storedSeconds, bytes + 88, 4);
        bool clamped = storedSeconds != p.bestLevelSeconds;
        // Only a full-length file is expected to re-encode byte for byte.
        if (size == PROFILE_BYTES && !clamped && memcmp(encoded, bytes, PROFILE_BYTES) != 0)
            FuzzFailure(report, "a version-6 file re-encodes differently", bytes, size);
    }
    return report;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Folder helpers
// ---------------------------------------------------------------------------------------------

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder; removed by the caller.
static std::string TemporaryFolder()
{
    // The name's suffix is the steady clock's tick count. If creating the folder fails, the
    // function returns an empty string, which the caller reports as unable to begin.
    long long stamp = (long long)std::chrono::steady_clock::now().time_since_epoch().count();
    std::error_code error;
    fs::path base = fs::temp_directory_path(error) / ("glorvent-test-profile-" + std::to_string(stamp));
    fs::create_directories(base, error);
    if (error) return std::string();
    // Converts through u8string so a path with non-ASCII characters comes back as UTF-8.
    std::u8string text = base.u8string();
    return std::string(text.begin(), text.end());
}

// Does the reverse of the conversion above: turns a UTF-8 string into a native path.
static fs::path Native(const std::string &utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// Returns the whole file as bytes. A missing file gives an empty string.
static std::string FileBytes(const std::string &path)
{
    std::ifstream in(Native(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static void PutBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

static std::string Encoded(const Profile &profile)
{
    unsigned char bytes[PROFILE_BYTES];
    ProfileEncode(profile, bytes);
    return std::string((const char *)bytes, PROFILE_BYTES);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Self-check
// ---------------------------------------------------------------------------------------------

static bool LoadsAs(const std::string &P, const Profile &expected)
{
    // Starts from the defaults and is true only when the load succeeds and the loaded record
    // equals `expected`.
    Profile p;
    ProfileDefaults(p);
    return ProfileLoad(p, P.c_str(), nullptr) && ProfileEqual(p, expected);
}

// Runs every profile check inside a fresh temporary folder and then removes it. Each check
// rebuilds only the files it needs. If the folder cannot be made, the function reports that it
// cannot begin, and no check runs.
int DevTestProfile()
{
    // The checks break files on purpose; their warnings would bury the check lines.
    SetTraceLogLevel(LOG_ERROR);
    DevCheckTally tally{};
    std::string root = TemporaryFolder();
    if (root.empty()) {
        SetTraceLogLevel(LOG_INFO);
        return DevCheckCannotBegin("temporary folder");
    }
    // The profile sits in a subfolder, so `clear` can remove it whole and a first save must create
    // it again.
    const std::string dir = root + "/Glorvent";
    const std::string P = dir + "/profile.dat";
    auto clear = [&] {
        std::error_code ignored;
        fs::remove_all(Native(dir), ignored);
    };

    Profile defaults;
    ProfileDefaults(defaults);
    unsigned char bytes[PROFILE_BYTES];
    ProfileEncode(defaults, bytes);
    uint32_t checksum;
    memcpy(&checksum, bytes + 16, 4);
    // Pins the byte layout of the defaults: the first 16 header bytes and the checksum must equal
    // fixed values.
    DevCheck(tally, checksum == 0x9624233Eu && memcmp(bytes, "GLORVNTP\x06\0\0\0\x78\0\0\0", 16) == 0,
          "defaults encode with the golden header and checksum 0x9624233E");

    Profile first = defaults;
    first.coins = 1500;
    first.shop.level[0] = 4;
    first.bestLevel = 2;
    first.bestLevelSeconds = 45.0f;
    Profile second = first;
    second.coins = 900;
    second.shop.level[PROFILE_MAGNET] = 2;

    Profile fresh = defaults;
    ProfileLoadInfo info;
    bool loaded = ProfileLoad(fresh, P.c_str(), &info);
    // With no file present, the load reports false yet leaves saving allowed and the record
    // unchanged.
    DevCheck(tally, !loaded && info.writable && ProfileEqual(fresh, defaults), "a fresh install loads the defaults");
    DevCheck(tally, ProfileSave(first, P.c_str()) && LoadsAs(P, first), "save creates the folder and loads back");
    // The second save moves the previous file to .bak, so .bak must hold the first record.
    DevCheck(tally, ProfileSave(second, P.c_str()) && FileBytes(P + ".bak") == Encoded(first),
          "the second save keeps the first in .bak");

    // Saves write only into a temporary file of their own; taking the folder clears the stray.
    PutBytes(P + ".tmp", "7 bytes");
    // The save has to succeed while a stray .tmp exists, without writing into it. Only taking the
    // folder lock removes the stray.
    bool untouched = LoadsAs(P, second) && ProfileSave(first, P.c_str()) && FileBytes(P + ".tmp") == "7 bytes";
    PlatformLock lock{};
    bool cleared = ProfileLockFolder(lock, P.c_str()) == PLATFORM_LOCK_HELD && !fs::exists(Native(P + ".tmp"));
    PlatformLockRelease(lock);
    DevCheck(tally, untouched && cleared, "a stray .tmp is never written into, and taking the folder removes it");

    std::string damaged = Encoded(first);
    // Flipping one bit inside the payload breaks the checksum.
    damaged[40] ^= 1;
    PutBytes(P, damaged);
    PutBytes(P + ".bak", Encoded(second));
    Profile p = defaults;
    loaded = ProfileLoad(p, P.c_str(), &info);
    DevCheck(tally, loaded && info.source == PROFILE_FILE_BACKUP && ProfileEqual(p, second) &&
                     FileBytes(P + ".corrupt") == damaged,
          "a damaged profile loads the backup and is kept as profile.dat.corrupt");

    clear();
    // PutBytes does not create folders, so the folder is recreated after `clear`.
    fs::create_directories(Native(dir));
    std::string newer = Encoded(first);
    // Byte 8 is the version word. 7 is one past the six versions the seeds cover.
    newer[8] = 7;
    PutBytes(P, newer);
    loaded = ProfileLoad(p, P.c_str(), &info);
    // A newer file makes the profile unwritable, the save is refused, and the file keeps its exact
    // bytes.
    DevCheck(tally, !loaded && !info.writable && info.newer && !ProfileSave(second, P.c_str()) && FileBytes(P) == newer,
          "a newer version turns saving off and is never overwritten");

    clear();
    fs::create_directories(Native(dir));
    Profile erased = first;
    ProfileResetProgress(erased);
    PutBytes(P, Encoded(first));
    // A .reset file beside the profile is the erase journal and must win over profile.dat.
    PutBytes(P + ".reset", Encoded(erased));
    loaded = ProfileLoad(p, P.c_str(), &info);
    DevCheck(tally, loaded && info.source == PROFILE_FILE_RESET && ProfileEqual(p, erased) &&
                     !fs::exists(Native(P + ".reset")) && FileBytes(P) == Encoded(erased),
          "an erase journal wins and the load finishes the erase");

    clear();
    ProfileSave(first, P.c_str());
    ProfileSave(second, P.c_str());
    erased = second;
    ProfileResetProgress(erased);
    // After the erase, both profile.dat and .bak must hold the erased record, and the volume
    // setting must survive.
    DevCheck(tally, ProfileErase(erased, P.c_str()) && LoadsAs(P, erased) && FileBytes(P + ".bak") == Encoded(erased) &&
                     erased.musicVolume == second.musicVolume,
          "erase leaves the erased record everywhere with the settings kept");

    // Every operation of a save made to fail, then stopped after: old or new, never else.
    int count = 0;
    {
        clear();
        ProfileSave(first, P.c_str());
        // This dry run has no fault planned; it only counts how many platform operations one save
        // performs.
        PlatformFaultArm({0, PLATFORM_FAULT_NONE, nullptr});
        ProfileSave(second, P.c_str());
        count = PlatformFaultOperations();
        PlatformFaultDisarm();
    }
    // A count of zero would leave the loops below checking nothing, so it counts as a failure.
    bool consistent = count > 0;
    // Kind 0 makes the k-th operation fail, and kind 1 makes the save stop there. The file must
    // then load as the old record or the new one. A save that failed and still reported success
    // must have left the new record in place. A stopped save's reported result is not checked.
    for (int kind = 0; kind < 2; kind++) {
        for (int k = 1; k <= count; k++) {
            clear();
            ProfileSave(first, P.c_str());
            PlatformFaultArm({k, kind == 0 ? PLATFORM_FAULT_FAIL : PLATFORM_FAULT_STOP, nullptr});
            bool reported = ProfileSave(second, P.c_str());
            PlatformFaultDisarm();
            bool isNew = LoadsAs(P, second);
            consistent = consistent && (isNew || LoadsAs(P, first)) && (kind == 1 || !reported || isNew);
        }
    }
    DevCheck(tally, consistent, "every operation of a save failed or stopped: the old or the new record");

    // The fixed seed makes every run mutate the same files, so a failure can be reproduced.
    DevFuzzReport fuzz = DevFuzzProfile(200000, 0x51EDu);
    DevCheck(tally, fuzz.failures == 0 && fuzz.accepted > 0, "200000 mutated files decode soundly");

    // Removes the whole root, including anything left outside the profile subfolder.
    std::error_code ignored;
    fs::remove_all(Native(root), ignored);
    SetTraceLogLevel(LOG_INFO);
    return DevCheckFinish(tally);
}
