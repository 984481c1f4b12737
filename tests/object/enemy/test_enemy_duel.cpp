// The duel's watch over the kinds that run it, kinds 36 and 74, as one table: idle, a bolt cast at
// it face to face (the hero facing it within pi/4) alerts it, turned on the hero at once and
// squaring up; a cast with the hero turned too far away, or a swing, leaves it idle as it faced.
#include "doubles/enemy_world.h"

#include "object/enemy/enemy_local.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

struct WatchCase {
    std::int32_t kind;
    const char* name;
    std::int32_t hero_action = PLAYER_ACTION_CAST_0;
    float hero_off = 0.0f; // the hero's facing off the heading to it
    bool alerted = false;
};

const WatchCase k_watch_cases[] = {
    {.kind = 36, .name = "a cast face to face", .hero_off = 0.7f, .alerted = true},
    {.kind = 36,
     .name = "a charged cast face to face",
     .hero_action = PLAYER_ACTION_CHARGED_CAST_0,
     .alerted = true},
    {.kind = 36, .name = "a cast 50 degrees away", .hero_off = 50.0f * k_pi / 180.0f},
    {.kind = 36, .name = "a swing face to face", .hero_action = PLAYER_ACTION_SWING_FIRST},
    {.kind = 74, .name = "a cast 0.7 rad away", .hero_off = 0.7f, .alerted = true},
    {.kind = 74, .name = "a cast 0.9 rad away", .hero_off = 0.9f},
};

using EnemyDuelTest = EnemyWorldTest;

TEST_F(EnemyDuelTest, AnIdleDuelistTurnsOnAHeroCastingAtIt)
{
    use_script(ENEMY_WORLD_DUEL_SCRIPT);
    for (const WatchCase& c : k_watch_cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ": " + c.name);
        GoActor& duelist = fighter(c.kind, {0.0f, 0.0f, 10.0f});
        EnemyDuelWords& words = duelist.ai.words<EnemyDuelWords>();
        words.phase = words.previous_phase = ENEMY_DUEL_FACE;
        duelist.ai.cooldown = 0;
        actor_ai_set_idle(duelist);
        duelist.facing = 2.0f;
        target_ahead(duelist, 8.0f, -2.0f); // the hero along +x
        hero().script.current_action = c.hero_action;
        hero().script.move_scale = 1.0f;
        hero().on_ground = 1;
        hero().vertical_speed = 0.0f;
        hero().facing = k_pi + c.hero_off;
        think(duelist);
        EXPECT_EQ(duelist.ai.state == ACTOR_AI_ALERT, c.alerted);
        EXPECT_NEAR(duelist.facing, c.alerted ? 0.0f : 2.0f, 1e-5f);
        if (c.alerted) {
            EXPECT_EQ(words.phase, ENEMY_DUEL_LEAP) << "squared up at once";
        }
        clear_actors();
    }
}

} // namespace
