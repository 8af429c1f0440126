// Every command-line switch the program knows, once. The parser (app/command_line.cpp), the
// developer modes' dispatch (dev/) and the CTest list of self-checks (tests/CMakeLists.txt reads
// these lines) are all made from this table; it names no code of either side.
//
//   COMMAND_SWITCH(ID, "name", KIND)     one switch a line, compared in this order
//
// KIND is one of
//   LICENSES            the game's own "--licenses"
//   CHECK               a developer self-check without a window; CTest runs every one
//   HEADLESS            a developer run without a window: benchmarks, the soak, offline captures
//   WINDOWED            a developer mode that opens the normal window
//   RESERVED            a self-check name kept for a mode not built: it ends with status 2
//   RESERVED_WINDOWED   a windowed name kept for a mode not built: it ends with status 2
//
// Deliberately without an include guard: each user defines COMMAND_SWITCH and includes it.

COMMAND_SWITCH(LICENSES, "--licenses", LICENSES)

// Self-checks without a window.
COMMAND_SWITCH(TEST_EMBEDDED, "--test-embedded", CHECK)
COMMAND_SWITCH(TEST_AUDIO, "--test-audio", CHECK)
COMMAND_SWITCH(TEST_AUDIO_SCORE, "--test-audio-score", CHECK)
COMMAND_SWITCH(TEST_AUDIO_SCENE, "--test-audio-scene", CHECK)
COMMAND_SWITCH(TEST_AUDIO_UI, "--test-audio-ui", CHECK)
COMMAND_SWITCH(CAPTURE_AUDIO, "--capture-audio", HEADLESS)
COMMAND_SWITCH(TEST_PROFILE, "--test-profile", CHECK)
COMMAND_SWITCH(TEST_BESTIARY, "--test-bestiary", CHECK)
COMMAND_SWITCH(TEST_MENU, "--test-menu", CHECK)
COMMAND_SWITCH(TEST_COMIC, "--test-comic", CHECK)
COMMAND_SWITCH(TEST_DISPLAY, "--test-display", CHECK)
COMMAND_SWITCH(TEST_SHOP, "--test-shop", CHECK)
COMMAND_SWITCH(TEST_SUPPORT, "--test-support", CHECK)
COMMAND_SWITCH(TEST_ARENA, "--test-arena", RESERVED)
COMMAND_SWITCH(TEST_TERRAIN, "--test-terrain", RESERVED)
COMMAND_SWITCH(TEST_CAMPAIGN, "--test-campaign", CHECK)
COMMAND_SWITCH(TEST_BOSS, "--test-boss", CHECK)
COMMAND_SWITCH(TEST_MOTION, "--test-motion", RESERVED)
COMMAND_SWITCH(TEST_MUD, "--test-mud", CHECK)
COMMAND_SWITCH(TEST_VARIATION, "--test-variation", RESERVED)
COMMAND_SWITCH(TEST_INPUT, "--test-input", RESERVED)
COMMAND_SWITCH(TEST_BINDINGS, "--test-bindings", RESERVED)
COMMAND_SWITCH(TEST_METEOR, "--test-meteor", CHECK)
COMMAND_SWITCH(TEST_SPIKE, "--test-spike", CHECK)
COMMAND_SWITCH(TEST_SOIL, "--test-soil", CHECK)
COMMAND_SWITCH(TEST_DESTRUCTION, "--test-destruction", CHECK)
COMMAND_SWITCH(TEST_MERGE, "--test-merge", CHECK)
COMMAND_SWITCH(TEST_CONTACTS, "--test-contacts", CHECK)
COMMAND_SWITCH(TEST_TRACKS, "--test-tracks", CHECK)
COMMAND_SWITCH(TEST_ATTACK, "--test-attack", CHECK)
COMMAND_SWITCH(TEST_HEALTH, "--test-health", CHECK)
COMMAND_SWITCH(TEST_LOOT, "--test-loot", CHECK)
COMMAND_SWITCH(TEST_SHIP, "--test-ship", CHECK)
COMMAND_SWITCH(TEST_SHIP_OBSTACLE, "--test-ship-obstacle", CHECK)
COMMAND_SWITCH(TEST_CONTACT_DAMAGE, "--test-contact-damage", CHECK)
COMMAND_SWITCH(TEST_EVOLUTION, "--test-evolution", CHECK)
COMMAND_SWITCH(TEST_PURSUIT, "--test-pursuit", RESERVED)
COMMAND_SWITCH(TEST_GOLEM, "--test-golem", CHECK)
COMMAND_SWITCH(TEST_GOLEM_CONTACT, "--test-golem-contact", CHECK)
COMMAND_SWITCH(TEST_REPLAY, "--test-replay", CHECK)

// Benchmarks and the soak: no window either.
COMMAND_SWITCH(BENCHMARK_MUD, "--benchmark-mud", HEADLESS)
COMMAND_SWITCH(BENCHMARK_WALKERS, "--benchmark-walkers", HEADLESS)
COMMAND_SWITCH(BENCHMARK_GOLEMS, "--benchmark-golems", HEADLESS)
COMMAND_SWITCH(BENCHMARK_COMBAT, "--benchmark-combat", HEADLESS)
COMMAND_SWITCH(BENCHMARK_CAMPAIGN, "--benchmark-campaign", HEADLESS)
COMMAND_SWITCH(SOAK, "--soak", HEADLESS)

// Scripted runs in the normal window.
COMMAND_SWITCH(CAPTURE_SHOP, "--capture-shop", WINDOWED)
COMMAND_SWITCH(CAPTURE_DISPLAY, "--capture-display", WINDOWED)
COMMAND_SWITCH(CAPTURE_SUPPORT, "--capture-support", WINDOWED)
COMMAND_SWITCH(CAPTURE_CAMPAIGN, "--capture-campaign", WINDOWED)
COMMAND_SWITCH(CAPTURE_MARKERS, "--capture-markers", WINDOWED)
COMMAND_SWITCH(CAPTURE_SHIP, "--capture-ship", WINDOWED)
COMMAND_SWITCH(CAPTURE_SHIP_OBSTACLE, "--capture-ship-obstacle", WINDOWED)
COMMAND_SWITCH(SHIP_DEMO, "--ship-demo", WINDOWED)
COMMAND_SWITCH(CAPTURE_ARENA_JUNCTIONS, "--capture-arena-junctions", WINDOWED)
COMMAND_SWITCH(CAPTURE_ARENA, "--capture-arena", WINDOWED)
COMMAND_SWITCH(CANYON_DEMO, "--canyon-demo", WINDOWED)
COMMAND_SWITCH(CLIFF_DEMO, "--cliff-demo", WINDOWED)
COMMAND_SWITCH(PROFILE_ARENA, "--profile-arena", RESERVED_WINDOWED)
COMMAND_SWITCH(CAPTURE_LOOT, "--capture-loot", WINDOWED)
COMMAND_SWITCH(PROFILE_LOOT, "--profile-loot", WINDOWED)
COMMAND_SWITCH(PROFILE_CAMPAIGN, "--profile-campaign", RESERVED_WINDOWED)
COMMAND_SWITCH(REPLAY, "--replay", WINDOWED)
COMMAND_SWITCH(CAPTURE_GOLEM, "--capture-golem", WINDOWED)
COMMAND_SWITCH(CAPTURE_METEOR, "--capture-meteor", WINDOWED)
COMMAND_SWITCH(BENCHMARK_METEOR, "--benchmark-meteor", RESERVED_WINDOWED)
COMMAND_SWITCH(CAPTURE_BINDINGS, "--capture-bindings", WINDOWED)
COMMAND_SWITCH(CAPTURE_SPIKE, "--capture-spike", WINDOWED)
COMMAND_SWITCH(BENCHMARK_SPIKE, "--benchmark-spike", RESERVED_WINDOWED)
COMMAND_SWITCH(CAPTURE_GOLEM_TURNS, "--capture-golem-turns", WINDOWED)
COMMAND_SWITCH(GOLEM_DEMO, "--golem-demo", RESERVED_WINDOWED)
COMMAND_SWITCH(CAPTURE_EVOLUTION, "--capture-evolution", WINDOWED)
COMMAND_SWITCH(CAPTURE_WALKER, "--capture-walker", WINDOWED)
COMMAND_SWITCH(CAPTURE_PURSUIT, "--capture-pursuit", WINDOWED)
COMMAND_SWITCH(CAPTURE_BOSS_ATTACKS, "--capture-boss-attacks", WINDOWED)
COMMAND_SWITCH(CAPTURE_ATTACK, "--capture-attack", WINDOWED)
COMMAND_SWITCH(CAPTURE_HEALTH, "--capture-health", WINDOWED)
COMMAND_SWITCH(CAPTURE_DEBUG, "--capture-debug", RESERVED_WINDOWED)
COMMAND_SWITCH(CAPTURE_CROWD, "--capture-crowd", WINDOWED)
COMMAND_SWITCH(CAPTURE_MERGE, "--capture-merge", WINDOWED)
COMMAND_SWITCH(CAPTURE_MUD, "--capture-mud", WINDOWED)
COMMAND_SWITCH(CAPTURE_TURNS, "--capture-turns", RESERVED_WINDOWED)
COMMAND_SWITCH(CAPTURE_MOTION, "--capture-motion", RESERVED_WINDOWED)
COMMAND_SWITCH(SMOKE_EDGE, "--smoke-edge", RESERVED_WINDOWED)
COMMAND_SWITCH(CAPTURE_HINTS, "--capture-hints", WINDOWED)
COMMAND_SWITCH(SMOKE, "--smoke", WINDOWED)
COMMAND_SWITCH(CAPTURE_AUDIO_UI, "--capture-audio-ui", WINDOWED)
COMMAND_SWITCH(CAPTURE_COMIC, "--capture-comic", WINDOWED)
COMMAND_SWITCH(CAPTURE_MENU, "--capture-menu", WINDOWED)
COMMAND_SWITCH(CAPTURE_HUD, "--capture-hud", WINDOWED)
COMMAND_SWITCH(CAPTURE_FEEDBACK, "--capture-feedback", WINDOWED)
