// The campaign's part of the HUD: the level banner, the boss health bars with the gatherer's
// pips, the named markers of off-screen bosses and the rolling-row warning arrows. Drawn at full
// opacity in the letterbox's 2D space (origin at its top-left corner) with the interface font of
// hud/hud_draw.h. Needs the window.
#pragma once

#include "campaign/bosses.h"
#include "campaign/campaign.h"
#include "world/camera.h"

// Everything below in order, each once, while the campaign is not in victory; `time` is the
// run's total time (marker pulse); the boss bars keep clear of `keepClear` (may be null).
void CampaignHudDraw(const Campaign &campaign, const MudPool &pool, const FollowCamera &camera, float viewWidth,
                     float viewHeight, float time, const Rectangle *keepClear = nullptr);
// "Уровень %d" centred near the top while the banner shows.
void CampaignDrawBanner(const Campaign &campaign, float viewWidth);
// Health bars above on-screen bosses, the gatherer's twenty pips, markers for off-screen bosses.
// A bar that would cover `keepClear` (the top of the HUD cluster: hearts, coins, clock; may be
// null) moves clear of it (HudClearOf).
void CampaignDrawBosses(const MudPool &pool, const FollowCamera &camera, float viewWidth, float viewHeight, float time,
                        const Rectangle *keepClear = nullptr);
// The space under a bar its drawing takes, pixels: a gatherer's pips, else the bar's shadow.
inline float CampaignBarFootprintBelow(bool gatherer)
{
    return gatherer ? BOSS_PIP_DROP + BOSS_PIP_RADIUS + 1.0f - BOSS_BAR_HEIGHT : 3.0f;
}
// The arrows of a row warning at the edge the row comes from.
void CampaignDrawRowWarning(const Campaign &campaign, const FollowCamera &camera, float viewWidth, float viewHeight);
