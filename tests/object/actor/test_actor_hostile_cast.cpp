// Every actor of a cast whose record holds no number or an infinity in each of its floats, the
// record made finite as the table's load makes it: people of every side, the player among them,
// set up and placed on the world's floor, platform and pool and beyond its edge, stand at finite
// places from their placing on and as the game ticks.
#include "doubles/physics_world.h"
#include "game/g_scn_data.h"
#include "object/actor/go_actor.h"
#include "object/obj_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr std::int32_t k_cast = 100; // a cast without a row of the per-cast table
constexpr int k_ticks = 120;

const float k_hostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};

bool finite(const D3DVECTOR& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

using ActorHostileCast = PhysicsWorldTest;

TEST_F(ActorHostileCast, EveryActorOfTheCastStandsAtAFinitePlace)
{
    const CastInfo plain = g_castinfo[k_cast];
    for (const float value : k_hostile) {
        SCOPED_TRACE(value);
        reset_world();
        CastInfo& row = g_castinfo[k_cast] = plain;
        for (float* field : {&row.hit_radius, &row.body_radius, &row.foot_height, &row.shadow_size,
                             &row.view_radius, &row.hover_height, &row.walk_speed, &row.second_speed,
                             &row.jump_speed, &row.hit_height, &row.hit_half_height})
            *field = value;
        scn_data_make_finite(row);

        const WorldActor people[] = {
            {.key = ACTOR_KEY_PLAYER,
             .cast = k_cast,
             .position = {-2.0f, 0.0f, 2.0f},
             .player = true,
             .spawn_type = ACTOR_SPAWN_FRIEND},
            {.key = 301, .cast = k_cast, .position = {1.0f, 0.0f, 1.0f}},
            {.key = 302, .cast = k_cast, .position = PHYSICS_PLATFORM_AT, .spawn_type = ACTOR_SPAWN_FRIEND},
            {.key = 303, .cast = k_cast, .position = PHYSICS_POOL_CENTRE, .spawn_type = ACTOR_SPAWN_NEUTRAL},
            {.key = 304, .cast = k_cast, .position = {0.0f, 0.0f, -12.0f}, .spawn_type = ACTOR_SPAWN_ENEMY},
        };
        std::vector<ObjHandle<GoActor>> actors;
        for (const WorldActor& person : people) {
            GoActor& actor = add_actor(person);
            EXPECT_TRUE(finite(actor_position(actor))) << "placed, key " << person.key;
            actors.emplace_back(&actor);
        }
        for (int tick = 0; tick < k_ticks; ++tick) {
            step();
            obj_sweep_dead();
            for (const ObjHandle<GoActor>& handle : actors)
                if (const GoActor* actor = handle.get()) {
                    ASSERT_TRUE(finite(actor_position(*actor)))
                        << "key " << actor->key << " at tick " << tick;
                    ASSERT_TRUE(finite(actor->hit_shape.centre))
                        << "key " << actor->key << " at tick " << tick;
                }
        }
    }
}

} // namespace
