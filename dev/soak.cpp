// Soak checks: the finite-value scan, the capacity checks and the resident-memory sample.
//
// Index
//   [SECTION] Finite values
//   [SECTION] Capacities
//   [SECTION] Memory
#include "dev/soak.h"

#include "common/maths.h"
#include "common/members.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

#if defined(__linux__)
#include <unistd.h>
#endif

// [SECTION] Finite values

static bool FloatsFinite(const float *values, uint64_t count, const char *name, char *where, size_t size)
{
    for (uint64_t i = 0; i < count; i++) {
        if (std::isfinite(values[i])) continue;
        if (name && where && size) snprintf(where, size, "%s[%llu]", name, (unsigned long long)i);
        return false;
    }
    return true;
}

bool SoakFinite(const Field &field, bool heap, char *where, size_t size)
{
    if (!MembersFinite(field, where, size)) return false;
    if (!heap) return true;
    const Soil &soil = field.soil;
    // A cell is an RGBA32F texel, four floats by its fixed layout: the grid is scanned as floats
    // and an offender named through the member list ("soil.cells[1048575].wetness").
    static_assert(sizeof(SoilCell) == 4 * sizeof(float), "a soil cell is four floats");
    if (soil.cells && !FloatsFinite((const float *)soil.cells, 4ull * SOIL_CELL_COUNT, nullptr, nullptr, 0)) {
        MembersFiniteArray(soil.cells, SOIL_CELL_COUNT, where, size, "soil.cells");
        return false;
    }
    if (soil.volume && !FloatsFinite(soil.volume, SOIL_CELL_COUNT, "soil.volume", where, size)) return false;
    // The eyes in use, by their member list.
    const EyeCoins &e = field.coins;
    uint64_t eyes = e.items ? (e.count < e.capacity ? e.count : e.capacity) : 0;
    return !e.items || MembersFiniteArray(e.items, eyes, where, size, "coins.items");
}

// [SECTION] Capacities

namespace {

// Names the first value outside its range: "mud.count = 49 outside 0..48".
struct Bounds {
    char *what;
    size_t size;
    bool ok = true;

    void Fail(const char *name, const char *value, long long lo, long long hi)
    {
        if (!ok) return;
        ok = false;
        if (what && size) snprintf(what, size, "%s = %s outside %lld..%lld", name, value, lo, hi);
    }
    void In(long long v, long long lo, long long hi, const char *name)
    {
        if (v >= lo && v <= hi) return;
        char value[24];
        snprintf(value, sizeof(value), "%lld", v);
        Fail(name, value, lo, hi);
    }
    // Every integer member whose list gives it a range.
    // Every integer member whose list gives it a range; without `what` it only answers.
    template <typename T> MEMBER_INLINE void operator()(const T *values, size_t count, const MemberInfo &info, MemberKind, MemberPath &path)
    {
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            if (!info.bounded) return;
            for (size_t i = 0; i < count && ok; i++) {
                T v = values[i];
                bool inside;
                if constexpr (std::is_unsigned_v<T>)
                    inside = info.hi >= 0 && (unsigned long long)v <= (unsigned long long)info.hi &&
                             (info.lo <= 0 || (unsigned long long)v >= (unsigned long long)info.lo);
                else
                    inside = (long long)v >= info.lo && (long long)v <= info.hi;
                if (inside) continue;
                if (!what) {
                    ok = false;
                    return;
                }
                char name[160], value[24];
                if (count > 1) path.Index((int)i);
                path.Format(name, sizeof(name));
                if (count > 1) path.Index(-1);
                if constexpr (std::is_unsigned_v<T>) snprintf(value, sizeof(value), "%llu", (unsigned long long)v);
                else snprintf(value, sizeof(value), "%lld", (long long)v);
                Fail(name, value, info.lo, info.hi);
            }
        }
    }
};

}  // namespace

bool SoakWithinCapacity(const Field &f, char *what, size_t size)
{
    if (what && size) what[0] = 0;
    // Every count, index and cursor with a fixed range, as the records' member lists give them;
    // the walk that names an offender runs only when there is one.
    Bounds quick{nullptr, 0};
    MembersWalkQuick(f, quick);
    Bounds b{what, size};
    if (!quick.ok) {
        MembersWalk(f, b);
        b.ok = false;
    }

    // What depends on another member.
    const Campaign &c = f.campaign;
    if (f.loop.campaign) {
        b.In(c.level, 1, CAMPAIGN_LEVEL_COUNT, "campaign.level");
        b.In(c.phase, CAMPAIGN_ORDINARY, CAMPAIGN_VICTORY, "campaign.phase");
    }
    const Bindings &k = f.bindings;
    int seen = 0;
    for (int i = 0; i < BINDINGS_SLOT_COUNT; i++)
        if (k.slotKey[i] >= 0 && k.slotKey[i] < BINDINGS_KEY_COUNT) seen |= 1 << k.slotKey[i];
    // The six slots hold the six keys, each once.
    b.In(seen, 63, 63, "bindings.slotKey keys");

    b.In(f.health.quarters, 0, f.health.maxQuarters, "health.quarters");

    const EyeCoins &e = f.coins;
    b.In((long long)(e.count <= e.capacity ? 0 : 1), 0, 0, "coins.count beyond coins.capacity");
    b.In((long long)(e.capacity == 0 || e.items ? 0 : 1), 0, 0, "coins.capacity without storage");

    char name[32];
    for (int i = 0; i < SHOP_UPGRADE_COUNT; i++) {
        snprintf(name, sizeof(name), "shop.level[%d]", i);
        b.In(f.shop.level[i], 0, ShopMaxLevel(i), name);
    }
    b.In(f.shop.revivesUsed, 0, ShopRevives(&f.shop), "shop.revivesUsed");
    return b.ok;
}

// [SECTION] Memory

uint64_t SoakResidentBytes()
{
#if defined(__linux__)
    FILE *f = fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long total = 0, resident = 0;
    int read = fscanf(f, "%llu %llu", &total, &resident);
    fclose(f);
    long page = sysconf(_SC_PAGESIZE);
    if (read != 2 || page <= 0) return 0;
    return (uint64_t)resident * (uint64_t)page;
#else
    return 0;
#endif
}
