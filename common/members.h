// Member lists: every plain record of a run lists its members once, in a function template beside
// its definition, and everything that must see every member walks records through those lists:
// the frame's consistency check, the soak's finite-value and capacity checks, the replay hash.
//
//     template <RecordOf<Player> R, typename V> void VisitMembers(R &p, V &v)
//     {
//         v(p.position, "position");                     // the run's state
//         v(p.count, {"count", 0, MUD_CAPACITY});        // an integer that must stay in 0..48
//         v(p.stamps, {"stamps", MEMBER_HOST});          // decided by the host, not by the run
//         v.Handle(p.cells, "cells");                    // a pointer or a GPU object: never walked
//     }
//
// A list that misses a member is caught by MembersListedOnce (see there), which a test runs over
// every record reachable from Field. Header only, no state.
//
// Index
//   [SECTION] Member descriptions
//   [SECTION] raylib's value types
//   [SECTION] Walking
//   [SECTION] Finite values
//   [SECTION] Counting members
#pragma once

#include "raylib.h"

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <utility>

// [SECTION] Member descriptions

enum MemberKind : uint8_t {
    MEMBER_STATE = 0,   // the run's own state: checked and hashed
    // Decided by what hosts the run rather than by the run's inputs (a window's painting and
    // uploads, the heap's growth, the loop's publishing): checked, never hashed.
    MEMBER_HOST = 1,
};

struct MemberInfo {
    const char *name;
    MemberKind kind = MEMBER_STATE;
    bool bounded = false;      // an integer that must lie in lo..hi
    long long lo = 0, hi = 0;

    constexpr MemberInfo(const char *n) : name(n) {}
    constexpr MemberInfo(const char *n, MemberKind k) : name(n), kind(k) {}
    constexpr MemberInfo(const char *n, long long low, long long high) : name(n), bounded(true), lo(low), hi(high) {}
    constexpr MemberInfo(const char *n, MemberKind k, long long low, long long high)
        : name(n), kind(k), bounded(true), lo(low), hi(high)
    {
    }
};

// A member list is written once for the const and the mutable record alike.
template <typename R, typename T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// [SECTION] raylib's value types

template <RecordOf<Vector2> R, typename V> void VisitMembers(R &r, V &v)
{
    v(r.x, "x");
    v(r.y, "y");
}

template <RecordOf<Vector3> R, typename V> void VisitMembers(R &r, V &v)
{
    v(r.x, "x");
    v(r.y, "y");
    v(r.z, "z");
}

template <RecordOf<Vector4> R, typename V> void VisitMembers(R &r, V &v)
{
    v(r.x, "x");
    v(r.y, "y");
    v(r.z, "z");
    v(r.w, "w");
}

template <RecordOf<Camera3D> R, typename V> void VisitMembers(R &r, V &v)
{
    v(r.position, "position");
    v(r.target, "target");
    v(r.up, "up");
    v(r.fovy, "fovy");
    v(r.projection, "projection");
}

// [SECTION] Walking

constexpr int MEMBER_PATH_DEPTH = 12;

// Where the walk stands: "mud.slots[3].wounds.removedVolume".
struct MemberPath {
    const char *name[MEMBER_PATH_DEPTH];
    int index[MEMBER_PATH_DEPTH];   // element of an array member; -1 for none
    int depth;

    void Push(const char *n)
    {
        if (depth < MEMBER_PATH_DEPTH) {
            name[depth] = n;
            index[depth] = -1;
        }
        depth++;
    }
    void Pop() { depth--; }
    // Element `i` of the innermost member (an array); -1 again for none.
    void Index(int i)
    {
        if (depth > 0 && depth <= MEMBER_PATH_DEPTH) index[depth - 1] = i;
    }
    void Format(char *out, size_t size) const
    {
        if (!out || size == 0) return;
        size_t used = 0;
        out[0] = 0;
        for (int k = 0; k < depth && k < MEMBER_PATH_DEPTH && used < size; k++) {
            int n = index[k] >= 0 ? snprintf(out + used, size - used, "%s%s[%d]", k ? "." : "", name[k], index[k])
                                  : snprintf(out + used, size - used, "%s%s", k ? "." : "", name[k]);
            if (n < 0) break;
            used += (size_t)n;
        }
    }
};

// Scalars the lists end in: numbers, flags and enumerations.
template <typename T>
concept MemberScalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// raylib's vectors are rows of floats: a walk that names nothing hands them over as such.
template <typename T> constexpr size_t MEMBER_FLOAT_ROW = 0;
template <> constexpr size_t MEMBER_FLOAT_ROW<Vector2> = 2;
template <> constexpr size_t MEMBER_FLOAT_ROW<Vector3> = 3;
template <> constexpr size_t MEMBER_FLOAT_ROW<Vector4> = 4;
static_assert(sizeof(Vector2) == 2 * sizeof(float) && sizeof(Vector3) == 3 * sizeof(float) &&
                  sizeof(Vector4) == 4 * sizeof(float),
              "raylib's vectors are rows of floats");

// The walks run every frame of a soak, under the sanitizers' -O1 too: the per-member steps are
// always inlined into each record's list.
#define MEMBER_INLINE [[gnu::always_inline]] inline

// Walks a record down to its scalars through the member lists, calling
//     leaf(T *values, size_t count, const MemberInfo &info, MemberKind kind, MemberPath &path)
// once per scalar member and once per array of scalars (count elements), in list order. `kind`
// is MEMBER_HOST when the member or any record around it is; handles are never walked. Unless
// `Named`, the path is not kept (it stays empty): the quick walk for when nothing needs naming.
template <typename Leaf, bool Named = true> struct MemberWalker {
    Leaf &leaf;
    MemberPath path{};
    MemberKind kind = MEMBER_STATE;

    template <typename T> MEMBER_INLINE void operator()(T &value, const MemberInfo &info)
    {
        MemberKind outer = kind;
        if (info.kind > kind) kind = info.kind;
        if constexpr (Named) path.Push(info.name);
        Visit(value, info);
        if constexpr (Named) path.Pop();
        kind = outer;
    }
    template <typename T> void Handle(T &, const char *) {}

    template <typename T> MEMBER_INLINE void Visit(T &value, const MemberInfo &info)
    {
        using Row = std::remove_const_t<std::remove_all_extents_t<T>>;
        if constexpr (std::is_array_v<T> && MemberScalar<std::remove_all_extents_t<T>>) {
            using E = std::remove_all_extents_t<T>;
            leaf(reinterpret_cast<E *>(&value), sizeof(T) / sizeof(E), info, kind, path);
        } else if constexpr (!Named && MEMBER_FLOAT_ROW<Row> > 0) {
            using F = std::conditional_t<std::is_const_v<T> || std::is_const_v<std::remove_all_extents_t<T>>, const float, float>;
            leaf(reinterpret_cast<F *>(&value), sizeof(T) / sizeof(Row) * MEMBER_FLOAT_ROW<Row>, info, kind, path);
        } else if constexpr (std::is_array_v<T>) {
            for (size_t i = 0; i < std::extent_v<T>; i++) {
                if constexpr (Named) path.Index((int)i);
                Visit(value[i], info);
            }
            if constexpr (Named) path.Index(-1);
        } else if constexpr (std::is_class_v<T>) {
            VisitMembers(value, *this);
        } else {
            static_assert(MemberScalar<T>, "pointers, GPU objects and functions are listed with Handle");
            leaf(&value, 1, info, kind, path);
        }
    }
};

// Walks `record` (named `root` in paths, when given) with `leaf`; see MemberWalker.
template <typename R, typename Leaf> void MembersWalk(R &record, Leaf &leaf, const char *root = nullptr)
{
    MemberWalker<Leaf> walker{leaf};
    if (root) walker.path.Push(root);
    VisitMembers(record, walker);
}

// The same without paths.
template <typename R, typename Leaf> void MembersWalkQuick(R &record, Leaf &leaf)
{
    MemberWalker<Leaf, false> walker{leaf};
    VisitMembers(record, walker);
}

// [SECTION] Finite values

namespace member_detail {

// Without `where` it only answers; with it, it names the first offender by the walk's path.
struct FiniteLeaf {
    char *where;
    size_t size;
    bool ok = true;
    template <typename T> MEMBER_INLINE void operator()(const T *values, size_t count, const MemberInfo &, MemberKind, MemberPath &path)
    {
        if constexpr (std::is_floating_point_v<T>) {
            for (size_t i = 0; i < count && ok; i++) {
                if (std::isfinite(values[i])) continue;
                ok = false;
                if (!where) return;
                if (count > 1) path.Index((int)i);
                path.Format(where, size);
                if (count > 1) path.Index(-1);
            }
        }
    }
};

}  // namespace member_detail

// True if every float and double reached from `record` is finite; otherwise false with the first
// offender's path in `where` (e.g. "pose.joints[3].y"). The walk that names it runs only then.
template <typename R> bool MembersFinite(const R &record, char *where = nullptr, size_t size = 0, const char *root = nullptr)
{
    if (where && size) where[0] = 0;
    member_detail::FiniteLeaf quick{nullptr, 0};
    MembersWalkQuick(record, quick);
    if (quick.ok) return true;
    if (where && size) {
        member_detail::FiniteLeaf named{where, size};
        MembersWalk(record, named, root);
    }
    return false;
}

// The same for `count` records in a row (a heap array), named root[i] in the message.
template <typename R>
bool MembersFiniteArray(const R *items, size_t count, char *where = nullptr, size_t size = 0, const char *root = "")
{
    if (where && size) where[0] = 0;
    member_detail::FiniteLeaf quick{nullptr, 0};
    MemberWalker<member_detail::FiniteLeaf, false> walker{quick};
    size_t i = 0;
    for (; i < count && quick.ok; i++) VisitMembers(items[i], walker);
    if (quick.ok) return true;
    if (where && size) {
        member_detail::FiniteLeaf named{where, size};
        MemberWalker<member_detail::FiniteLeaf> namer{named};
        namer.path.Push(root);
        namer.path.Index((int)(i - 1));
        VisitMembers(items[i - 1], namer);
    }
    return false;
}

// [SECTION] Counting members

namespace member_detail {

// Converts to any member type, so T{{AnyMember}...} is well formed for exactly as many
// initialisers as T has members. Each initialiser sits in its own braces: an array or a nested
// record then takes one initialiser as a whole instead of having its elements filled one by one
// (brace elision), and padding between members is not a member at all.
struct AnyMember {
    template <typename T> constexpr operator T() const noexcept;
};
template <size_t> using Any = AnyMember;

template <typename T, size_t... I> constexpr bool Initializable(std::index_sequence<I...>)
{
    return requires { T{{Any<I>{}}...}; };
}

template <typename T, size_t Lo, size_t Hi> consteval size_t Arity()
{
    if constexpr (Lo == Hi) {
        return Lo;
    } else {
        constexpr size_t mid = (Lo + Hi + 1) / 2;
        if constexpr (Initializable<T>(std::make_index_sequence<mid>{})) return Arity<T, mid, Hi>();
        else return Arity<T, Lo, mid - 1>();
    }
}

}  // namespace member_detail

constexpr size_t MEMBER_ARITY_LIMIT = 255;   // members of one record at most

// Number of members of the aggregate T, counted by brace initialisation.
template <typename T> consteval size_t MemberArity()
{
    static_assert(std::is_aggregate_v<T>, "member lists are for plain records");
    constexpr size_t n = member_detail::Arity<T, 0, MEMBER_ARITY_LIMIT + 1>();
    static_assert(n <= MEMBER_ARITY_LIMIT, "a record with more members than MEMBER_ARITY_LIMIT");
    return n;
}

// True if `record`'s list names each of its members exactly once, in declaration order, and so
// does every record reached through it (one element stands for an array of records). A list
// entry per member, at strictly increasing addresses inside the record, as many as the record has
// members: no member can be missing or named twice. Otherwise false with the first record that
// fails named by its path in `where` ("audio.creatures[0]: 17 of 18 members listed").
template <typename R> bool MembersListedOnce(R &record, char *where = nullptr, size_t size = 0, const char *root = "");

namespace member_detail {

template <typename R> struct ListCheck {
    const unsigned char *begin = nullptr, *end = nullptr, *last = nullptr;
    size_t count = 0;
    bool inside = true, ordered = true, nested = true;
    char *where = nullptr;
    size_t size = 0;
    const char *path = "";

    void Note(const void *address, size_t bytes)
    {
        const unsigned char *p = (const unsigned char *)address;
        if (p < begin || p + bytes > end) inside = false;
        if (last && p <= last) ordered = false;
        last = p;
        count++;
    }
    template <typename T> void operator()(T &value, const MemberInfo &info)
    {
        Note(&value, sizeof(T));
        Descend(value, info.name);
    }
    template <typename T> void Handle(T &value, const char *) { Note(&value, sizeof(T)); }
    template <typename T> void Descend(T &value, const char *name)
    {
        if constexpr (std::is_array_v<T>) {
            Descend(value[0], name);
        } else if constexpr (std::is_class_v<T>) {
            if (!nested) return;
            char child[160];
            // A path too long for the buffer is only cut short in the message.
            if (snprintf(child, sizeof(child), "%s%s%s", path, *path ? "." : "", name) < 0) child[0] = 0;
            nested = MembersListedOnce(value, where, size, child);
        }
    }
};

}  // namespace member_detail

template <typename R> bool MembersListedOnce(R &record, char *where, size_t size, const char *root)
{
    using T = std::remove_const_t<R>;
    const unsigned char *begin = (const unsigned char *)&record;
    member_detail::ListCheck<R> check{};
    check.begin = begin;
    check.end = begin + sizeof(T);
    check.where = where;
    check.size = size;
    check.path = root ? root : "";
    VisitMembers(record, check);
    if (!check.nested) return false;
    constexpr size_t arity = MemberArity<T>();
    if (check.inside && check.ordered && check.count == arity) return true;
    if (where && size) {
        const char *name = check.path[0] ? check.path : "the record";
        if (check.count != arity) snprintf(where, size, "%s: %zu of %zu members listed", name, check.count, arity);
        else snprintf(where, size, "%s: members listed out of order or twice", name);
    }
    return false;
}
