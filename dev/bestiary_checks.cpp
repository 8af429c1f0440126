// The encyclopedia's self-check: what a frame sights, which specimen an entry shows, every
// specimen built once from its first box with its time, and one log line for a failed one.
#include "dev/bestiary_checks.h"

#include "dev/dev_check.h"
#include "frontend/encyclopedia.h"
#include "frontend/specimen.h"
#include "raylib.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// Counts error-level log lines while CountErrors is installed; it is reset before each use.
int errorLines = 0;

// The log callback ignores the message text and only counts lines at LOG_ERROR or above.
void CountErrors(int level, const char *, va_list)
{
    if (level >= LOG_ERROR) errorLines++;
}

} // namespace

// Leaves the pool holding one creature at (3, 0.5, 0); masses below 4 rest with leg scale 1,
// heavier ones walk with 1/cbrt(mass), e.g. mass 8 gives 0.5.
void BestiaryOneCreature(MudPool &pool, float mass)
{
    MudPoolReset(pool, 0);
    pool.count = 1;
    MudSlot &s = pool.slots[0];
    s.mass = mass;
    s.size = MUD_UNIT_SIZE;
    s.legNorm = mass < 4.0f ? 1.0f : 1.0f / std::cbrt(mass);
    s.scale = {1.0f, 1.0f, 1.0f};
    s.position = {3.0f, 0.5f, 0.0f};
    s.state = mass < 4.0f ? MUD_RESTING : MUD_WALKING;
    s.emergence = s.presence = 1.0f;
}

int DevTestBestiary()
{
    DevCheckTally t{};
    std::unique_ptr<MudPool> pool(new MudPool);
    Vector3 origin = {0.0f, 0.0f, 0.0f};

    // Each case first lets its bend function alter the lone creature, then sights from the origin
    // within the case's radius.
    for (const BestiarySightingCase &c : BESTIARY_SIGHTING_CASES) {
        BestiaryOneCreature(*pool, c.mass);
        c.bend(pool->slots[0]);
        int32_t bits = EncyclopediaSighted(*pool, origin, c.radius);
        DevCheckf(t, bits == c.bits, "sighting, %s: bits %#x (expected %#x)", c.name, (unsigned)bits, (unsigned)c.bits);
    }

    Profile profile;
    ProfileDefaults(profile);
    // Bit 7 lies outside the allowed bits 0-6; recording a mass-5 creature must clear it and leave
    // exactly bit 1, value 2.
    profile.discoveries = 0x80;
    BestiaryOneCreature(*pool, 5.0f);
    bool grew = EncyclopediaRecordSightings(profile, *pool, origin, 10.0f);
    DevCheck(t, grew && profile.discoveries == 2 && ProfileValid(profile, PROFILE_LEVEL_SECONDS),
          "recording keeps the discoveries within bits 0-6");

    bool question = true, bosses2 = true;
    for (int e = 0; e < ENCYCLOPEDIA_ENTRY_COUNT; e++) {
        question = question && EncyclopediaSpecimenFor(e, false) == SPECIMEN_QUESTION;
        // Discovered entries 4 and up map to specimens 0, 1, 2 (bun, walker, golem) by subtracting
        // 4.
        if (e >= 4) bosses2 = bosses2 && EncyclopediaSpecimenFor(e, true) == e - 4;
    }
    DevCheck(t, question, "every undiscovered entry shows the question mark");
    DevCheck(t, bosses2, "the boss entries show the bun, walker and golem");
    DevCheck(t, SpecimenQuestionField({0.0f, 1.75f, 0.0f}) >= 0.0f && SpecimenQuestionField({0.0f, 0.2f, 0.0f}) < 0.0f,
          "the question mark is open in its hook and solid in its dot");

    static const char *const NAMES[SPECIMEN_COUNT] = {"bun", "walker", "golem", "roller", "question mark"};
    for (int k = 0; k < SPECIMEN_COUNT; k++) {
        SpecimenMesh mesh{};
        // clock() measures processor time, so the printed milliseconds are CPU time, not wall
        // time.
        clock_t start = clock();
        SpecimenResult result = SpecimenBuild(k, mesh);
        double ms = 1000.0 * (double)(clock() - start) / CLOCKS_PER_SEC;
        char line[160];
        snprintf(line, sizeof(line), "specimen %d (%s) builds from its first box: %d triangles in %.1f ms", k, NAMES[k],
                 mesh.vertexCount / 3, ms);
        DevCheck(t, result == SPECIMEN_OK && mesh.samplings == 1 && mesh.vertexCount > 0 && mesh.largestSide > 0.0f, line);
        SpecimenMeshFree(mesh);
    }

    SpecimenSource source;
    SpecimenPrepare(SPECIMEN_QUESTION, source);
    // A tiny box with growStep 0 cannot grow, so every build attempt on it fails.
    source.boxMin = {-0.1f, 0.1f, -0.1f};
    source.boxMax = {0.1f, 0.3f, 0.1f};
    source.growStep = 0.0f;
    SpecimenGate gate{};
    SpecimenMesh mesh{};
    errorLines = 0;
    SetTraceLogCallback(CountErrors);
    int attempts = 0;
    // Over eight frames the gate must allow exactly SPECIMEN_TRIES attempts and the failure must
    // log just once.
    for (int frame = 0; frame < 8; frame++) {
        attempts += SpecimenGateMayTry(gate) ? 1 : 0;
        SpecimenBuildGated(source, gate, mesh);
    }
    // The default log handler is restored before the check so later output is not swallowed.
    SetTraceLogCallback(nullptr);
    DevCheck(t, attempts == SPECIMEN_TRIES && errorLines == 1, "a failed specimen is tried twice and logs one line");

    return DevCheckFinish(t);
}
