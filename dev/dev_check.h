// The self-checks' printout: one line per named check, "ok   <name>" or "FAIL <name>", then
// "N passed, N failed"; a self-check's exit status is 0 when every check held.
#pragma once

#include <cstdarg>
#include <cstdio>

struct DevCheckTally {
    int passed;
    int failed;
};

// Prints one named check and counts it; returns `ok`.
inline bool DevCheck(DevCheckTally &tally, bool ok, const char *name)
{
    printf("%s %s\n", ok ? "ok  " : "FAIL", name);
    (ok ? tally.passed : tally.failed) += 1;
    return ok;
}

// The same with a name made from a printf format.
inline bool DevCheckf(DevCheckTally &tally, bool ok, const char *format, ...)
{
    char name[512];
    va_list args;
    va_start(args, format);
    vsnprintf(name, sizeof(name), format, args);
    va_end(args);
    return DevCheck(tally, ok, name);
}

// The same with what was measured after the name, "name: detail" (the bare name when empty).
inline bool DevCheckDetail(DevCheckTally &tally, bool ok, const char *name, const char *detail)
{
    return detail && detail[0] ? DevCheckf(tally, ok, "%s: %s", name, detail) : DevCheck(tally, ok, name);
}

// Prints the closing line; the self-check's exit status.
inline int DevCheckFinish(const DevCheckTally &tally)
{
    printf("%d passed, %d failed\n", tally.passed, tally.failed);
    return tally.failed == 0 ? 0 : 1;
}

// A self-check that cannot even begin (`what` could not be made): one failed check; its status.
inline int DevCheckCannotBegin(const char *what)
{
    DevCheckTally tally{};
    DevCheck(tally, false, what);
    return DevCheckFinish(tally);
}
