// Staged captures of what the player reads at a glance: the HUD over chosen ground and behind a
// boss, and the menus' small answers clicked through the real screens.
//
// Index
//   [SECTION] HUD over the ground
//   [SECTION] Small answers of the menus
#include "dev/dev_stage_view.h"

#include "app/field_view.h"
#include "campaign/bosses.h"
#include "campaign/shop.h"
#include "common/maths.h"
#include "dev/mud_attack_scenes.h"
#include "frontend/menu.h"
#include "frontend/profile.h"
#include "frontend/settings.h"
#include "hud/campaign_draw.h"
#include "player/hud_layout.h"
#include "render/astronaut_view.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// [SECTION] HUD over the ground

enum HudGround { GROUND_DARK_CLAY, GROUND_DRY_MUD, GROUND_CLOUD, GROUND_BOSS, GROUND_BOSS_BEHIND };

struct HudScene {
    const char *shot;
    HudGround ground;
    bool small;        // in the smallest window the game allows
    Vector2 at;        // where the player stands (x, z)
    float seconds;     // into the scene when the picture is taken: the camera settled, the golem
                       // standing; a walker still where it was put
};

// Each scene somewhere else on the plain, so the clay laid for one never shows in another.
static const HudScene HUD_SCENES[] = {
    {"hud-1-dark-clay", GROUND_DARK_CLAY, false, {-40.0f, 30.0f}, 1.2f},
    {"hud-2-dry-mud", GROUND_DRY_MUD, false, {18.0f, 10.0f}, 1.2f},
    {"hud-3-cloud", GROUND_CLOUD, false, {-25.0f, -75.0f}, 1.2f},
    {"hud-4-boss-over-astronaut", GROUND_BOSS, false, {45.0f, -25.0f}, 1.2f},
    {"hud-5-boss-bar-clear", GROUND_BOSS_BEHIND, false, {30.0f, 55.0f}, 0.1f},
    {"hud-6-small-dark-clay", GROUND_DARK_CLAY, true, {-70.0f, 60.0f}, 1.2f},
    {"hud-7-small-dry-mud", GROUND_DRY_MUD, true, {60.0f, 40.0f}, 1.2f},
    {"hud-8-small-boss-over-astronaut", GROUND_BOSS, true, {-60.0f, -10.0f}, 1.2f},
    {"hud-9-small-boss-bar-clear", GROUND_BOSS_BEHIND, true, {-30.0f, 80.0f}, 0.1f},
};
constexpr int HUD_SCENE_COUNT = (int)(sizeof(HUD_SCENES) / sizeof(HUD_SCENES[0]));
constexpr double HUD_SCENE_SECONDS = 1.5;
constexpr double HUD_FIRST_SCENE = 27.0;        // seconds: after the opening hints have gone
constexpr uint64_t HUD_INCOME = 1375;           // a four-digit income, the widest a level usually shows
constexpr int HUD_SMALL_WIDTH = 960, HUD_SMALL_HEIGHT = 600;   // the window's minimum size
constexpr float HUD_BOSS_AHEAD = 3.5f;          // metres from the player towards the camera


static int SceneStart(const DevStage &stage, int k) { return DevStageFrames(stage, HUD_FIRST_SCENE + HUD_SCENE_SECONDS * k); }

static void HudSceneArrange(DevStage &stage, Field &field, const HudScene &scene)
{
    if (scene.small) {
        stage.windowWidth = HUD_SMALL_WIDTH;
        stage.windowHeight = HUD_SMALL_HEIGHT;
    }
    MudPool &pool = field.mud;
    MudPoolReset(pool, 0);
    DevStagePlacePlayer(field, scene.at.x, scene.at.y, PLAYER_START_YAW, CAMERA_ZOOM_DEFAULT);
    field.coins.levelIncome = HUD_INCOME;
    Vector3 p = field.player.position;
    Vector3 up = DevStageScreenDirection(field, SLOT_UP), right = DevStageScreenDirection(field, SLOT_RIGHT);
    if (scene.ground == GROUND_DARK_CLAY) {
        // Wet clay pressed all round the cluster, darkest under the coins and the clock.
        SoilDepositBlob(field.soil, p, 400.0f, 6.0f, 1.0f, 0.0f);
        SoilDepositBlob(field.soil, p + up * 3.5f + right * 3.0f, 400.0f, 5.0f, 1.0f, 0.0f);
        SoilDepositBlob(field.soil, p + up * 3.5f - right * 3.5f, 300.0f, 4.5f, 1.0f, 0.0f);
    }
    if (scene.ground == GROUND_BOSS) {
        // The giant golem between the camera and the astronaut, standing still.
        Vector3 at = p + DevStageScreenDirection(field, SLOT_DOWN) * HUD_BOSS_AHEAD;
        int slot = MudSceneAddBoss(pool, at.x, at.z, 2);
        if (slot < 0) DevStagePromise(stage, false, "%s: the giant golem placed", scene.shot);
        pool.attacksEnabled = 0;
    }
    if (scene.ground == GROUND_BOSS_BEHIND) {
        // The big walker below and beside the player on screen, the first place where its bar
        // would fall on the hearts, the coins or the clock while the astronaut stays in view: the
        // layout must move that bar.
        static BossHud hud;
        Rectangle band = HudTopBand(HudAnchorFor(field.camera, p, stage.viewWidth, stage.viewHeight));
        Vector3 down = up * -1.0f;
        int slot = -1;
        for (float d = 2.0f; d <= 14.0f && slot < 0; d += 0.5f) {
            for (float side = 2.0f; side <= 8.0f && slot < 0; side += 0.5f) {
                Vector3 at = p + down * d + right * side;
                MudPoolReset(pool, 0);
                int i = MudSceneAddBoss(pool, at.x, at.z, 1);
                if (i < 0) continue;
                if (AstronautCoverFor(field.camera, field.player, pool, FieldShipView(field.ship)).blocked > 0) continue;
                BossHudLayout(pool, field.camera, stage.viewWidth, stage.viewHeight, field.totalTime, hud);
                for (int k = 0; k < hud.barCount; k++) {
                    Rectangle f = hud.bars[k].frame;
                    float below = CampaignBarFootprintBelow(hud.bars[k].gatherer);
                    if (f.x < band.x + band.width && band.x < f.x + f.width && f.y < band.y + band.height &&
                        band.y < f.y + f.height + below)
                        slot = i;
                }
            }
        }
        if (slot < 0) MudPoolReset(pool, 0);
        if (slot < 0) DevStagePromise(stage, false, "%s: a big walker whose bar falls on the cluster", scene.shot);
        pool.attacksEnabled = 0;
    }
}

// What the HUD would show now: the silhouette's cover and where the boss bars go.
static void HudSceneMeasure(DevStage &stage, const Field &field, const HudScene &scene)
{
    static BossHud hud;
    DevStageHudState &c = stage.state.hud;
    AstronautCover cover = AstronautCoverFor(field.camera, field.player, field.mud, FieldShipView(field.ship));
    float opacity = AstronautSilhouetteOpacity(cover);
    Rectangle band = HudTopBand(HudAnchorFor(field.camera, field.player.position, stage.viewWidth, stage.viewHeight));
    BossHudLayout(field.mud, field.camera, stage.viewWidth, stage.viewHeight, field.totalTime, hud);
    int moved = 0, covering = 0;
    for (int i = 0; i < hud.barCount; i++) {
        const BossBar &bar = hud.bars[i];
        float below = CampaignBarFootprintBelow(bar.gatherer);
        Rectangle frame = HudClearOf(bar.frame, below, band, stage.viewWidth, stage.viewHeight);
        moved += frame.x != bar.frame.x || frame.y != bar.frame.y;
        Rectangle foot = {frame.x, frame.y, frame.width, frame.height + below};
        covering += foot.x < band.x + band.width && band.x < foot.x + foot.width && foot.y < band.y + band.height &&
                    band.y < foot.y + foot.height;
        DevStageNote(stage, "  bar at %.0f, %.0f (laid out at %.0f, %.0f), the cluster's top %.0f..%.0f x %.0f..%.0f", frame.x,
                     frame.y, bar.frame.x, bar.frame.y, band.x, band.x + band.width, band.y, band.y + band.height);
    }
    DevStageNote(stage, "%s: view %.0f x %.0f, %d of %d body points hidden, silhouette %.2f, %d bar(s), %d moved", scene.shot,
                 stage.viewWidth, stage.viewHeight, cover.blocked, ASTRONAUT_VIEW_POINTS, opacity, hud.barCount, moved);
    c.bars += hud.barCount;
    c.barsMoved += moved;
    c.barsCovering += covering;
    if (scene.ground == GROUND_BOSS_BEHIND) {
        c.behindScenes++;
        c.behindMoved += moved > 0;
    } else if (scene.ground == GROUND_BOSS) {
        c.bossScenes++;
        c.bossHidden += cover.hidden && opacity == 1.0f;
    } else {
        c.openScenes++;
        c.openClear += cover.blocked == 0 && opacity == 0.0f;
    }
}

void DevStageHudView(DevStage &stage, Field &field, DevStageHook hook)
{
    const DevStageHudState &c = stage.state.hud;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        stage.frameLimit = SceneStart(stage, HUD_SCENE_COUNT) + 1;
        break;
    case DEV_STAGE_ARRANGE:
        if (stage.frame == 0) {
            // A campaign run, so the level clock shows; nothing in it may end the run.
            field.loop.campaign = true;
            field.loop.immortal = true;
            FieldReset(field, FIELD_DEVELOPER_SEED);
            for (int k = 0; k < HUD_SCENE_COUNT; k++)
                DevStageShot(stage, SceneStart(stage, k) + DevStageFrames(stage, HUD_SCENES[k].seconds), HUD_SCENES[k].shot);
        }
        for (int k = 0; k < HUD_SCENE_COUNT; k++)
            if (stage.frame == SceneStart(stage, k)) HudSceneArrange(stage, field, HUD_SCENES[k]);
        break;
    case DEV_STAGE_OBSERVE:
        for (int k = 0; k < HUD_SCENE_COUNT; k++)
            if (stage.frame == SceneStart(stage, k) + DevStageFrames(stage, HUD_SCENES[k].seconds))
                HudSceneMeasure(stage, field, HUD_SCENES[k]);
        break;
    case DEV_STAGE_FINISH:
        DevStagePromise(stage, c.openScenes > 0 && c.openClear == c.openScenes,
                        "in the open: nothing hides the astronaut and no silhouette is drawn (%d of %d scenes)", c.openClear,
                        c.openScenes);
        DevStagePromise(stage, c.bossScenes > 0 && c.bossHidden == c.bossScenes,
                        "behind the giant golem: the astronaut is hidden and its silhouette drawn in full (%d of %d scenes)",
                        c.bossHidden, c.bossScenes);
        DevStagePromise(stage, c.behindScenes > 0 && c.behindMoved == c.behindScenes,
                        "a boss whose bar would fall on the cluster: the bar moved clear of it (%d of %d)",
                        c.behindMoved, c.behindScenes);
        DevStagePromise(stage, c.bars > 0 && c.barsCovering == 0,
                        "boss bars: none of %d covers the hearts, coins or clock (%d moved clear)", c.bars, c.barsMoved);
        break;
    }
}

// [SECTION] Small answers of the menus

static Vector2 Centre(Rectangle r) { return {r.x + 0.5f * r.width, r.y + 0.5f * r.height}; }

// The pointer comes to `point` a few frames early, then the button goes down there at `frame`.
static void ClickAt(DevStage &stage, int frame, Vector2 point)
{
    DevStageEvent(stage, {frame - 3, DEV_EVENT_MOUSE, 0, 1, 0.0f, point});
    DevStageEvent(stage, {frame, DEV_EVENT_CLICK, 0, 1, 0.0f, point});
}

static void EscapeAt(DevStage &stage, int frame) { DevStageEvent(stage, {frame, DEV_EVENT_PRESS, KEY_ESCAPE, 1, 0.0f, {}}); }

// The walk through the screens, by frame.
constexpr int FB_QUIT = 10;             // Escape on the main menu: the quit dialog, no run yet
constexpr int FB_QUIT_CANCEL = 30;
constexpr int FB_SHOP = 40;             // "Магазин"
constexpr int FB_DEAR = 60;             // the drone's card, too dear for the wallet
constexpr int FB_SHOP_LEAVE = 120;
constexpr int FB_SETTINGS = 135;        // "Настройки" from the main menu
constexpr int FB_GAMEPAD = 155;         // "Геймпад" with none plugged in
constexpr int FB_SETTINGS_LEAVE = 215;
constexpr int FB_PLAY = 230;            // "Играть": a run
constexpr int FB_PAUSE = 275;           // Escape in the run
constexpr int FB_PAUSE_SETTINGS = 290;  // the pause's "Настройки": the compact form
constexpr int FB_COMPACT_BACK = 320;    // its "Назад"
constexpr int FB_MAIN_MENU = 340;       // the pause's "Меню": the dialog that ends the run
constexpr int FB_MAIN_MENU_NO = 360;
constexpr int FB_END = 380;
constexpr uint64_t FB_WALLET = 30;      // enough for none of the drone's 150


static bool MentionsRun(const MenuState &m)
{
    MenuDialogText t = MenuDialogLines(m);
    for (const char *line : {t.question, t.line1, t.line2})
        if (line && strstr(line, "забег")) return true;
    return false;
}

void DevStageFeedback(DevStage &stage, Field &, DevStageHook hook)
{
    DevStageFeedbackState &c = stage.state.feedback;
    switch (hook) {
    case DEV_STAGE_BEGIN:
        stage.menus = true;
        stage.frameLimit = FB_END + 1;
        EscapeAt(stage, FB_QUIT);
        EscapeAt(stage, FB_QUIT_CANCEL);
        ClickAt(stage, FB_SHOP, Centre(MENU_MAIN_BUTTONS[1].rect));
        ClickAt(stage, FB_DEAR, Centre(ShopBuyRect(SHOP_DRONE)));
        EscapeAt(stage, FB_SHOP_LEAVE);
        ClickAt(stage, FB_SETTINGS, Centre(MENU_MAIN_BUTTONS[3].rect));
        ClickAt(stage, FB_GAMEPAD, Centre(SETTINGS_FULL.gamepad));
        EscapeAt(stage, FB_SETTINGS_LEAVE);
        ClickAt(stage, FB_PLAY, Centre(MENU_MAIN_BUTTONS[0].rect));
        EscapeAt(stage, FB_PAUSE);
        ClickAt(stage, FB_PAUSE_SETTINGS, Centre(MENU_PAUSE_BUTTONS[1].rect));
        ClickAt(stage, FB_COMPACT_BACK, Centre(SETTINGS_COMPACT_BACK_RECT));
        ClickAt(stage, FB_MAIN_MENU, Centre(MENU_PAUSE_BUTTONS[2].rect));
        ClickAt(stage, FB_MAIN_MENU_NO, Centre(MENU_DIALOG_BUTTONS[1].rect));
        DevStageShot(stage, FB_QUIT + 8, "feedback-1-quit-without-a-run");
        DevStageShot(stage, FB_DEAR + 3, "feedback-2-shop-refused");
        DevStageShot(stage, FB_DEAR + 50, "feedback-3-shop-refusal-settled");
        DevStageShot(stage, FB_GAMEPAD + 12, "feedback-4-no-gamepad");
        DevStageShot(stage, FB_PAUSE - 1, "feedback-5-in-the-run");
        DevStageShot(stage, FB_COMPACT_BACK - 8, "feedback-6-pause-settings");
        DevStageShot(stage, FB_MAIN_MENU + 8, "feedback-7-end-the-run");
        break;
    case DEV_STAGE_ARRANGE:
        if (!stage.profile || !stage.menu) {
            stage.done = true;
            break;
        }
        // The opening comic already seen, a wallet too thin for the drone.
        if (stage.frame == 0) {
            stage.profile->introSeen = true;
            stage.profile->coins = FB_WALLET;
            stage.profile->gamepad = false;
        }
        if (stage.frame == FB_DEAR || stage.frame == FB_GAMEPAD) c.cueSerial = stage.menu->cueSerial;
        break;
    case DEV_STAGE_OBSERVE: {
        if (!stage.profile || !stage.menu) break;
        const MenuState &m = *stage.menu;
        const Profile &p = *stage.profile;
        int f = stage.frame;
        if (f == FB_QUIT + 1) c.quitNoRun = m.dialog == MENU_DIALOG_QUIT && !MentionsRun(m);
        if (f == FB_DEAR) {
            c.shopRefused = m.screen == MENU_SCREEN_SHOP && m.cueType == MENU_CUE_DENIAL && m.cueSerial == c.cueSerial + 1;
            c.shopSign = MenuRefusalSign(m, MENU_ID_SHOP_BUY + SHOP_DRONE) == 1.0f;
            c.shopKept = p.coins == FB_WALLET && ShopLevel(&p.shop, SHOP_DRONE) == 0;
        }
        if (f == FB_GAMEPAD) {
            c.padRefused = !p.gamepad && m.cueType == MENU_CUE_DENIAL && m.cueSerial == c.cueSerial + 1;
            c.padSign = MenuRefusalSign(m, SETTINGS_ID_GAMEPAD) == 1.0f;
        }
        if (f == FB_COMPACT_BACK - 1) {
            MenuFocusItem list[MENU_FOCUS_CAPACITY];
            int n = MenuFocusList(m, p, list);
            c.compactBackShown = m.screen == MENU_SCREEN_SETTINGS && MenuShowsGame(m) && n > 0 && list[n - 1].id == MENU_ID_BACK;
        }
        if (f == FB_COMPACT_BACK) c.compactBack = m.screen == MENU_SCREEN_PAUSE && m.cueType == MENU_CUE_BACK;
        if (f == FB_MAIN_MENU + 1) c.runDialog = m.dialog == MENU_DIALOG_MAIN_MENU && MentionsRun(m);
        if (f == FB_END) stage.done = true;
        break;
    }
    case DEV_STAGE_FINISH:
        DevStagePromise(stage, c.quitNoRun, "the quit dialog with no run says nothing of a run");
        DevStagePromise(stage, c.shopRefused && c.shopSign && c.shopKept,
                        "a card too dear: one denial cue, the card's sign, the wallet and levels unchanged");
        DevStagePromise(stage, c.padRefused && c.padSign,
                        "\"Геймпад\" with none plugged in: the denial cue and the notice, the keyboard kept");
        DevStagePromise(stage, c.compactBackShown && c.compactBack,
                        "the pause's settings offer \"Назад\", which returns to the pause");
        DevStagePromise(stage, c.runDialog, "the dialog that ends a run speaks of the run");
        break;
    }
}
