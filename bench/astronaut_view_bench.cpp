// What the camera sees of the astronaut, once per drawn frame: microseconds per AstronautCoverFor
// with 48 creatures crowding the player, and with the giant golem standing over the player (every
// ray marching through clay), the shuttle beside them both times.
#include "render/astronaut_view.h"

#include "common/maths.h"
#include "dev/mud_attack_scenes.h"
#include "player/player.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Scene {
    MudPool pool;
    Player player;
    FollowCamera camera;
    ShipView ship;
};

std::unique_ptr<Scene> SceneWith(bool golem)
{
    auto s = std::make_unique<Scene>();
    MudScene crowd = MudSceneCrowd(s->pool, MUD_CROWD_MIXED);
    if (golem) {
        MudPoolReset(s->pool, 0);
        // Between the camera and the player, as the HUD's silhouette is drawn for it.
        MudSceneAddBoss(s->pool, crowd.player.x + 2.1f, crowd.player.z + 2.8f, 2);
    }
    PlayerReset(s->player, crowd.player);
    s->camera.viewHeight = CAMERA_ZOOM_DEFAULT;
    CameraFollow(s->camera, s->player.position, {0.0f, 0.0f, 0.0f}, 0.0f, true);
    s->ship.exists = true;
    s->ship.position = {crowd.player.x - 3.6f, 0.0f, crowd.player.z - 1.3f};
    return s;
}

void Run(benchmark::State &state, bool golem)
{
    auto s = SceneWith(golem);
    int blocked = 0;
    for (auto _ : state) {
        AstronautCover cover = AstronautCoverFor(s->camera, s->player, s->pool, s->ship);
        blocked = cover.blocked;
        benchmark::DoNotOptimize(cover);
    }
    state.counters["hidden_points"] = blocked;
}

void BM_AstronautCoverCrowd48(benchmark::State &state) { Run(state, false); }
BENCHMARK(BM_AstronautCoverCrowd48)->Unit(benchmark::kMicrosecond);

void BM_AstronautCoverBehindGolem(benchmark::State &state) { Run(state, true); }
BENCHMARK(BM_AstronautCoverBehindGolem)->Unit(benchmark::kMicrosecond);

}  // namespace
