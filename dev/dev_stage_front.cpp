// Staged captures of the front end: the menus driven by clicks at the screens' own button
// rectangles, the profile's wallet and levels read after every click.
//
// Index
//   [SECTION] Shared
//   [SECTION] Shop
//   [SECTION] Interface cues
#include "dev/dev_stage_front.h"

#include "audio/audio_engine.h"
#include "audio/audio_publish.h"
#include "audio/audio_wav.h"
#include "campaign/shop.h"
#include "frontend/menu.h"
#include "frontend/profile.h"
#include "frontend/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// [SECTION] Shared

static Vector2 Centre(Rectangle r) { return {r.x + 0.5f * r.width, r.y + 0.5f * r.height}; }

// The pointer comes to `point` a few frames early, then the button goes down there at `frame`.
static void ClickAt(DevStage &stage, int frame, Vector2 point)
{
    // The pointer move lands three frames before the press, so the screen has the pointer over the
    // button before the click comes. Every caller passes a frame of 12 or more, so the move never
    // falls before frame 0.
    DevStageEvent(stage, {frame - 3, DEV_EVENT_MOUSE, 0, 1, 0.0f, point});
    DevStageEvent(stage, {frame, DEV_EVENT_CLICK, 0, 1, 0.0f, point});
}

// [SECTION] Shop

// One click on a card's buy button and what it must do.
struct ShopStep {
    // The stage frame of the click. ARRANGE and OBSERVE both match it against stage.frame.
    int frame;
    // The upgrade whose buy button is clicked. It indexes ShopBuyRect, ShopLevel, ShopPrice and
    // SHOP_UPGRADES.
    int id;
    // True if the click must buy one level. False if it must be refused with nothing changed.
    bool buys;
};

// The wallet pays two revives (the card bought out), three key-swap levels and a magnet level,
// leaving 40 coins: a third revive and a drone (150) are refused.
constexpr uint64_t SHOP_WALLET = 1000 + 1100 + 15 + 17 + 19 + 60 + 40;
// The steps must stay in ascending frame order, because OBSERVE advances st.step only when the
// current step's frame comes. A step whose frame is never reached stalls every step after it. The
// third revive is refused because two purchases bought the card out. The drone is refused because
// 40 coins are left.
static const ShopStep SHOP_STEPS[] = {
    {50, SHOP_REVIVE, true},    {62, SHOP_REVIVE, true},    {74, SHOP_REVIVE, false},   {86, SHOP_BINDINGS, true},
    {98, SHOP_BINDINGS, true},  {110, SHOP_BINDINGS, true}, {122, SHOP_MAGNET, true},   {134, SHOP_DRONE, false},
};
// Number of steps (8). The kept and cuesRight counts must each reach it.
constexpr int SHOP_STEP_COUNT = (int)(sizeof(SHOP_STEPS) / sizeof(SHOP_STEPS[0]));
constexpr int SHOP_OPEN_FRAME = 12;
constexpr int SHOP_BACK_FRAME = 170;
constexpr int SHOP_PLAY_FRAME = 185;
constexpr int SHOP_SKIP_FRAME = 195;      // the opening comic of a first run, skipped
// Frames after the comic is skipped before the run's levels are compared with the profile's, at
// frame 225.
constexpr int SHOP_RUN_SECONDS_FRAMES = 30;


// Every card's state as the shop's own rules give it: bought out, too dear or affordable.
static void ShopStates(const Profile &p, int &affordable, int &dear, int &out)
{
    // A price of 0 counts as bought out. Otherwise the card is too dear when the price exceeds the
    // coins, e.g. the drone at 150 against 40 coins.
    affordable = dear = out = 0;
    for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) {
        uint64_t price = ShopPrice(&p.shop, id);
        if (price == 0) out++;
        else if (price > p.coins) dear++;
        else affordable++;
    }
}

void DevStageFrontShop(DevStage &stage, Field &field, DevStageHook hook)
{
    // This state lives in the stage, so values set in one hook are read in later ones.
    DevStageShopState &st = stage.state.shop;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        stage.menus = true;
        // 195 + 30 + 10 = 235 frames. The run check at frame 225 sets done before this limit.
        stage.frameLimit = SHOP_SKIP_FRAME + SHOP_RUN_SECONDS_FRAMES + 10;
        // Button 1 is the one the opened check expects to lead to the shop screen. Button 0 is
        // used below to start a run.
        ClickAt(stage, SHOP_OPEN_FRAME, Centre(MENU_MAIN_BUTTONS[1].rect));
        for (const ShopStep &s : SHOP_STEPS) ClickAt(stage, s.frame, Centre(ShopBuyRect(s.id)));
        ClickAt(stage, SHOP_BACK_FRAME, Centre(SHOP_BACK_RECT));
        ClickAt(stage, SHOP_PLAY_FRAME, Centre(MENU_MAIN_BUTTONS[0].rect));
        // A key press has no pointer, so the point is left empty.
        DevStageEvent(stage, {SHOP_SKIP_FRAME, DEV_EVENT_PRESS, KEY_ESCAPE, 1, 0.0f, {}});
        DevStageShot(stage, SHOP_OPEN_FRAME + 25, "shop-1-wallet");
        // Frame 76, two frames after the refused third revive.
        DevStageShot(stage, SHOP_STEPS[2].frame + 2, "shop-2-bought-out");
        // Frame 136, two frames after the refused drone.
        DevStageShot(stage, SHOP_STEPS[7].frame + 2, "shop-3-refused");
        // Frame 160, the same frame on which OBSERVE counts the card states.
        DevStageShot(stage, SHOP_BACK_FRAME - 10, "shop-4-states");
        DevStageShot(stage, SHOP_SKIP_FRAME + SHOP_RUN_SECONDS_FRAMES, "shop-5-next-run");
        // -1 means no run has been seen yet. The run check and the final promise both test it.
        st.runFrame = -1;
        break;
    case DEV_STAGE_ARRANGE:
        // Without a profile or menu there is nothing to drive or read, so the stage ends at once.
        if (!stage.profile || !stage.menu) {
            stage.done = true;
            break;
        }
        // The wallet the purchases come out of, given before the first menu frame.
        if (stage.frame == 0) {
            stage.profile->coins = SHOP_WALLET;
            // Kept as a double for the ledger promise: 2251 = 2211 spent + 40 left.
            st.wallet = (double)SHOP_WALLET;
        }
        // Reads the level, price and coins before this frame's click is handled. OBSERVE on the
        // same frame compares them with the state after it. For the bought-out revive the price
        // read here is 0.
        if (st.step < SHOP_STEP_COUNT && stage.frame == SHOP_STEPS[st.step].frame) {
            st.coinsBefore = stage.profile->coins;
            st.levelBefore = ShopLevel(&stage.profile->shop, SHOP_STEPS[st.step].id);
            st.price = ShopPrice(&stage.profile->shop, SHOP_STEPS[st.step].id);
        }
        break;
    case DEV_STAGE_OBSERVE: {
        if (!stage.profile || !stage.menu) break;
        const Profile &p = *stage.profile;
        const MenuState &m = *stage.menu;
        // Read on the click's own frame, so the click must switch the screen within that frame.
        if (stage.frame == SHOP_OPEN_FRAME) st.opened = m.screen == MENU_SCREEN_SHOP;
        if (st.step < SHOP_STEP_COUNT && stage.frame == SHOP_STEPS[st.step].frame) {
            const ShopStep &s = SHOP_STEPS[st.step];
            int level = ShopLevel(&p.shop, s.id);
            // Example: the first revive starts at 2251 coins, costs 1000 and leaves 1251, so paid
            // is 1000 and the level goes 0 -> 1.
            uint64_t paid = st.coinsBefore - p.coins;
            bool bought = level == st.levelBefore + 1;
            // A purchase must raise the level by exactly one and take exactly the price read
            // before the click. A refusal must leave both the level and the coins as they were.
            bool right = s.buys ? bought && paid == st.price : level == st.levelBefore && paid == 0;
            st.kept += right;
            // The menu's last cue type must be the purchase cue on a buy and the denial cue on a
            // refusal.
            st.cuesRight += m.cueType == (uint32_t)(s.buys ? MENU_CUE_PURCHASE : MENU_CUE_DENIAL);
            // Only purchases add to spent: 1000 + 1100 + 15 + 17 + 19 + 60 = 2211.
            if (s.buys) st.spent += (double)paid;
            DevStageNote(stage, "click %d on \"%s\": level %d -> %d, price %llu, paid %llu, wallet %llu, cue %u", st.step + 1,
                         SHOP_UPGRADES[s.id].name, st.levelBefore, level, (unsigned long long)st.price,
                         (unsigned long long)paid, (unsigned long long)p.coins, m.cueType);
            // Advanced here, after the comparison, so the next step's ARRANGE sees the next index.
            st.step++;
        }
        // Sampled after the last purchase and before "Назад" leaves the shop, with the 40 coins
        // left.
        if (stage.frame == SHOP_BACK_FRAME - 10) {
            ShopStates(p, st.affordable, st.dear, st.out);
            st.left = (double)p.coins;
        }
        if (stage.frame == SHOP_BACK_FRAME) st.backMain = m.screen == MENU_SCREEN_MAIN;
        // The next run takes the levels bought.
        if (st.runFrame < 0 && m.screen == MENU_SCREEN_PLAY && stage.frame > SHOP_PLAY_FRAME) st.runFrame = stage.frame;
        if (st.runFrame >= 0 && stage.frame == SHOP_SKIP_FRAME + SHOP_RUN_SECONDS_FRAMES) {
            bool same = true;
            // The run's field must carry every upgrade level that the profile holds.
            for (int id = 0; id < SHOP_UPGRADE_COUNT; id++) same = same && ShopLevel(&field.shop, id) == ShopLevel(&p.shop, id);
            // The run must also take the profile's coins and the key-swap interval that the bought
            // levels give.
            st.runKept = same && field.coins.wallet == p.coins &&
                             field.bindings.interval == ShopSwapInterval(&p.shop);
            stage.done = true;
        }
        break;
    }
    case DEV_STAGE_FINISH: {
        DevStageNote(stage, "wallet %.0f, spent %.0f, left %.0f; cards: %d affordable, %d too dear, %d bought out", st.wallet, st.spent,
                     st.left, st.affordable, st.dear, st.out);
        DevStagePromise(stage, st.opened, "\"Магазин\" opens the shop");
        DevStagePromise(stage, st.kept == SHOP_STEP_COUNT, "each purchase took its price and one level; each refusal changed nothing");
        DevStagePromise(stage, st.cuesRight == SHOP_STEP_COUNT, "each purchase sounded its cue, each refusal the denial");
        // Exact equality of doubles holds here because every amount is a whole number far inside
        // double precision.
        DevStagePromise(stage, st.wallet == st.spent + st.left, "coins: the wallet equals what was spent plus what is left");
        // Exactly one card may be bought out: the revive.
        DevStagePromise(stage, st.out == 1 && st.dear > 0 && st.affordable > 0,
                        "the shop shows cards affordable, too dear and bought out");
        DevStagePromise(stage, st.backMain && st.runFrame > 0 && st.runKept,
                        "\"Назад\", then \"Играть\": the new run has the levels and the wallet");
        break;
    }
    }
}

// [SECTION] Interface cues

// The mouse's path: hovers over the main menu, "Настройки", the music volume dragged from its
// default to 0.30, the sound box off and on again, Escape, "Магазин", a purchase and a refusal,
// Escape.
constexpr int AUDIO_SETTINGS_FRAME = 40;
constexpr int AUDIO_DRAG_FRAME = 62;
constexpr int AUDIO_DRAG_FRAMES = 36;
constexpr float AUDIO_DRAG_TO = 0.30f;
constexpr int AUDIO_MUTE_FRAME = 112;
constexpr int AUDIO_UNMUTE_FRAME = 126;
constexpr int AUDIO_BACK_FRAME = 140;
constexpr int AUDIO_SHOP_FRAME = 156;
constexpr int AUDIO_BUY_FRAME = 176;
constexpr int AUDIO_DENY_FRAME = 190;
constexpr int AUDIO_LEAVE_FRAME = 204;
constexpr int AUDIO_END_FRAME = 224;
constexpr uint64_t AUDIO_WALLET = 20;     // one key-swap level (15); the drone (150) is refused


// Maps a value from 0 to 1 to an x along the track. For example, 0.75 on a track at x 100 and 200
// wide gives 250.
static float TrackX(Rectangle track, float value) { return track.x + value * track.width; }

void DevStageFrontAudio(DevStage &stage, Field &, DevStageHook hook)
{
    DevStageAudioUiState &st = stage.state.audioUi;
    switch (hook) {
    case DEV_STAGE_BEGIN: {
        stage.menus = true;
        stage.frameLimit = AUDIO_END_FRAME + 1;
        // Pointer moves only, over buttons 0..3 at frames 6, 14, 22 and 30. These give the hovers
        // that the event promise counts.
        int f = 6;
        for (int b = 0; b < 4; b++, f += 8) DevStageEvent(stage, {f, DEV_EVENT_MOUSE, 0, 1, 0.0f, Centre(MENU_MAIN_BUTTONS[b].rect)});
        // Button 3 is the one the settings-screen check expects.
        ClickAt(stage, AUDIO_SETTINGS_FRAME, Centre(MENU_MAIN_BUTTONS[3].rect));
        DevStageShot(stage, AUDIO_SETTINGS_FRAME + 16, "audio-ui-1-settings");
        // The music slider taken at its knob and drawn left frame by frame.
        Rectangle track = SETTINGS_FULL.track[SETTINGS_SLIDER_MUSIC];
        // The drag starts at 0.75, where RenderLog's default music volume also sits.
        float y = track.y + 0.5f * track.height, from = 0.75f;
        DevStageEvent(stage, {AUDIO_DRAG_FRAME - 3, DEV_EVENT_MOUSE, 0, 1, 0.0f, {TrackX(track, from), y}});
        // The press's fourth field, 1 in ClickAt, is 38 here. It spans the 36 moves that follow.
        DevStageEvent(stage, {AUDIO_DRAG_FRAME, DEV_EVENT_CLICK, 0, AUDIO_DRAG_FRAMES + 2, 0.0f, {TrackX(track, from), y}});
        for (int k = 1; k <= AUDIO_DRAG_FRAMES; k++) {
            // Linear steps from 0.75 to 0.30. At k = 18 the value is 0.75 - 0.45 * 0.5 = 0.525,
            // and at k = 36 it is exactly 0.30.
            float value = from + (AUDIO_DRAG_TO - from) * (float)k / (float)AUDIO_DRAG_FRAMES;
            DevStageEvent(stage, {AUDIO_DRAG_FRAME + k, DEV_EVENT_MOUSE, 0, 1, 0.0f, {TrackX(track, value), y}});
        }
        // Frame 102, the same frame on which OBSERVE reads the music volume.
        DevStageShot(stage, AUDIO_DRAG_FRAME + AUDIO_DRAG_FRAMES + 4, "audio-ui-2-music-dragged");
        // The box toggles sound off at frame 112 and back on at frame 126.
        ClickAt(stage, AUDIO_MUTE_FRAME, Centre(SETTINGS_FULL.box[SETTINGS_SLIDER_SOUND]));
        DevStageShot(stage, AUDIO_MUTE_FRAME + 6, "audio-ui-3-sound-off");
        ClickAt(stage, AUDIO_UNMUTE_FRAME, Centre(SETTINGS_FULL.box[SETTINGS_SLIDER_SOUND]));
        DevStageEvent(stage, {AUDIO_BACK_FRAME, DEV_EVENT_PRESS, KEY_ESCAPE, 1, 0.0f, {}});
        ClickAt(stage, AUDIO_SHOP_FRAME, Centre(MENU_MAIN_BUTTONS[1].rect));
        // With 20 coins the key-swap level (15) is bought, leaving 5, so the drone click that
        // follows is refused.
        ClickAt(stage, AUDIO_BUY_FRAME, Centre(ShopBuyRect(SHOP_BINDINGS)));
        ClickAt(stage, AUDIO_DENY_FRAME, Centre(ShopBuyRect(SHOP_DRONE)));
        DevStageShot(stage, AUDIO_DENY_FRAME + 4, "audio-ui-4-shop-refused");
        DevStageEvent(stage, {AUDIO_LEAVE_FRAME, DEV_EVENT_PRESS, KEY_ESCAPE, 1, 0.0f, {}});
        DevStageShot(stage, AUDIO_END_FRAME, "audio-ui-5-main");
        // A large start so that std::min takes the first real gap. It stays at this value until
        // two ticks have been seen.
        st.tickGapLeast = 1 << 20;
        st.lastTick = -1;
        break;
    }
    case DEV_STAGE_ARRANGE:
        if (!stage.profile || !stage.menu) {
            stage.done = true;
            break;
        }
        // Set before the first menu frame, like the shop stage's wallet.
        if (stage.frame == 0) stage.profile->coins = AUDIO_WALLET;
        break;
    case DEV_STAGE_OBSERVE: {
        if (!stage.profile || !stage.menu) break;
        const MenuState &m = *stage.menu;
        const Profile &p = *stage.profile;
        if (stage.frame == AUDIO_SETTINGS_FRAME + 2) st.screenSettings = m.screen == MENU_SCREEN_SETTINGS;
        if (stage.frame == AUDIO_SHOP_FRAME + 2) st.screenShop = m.screen == MENU_SCREEN_SHOP;
        if (stage.frame == AUDIO_DRAG_FRAME + AUDIO_DRAG_FRAMES + 4) st.musicAfter = p.musicVolume;
        // Read on the click's own frame, so the toggle must take effect within that frame.
        if (stage.frame == AUDIO_MUTE_FRAME) st.soundMuted = !p.soundEnabled;
        if (stage.frame == AUDIO_UNMUTE_FRAME) st.soundBack = p.soundEnabled;
        AudioPublishInput in = MenuAudioInput(m, p, true, stage.viewWidth);
        // The serial counts the events raised, so the difference is the number raised this frame.
        // Only the latest type is logged, with that count beside it.
        int events = in.cueSerial - st.serial;
        st.serial = in.cueSerial;
        // Nothing new this frame. This also covers a serial that did not move forward.
        if (events <= 0) break;
        // A full log records the overflow and drops this cue instead of writing past the array.
        if (stage.cueCount >= DEV_STAGE_CUE_CAPACITY) {
            stage.overflow = true;
            break;
        }
        DevStageCue &cue = stage.cues[stage.cueCount++];
        cue = {stage.frame, m.screen, in.cueType, events, AudioPublishCueId(in.cueType), AudioPublishCuePan(in.pointerX, in.windowWidth),
               in.musicContext, in.musicVolume, in.soundVolume, in.musicEnabled, in.soundEnabled};
        // The bound keeps the count inside st.types. The type is indexed directly by its value.
        if (in.cueType <= MENU_CUE_PURCHASE) st.types[in.cueType]++;
        // Interface events 1..6 are the cues 0..5; the pan follows the pointer, within 0.15.
        if (cue.id != (int)in.cueType - 1) st.mapWrong++;
        float side = in.pointerX - 0.5f * in.windowWidth;
        // The pan may not point away from the pointer's side of the window. A pointer at the exact
        // centre passes with any pan. The negated comparison also counts a NaN pan as wrong.
        if (!(std::fabs(cue.pan) <= 0.15f + 1e-6f) || side * cue.pan < 0.0f) st.panWrong++;
        if (in.cueType == MENU_CUE_SLIDER_TICK) {
            // The gap in frames between successive slider ticks. The final promise turns it into
            // seconds.
            if (st.lastTick >= 0) st.tickGapLeast = std::min(st.tickGapLeast, stage.frame - st.lastTick);
            st.lastTick = stage.frame;
        }
        DevStageNote(stage, "frame %d screen %d: event %u (%d raised) -> cue %d, pan %+.3f, music %.2f%s sound %.2f%s", stage.frame,
                     m.screen, in.cueType, events, cue.id, cue.pan, in.musicVolume, in.musicEnabled ? "" : " off", in.soundVolume,
                     in.soundEnabled ? "" : " off");
        break;
    }
    case DEV_STAGE_FINISH: {
        const int *t = st.types;
        // Seconds per frame. At 60 Hz a least gap of 6 frames is 0.1 s.
        float dt = 1.0f / stage.hz;
        DevStageNote(stage, "events: %d hover, %d accept, %d back, %d denial, %d slider tick, %d purchase; ticks at least %d frames apart",
                     t[MENU_CUE_HOVER], t[MENU_CUE_ACCEPT], t[MENU_CUE_BACK], t[MENU_CUE_DENIAL], t[MENU_CUE_SLIDER_TICK],
                     t[MENU_CUE_PURCHASE], st.tickGapLeast);
        DevStagePromise(stage, st.screenSettings && st.screenShop, "the clicks opened the settings and the shop");
        // Exactly one purchase is allowed, matching the single affordable click of this stage.
        DevStagePromise(stage, t[MENU_CUE_HOVER] >= 4 && t[MENU_CUE_ACCEPT] >= 4 && t[MENU_CUE_BACK] >= 2 && t[MENU_CUE_DENIAL] >= 1 &&
                                   t[MENU_CUE_PURCHASE] == 1 && t[MENU_CUE_SLIDER_TICK] >= 3,
                        "every kind of interface event sounded: hovers, accepts, backs, ticks, the purchase, the refusal");
        DevStagePromise(stage, st.mapWrong == 0 && st.panWrong == 0,
                        "events 1..6 post cues 0..5, panned towards the pointer within 0.15");
        DevStagePromise(stage, st.tickGapLeast * dt >= SETTINGS_TICK_THROTTLE - 1e-4f, "slider ticks at least %.1f s apart",
                        SETTINGS_TICK_THROTTLE);
        // The volume read after the drag must lie within 0.026 of 0.30.
        DevStagePromise(stage, std::fabs(st.musicAfter - AUDIO_DRAG_TO) <= 0.026f, "the dragged music volume reads %.2f",
                        st.musicAfter);
        DevStagePromise(stage, st.soundMuted && st.soundBack, "the sound box switches the sound off and on");
        break;
    }
    }
}

// The cue log's iterations rendered into `buffer`, 800 frames each, the states always and the
// cues only `withCues`; false if the engine cannot be made.
static bool RenderLog(const DevStage &stage, int iterations, bool withCues, float *buffer)
{
    // The engine is created, used and released within this call.
    AudioEngine *engine = new AudioEngine();
    bool ok = AudioEngineCreate(*engine, 1);
    int next = 0;
    AudioPublishInput in{};
    // Defaults used until the first cue brings its own music and sound settings.
    in.musicVolume = 0.75f;
    in.soundVolume = 0.85f;
    in.musicEnabled = in.soundEnabled = in.focused = true;
    for (int i = 0; ok && i < iterations; i++) {
        // Each iteration is one stage frame. Cues are taken in order, and at most one is taken per
        // frame. This matches the log, which gains at most one cue per frame in ascending frames.
        const DevStageCue *cue = next < stage.cueCount && stage.cues[next].frame == i ? &stage.cues[next++] : nullptr;
        if (cue) {
            in.musicContext = cue->musicContext;
            in.musicVolume = cue->musicVolume;
            in.soundVolume = cue->soundVolume;
            in.musicEnabled = cue->musicEnabled;
            in.soundEnabled = cue->soundEnabled;
        }
        // The state is posted every frame, carrying the settings of the latest cue.
        AudioEnginePostState(*engine, AudioPublishState(in, nullptr));
        // The gain and pitch the publisher gives every interface cue.
        if (withCues && cue && cue->id >= 0) AudioEnginePostCue(*engine, cue->id, cue->pan, 0.68f, 1.0f);
        // Each frame writes 800 stereo frames (1/60 s at 48000 Hz), interleaved, hence the offset
        // of i * 1600 floats.
        AudioEngineProcess(*engine, buffer + (size_t)i * 800u * 2u, 800u);
    }
    AudioEngineRelease(*engine);
    delete engine;
    return ok;
}

bool DevStageFrontRenderCues(DevStage &stage, const char *path, DevCueRender &out)
{
    out = {};
    // Stays true until a sample that is not finite is found.
    out.finite = true;
    int last = stage.cueCount > 0 ? stage.cues[stage.cueCount - 1].frame : 0;
    // A tail of 36 frames (0.6 s) after the last cue. With a last cue at frame 204 this gives 240
    // iterations, 192000 frames and 4.0 s.
    int iterations = last + (int)(0.6f * 60.0f);
    out.frames = (uint32_t)iterations * 800u;
    size_t samples = (size_t)out.frames * 2;
    // Zeroed buffers. If either allocation fails, nothing is rendered.
    float *heard = (float *)calloc(samples, sizeof(float));
    float *bed = (float *)calloc(samples, sizeof(float));
    // The second render repeats the same states without cues. Short-circuiting skips it if the
    // first render fails.
    out.rendered = heard && bed && RenderLog(stage, iterations, true, heard) && RenderLog(stage, iterations, false, bed);
    // What each cue adds: the render against the same states without cues, over its first 0.15 s.
    float quietest = 1e9f, mutedLoudest = 0.0f;
    if (out.rendered) {
        for (size_t k = 0; k < samples; k++) {
            if (!std::isfinite(heard[k])) out.finite = false;
            else out.peak = std::fmax(out.peak, std::fabs(heard[k]));
        }
        for (int n = 0; n < stage.cueCount; n++) {
            const DevStageCue &cue = stage.cues[n];
            if (cue.id < 0) continue;
            // RMS of what the cues add, over length frames starting start frames after the cue's
            // frame. Both channels are counted, and the window is clipped at the buffer's end.
            auto added = [&](uint32_t start, uint32_t length) {
                double sum = 0.0;
                size_t from = ((size_t)cue.frame * 800u + start) * 2u, to = std::min(samples, from + (size_t)length * 2u);
                for (size_t k = from; k < to; k++) sum += (double)(heard[k] - bed[k]) * (heard[k] - bed[k]);
                return to > from ? (float)std::sqrt(sum / (double)(to - from)) : 0.0f;
            };
            // The effects fade out over their 25 ms glide when the sound goes off: the cue of that
            // very click is heard at first, then fades to nothing.
            if (!cue.soundEnabled) {
                // A window from 0.1 s to 0.2 s after the muting click, once the fade has passed.
                mutedLoudest = std::fmax(mutedLoudest, added(4800u, 4800u));
                continue;
            }
            // 7200 frames, the first 0.15 s after the cue.
            float rms = added(0u, 7200u);
            out.sounding++;
            // 1e-3 rms is -60 dBFS.
            out.heard += rms > 1e-3f;
            quietest = std::fmin(quietest, rms);
        }
    }
    // Stays true when there is no path or nothing was rendered, so only a failed write returns
    // false.
    bool written = true;
    if (out.rendered && path) {
        written = AudioWavWrite(path, heard, out.frames);
        if (!written) TraceLog(LOG_ERROR, "DEV: could not write %s", path);
    }
    DevStageNote(stage, "offline render: %u frames (%.2f s), peak %.3f; %d of %d cues add sound of their own (the quietest %.4f rms)",
                 out.frames, out.frames / 48000.0, out.peak, out.heard, out.sounding, quietest);
    // The peak must be above 0, so silence fails, and at most 0.94.
    DevStagePromise(stage, out.rendered && out.finite && out.peak > 0.0f && out.peak <= 0.94f + 1e-6f,
                    "the render is finite and within 0.94");
    DevStagePromise(stage, out.rendered && out.sounding > 0 && out.heard == out.sounding,
                    "every cue with the sound on is heard over the music in its first 0.15 s");
    DevStagePromise(stage, out.rendered && mutedLoudest < 1e-3f, "a cue raised as the sound goes off is below -60 dBFS from 0.1 s on (%.2g rms)", mutedLoudest);
    // free accepts a null pointer, so a failed allocation needs no special case.
    free(heard);
    free(bed);
    return written;
}
