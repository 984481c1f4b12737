// What the runs of the halls and the arenas share: the hero's swings and talks, the halls' points,
// the enemies' shots and effects, and a failure's account of what an enemy was doing.
#pragma once

#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "gfx/go_effect.h"
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"
#include "object/xx/xx_local.h"
#include "platform/dinput.h"

#include "demo_play_fixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

inline bool plays(const GoActor& actor, std::int32_t action)
{
    return actor.script.current_action == action;
}

// The hero, kept whole before each frame, is hurt during one.
inline bool hero_hurt()
{
    return g_player->status.hp < g_play_state.status.max_hp;
}

// What an enemy was doing, for a failure's message.
inline std::string doing(const GoActor& enemy)
{
    return "state " + std::to_string(enemy.ai.state) + ", command " + std::to_string(enemy.ai.move_command) +
           ", cooldown " + std::to_string(enemy.ai.cooldown) + ", action " +
           std::to_string(enemy.script.current_action) + ", distance " +
           std::to_string(enemy.ai.target_distance);
}

// The live shots of the owner with the body effect.
inline std::vector<const ShotParams*> shots_of(std::int32_t effect, const GoActor& owner)
{
    std::vector<const ShotParams*> shots;
    for (GoXx* xx : live_objects(g_pool_xx)) {
        const ShotParams& shot = xx->area<ShotParams>();
        if (xx->role == GOXX_SHOT && shot.effect_id == effect && shot.owner.get() == &owner)
            shots.push_back(&shot);
    }
    return shots;
}

// The live effects of the id.
inline std::vector<GoEffect*> effects_of(std::int32_t id)
{
    std::vector<GoEffect*> found = live_objects(g_pool_effect);
    std::erase_if(found, [id](const GoEffect* effect) { return effect->effect_id != id; });
    return found;
}

// What newly stands in a list of live objects from one look to the next.
template <typename T> class Newcomers {
public:
    explicit Newcomers(std::function<std::vector<T*>()> list) : m_list(std::move(list)), m_seen(m_list()) {}
    int count()
    {
        const std::vector<T*> now = m_list();
        const auto fresh = std::ranges::count_if(
            now, [&](T* item) { return std::ranges::find(m_seen, item) == m_seen.end(); });
        m_seen = now;
        return static_cast<int>(fresh);
    }

private:
    std::function<std::vector<T*>()> m_list;
    std::vector<T*> m_seen;
};

// The hero swings at the enemy from `distance` before it (0.9: its blade reaches), its HP set to
// `hp`, and the frames run until `done` holds or the swing's half-second is over; whether it came to
// hold.
inline bool swing_at(DemoPlayPass& game, GoActor& enemy, float hp, const std::function<bool()>& done,
                     float distance = 0.9f)
{
    enemy.status.hp = hp;
    DemoPlayPass::face_from(enemy, distance);
    dinput_seam_queue_keys({DIK_Z});
    game.run_unharmed();
    dinput_seam_queue_keys({});
    return game.run_unharmed_until(done, 29);
}

// The scenes a hero walks through east from the scene of `from`'s stage to `to`'s, in the road's
// order, and back west from there to `from`'s.
struct RoadWalk {
    std::vector<int> east, west;
};
inline RoadWalk road_walk(int from, int to)
{
    RoadWalk walk;
    for (const DemoRoadStage* stage = demo_road_stage(from) + 1; stage <= demo_road_stage(to); ++stage)
        walk.east.push_back(stage->scene_id);
    walk.west.assign(walk.east.rbegin() + 1, walk.east.rend());
    walk.west.push_back(from);
    return walk;
}

inline const DemoHall& hall_of_scene(int scene_id)
{
    return *std::ranges::find(demo_halls(), scene_id, &DemoHall::scene_id);
}

inline D3DXVECTOR3 hall_point(int scene_id, const MapVec& at)
{
    const MapVec placed = demo_hall_point(hall_of_scene(scene_id), at);
    return {placed[0], placed[1], placed[2]};
}

// The hero steps before the person of the key, facing it, and talks with the action key until
// `done` holds.
inline bool talk_to(DemoPlayPass& game, std::int32_t key, const std::function<bool()>& done)
{
    const GoActor* person = scene_find_actor(key);
    if (person == nullptr) return false;
    GoActor& hero = DemoPlayPass::hero();
    const D3DXVECTOR3 at = actor_position(*person);
    actor_set_position(D3DXVECTOR3(at.x + 1.0f, actor_position(hero).y, at.z), hero, SCENE_ROAD_WEST);
    hero.attack_facing = SCENE_ROAD_WEST;
    for (int frame = 0; frame < 600; ++frame) {
        dinput_seam_queue_keys(frame % 8 == 7 ? std::vector<BYTE>{DIK_Z} : std::vector<BYTE>{});
        game.run_unharmed();
        if (done()) return true;
    }
    return false;
}
