// The application record: everything that lives from start-up to shutdown, owned by the entry
// function, grouped by concern, and the frame loop that runs it.
#pragma once

#include "app/display.h"
#include "app/field.h"
#include "app/field_step.h"
#include "app/input.h"
#include "app/loop.h"
#include "audio/audio_publish.h"
#include "frontend/menu.h"
#include "frontend/menu_draw.h"
#include "frontend/profile.h"
#include "platform/platform.h"
#include "render/scene.h"
#include "mud/mud_pack.h"
#include "render/ship.h"
#include "world/canyon.h"
#include "world/terrain.h"

struct DevRun;

// GPU objects made at start-up and released at shutdown.
struct AppGpu {
    SceneShaders shaders;
    SceneResources scene;      // render targets, uniform buffers, stand-in textures
    TerrainTextures terrain;   // terrainHeights and terrainDetail
    Texture2D soil;            // soil deposits, uploaded in dirty blocks
    ShipRenderer ship;         // the shuttle's meshes and effects
    Canyon canyon;             // the rock rim's chunks and program
};

// The profile and its file.
struct AppPersistence {
    Profile profile;           // what the game keeps between program starts
    Profile saved;             // the profile as last written (or loaded): dirty is a difference
    char path[PLATFORM_PATH_CAPACITY];
    bool enabled;              // this process holds the folder and nothing there forbids writing;
                               // nothing is written otherwise
    PlatformLock lock;         // the profile folder's lock, held from start-up to the end
    bool dirty;
    double lastSaveTime;       // seconds of loop time
    bool saveFailed;           // shows "Не удалось сохранить прогресс" on menu frames
};

// What the player does: this frame's snapshot and the state that reads it across frames.
struct AppInput {
    FrameInput frame;          // this frame's snapshot of keyboard, mouse and gamepads
    FieldControls controls;    // gamepad tracking, the cheat code, the developer panel
    double cheatShownUntil;    // seconds of loop time: the activation message is shown until then
};

// How the loop is doing.
struct AppFlow {
    LoopTally tally;           // game frames completed and the consistency checks
    int iterations;            // loop iterations begun: game, menu and exit-fade frames alike
    int drawnFrame;            // the game frame the picture being drawn shows: the one just stepped,
                               // or during the exit fade the number of frames stepped
    bool renderFailed;         // the loop ended because the scene target could not be made
};

// How this process runs the game: normal play, or a developer run's fixed conditions.
struct AppOptions {
    bool developerMode;        // no profile, unlimited frame rate, fixed seed, no audio
    bool ownProfile;           // the profile file is read and written (normal play, profile runs)
    bool menusOn;              // the run is played through the menus (off in most developer runs)
    int graphicsPreset;        // every graphics switch at this level (0..2); -1: the profile's
    float fixedStep;           // seconds per iteration replacing the measured frame time; 0: measured
    uint32_t fixedSeed;        // every run starts from it; 0: a new random seed per run
};

struct App;

// How a developer run takes part in the windowed loop. Every hook is set: normal play gets the
// ones that do nothing (AppHooksNone), so the loop has no developer branches.
struct AppHooks {
    bool (*finished)(const App &app);   // the run has had all its iterations
    void (*beginFrame)(App &app);       // an iteration begins, before the input is read
    void (*input)(App &app);            // the snapshot has been read; a script may replace it
    bool (*draws)(const App &app);      // whether the game frame just stepped is drawn
    void (*afterDraw)(App &app);        // a frame is drawn but not yet shown
    void (*afterFrame)(App &app);       // a game frame (not one closing a menu) is over
    int (*run)(App &app);               // runs the loop once start-up is done; the exit status
};

struct App {
    Field field;
    MenuState menu;            // every menu screen, the pause screen and the dialogs
    MenuGraphics menuGraphics; // the encyclopedia's clay previews and the comic picture
    FieldFlow screens;         // which screen is up, over the menu state and the profile
    AudioPublisher audio;      // the frame's audio publication and the exit fade
    AppGpu gpu;
    DisplayState display;      // windowed geometry kept for leaving borderless fullscreen
    AppPersistence persistence;
    AppInput input;
    AppFlow flow;
    MudPackRecord mudRender;   // the creatures packed for the scene shader, refilled every drawn frame
    AppOptions options;
    AppHooks hooks;
    DevRun *dev;               // the developer run's own record, null in normal play; only dev/ reads it
};

// Normal play: the options of a player's game and hooks that do nothing.
void AppSetPlay(App &app);
// The hooks of normal play; `run` is LoopRunGame.
AppHooks AppHooksNone();

// Saves the profile now if persistence is on; updates saveFailed, lastSaveTime and dirty.
void AppSaveProfile(App &app);
// Marks the profile dirty when it differs from what was last written.
void AppNoteProfile(App &app);

// Posts this frame's audio state (context, volumes from the profile, focus) and any interface cue.
void AppPublishAudio(App &app, const AudioState *sceneState);

// Seconds of loop time: the window's clock, or the fixed steps of a developer run.
double AppNow(const App &app);
// What the loop iteration is handed of the window: its letterbox, its size and the seed of a run
// started now.
LoopView AppLoopView(const App &app);

// The ground the scene is drawn on: terrain textures, soil and tracks as they stand.
SceneGround AppSceneGround(const App &app);

// Renders the run's world into the scene target at width x height: the mesh prepass, the
// ray-marched pass, then the depth-tested effects. False if a target cannot be made.
bool AppRenderWorld(App &app, int width, int height);

// Runs frames until the window closes (or a developer run's hooks end it); returns when done.
void LoopRun(App &app);
// The loop of normal play: runs it; 0, or 3 when a consistency check failed.
int LoopRunGame(App &app);
// The drawing half of a game frame on the last scene image: present, HUD, overlays; no
// BeginDrawing/EndDrawing.
void LoopDrawGame(App &app);
// Saves a PNG of the window under the application directory's screenshots folder.
bool LoopSaveScreenshot();
