/*
 * Starts, ends and mirrors a run held in one Field. FieldReset puts every subsystem back in place
 * for a new seed but keeps the loop flags, an in-range zoom and, when a profile is given, the shop
 * levels and wallet. FieldSyncProfile copies the run's wallet and shop state back out.
 * FieldUpdateGrace ends the first-campaign grace in which creatures cannot attack.
 * FieldObserveSound feeds the audio scene the subsystems' state after each step.
 */
#include "app/field.h"

void FieldReset(Field &field, uint32_t seed, const Profile *profile)
{
    const FieldLoopFlags kept = field.loop;
    // Saved before the camera is zeroed below; a zoom outside [CAMERA_ZOOM_MIN, CAMERA_ZOOM_MAX]
    // comes back as CAMERA_ZOOM_DEFAULT.
    const float zoom = field.camera.viewHeight >= CAMERA_ZOOM_MIN && field.camera.viewHeight <= CAMERA_ZOOM_MAX
                           ? field.camera.viewHeight
                           : CAMERA_ZOOM_DEFAULT;

    TrackAtlasReset(field.tracks);
    SoilReset(field.soil);
    MeteorReset(field.meteors);
    SpikeReset(field.spikes);
    BindingsReset(field.bindings, seed);
    MudPoolReset(field.mud, FIELD_AMBIENT_LIMIT);
    // A campaign places every creature itself: its reset empties the pool of ambient ones.
    if (kept.campaign) CampaignReset(field.campaign, field.mud);
    else field.campaign = {};
    // With no profile, the shop levels and the wallet stay as they were before the reset.
    if (profile) {
        for (int i = 0; i < SHOP_UPGRADE_COUNT; i++) field.shop.level[i] = profile->shop.level[i];
    }
    HealthReset(field.health);
    // The capacity must follow the shop levels loaded just above.
    HealthSetCapacity(field.health, ShopHealthLevel(&field.shop));
    field.shop.revivesUsed = 0;
    EyeCoinsReset(field.coins);
    if (profile) EyeCoinsRestore(field.coins, profile->coins, profile->coinRemainder);
    SupportReset(field.support);
    PlayerReset(field.player, {0.0f, 0.0f, 0.0f});
    field.player.position = ShipReset(field.ship, field.player.position, PLAYER_RADIUS);
    PlayerPose(field.player, 0.0f, 0.0f);
    field.camera = {};
    // Only the zoom survives the camera's reset; the snap below places the rest.
    field.camera.viewHeight = zoom;
    CameraFollow(field.camera, field.player.position, field.player.velocity, 0.0f, true);
    // The sound of the new run starts from what it is: nothing it holds now sounds as an event.
    AudioSceneReset(field.audio);
    // A zero step lets the audio scene learn the fresh state, so the first game frame does not
    // hear the reset as events.
    FieldObserveSound(field, 0.0f);

    field.seed = seed;
    field.totalTime = 0.0f;
    field.runTime = 0.0;
    field.deathTime = 0.0;
    field.tally = {};
    field.loop = kept;
    // Grace is given only on a campaign run with a profile whose best level is 0, and it switches
    // attacks off until FieldUpdateGrace ends it.
    field.contactGrace = kept.campaign && profile && profile->bestLevel == 0;
    if (field.contactGrace) field.mud.attacksEnabled = 0;
    // The reset is what a pending request asked for.
    field.loop.newGameRequested = false;
}

void FieldRelease(Field &field)
{
    EyeCoinsFree(field.coins);
    SoilRelease(field.soil);
}

void FieldSyncProfile(const Field &field, Profile &profile)
{
    profile.coins = field.coins.wallet;
    profile.coinRemainder = field.coins.remainder;
    for (int i = 0; i < SHOP_UPGRADE_COUNT; i++) profile.shop.level[i] = field.shop.level[i];
    profile.shop.revivesUsed = field.shop.revivesUsed;
}

bool FieldVictory(const Field &field) { return field.loop.campaign && field.campaign.phase == CAMPAIGN_VICTORY; }

void FieldUpdateGrace(Field &field)
{
    // Grace lasts while the shuttle is enabled and its clock is still under
    // SHIP_OPENING_END_SECONDS; a disabled shuttle ends grace at once.
    if (!field.contactGrace || (field.ship.enabled && field.ship.clock < SHIP_OPENING_END_SECONDS)) return;
    field.contactGrace = false;
    field.mud.attacksEnabled = 1;
}

void FieldObserveSound(Field &field, float dt)
{
    AudioSceneObserve(field.audio, field.mud, field.meteors, field.spikes, field.support, field.health, field.coins,
                      field.bindings, field.campaign, field.player.position, field.camera.right, dt);
    // While health is zero the shuttle is observed with a zero step.
    AudioSceneObserveShip(field.audio, field.ship, field.player.position, field.camera.right,
                          HealthAlive(field.health) ? dt : 0.0f);
}
