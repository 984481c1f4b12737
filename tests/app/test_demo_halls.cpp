#include "core/maths.h"
#include "doubles/play_flags_scope.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_region.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "gfx/go_effect.h"
#include "gfx/go_particle.h"
#include "lib/demo_effects.h"
#include "lib/demo_enemies.h"
#include "lib/demo_halls.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "lib/demo_sprites.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/enemy/enemy_local.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "object/xx/xx_local.h"
#include "platform/dinput.h"

#include "demo_hall_helpers.h"
#include "demo_play_fixture.h"
#include "demo_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint16_t k_bolt_effect = 20, k_charged_bolt_effect = 21;

// The halls on the running game: the hero walks through their doorways, and meets their enemies.
class DemoHalls : public DemoPlayPass {};

constexpr float k_east = SCENE_ROAD_EAST;
constexpr float k_west = SCENE_ROAD_WEST;

TEST_F(DemoHalls, TheHeroWalksFromTheSecondRoomThroughEveryHallAndBack)
{
    win_the_road();
    ASSERT_NO_FATAL_FAILURE(enter_second_map());

    const float inside = DEMO_ROOM_HALF - 1.0f;
    ASSERT_NO_FATAL_FAILURE(walk_into({inside, 0.5f, DEMO_EAST_DOOR_Z}, k_east, DEMO_LONG_HALL_SCENE));
    EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), DEMO_LONG_HALL_SCENE);
    EXPECT_NEAR(g_player->world._41, DEMO_HALL_WEST_ARRIVAL[0], 0.5f) << "in by the west doorway";
    ASSERT_NO_FATAL_FAILURE(wait_until_free());
    for (const DemoHallPlacement& enemy : demo_halls()[0].placements)
        EXPECT_NE(first_of_cast(demo_cast_of(enemy.kind)), nullptr) << "kind " << enemy.kind;

    // On east through each hall, then back west through each; a placed hall's doorways stand where
    // its place puts them. The arrival is read as the hall comes in, before its foes may strike him.
    const auto point = [](const DemoHall& hall, const MapVec& at) {
        const MapVec placed = demo_hall_point(hall, at);
        return D3DXVECTOR3(placed[0], placed[1], placed[2]);
    };
    for (std::size_t next = 1; next < demo_halls().size(); ++next) {
        const DemoHall& hall = demo_halls()[next];
        SCOPED_TRACE(hall.title);
        ASSERT_NO_FATAL_FAILURE(
            walk_into(point(demo_halls()[next - 1], {inside, 0.5f, 0.0f}), k_east, hall.scene_id));
        EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), hall.scene_id);
        EXPECT_NEAR(g_player->world._41, point(hall, DEMO_HALL_WEST_ARRIVAL).x, 0.5f)
            << "in by the west doorway";
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
        for (const DemoHallPlacement& enemy : hall.placements)
            EXPECT_NE(first_of_cast(demo_cast_of(enemy.kind)), nullptr) << "kind " << enemy.kind;
    }
    for (std::size_t back = demo_halls().size() - 1; back-- > 0;) {
        const DemoHall& hall = demo_halls()[back];
        SCOPED_TRACE(hall.title);
        ASSERT_NO_FATAL_FAILURE(
            walk_into(point(demo_halls()[back + 1], {-inside, 0.5f, 0.0f}), k_west, hall.scene_id));
        EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), hall.scene_id);
        EXPECT_NEAR(g_player->world._41, point(hall, DEMO_HALL_EAST_ARRIVAL).x, 0.5f)
            << "in by the east doorway";
        ASSERT_NO_FATAL_FAILURE(wait_until_free());
    }

    ASSERT_NO_FATAL_FAILURE(walk_through({-inside, 0.5f, 0.0f}, k_west, DEMO_SECOND_MAP_SCENE));
    EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), 2);
    EXPECT_NEAR(g_player->world._41, DEMO_EAST_DOOR_ARRIVAL[0], 0.5f) << "back inside the east doorway";
    EXPECT_NEAR(g_player->world._43, DEMO_EAST_DOOR_ARRIVAL[2], 0.5f);
}

// The last hall's east doorway is closed: walking into it leads nowhere.
TEST_F(DemoHalls, TheStoneGateClosesTheLastHallsEastDoorway)
{
    const DemoHall& hall = demo_halls().back();
    const int last = hall.scene_id;
    ASSERT_NO_FATAL_FAILURE(enter(last));
    walk_at(demo_hall_point(hall, {DEMO_ROOM_HALF - 1.0f, 0.5f, 0.0f}), k_east);
    EXPECT_EQ(g_play_state.scene_id, last);
    EXPECT_EQ(g_play_state.requested_scene_id, 0);
    EXPECT_LT(g_player->world._41, demo_hall_point(hall, {DEMO_ROOM_HALF, 0.0f, 0.0f})[0])
        << "held by the gate";
}

// ---- Each kind in its hall ------------------------------------------------------------------------
// One row per kind: the hero is put beside the kind's enemy in its hall and the row's check runs
// the game with the hero kept whole.

float height_of(const GoActor& actor)
{
    return actor.world._42;
}

// The hero's homing bolts in flight.
int live_bolts()
{
    int count = 0;
    for (const GoParticle* particle : live_objects(g_pool_particle)) {
        const GoEffect* effect = particle->effect.get();
        count += particle->attack_record != nullptr && effect != nullptr &&
                 (effect->effect_id == k_bolt_effect || effect->effect_id == k_charged_bolt_effect);
    }
    return count;
}

// The splitter struck again and again by the hero's swings splits: two of its cast stand in the
// hall. Its HP is held 10 below its start before each swing, so that each blow is a hard one and
// none fells it; each swing waits for its hurt to run out, whose end lets the next blow split it.
void splits_when_struck_hard(DemoPlayPass& game, GoActor& enemy)
{
    const std::int32_t cast = enemy.cast;
    const float whole = enemy.status.hp;
    for (int swing = 0; swing < 60 && DemoPlayPass::count_of_cast(cast) < 2; ++swing) {
        enemy.status.hp = whole - 10.0f;
        DemoPlayPass::face_from(enemy, 0.9f);
        dinput_seam_queue_keys({DIK_Z});
        game.run_unharmed();
        dinput_seam_queue_keys({});
        game.run_unharmed(29);
    }
    EXPECT_GE(DemoPlayPass::count_of_cast(cast), 2) << "HP " << whole << "; " << doing(enemy);
}

// The jumper near a hero that casts the homing bolt leaps out of its way.
void jumps_when_the_hero_casts_a_bolt(DemoPlayPass& game, GoActor& enemy)
{
    const D3DXVECTOR3 at = actor_position(enemy);
    DemoPlayPass::hold_hero_at(at.x + 5.0f, at.z); // out of its reach, clear of the step
    game.run_unharmed(30);
    DemoPlayPass::hero().script.RequestAction(PLAYER_ACTION_CAST_0, false);
    bool cast = false;
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            cast = cast || plays(DemoPlayPass::hero(), PLAYER_ACTION_CAST_0);
            return plays(enemy, ACTOR_ACTION_JUMP) && !enemy.on_ground;
        },
        90))
        << "the hero cast " << cast << "; " << doing(enemy);
}

// The hero, put 4.0 before the enemy and facing it, casts its homing bolt at it.
void cast_a_bolt_face_to_face(DemoPlayPass& game, const GoActor& enemy)
{
    const float facing = enemy.facing;
    const D3DXVECTOR3 front =
        actor_position(enemy) + 4.0f * D3DXVECTOR3(std::cos(facing), 0.0f, std::sin(facing));
    actor_set_position(front + D3DXVECTOR3(0.0f, 0.5f, 0.0f), DemoPlayPass::hero(),
                       facing + std::numbers::pi_v<float>);
    game.run_unharmed();
    DemoPlayPass::hero().script.RequestAction(PLAYER_ACTION_CAST_0, false);
}

// The counter-fighter backs away from a close hero; met face to face by the hero's homing bolt, it
// answers with a swing that ends the bolt before it strikes.
void backs_away_and_swats_a_bolt(DemoPlayPass& game, GoActor& enemy)
{
    const D3DXVECTOR3 held = actor_position(DemoPlayPass::hero());
    const auto apart = [&] { return demo_flat_distance(actor_position(enemy), held); };
    ASSERT_TRUE(game.run_unharmed_until([&] { return apart() > 4.0f; }, 600))
        << "it stayed at " << apart() << "; " << doing(enemy);

    bool swatted = false;
    for (int cast = 0; cast < 8 && !swatted; ++cast) {
        cast_a_bolt_face_to_face(game, enemy);
        const float hp = enemy.status.hp;
        int bolts = live_bolts();
        for (int frame = 0; frame < 60 && !swatted && enemy.status.hp == hp; ++frame) {
            game.run_unharmed();
            const int now = live_bolts();
            swatted = now < bolts && plays(enemy, ACTOR_ACTION_ATTACK) && enemy.status.hp == hp;
            bolts = now;
        }
        game.run_unharmed(60);
    }
    EXPECT_TRUE(swatted) << "no bolt ended in its swing; " << doing(enemy);
}

// The roller curled up beside the hero: the sphere it spins hurts the hero.
void rolls_a_sphere_that_hurts_the_hero(DemoPlayPass& game, GoActor& enemy)
{
    EXPECT_TRUE(game.run_unharmed_until(
        [&] { return plays(enemy, ACTOR_ACTION_ATTACK) && enemy.script.mark == 1 && hero_hurt(); }, 1200))
        << "action " << enemy.script.current_action << ", mark " << enemy.script.mark;
}

// The charger winds up at the hero and charges; the hero steps aside, toward the middle of the
// hall, and the charge runs on straight past where it stood.
void charges_straight_past_a_hero_who_steps_aside(DemoPlayPass& game, GoActor& enemy)
{
    const auto charging = [&] {
        return (plays(enemy, ACTOR_ACTION_ATTACK) || plays(enemy, ACTOR_ACTION_ATTACK2)) &&
               enemy.script.mark == 1;
    };
    ASSERT_TRUE(game.run_unharmed_until(charging, 1200)) << "it never charged";
    const float facing = enemy.facing;
    const D3DXVECTOR3 ahead(std::cos(facing), 0.0f, std::sin(facing));
    const D3DXVECTOR3 start = actor_position(enemy);
    const D3DXVECTOR3 stood = actor_position(DemoPlayPass::hero());
    const D3DXVECTOR3 side = 3.0f * D3DXVECTOR3(-ahead.z, 0.0f, ahead.x);
    const D3DXVECTOR3 left = stood + side, right = stood - side;
    const D3DXVECTOR3 aside = D3DXVec3Length(&left) < D3DXVec3Length(&right) ? left : right;
    DemoPlayPass::hold_hero_at(aside.x, aside.z);
    D3DXVECTOR3 run(0.0f, 0.0f, 0.0f);
    float turned = 0.0f;
    for (int frame = 0; frame < 300; ++frame) {
        game.run_unharmed();
        if (!charging()) break;
        run = actor_position(enemy) - start;
        turned = std::max(turned, std::fabs(enemy.facing - facing));
    }
    const D3DXVECTOR3 to_stood = stood - start;
    EXPECT_EQ(turned, 0.0f) << "it never turned";
    EXPECT_GT(D3DXVec3Dot(&run, &ahead), D3DXVec3Dot(&to_stood, &ahead)) << "past where the hero stood";
    EXPECT_LT(std::fabs(run.x * ahead.z - run.z * ahead.x), 0.1f) << "along its facing";
}

// The rammer rams at a hero standing before the wall and crashes into it: the screen shakes.
void rams_into_the_wall_and_shakes_the_screen(DemoPlayPass& game, GoActor& enemy)
{
    const D3DXVECTOR3 at = actor_position(enemy);
    DemoPlayPass::hold_hero_at(at.x, DEMO_ROOM_HALF - 1.0f);
    EXPECT_TRUE(game.run_unharmed_until([] { return g_play_state.shake_ticks > 0; }, 1800))
        << "action " << enemy.script.current_action << " at z " << actor_position(enemy).z;
}

// The clinger climbs up under the canopy, clings there and strikes down. The hero watches it from
// out of its notice, 9.5 behind it, so that it keeps to its idle watch of the ceiling.
void climbs_to_the_canopy_and_strikes_down(DemoPlayPass& game, GoActor& enemy)
{
    const D3DXVECTOR3 at = actor_position(enemy);
    const D3DXVECTOR3 behind = at - 9.5f * D3DXVECTOR3(std::cos(enemy.facing), 0.0f, std::sin(enemy.facing));
    actor_set_position(behind + D3DXVECTOR3(0.0f, 0.5f, 0.0f), DemoPlayPass::hero(), enemy.facing);
    const float floor = height_of(enemy);
    bool climbed = false;
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            climbed = climbed || height_of(enemy) > floor + 1.5f;
            return climbed && plays(enemy, ACTOR_ACTION_ATTACK2) && height_of(enemy) > floor + 1.5f;
        },
        3000))
        << "climbed " << climbed << ", at " << height_of(enemy) << " over " << floor << "; " << doing(enemy);
}

// The lurker hides high up, unseen, while the hero is away; the hero walking below it makes it
// fall and fade in.
void falls_on_the_hero_walking_below_it(DemoPlayPass& game, GoActor& enemy)
{
    const D3DXVECTOR3 at = actor_position(enemy);
    DemoPlayPass::hold_hero_at(at.x - 10.0f, at.z);
    game.run_unharmed(60);
    EXPECT_EQ(enemy.alpha, 0.0f) << "unseen";
    const float hiding = height_of(enemy);
    EXPECT_GT(hiding, 6.0f) << "up high";
    DemoPlayPass::hold_hero_at(at.x - 2.0f, at.z);
    EXPECT_TRUE(game.run_unharmed_until([&] { return enemy.alpha == 1.0f; }, 120)) << "alpha " << enemy.alpha;
    game.run_unharmed_until([&] { return enemy.on_ground != 0; }, 300);
    EXPECT_LT(height_of(enemy), hiding - 6.0f) << "it fell to the floor";
}

// The digger's shadow shrinks as its body sinks into the floor.
void shadow_shrinks_as_it_hides(DemoPlayPass& game, GoActor& enemy)
{
    constexpr std::int32_t k_mark_depth = 0x7, k_depth_under = 2;
    float largest = 0.0f;
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            largest = std::max(largest, enemy.shadow_size);
            return (enemy.script.mark & k_mark_depth) == k_depth_under && enemy.shadow_size < 0.5f * largest;
        },
        1200))
        << "shadow " << enemy.shadow_size << " of " << largest;
}

// The burrower surfaces, spits two shots at the hero and sinks out of sight.
void surfaces_spits_and_sinks(DemoPlayPass& game, GoActor& enemy)
{
    constexpr std::int32_t k_surfacing = 301, k_sinking = 302;
    bool surfaced = false, spat = false;
    std::int32_t shots = 0;
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            surfaced = surfaced || plays(enemy, k_surfacing);
            if (!plays(enemy, ACTOR_ACTION_ATTACK)) shots = g_goxx_live_count[GOXX_SHOT];
            spat = spat || (surfaced && g_goxx_live_count[GOXX_SHOT] >= shots + 2);
            return spat && plays(enemy, k_sinking) && enemy.alpha == 0.0f;
        },
        3000))
        << "surfaced " << surfaced << ", spat " << spat << ", action " << enemy.script.current_action;
}

// A phantom or a blinker attacks, fades out and comes back visible within 7.5 of the hero.
void fades_out_after_an_attack_and_reappears_beside_the_hero(DemoPlayPass& game, GoActor& enemy)
{
    bool attacked = false, faded = false;
    for (int frame = 0; frame < 3000; ++frame) {
        game.run_unharmed();
        attacked = attacked || plays(enemy, ACTOR_ACTION_ATTACK);
        faded = faded || (attacked && enemy.alpha < 0.5f);
        if (faded && enemy.alpha == 1.0f) {
            EXPECT_LE(demo_flat_distance(actor_position(enemy), actor_position(DemoPlayPass::hero())), 7.5f);
            return;
        }
    }
    ADD_FAILURE() << "attacked " << attacked << ", faded " << faded << ", alpha " << enemy.alpha;
}

// A burning wanderer by touch or a pouncer's sinking strike.
void hurts_the_hero(DemoPlayPass& game, GoActor&)
{
    EXPECT_TRUE(game.run_unharmed_until(hero_hurt, 3000)) << "the hero hurt";
}

// The hero jumps again and again, each time set five units off the hopper toward the hall's middle
// (nearer, it lunges instead); the hopper answers one jump with its own attack.
void answers_the_heros_jump(DemoPlayPass& game, GoActor& enemy)
{
    bool answered = false;
    for (int jump = 0; jump < 60 && !answered; ++jump) {
        const D3DXVECTOR3 at = actor_position(enemy);
        const float toward_middle = std::atan2(-at.z, -at.x);
        actor_set_position(
            D3DXVECTOR3(at.x + 5.0f * std::cos(toward_middle), 0.5f, at.z + 5.0f * std::sin(toward_middle)),
            *g_player, toward_middle + std::numbers::pi_v<float>);
        dinput_seam_queue_keys({DIK_X});
        game.run_unharmed();
        dinput_seam_queue_keys({});
        for (int frame = 0; frame < 40 && !answered; ++frame) {
            answered = g_player->script.current_action == ACTOR_ACTION_JUMP &&
                       enemy.script.current_action == ACTOR_ACTION_ATTACK;
            game.run_unharmed();
        }
    }
    EXPECT_TRUE(answered);
}

// The circler comes to the hero and goes round it near its ring: its bearing from the hero sweeps
// half a turn and more while it keeps within 5.5.
void circles_the_hero(DemoPlayPass& game, GoActor& enemy)
{
    const auto bearing = [&] {
        const D3DXVECTOR3 off = actor_position(enemy) - actor_position(DemoPlayPass::hero());
        return std::atan2(off.z, off.x);
    };
    const auto near = [&] {
        return demo_flat_distance(actor_position(enemy), actor_position(DemoPlayPass::hero())) < 5.5f;
    };
    ASSERT_TRUE(game.run_unharmed_until(near, 1200)) << doing(enemy);
    float swept = 0.0f;
    float last = bearing();
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            if (!near()) return false;
            const float now = bearing();
            swept += std::remainder(now - last, 2 * std::numbers::pi_v<float>);
            last = now;
            return std::fabs(swept) > std::numbers::pi_v<float>;
        },
        3600))
        << "swept " << swept << ", " << doing(enemy);
}

// A hovering striker strikes in the air: its think's "ready" counts the floor its hover step keeps
// it over as its ground, so its strike (action 7) starts near the hero.
void strikes_from_the_air(DemoPlayPass& game, GoActor& enemy)
{
    EXPECT_TRUE(
        game.run_unharmed_until([&] { return enemy.script.current_action == ACTOR_ACTION_ATTACK; }, 3000))
        << doing(enemy);
    EXPECT_TRUE(enemy.flying) << "it struck while it flew";
}

// The dive bomber cruises high, then comes down at the hero: a swoop takes it low, a slam shakes
// the screen.
void comes_down_on_the_hero(DemoPlayPass& game, GoActor& enemy)
{
    float lowest = height_of(enemy);
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            lowest = std::min(lowest, height_of(enemy));
            return lowest < 2.0f || g_play_state.shake_ticks > 0;
        },
        3000))
        << "lowest " << lowest << ", " << doing(enemy);
}

// A live shot with the body effect, of the owner unless null (a mine's pod lets its owner go).
bool fired(std::int32_t effect, const GoActor* owner)
{
    for (GoXx* xx : live_objects(g_pool_xx)) {
        const ShotParams& shot = xx->area<ShotParams>();
        if (xx->role == GOXX_SHOT && shot.effect_id == effect && (!owner || shot.owner.get() == owner))
            return true;
    }
    return false;
}

void fires_then_hurts_the_hero(DemoPlayPass& game, std::int32_t effect, const GoActor* owner)
{
    EXPECT_TRUE(game.run_unharmed_until([&] { return fired(effect, owner); }, 3000)) << "a shot fired";
    EXPECT_TRUE(game.run_unharmed_until(hero_hurt, 1000)) << "the hero hurt";
}

void drops_shots_that_hurt_the_hero(DemoPlayPass& game, GoActor& enemy)
{
    fires_then_hurts_the_hero(game, DEMO_EFFECT_DROPPED_SHOT, &enemy);
}

// Only the mine layer lays mines in its hall.
void lays_mines_that_hurt_the_hero(DemoPlayPass& game, GoActor&)
{
    fires_then_hurts_the_hero(game, DEMO_EFFECT_MINE, nullptr);
}

// Its drops (319) fall round it.
void sprays_drops_round_it(DemoPlayPass& game, GoActor& enemy)
{
    EXPECT_TRUE(game.run_unharmed_until([&] { return fired(DEMO_EFFECT_FALLING_DROP, &enemy); }, 3000))
        << "a drop sprayed";
}

// An egg hatches a young one of cast 37 or 42, which goes for the hero.
void hatches_a_young_one_that_fights(DemoPlayPass& game, GoActor&)
{
    const auto young = [](bool alert) {
        std::int32_t count = 0;
        for (GoActor* actor : live_objects(g_pool_actor))
            count +=
                (actor->cast == 37 || actor->cast == 42) && (!alert || actor->ai.state == ACTOR_AI_ALERT);
        return count;
    };
    const std::int32_t before = young(false);
    EXPECT_TRUE(game.run_unharmed_until([&] { return young(false) > before && young(true) > 0; }, 4000))
        << "a young one hatched and alert";
}

// Started afresh (as a burrower's released child starts), it cannot be hit for its first second,
// and then can.
void cannot_be_hit_at_first_then_can(DemoPlayPass& game, GoActor& enemy)
{
    enemy.ai.state = ACTOR_AI_INIT;
    game.run_unharmed();
    EXPECT_EQ(enemy.hit_shape.class_bits & HIT_ACTIVE, 0u) << "untouchable at first";
    EXPECT_TRUE(
        game.run_unharmed_until([&enemy] { return (enemy.hit_shape.class_bits & HIT_ACTIVE) != 0; }, 120))
        << "hittable again";
}

// On Hard it dives (action 300) onto the hero and strikes (7), which only a dive starts. Kept low,
// it has come down as the dive starts, and its strike may follow within the same tick.
void dives_on_hard(DemoPlayPass& game, GoActor& enemy)
{
    const PlayFlagsScope kept_flags;
    play_flag(GF_DIFFICULTY) = 1;
    EXPECT_TRUE(game.run_unharmed_until(
        [&enemy] {
            const std::int32_t action = enemy.script.current_action;
            return action == 300 || action == ACTOR_ACTION_ATTACK;
        },
        3000))
        << "a dive";
}

// The twin shooter's left and right bolts fly, and it crouches while it reloads.
void fires_two_bolts_and_crouches(DemoPlayPass& game, GoActor& enemy)
{
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            return shots_of(DEMO_EFFECT_BOLT_BODY, enemy).size() == 2 &&
                   (enemy.cast_flags & ACTOR_CAST_UNTARGETABLE) != 0;
        },
        1200))
        << "bolts " << shots_of(DEMO_EFFECT_BOLT_BODY, enemy).size() << "; " << doing(enemy);
}

// The archer's arrows home on the hero, each trailing its sparkle every tick.
void looses_homing_arrows_with_trails(DemoPlayPass& game, GoActor& enemy)
{
    ASSERT_TRUE(
        game.run_unharmed_until([&] { return !shots_of(DEMO_EFFECT_ARROW_BODY, enemy).empty(); }, 1800))
        << doing(enemy);
    const ShotParams& arrow = *shots_of(DEMO_EFFECT_ARROW_BODY, enemy).front();
    EXPECT_EQ(arrow.trail_effect_id, DEMO_EFFECT_ARROW_TRAIL);
    EXPECT_EQ(arrow.trail_period, 1);
    EXPECT_EQ(arrow.homing_period, 1);
}

// The timed turret bursts every 120 ticks, whether the hero comes near or not.
void bursts_every_two_seconds(DemoPlayPass& game, GoActor& enemy)
{
    std::vector<int> starts;
    bool was = plays(enemy, ACTOR_ACTION_ATTACK);
    for (int frame = 0; frame < 400 && starts.size() < 3; ++frame) {
        game.run_unharmed();
        const bool now = plays(enemy, ACTOR_ACTION_ATTACK);
        if (now && !was) starts.push_back(frame);
        was = now;
    }
    ASSERT_EQ(starts.size(), 3u) << doing(enemy);
    EXPECT_EQ(starts[1] - starts[0], 120);
    EXPECT_EQ(starts[2] - starts[1], 120);
}

// The cannon looks south whatever comes near, and fires its bolt that way at a hero within 12.
void fires_south_at_a_hero_near_it(DemoPlayPass& game, GoActor& enemy)
{
    ASSERT_TRUE(game.run_unharmed_until([&] { return !shots_of(DEMO_EFFECT_BOLT_BODY, enemy).empty(); }, 600))
        << doing(enemy);
    const ShotParams& bolt = *shots_of(DEMO_EFFECT_BOLT_BODY, enemy).front();
    EXPECT_LT(bolt.dir.z, -0.99f) << "along -z";
    EXPECT_NEAR(enemy.facing, -std::numbers::pi_v<float> / 2.0f, 1e-5f);
}

// The lunger backs away from a close hero, then lunges at it.
void backs_off_and_lunges(DemoPlayPass& game, GoActor& enemy)
{
    const D3DXVECTOR3 held = actor_position(DemoPlayPass::hero());
    const auto apart = [&] { return demo_flat_distance(actor_position(enemy), held); };
    const float start = apart();
    ASSERT_TRUE(game.run_unharmed_until([&] { return apart() > start + 1.0f; }, 600)) << doing(enemy);
    EXPECT_TRUE(game.run_unharmed_until([&] { return plays(enemy, ACTOR_ACTION_ATTACK); }, 1800))
        << doing(enemy);
}

// The live pools on the floor.
int floor_pools()
{
    int count = 0;
    for (GoXx* xx : live_objects(g_pool_xx))
        count += xx->role == GOXX_GROUND_DECAL;
    return count;
}

// The crawler leaves slime on the floor wherever it goes.
void leaves_slime(DemoPlayPass& game, GoActor& enemy)
{
    const int before = floor_pools();
    EXPECT_TRUE(game.run_unharmed_until([&] { return floor_pools() >= before + 3; }, 300)) << doing(enemy);
}

// The roarer roars, strikes three times and finishes with its heavier blow.
void roars_strikes_three_times_and_finishes(DemoPlayPass& game, GoActor& enemy)
{
    constexpr std::int32_t k_roar = 13;
    bool roared = false;
    int strikes = 0;
    bool was = false;
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            roared = roared || plays(enemy, k_roar);
            const bool now = plays(enemy, ACTOR_ACTION_ATTACK);
            strikes += roared && now && !was;
            was = now;
            return strikes >= 3 && plays(enemy, ACTOR_ACTION_ATTACK2);
        },
        3000))
        << "roared " << roared << ", strikes " << strikes << "; " << doing(enemy);
}

// The leaper's second blow comes down from a leap.
void leaps_in_its_second_blow(DemoPlayPass& game, GoActor& enemy)
{
    EXPECT_TRUE(
        game.run_unharmed_until([&] { return plays(enemy, ACTOR_ACTION_ATTACK2) && !enemy.on_ground; }, 3000))
        << doing(enemy);
}

// The breather's cone of flame hurts the hero while it pours out.
void breathes_flame_that_hurts_the_hero(DemoPlayPass& game, GoActor& enemy)
{
    EXPECT_TRUE(game.run_unharmed_until(
        [&] { return plays(enemy, ACTOR_ACTION_ATTACK) && enemy.script.mark == 1 && hero_hurt(); }, 3000))
        << doing(enemy);
}

// The hopping walker hops off the floor on its way.
void hops_as_it_walks(DemoPlayPass& game, GoActor& enemy)
{
    EXPECT_TRUE(
        game.run_unharmed_until([&] { return !enemy.on_ground && enemy.vertical_speed > 0.0f; }, 3000))
        << doing(enemy);
}

// The guard raises its guard against a swing of the hero's from beyond its blade's reach; the blows
// that then meet its raised guard leave its HP whole, and it bursts out of it in its counter (300).
void guards_the_heros_swings_then_counters(DemoPlayPass& game, GoActor& enemy)
{
    constexpr std::int32_t k_guard = 6, k_counter = 300;
    const float whole = enemy.status.max_hp;
    const auto guarding = [&] { return plays(enemy, k_guard) && enemy.guard_byte != 0; };
    int guarded_swings = 0;
    bool countered = false;
    for (int attempt = 0; attempt < 20 && !countered; ++attempt) {
        if (!swing_at(game, enemy, whole, guarding, 3.0f)) continue;
        for (int swing = 0; swing < 6 && !countered && guarding(); ++swing) {
            countered = swing_at(game, enemy, whole, [&] { return plays(enemy, k_counter); });
            guarded_swings += enemy.status.hp == whole;
        }
        countered = countered || game.run_unharmed_until([&] { return plays(enemy, k_counter); }, 90);
    }
    EXPECT_GT(guarded_swings, 0) << "no swing met its guard; " << doing(enemy);
    EXPECT_TRUE(countered) << doing(enemy);
}

// The parrier stands off a hero beyond 6.5; the hero's homing bolt cast at it from there ends in its
// parry (8). With the hero within 6.5 it walks in.
void parries_a_bolt_from_afar_and_walks_in_when_near(DemoPlayPass& game, GoActor& enemy)
{
    constexpr std::int32_t k_parry = 8;
    bool parried = false;
    for (int cast = 0; cast < 8 && !parried; ++cast) {
        DemoPlayPass::face_from(enemy, 7.0f);
        game.run_unharmed(30);
        DemoPlayPass::face_from(enemy, 7.0f);
        DemoPlayPass::hero().script.RequestAction(PLAYER_ACTION_CAST_0, false);
        int bolts = live_bolts();
        for (int frame = 0; frame < 60 && !parried; ++frame) {
            game.run_unharmed();
            const int now = live_bolts();
            parried = now < bolts && plays(enemy, k_parry);
            bolts = now;
        }
    }
    EXPECT_TRUE(parried) << "no bolt ended in its parry; " << doing(enemy);

    const D3DXVECTOR3 held = actor_position(DemoPlayPass::hero());
    const D3DXVECTOR3 toward = actor_position(enemy) - held;
    const float start = demo_flat_distance(actor_position(enemy), held);
    const D3DXVECTOR3 near = held + (1.0f - 6.0f / start) * D3DXVECTOR3(toward.x, 0.0f, toward.z);
    DemoPlayPass::hold_hero_at(near.x, near.z);
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            return demo_flat_distance(actor_position(enemy), actor_position(DemoPlayPass::hero())) < 4.5f;
        },
        600))
        << doing(enemy);
}

// A live effect of the id started by the actor's blow (of no owner the effect keeps).
bool effect_live(std::uint16_t id)
{
    for (const GoEffect* effect : live_objects(g_pool_effect))
        if (effect->effect_id == id) return true;
    return false;
}

// The retaliator struck answers with a blow of its own, throwing its sparks.
void strikes_back_with_its_sparks(DemoPlayPass& game, GoActor& enemy)
{
    bool answered = false;
    for (int swing = 0; swing < 30 && !answered; ++swing)
        answered = swing_at(game, enemy, enemy.status.max_hp, [&] {
            return plays(enemy, ACTOR_ACTION_ATTACK) && effect_live(DEMO_EFFECT_STRIKE_SPARKS);
        });
    EXPECT_TRUE(answered) << doing(enemy);
}

// The swordsman dashes away from the close hero (a run aimed away from it that opens the distance
// between them); the hero's homing bolt cast face to face from 4.0 meets a strike of its.
void dashes_away_and_meets_a_cast_with_a_strike(DemoPlayPass& game, GoActor& enemy)
{
    const auto apart = [&] {
        return demo_flat_distance(actor_position(enemy), actor_position(DemoPlayPass::hero()));
    };
    const auto dashing = [&] {
        return enemy.ai.move_command == ACTOR_CMD_RUN && enemy.ai.target_mode == ACTOR_AIM_AWAY;
    };
    // The hero steps up close behind it, so that away is the way it faces.
    bool opened = false;
    for (int dash = 0; dash < 6 && !opened; ++dash) {
        game.run_unharmed_until([&] { return !dashing(); }, 120);
        const D3DXVECTOR3 behind =
            actor_position(enemy) - 2.0f * D3DXVECTOR3(std::cos(enemy.facing), 0.0f, std::sin(enemy.facing));
        DemoPlayPass::hold_hero_at(behind.x, behind.z);
        if (!game.run_unharmed_until(dashing, 120)) continue;
        const float start = apart();
        game.run_unharmed_until(
            [&] {
                opened = opened || apart() > start + 1.0f;
                return !dashing();
            },
            120);
    }
    EXPECT_TRUE(opened) << doing(enemy);

    bool met = false;
    for (int cast = 0; cast < 8 && !met; ++cast) {
        game.run_unharmed_until([&] { return !plays(enemy, ACTOR_ACTION_ATTACK); }, 120);
        cast_a_bolt_face_to_face(game, enemy);
        met = game.run_unharmed_until([&] { return plays(enemy, ACTOR_ACTION_ATTACK); }, 10);
    }
    EXPECT_TRUE(met) << doing(enemy);
}

// The world points the posted guards keep, in rank order.
constexpr float k_guard_posts[][2] = {{14.0f, 7.2f},  {14.5f, -7.3f}, {23.1f, -9.5f},
                                      {31.9f, -9.1f}, {33.2f, 7.8f},  {22.2f, 9.5f}};

bool at_post(const GoActor& actor, const float (&post)[2])
{
    return std::hypot(actor.world._41 - post[0], actor.world._43 - post[1]) < 0.6f;
}

// The guards of the cast, in the pool's order.
std::vector<GoActor*> guards_of(std::int32_t cast)
{
    std::vector<GoActor*> guards;
    for (GoActor* actor : live_objects(g_pool_actor))
        if (actor->cast == cast) guards.push_back(actor);
    return guards;
}

// The six guards walk to the six posts, one to a post, and hold them; a hero beside a post is
// struck there. A guard on its way rests where the camera does not see it, so the hero keeps beside
// one still walking.
void walk_to_their_posts_hold_them_and_strike(DemoPlayPass& game, GoActor& enemy)
{
    const std::vector<GoActor*> guards = guards_of(enemy.cast);
    ASSERT_EQ(guards.size(), std::size(k_guard_posts));
    const auto walking = [&]() -> GoActor* {
        for (GoActor* guard : guards)
            if (std::ranges::none_of(k_guard_posts,
                                     [&](const float(&post)[2]) { return at_post(*guard, post); }))
                return guard;
        return nullptr;
    };
    const auto every_post_held = [&] {
        return std::ranges::all_of(k_guard_posts, [&](const float(&post)[2]) {
            return std::ranges::any_of(guards, [&](const GoActor* guard) { return at_post(*guard, post); });
        });
    };
    for (int frame = 0; frame < 3000 && walking(); frame += 20) {
        const D3DXVECTOR3 at = actor_position(*walking());
        DemoPlayPass::hold_hero_at(at.x - 2.0f, at.z);
        game.run_unharmed(20);
    }
    ASSERT_EQ(walking(), nullptr) << "a guard short of its post at (" << walking()->world._41 << ", "
                                  << walking()->world._43 << "); " << doing(*walking());
    EXPECT_TRUE(every_post_held()) << "one to a post";
    game.run_unharmed(60);
    EXPECT_EQ(walking(), nullptr) << "held";
    DemoPlayPass::hold_hero_at(k_guard_posts[0][0] - 2.0f, k_guard_posts[0][1]);
    EXPECT_TRUE(game.run_unharmed_until(hero_hurt, 1200)) << "struck at the post";
    EXPECT_EQ(walking(), nullptr) << "still at their posts";
}

// The prop of the name in the hall the hero is in.
MapVec prop_of_this_hall(std::string_view name)
{
    for (const DemoHall& hall : demo_halls())
        for (const DemoHallProp& prop : hall.props)
            if (hall.scene_id == g_play_state.scene_id && prop.name == name) return prop.at;
    ADD_FAILURE() << "no " << name << " in scene " << g_play_state.scene_id;
    return {};
}

// Whether the actor stands on top of the prop of the half width and height.
bool stands_on(const GoActor& actor, const MapVec& prop, float half, float height)
{
    const D3DXVECTOR3 at = actor_position(actor);
    return std::fabs(at.x - prop[0]) < half && std::fabs(at.z - prop[2]) < half && actor.on_ground &&
           actor.world._42 - actor.foot_offset > height - 0.05f;
}

// The step hopper climbs after the hero onto the high step, whose top lies above its own level: it
// keeps running and hops. Near the step's foot the edge hides a hero standing on it, so the hero
// put there leaps once in the hopper's sight, as a hero that has just climbed up would; the hopper
// runs to where it saw the hero last.
void climbs_to_the_heros_step(DemoPlayPass& game, GoActor& enemy)
{
    ASSERT_TRUE(game.run_unharmed_until([&] { return enemy.ai.state == ACTOR_AI_ALERT; }, 600))
        << doing(enemy);
    const MapVec step = prop_of_this_hall("step");
    const D3DXVECTOR3 from = actor_position(enemy);
    actor_set_position(
        D3DXVECTOR3(step[0] + (from.x < step[0] ? -0.7f : 0.7f), DEMO_HIGH_STEP_HEIGHT + 0.5f, step[2]),
        DemoPlayPass::hero(), DemoPlayPass::hero().facing);
    dinput_seam_queue_keys({DIK_X});
    game.run_unharmed();
    dinput_seam_queue_keys({});
    EXPECT_TRUE(
        game.run_unharmed_until([&] { return stands_on(enemy, step, 1.0f, DEMO_HIGH_STEP_HEIGHT); }, 1200))
        << "hero on ground " << DemoPlayPass::hero().ground_height << "; " << doing(enemy);
}

// The hero's swings that land on the rolled armour leave it whole; the hero's plunge onto it hurts
// it. Its think closes the armour when it sees the roll, so a swing counts once the armour has
// rolled for the two ticks before the blow. The hero waits away from it, so that it rolls up to
// the hero rather than walking.
void only_a_plunge_hurts_the_rolled_armour(DemoPlayPass& game, GoActor& enemy)
{
    bool was = false, closed = false;
    const auto watch = [&] {
        const bool rolled = plays(enemy, ACTOR_ACTION_RUN);
        closed = was && rolled;
        was = rolled;
        return closed;
    };
    int landed = 0;
    for (int swing = 0; swing < 40 && landed < 3; ++swing) {
        const D3DXVECTOR3 at = actor_position(enemy);
        const float toward_middle = std::atan2(-at.z, -at.x);
        DemoPlayPass::hold_hero_at(at.x + 4.0f * std::cos(toward_middle),
                                   at.z + 4.0f * std::sin(toward_middle));
        ASSERT_TRUE(game.run_unharmed_until(watch, 600)) << doing(enemy);
        DemoPlayPass::face_from(enemy, 0.9f);
        const float hp = enemy.status.hp;
        const std::int32_t hits = play_flag(GF_HITS_LANDED);
        dinput_seam_queue_keys({DIK_Z});
        bool struck_closed = false;
        for (int frame = 0; frame < 30 && closed; ++frame) {
            const bool closed_before = closed;
            game.run_unharmed();
            dinput_seam_queue_keys({});
            if (play_flag(GF_HITS_LANDED) != hits) {
                struck_closed = closed_before;
                break;
            }
            watch();
        }
        dinput_seam_queue_keys({});
        if (!struck_closed) continue;
        ++landed;
        EXPECT_EQ(enemy.status.hp, hp) << "a swing hurt it rolled up";
    }
    ASSERT_GT(landed, 0) << "no swing landed on it rolled up; " << doing(enemy);

    constexpr std::int32_t k_falling = 2; // the jump's phase past its top
    const float hp = enemy.status.hp;
    for (int plunge = 0; plunge < 20 && enemy.status.hp == hp; ++plunge) {
        DemoPlayPass::face_from(enemy, 0.6f);
        dinput_seam_queue_keys({DIK_X});
        game.run_unharmed();
        dinput_seam_queue_keys({});
        game.run_unharmed_until([] { return DemoPlayPass::hero().jump_phase == k_falling; }, 60);
        dinput_seam_queue_keys({DIK_Z});
        game.run_unharmed();
        dinput_seam_queue_keys({});
        game.run_unharmed_until([&] { return enemy.status.hp < hp; }, 60);
    }
    EXPECT_LT(enemy.status.hp, hp) << "no plunge hurt it; " << doing(enemy);
}

// A bomb that lights its fuse beside the hero blasts, seen and heard, and hurts the hero; its
// blast sets off the other bomb beside it, which follows within 30 ticks.
void blasts_and_sets_off_its_neighbour(DemoPlayPass& game, GoActor& enemy)
{
    const std::int32_t cast = enemy.cast;
    ASSERT_EQ(DemoPlayPass::count_of_cast(cast), 2);
    // The in-process game runs with effects off; here the blast is heard.
    g_play_effect = 1;
    bool hurt = false;
    const auto left = [&](int bombs) {
        return [&, bombs] {
            hurt = hurt || hero_hurt();
            return DemoPlayPass::count_of_cast(cast) == bombs;
        };
    };
    ASSERT_TRUE(game.run_unharmed_until(left(1), 3000)) << "no bomb blew up; " << doing(enemy);
    EXPECT_TRUE(effect_shows(DEMO_EFFECT_BLAST));
    EXPECT_TRUE(sound_played(DEMO_BLAST_SOUND));
    EXPECT_TRUE(game.run_unharmed_until(left(0), 30)) << "the neighbour stayed";
    EXPECT_TRUE(hurt || game.run_unharmed_until(hero_hurt, 60)) << "the hero hurt";
    g_play_effect = 0;
}

// Struck by the hero's swings until it turns into an actor of the cast: the newcomer, or null.
GoActor* struck_into(DemoPlayPass& game, GoActor& enemy, std::int32_t cast)
{
    std::vector<GoActor*> before;
    for (GoActor* actor : live_objects(g_pool_actor))
        if (actor->cast == cast) before.push_back(actor);
    const auto newcomer = [&]() -> GoActor* {
        for (GoActor* actor : live_objects(g_pool_actor))
            if (actor->cast == cast && std::ranges::find(before, actor) == before.end()) return actor;
        return nullptr;
    };
    for (int swing = 0; swing < 30; ++swing) {
        DemoPlayPass::face_from(enemy, 0.9f);
        dinput_seam_queue_keys({DIK_Z});
        game.run_unharmed();
        dinput_seam_queue_keys({});
        // Once struck it turns by its own action, and is gone before the newcomer stands.
        if (game.run_unharmed_until([&] { return newcomer() != nullptr; }, 60)) return newcomer();
    }
    return nullptr;
}

// Struck, a bomb sheds its shell: a walker of cast 45 stands in its place, arriving by its action
// 8. Struck, that walker takes wing: a diver of cast 44 waits out its own action 8 and then takes
// up the fight.
void sheds_its_shell_and_takes_wing(DemoPlayPass& game, GoActor& enemy)
{
    const D3DXVECTOR3 bomb = actor_position(enemy);
    GoActor* walker = struck_into(game, enemy, demo_cast_of(34));
    ASSERT_NE(walker, nullptr) << "no walker";
    EXPECT_LT(demo_flat_distance(actor_position(*walker), bomb), 1.5f) << "in the bomb's place";
    EXPECT_EQ(walker->ai.state, ACTOR_AI_CHILD);
    EXPECT_TRUE(plays(*walker, ACTOR_ACTION_ATTACK2));
    ASSERT_TRUE(game.run_unharmed_until([&] { return !plays(*walker, ACTOR_ACTION_ATTACK2); }, 120));

    GoActor* diver = struck_into(game, *walker, demo_cast_of(33));
    ASSERT_NE(diver, nullptr) << "no diver";
    EXPECT_EQ(diver->ai.state, ACTOR_AI_CHILD);
    EXPECT_TRUE(plays(*diver, ACTOR_ACTION_ATTACK2));
    bool waited = true;
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            waited = waited && (!plays(*diver, ACTOR_ACTION_ATTACK2) || diver->ai.state == ACTOR_AI_CHILD);
            return diver->ai.state == ACTOR_AI_ALERT;
        },
        600))
        << doing(*diver);
    EXPECT_TRUE(waited) << "it left its arrival early";
}

// The bouncer set walking along the heading from the point on the floor, as if it had walked there.
void set_walking(GoActor& bouncer, const MapVec& from, float heading)
{
    const D3DXVECTOR3 at(from[0], from[1], from[2]);
    actor_set_position(at + D3DXVECTOR3(0.0f, 0.5f, 0.0f), bouncer, heading);
    Kind48Words& words = bouncer.ai.words<Kind48Words>();
    words.wander_heading = heading;
    words.last_position = actor_position(bouncer);
}

// The bouncer, out of the hero's way and walking at the block from a few steps before it, climbs it:
// its hop takes it over the block's top, onto it or on over it.
void climbs_the_block(DemoPlayPass& game, GoActor& enemy)
{
    DemoPlayPass::hold_hero_at(-DEMO_ROOM_HALF + 2.0f, -DEMO_ROOM_HALF + 2.0f);
    const MapVec block = prop_of_this_hall("block");
    set_walking(enemy, {block[0] - 3.0f, 0.0f, block[2]}, 0.0f);
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            const D3DXVECTOR3 at = actor_position(enemy);
            return std::fabs(at.x - block[0]) < 1.0f && std::fabs(at.z - block[2]) < 1.0f &&
                   enemy.world._42 - enemy.foot_offset > DEMO_BLOCK_HEIGHT;
        },
        300))
        << doing(enemy);
}

// The bouncer, out of the hero's way, walks on across its hall: from its start by the block in the
// north-east quarter it comes into the west half, rather than turning on the spot where it is.
void crosses_its_hall(DemoPlayPass& game, GoActor& enemy)
{
    DemoPlayPass::hold_hero_at(DEMO_ROOM_HALF - 2.0f, -DEMO_ROOM_HALF + 2.0f);
    EXPECT_TRUE(game.run_unharmed_until([&] { return actor_position(enemy).x < -DEMO_ROOM_HALF / 4; }, 1800))
        << doing(enemy);
}

// The duel leaper squares up to the hero and leaps at it, turned toward it as it takes off, and
// lands.
void leaps_at_the_hero(DemoPlayPass& game, GoActor& enemy)
{
    ASSERT_TRUE(
        game.run_unharmed_until([&] { return plays(enemy, ACTOR_ACTION_JUMP) && !enemy.on_ground; }, 1200))
        << doing(enemy);
    const D3DXVECTOR3 off = actor_position(DemoPlayPass::hero()) - actor_position(enemy);
    EXPECT_LT(
        std::fabs(std::remainder(std::atan2(off.z, off.x) - enemy.facing, 2 * std::numbers::pi_v<float>)),
        std::numbers::pi_v<float> / 4)
        << "it leaps at the hero";
    EXPECT_TRUE(
        game.run_unharmed_until([&] { return enemy.on_ground && !plays(enemy, ACTOR_ACTION_JUMP); }, 300))
        << doing(enemy);
}

// A standing striker, the hero held `reach` off it toward the hall's middle, strikes from there and
// never takes a step toward the hero.
template <int Tenths> void strikes_from_afar_without_stepping_in(DemoPlayPass& game, GoActor& enemy)
{
    constexpr float reach = Tenths / 10.0f;
    const D3DXVECTOR3 from = actor_position(enemy);
    const float toward_middle = std::atan2(-from.z, -from.x);
    const auto hold_hero = [&] {
        DemoPlayPass::hold_hero_at(from.x + reach * std::cos(toward_middle),
                                   from.z + reach * std::sin(toward_middle));
    };
    float nearest = reach;
    hold_hero();
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            nearest = std::min(
                nearest, demo_flat_distance(actor_position(enemy), actor_position(DemoPlayPass::hero())));
            hold_hero();
            return plays(enemy, ACTOR_ACTION_ATTACK);
        },
        1200))
        << doing(enemy);
    EXPECT_GT(nearest, reach - 0.1f) << "it stepped toward the hero";
    EXPECT_LT(demo_flat_distance(actor_position(enemy), from), 0.1f) << "it left its place";
}

// The point `distance` off the actor toward the middle of its hall (one standing where the hall
// model does), on the floor.
D3DXVECTOR3 toward_middle_of_hall(const GoActor& actor, float distance)
{
    const D3DXVECTOR3 at = actor_position(actor);
    const float heading = std::atan2(-at.z, -at.x);
    return {at.x + distance * std::cos(heading), 0.0f, at.z + distance * std::sin(heading)};
}

// The hero put at the point, facing the actor.
void hero_facing(const D3DXVECTOR3& point, const GoActor& actor)
{
    const D3DXVECTOR3 at = actor_position(actor);
    actor_set_position(point + D3DXVECTOR3(0.0f, 0.5f, 0.0f), DemoPlayPass::hero(),
                       std::atan2(at.z - point.z, at.x - point.x));
}

// Frames with the hero held at the point on the floor until `done` holds after one, at most
// `frames`; whether it came to hold.
bool held_until(DemoPlayPass& game, const D3DXVECTOR3& point, const std::function<bool()>& done, int frames)
{
    return game.run_unharmed_until(
        [&] {
            DemoPlayPass::hold_hero_at(point.x, point.z);
            return done();
        },
        frames);
}

// The shots of an owner followed from frame to frame: how far (radians, on the floor) the one that
// turned most toward a point has turned since it was first seen. A shot flies straight unless it
// homes, or glances off a wall: one that has come near a wall of the hall counts no more.
class ShotsTurningToward {
public:
    ShotsTurningToward(std::int32_t effect, const GoActor& owner) : m_effect(effect), m_owner(owner) {}
    float look(const D3DXVECTOR3& point)
    {
        constexpr float k_clear_of_the_walls = DEMO_ROOM_HALF - 0.75f;
        std::map<const ShotParams*, FirstSeen> seen;
        for (const ShotParams* shot : shots_of(m_effect, m_owner)) {
            const float heading = std::atan2(shot->dir.z, shot->dir.x);
            const auto before = m_first_seen.find(shot);
            // A shot younger than the one seen there before has taken its slot.
            const bool fresh = before == m_first_seen.end() || shot->ticks < before->second.ticks;
            FirstSeen first = fresh ? FirstSeen{heading, 0, false} : before->second;
            first.ticks = shot->ticks;
            first.by_a_wall = first.by_a_wall ||
                              std::max(std::fabs(shot->pos.x), std::fabs(shot->pos.z)) > k_clear_of_the_walls;
            const float toward = std::atan2(point.z - shot->pos.z, point.x - shot->pos.x);
            const bool nearer = std::fabs(math_angle_diff(heading, toward)) <
                                std::fabs(math_angle_diff(first.heading, toward));
            if (!first.by_a_wall && nearer)
                m_turned = std::max(m_turned, std::fabs(math_angle_diff(first.heading, heading)));
            seen.emplace(shot, first);
        }
        m_first_seen = std::move(seen);
        return m_turned;
    }

private:
    struct FirstSeen {
        float heading;
        std::uint32_t ticks;
        bool by_a_wall;
    };
    std::int32_t m_effect;
    const GoActor& m_owner;
    std::map<const ShotParams*, FirstSeen> m_first_seen;
    float m_turned = 0.0f;
};

// The blink leaper, its back to the hall's south wall and the hero held 4 before it, has no room to
// leap back: it leaps at the hero and fades out at the top of the leap; it comes back into sight
// within 12 of the hero, inside the hall's walls. Its shots, setting off across its facing, home on
// the hero meanwhile: one turns half a radian toward it in flight.
void blinks_at_the_top_of_a_leap_and_reappears_near_the_hero(DemoPlayPass& game, GoActor& enemy)
{
    constexpr float k_turned = 0.5f;
    const float by_the_wall = -DEMO_ROOM_HALF + 1.5f;
    const D3DXVECTOR3 at = actor_position(enemy);
    actor_set_position(D3DXVECTOR3(at.x, at.y, by_the_wall), enemy, SCENE_ROAD_NORTH);
    const D3DXVECTOR3 held(at.x, 0.0f, by_the_wall + 4.0f);
    ShotsTurningToward shots(DEMO_EFFECT_ARROW_BODY, enemy);
    const auto hold_the_hero = [&] {
        DemoPlayPass::hold_hero_at(held.x, held.z);
        return shots.look(held) > k_turned;
    };
    bool faded = false, aloft = false;
    for (int frame = 0; frame < 1200 && !(faded && enemy.alpha == 1.0f); ++frame) {
        hold_the_hero();
        game.run_unharmed();
        if (!faded && enemy.alpha < 1.0f) {
            faded = true;
            aloft = !enemy.on_ground;
        }
    }
    ASSERT_TRUE(faded && enemy.alpha == 1.0f)
        << "faded " << faded << ", alpha " << enemy.alpha << "; " << doing(enemy);
    EXPECT_TRUE(aloft) << "it faded out on the ground";
    const D3DXVECTOR3 back = actor_position(enemy);
    EXPECT_LE(demo_flat_distance(back, held), 12.0f) << "it came back far from the hero";
    EXPECT_LT(std::max(std::fabs(back.x), std::fabs(back.z)), DEMO_ROOM_HALF)
        << "it came back outside the hall";
    EXPECT_TRUE(hold_the_hero() || game.run_unharmed_until(hold_the_hero, 600))
        << "its shots turned toward the hero by " << shots.look(held) << "; " << doing(enemy);
}

// The reader, idle with its back to the hero 9 off it, pays the hero no heed; the hero's homing bolt
// cast at it turns it on the hero at once, and it leaps in. Its back is turned to the hero again
// before each frame of the watch: its idle wander would otherwise turn it, now and then, to face the
// hero, whom it would then see.
void turns_on_a_caster_and_leaps_in(DemoPlayPass& game, GoActor& enemy)
{
    const D3DXVECTOR3 start = actor_position(enemy);
    DemoPlayPass::hold_hero_at(-start.x - 6.0f, -start.z); // beyond 15, across the hall
    ASSERT_TRUE(game.run_unharmed_until([&] { return enemy.ai.state == ACTOR_AI_IDLE; }, 600))
        << doing(enemy);
    const D3DXVECTOR3 behind = toward_middle_of_hall(enemy, 9.0f);
    for (int frame = 0; frame < 40; ++frame) {
        const D3DXVECTOR3 at = actor_position(enemy);
        enemy.facing = std::atan2(at.z - behind.z, at.x - behind.x);
        hero_facing(behind, enemy);
        game.run_unharmed();
    }
    ASSERT_EQ(enemy.ai.state, ACTOR_AI_IDLE) << "it noticed the hero behind it; " << doing(enemy);

    DemoPlayPass::hero().script.RequestAction(PLAYER_ACTION_CAST_0, false);
    ASSERT_TRUE(game.run_unharmed_until([&] { return enemy.ai.state == ACTOR_AI_ALERT; }, 3))
        << "hero action " << DemoPlayPass::hero().script.current_action << "; " << doing(enemy);
    const D3DXVECTOR3 off = actor_position(DemoPlayPass::hero()) - actor_position(enemy);
    EXPECT_LT(
        std::fabs(std::remainder(std::atan2(off.z, off.x) - enemy.facing, 2 * std::numbers::pi_v<float>)),
        0.1f)
        << "it faces the hero";
    ASSERT_TRUE(
        game.run_unharmed_until([&] { return plays(enemy, ACTOR_ACTION_JUMP) && !enemy.on_ground; }, 120))
        << doing(enemy);
    const float apart = demo_flat_distance(actor_position(enemy), actor_position(DemoPlayPass::hero()));
    game.run_unharmed_until([&] { return enemy.on_ground != 0; }, 120);
    EXPECT_LT(demo_flat_distance(actor_position(enemy), actor_position(DemoPlayPass::hero())), apart - 1.0f)
        << "it leapt in";
}

// The swooper strikes the hero beside it; the hero 10 off, it takes off; met again, it sweeps the
// hero with its fan of ten blades from the air; the hero far across the hall, it lands.
void strikes_takes_off_sweeps_its_fan_and_lands(DemoPlayPass& game, GoActor& enemy)
{
    constexpr std::int32_t k_take_off = 301, k_land = 302;
    const auto playing = [&](std::int32_t action) {
        return [&enemy, action] { return plays(enemy, action); };
    };
    const auto off_it = [&](float distance) { return toward_middle_of_hall(enemy, distance); };
    ASSERT_TRUE(held_until(game, off_it(4.0f), playing(ACTOR_ACTION_ATTACK), 1800)) << doing(enemy);
    ASSERT_TRUE(held_until(game, off_it(10.0f), playing(k_take_off), 600)) << doing(enemy);

    Newcomers<GoEffect> blades([] { return effects_of(DEMO_EFFECT_FAN_BLADE); });
    ASSERT_TRUE(held_until(game, off_it(3.0f), playing(ACTOR_ACTION_ATTACK2), 1800)) << doing(enemy);
    int swept = blades.count();
    game.run_unharmed_until(
        [&] {
            swept += blades.count();
            return !plays(enemy, ACTOR_ACTION_ATTACK2);
        },
        300);
    EXPECT_GE(swept, 10) << "blades of its fan";

    const D3DXVECTOR3 at = actor_position(enemy);
    const float corner = DEMO_ROOM_HALF - 1.5f;
    const D3DXVECTOR3 far(at.x > 0.0f ? -corner : corner, 0.0f, at.z > 0.0f ? -corner : corner);
    EXPECT_TRUE(held_until(game, far, playing(k_land), 1200)) << doing(enemy);
}

// The caller, the hero within its reach, opens its spell; felled while the spell lasts, it still
// lets hazards fall, and in the end it is removed.
void keeps_its_hazards_falling_after_its_defeat(DemoPlayPass& game, GoActor& enemy)
{
    const std::int32_t cast = enemy.cast;
    ASSERT_TRUE(game.run_unharmed_until([] { return effect_live(DEMO_EFFECT_SPELL_GLOW); }, 1800))
        << doing(enemy);
    for (int swing = 0; swing < 20 && enemy.status.hp >= 1.0f; ++swing)
        swing_at(game, enemy, std::min(enemy.status.hp, 1.0f), [&] { return enemy.status.hp < 1.0f; });
    ASSERT_LT(enemy.status.hp, 1.0f) << doing(enemy);
    Newcomers<const ShotParams> hazards([&] { return shots_of(DEMO_EFFECT_FALLING_FIRE, enemy); });
    int fell = 0;
    EXPECT_TRUE(game.run_unharmed_until(
        [&] {
            if (DemoPlayPass::count_of_cast(cast) == 0) return true;
            fell += hazards.count();
            return false;
        },
        600))
        << "never removed; " << doing(enemy);
    EXPECT_GT(fell, 0) << "no hazard fell after its defeat";
}

// The pouncer, the hero 7 off it (beyond its near pounce), pounces at the hero only while the hero
// jumps, and leaves the floor.
void pounces_at_the_heros_jump(DemoPlayPass& game, GoActor& enemy)
{
    constexpr float k_off = 7.0f, k_near_pounce = 5.15f;
    bool answered = false;
    bool was = plays(enemy, ACTOR_ACTION_ATTACK);
    const auto watch = [&] {
        const bool now = plays(enemy, ACTOR_ACTION_ATTACK);
        const bool started = now && !was;
        was = now;
        if (!started) return false;
        const float apart = demo_flat_distance(actor_position(enemy), actor_position(DemoPlayPass::hero()));
        const bool jumping = plays(DemoPlayPass::hero(), ACTOR_ACTION_JUMP);
        EXPECT_TRUE(jumping || apart < k_near_pounce + 0.1f)
            << "a pounce from " << apart << " at a hero standing";
        return jumping && apart > k_near_pounce;
    };
    for (int jump = 0; jump < 60 && !answered; ++jump) {
        game.run_unharmed_until([&] { return !plays(enemy, ACTOR_ACTION_ATTACK); }, 300);
        hero_facing(toward_middle_of_hall(enemy, k_off), enemy);
        game.run_unharmed_until(watch, 20);
        dinput_seam_queue_keys({DIK_X});
        game.run_unharmed();
        dinput_seam_queue_keys({});
        answered = watch() || game.run_unharmed_until(watch, 40);
    }
    ASSERT_TRUE(answered) << doing(enemy);
    EXPECT_TRUE(game.run_unharmed_until([&] { return !enemy.on_ground; }, 40)) << "it stayed on the floor";
}

// The coins lying about: each live item drop's item and place.
struct Coin {
    std::int32_t item;
    D3DXVECTOR3 at;
};
std::vector<Coin> coins_lying()
{
    std::vector<Coin> coins;
    for (GoXx* xx : live_objects(g_pool_xx))
        if (xx->role == GOXX_ITEM_DROP)
            coins.push_back({xx->area<ItemDrop>().params.item_id, matrix_position(xx->world)});
    return coins;
}

// The gold the coins are worth (items 78-83: 1, 5, 10, 50, 100 and 500).
std::int32_t gold_in(const std::vector<Coin>& coins)
{
    constexpr std::int32_t k_first_gold_coin = 78;
    constexpr std::int32_t k_worth[] = {1, 5, 10, 50, 100, 500};
    std::int32_t gold = 0;
    for (const Coin& coin : coins) {
        const std::int32_t at = coin.item - k_first_gold_coin;
        if (at >= 0 && at < static_cast<std::int32_t>(std::size(k_worth))) gold += k_worth[at];
    }
    return gold;
}

// Where the hero stands to be grabbed: 0.8 before the thief, or 0.8 off it toward the middle of the
// hall where the point before it nears a wall. The thief follows the hero it grabs at, so a hero
// always put before it would be led into the hall's wall, and the coins knocked out of its purse
// there thrown out of the hall.
D3DXVECTOR3 within_the_thiefs_grab(const GoActor& thief)
{
    constexpr float k_reach = 0.8f, k_inside = DEMO_ROOM_HALF - 1.5f;
    const D3DXVECTOR3 at = actor_position(thief);
    const D3DXVECTOR3 before =
        at + k_reach * D3DXVECTOR3(std::cos(thief.facing), 0.0f, std::sin(thief.facing));
    if (std::fabs(before.x) < k_inside && std::fabs(before.z) < k_inside) return before;
    return toward_middle_of_hall(thief, k_reach) + D3DXVECTOR3(0.0f, at.y, 0.0f);
}

// The thief grabs the hero standing before it: the hero is knocked down and its gold falls; the
// coins knocked out of its purse lie about, worth what it lost, and gathered give it back. After
// two thefts the thief runs from the hero.
void steals_gold_scatters_coins_and_runs(DemoPlayPass& game, GoActor& enemy)
{
    g_play_state.status.gold = 400;
    for (int theft = 1; theft <= 2; ++theft) {
        SCOPED_TRACE(theft);
        const std::int32_t gold = g_play_state.status.gold;
        const std::int32_t lying = gold_in(coins_lying());
        bool down = false;
        ASSERT_TRUE(game.run_unharmed_until(
            [&] {
                hero_facing(within_the_thiefs_grab(enemy), enemy);
                return g_play_state.status.gold < gold;
            },
            3000))
            << doing(enemy);
        game.run_unharmed_until([&] { return down = plays(DemoPlayPass::hero(), ACTOR_ACTION_DOWN); }, 10);
        EXPECT_TRUE(down) << "knocked down";
        const std::int32_t lost = gold - g_play_state.status.gold;
        EXPECT_EQ(gold_in(coins_lying()) - lying, lost) << "its coins";

        // Gathered, nearest first, while they lie.
        for (int frame = 0; frame < 600 && gold_in(coins_lying()) > 0; ++frame) {
            const std::vector<Coin> coins = coins_lying();
            const D3DXVECTOR3 hero = actor_position(DemoPlayPass::hero());
            const Coin& nearest = *std::ranges::min_element(
                coins, {}, [&](const Coin& coin) { return demo_flat_distance(coin.at, hero); });
            DemoPlayPass::hold_hero_at(nearest.at.x, nearest.at.z);
            game.run_unharmed();
        }
        EXPECT_EQ(g_play_state.status.gold, gold) << "gathered again";
    }

    // The hero on its far side from the hall's middle, so that its way away from the hero is open.
    const D3DXVECTOR3 beyond = toward_middle_of_hall(enemy, -2.0f);
    const float inside = DEMO_ROOM_HALF - 1.0f;
    const D3DXVECTOR3 held(std::clamp(beyond.x, -inside, inside), 0.0f,
                           std::clamp(beyond.z, -inside, inside));
    const float start = demo_flat_distance(actor_position(enemy), held);
    EXPECT_TRUE(held_until(
        game, held,
        [&] {
            return enemy.ai.target_mode == ACTOR_AIM_AWAY &&
                   demo_flat_distance(actor_position(enemy), held) > start + 4.0f;
        },
        600))
        << "it ran from " << start << " to " << demo_flat_distance(actor_position(enemy), held) << "; "
        << doing(enemy);
}

struct HallBehaviour {
    const char* what;
    int kind;
    void (*check)(DemoPlayPass& game, GoActor& enemy);
    // Met by the hero the road brings to its hall rather than the new game's: its blows are set for
    // him, and they stagger the new hero too hard for what the check watches.
    bool roads_hero = false;
};

const HallBehaviour k_hall_behaviours[] = {
    {"SplitterStruckHardSplits", 7, splits_when_struck_hard},
    {"JumperLeapsFromTheHerosBolt", 9, jumps_when_the_hero_casts_a_bolt},
    {"CounterFighterBacksAwayAndSwatsABolt", 16, backs_away_and_swats_a_bolt},
    {"RollersSphereHurtsTheHero", 8, rolls_a_sphere_that_hurts_the_hero},
    {"ChargerRunsStraightPastAHeroWhoStepsAside", 12, charges_straight_past_a_hero_who_steps_aside},
    {"RammerCrashesIntoTheWallAndShakesTheScreen", 20, rams_into_the_wall_and_shakes_the_screen},
    {"ClingerClimbsToTheCanopyAndStrikesDown", 4, climbs_to_the_canopy_and_strikes_down},
    {"LurkerFallsOnTheHeroWalkingBelow", 11, falls_on_the_hero_walking_below_it},
    {"PhantomFadesOutAndReappearsBesideTheHero", 14, fades_out_after_an_attack_and_reappears_beside_the_hero},
    {"DiggersShadowShrinksAsItHides", 23, shadow_shrinks_as_it_hides},
    {"BurrowerSurfacesSpitsAndSinks", 24, surfaces_spits_and_sinks},
    {"BlinkerFadesOutAndReappearsBesideTheHero", 54, fades_out_after_an_attack_and_reappears_beside_the_hero},
    // The flyers and shooters.
    {"CirclerCirclesTheHero", 6, circles_the_hero},
    {"CirclerStrikesFromTheAir", 6, strikes_from_the_air},
    {"DiveBomberComesDownOnTheHero", 17, comes_down_on_the_hero},
    {"FlameWandererBurnsTheHeroByTouch", 13, hurts_the_hero},
    {"HopperAnswersTheHerosJump", 15, answers_the_heros_jump},
    {"MineLayersMinesHurtTheHero", 19, lays_mines_that_hurt_the_hero},
    {"FountainSpraysDropsRoundIt", 22, sprays_drops_round_it},
    // The layers and hoverers.
    {"LayersEggHatchesAYoungOneThatFights", 25, hatches_a_young_one_that_fights},
    {"DroppersShotsFallOnTheHeroBelow", 26, drops_shots_that_hurt_the_hero},
    {"KeeperCannotBeHitAtFirstThenCan", 27, cannot_be_hit_at_first_then_can},
    {"HangingDroppersShotsFallOnTheHeroBelow", 31, drops_shots_that_hurt_the_hero},
    {"HangingDropperStrikesFromTheAir", 31, strikes_from_the_air},
    {"DiverDivesOnHard", 33, dives_on_hard},
    {"PouncerSinksOntoTheHero", 55, hurts_the_hero},
    // The turrets and the touch bodies.
    {"TwinShooterFiresTwoBoltsAndCrouches", 28, fires_two_bolts_and_crouches},
    {"ArcherLoosesHomingArrowsWithTrails", 40, looses_homing_arrows_with_trails},
    {"TimedTurretBurstsEveryTwoSeconds", 53, bursts_every_two_seconds},
    {"CannonFiresSouthAtAHeroNearIt", 57, fires_south_at_a_hero_near_it},
    {"RolledArmourHurtsTheHeroItRollsInto", 29, hurts_the_hero},
    {"FloaterHurtsTheHeroWhoWalksIntoIt", 49, hurts_the_hero},
    {"BrawlerHurtsTheHeroWhoWalksIntoIt", 58, hurts_the_hero},
    {"RolledArmourShrugsOffSwingsButNotAPlunge", 29, only_a_plunge_hurts_the_rolled_armour},
    // The walking strikers.
    {"StepHopperClimbsToTheHerosStep", 30, climbs_to_the_heros_step},
    {"LungerBacksOffAndLunges", 38, backs_off_and_lunges},
    {"CrawlerLeavesSlime", 39, leaves_slime},
    {"RoarerStrikesThreeTimesAndFinishes", 41, roars_strikes_three_times_and_finishes},
    {"LeaperLeapsInItsSecondBlow", 45, leaps_in_its_second_blow},
    {"BreathersFlameHurtsTheHero", 46, breathes_flame_that_hurts_the_hero},
    {"StalkerHurtsTheHero", 47, hurts_the_hero},
    {"HopWalkerHopsAsItWalks", 50, hops_as_it_walks},
    {"DoggedStrikerHurtsTheHero", 52, hurts_the_hero},
    // The fuse bombs, the shell walker and the wall bouncer.
    {"FuseBombBlastsTheHero", 32, hurts_the_hero},
    {"ShellWalkerHurtsTheHero", 34, hurts_the_hero},
    {"BouncerHurtsTheHeroItRunsInto", 48, hurts_the_hero},
    {"FuseBombBlastsAndSetsOffItsNeighbour", 32, blasts_and_sets_off_its_neighbour},
    {"StruckBombShedsItsShellAndTheWalkerTakesWing", 32, sheds_its_shell_and_takes_wing},
    {"BouncerClimbsTheBlockInItsWay", 48, climbs_the_block},
    {"BouncerCrossesItsHall", 48, crosses_its_hall},
    // The duelists.
    {"GuardGuardsTheHerosSwingsThenCounters", 35, guards_the_heros_swings_then_counters},
    {"ParrierParriesABoltFromAfarAndWalksInWhenNear", 37, parries_a_bolt_from_afar_and_walks_in_when_near},
    {"RetaliatorStrikesBackWithItsSparks", 42, strikes_back_with_its_sparks},
    {"SwordsmanDashesAwayAndMeetsACastWithAStrike", 59, dashes_away_and_meets_a_cast_with_a_strike},
    // The posted guards.
    {"GuardsWalkToTheirPostsHoldThemAndStrike", 51, walk_to_their_posts_hold_them_and_strike},
    // The leapers.
    {"DuelLeaperLeapsAtTheHero", 36, leaps_at_the_hero},
    {"GapJumperLeapsFromTheHerosBolt", 56, jumps_when_the_hero_casts_a_bolt},
    // The standing strikers: the spear-bearer reaches 5.5, the sorcerer 7.5.
    {"SpearmanStrikesFromFiveWithoutSteppingIn", 79, strikes_from_afar_without_stepping_in<50>},
    {"SorcererStrikesFromSevenWithoutSteppingIn", 82, strikes_from_afar_without_stepping_in<70>},
    // The kinds of the Echo Hall and the Bandit Hall.
    {"ShimmerBlinksAtTheTopOfALeapAndReappearsNearTheHero", 73,
     blinks_at_the_top_of_a_leap_and_reappears_near_the_hero},
    {"GlimmerBlinksAtTheTopOfALeapAndReappearsNearTheHero", 81,
     blinks_at_the_top_of_a_leap_and_reappears_near_the_hero},
    {"ReaderTurnsOnACasterAndLeapsIn", 74, turns_on_a_caster_and_leaps_in},
    {"PouncerPouncesAtTheHerosJump", 77, pounces_at_the_heros_jump},
    {"SwooperStrikesTakesOffSweepsItsFanAndLands", 75, strikes_takes_off_sweeps_its_fan_and_lands},
    {"CallersHazardsKeepFallingAfterItsDefeat", 76, keeps_its_hazards_falling_after_its_defeat},
    {"ThiefStealsGoldScattersCoinsAndRuns", 80, steals_gold_scatters_coins_and_runs, true},
};

class DemoHallKinds : public DemoHalls, public ::testing::WithParamInterface<HallBehaviour> {};

int hall_of(int kind)
{
    for (const DemoHall& hall : demo_halls())
        for (const DemoHallPlacement& enemy : hall.placements)
            if (enemy.kind == kind) return hall.scene_id;
    return 0;
}

TEST_P(DemoHallKinds, BehavesInItsHall)
{
    const HallBehaviour& behaviour = GetParam();
    const int scene = hall_of(behaviour.kind);
    ASSERT_NE(scene, 0) << "kind " << behaviour.kind << " stands in no hall";
    if (behaviour.roads_hero) demo_road_be_the_hero_of(scene);
    ASSERT_NO_FATAL_FAILURE(enter(scene));
    GoActor* enemy = first_of_cast(demo_cast_of(behaviour.kind));
    ASSERT_NE(enemy, nullptr);
    const D3DXVECTOR3 at = actor_position(*enemy);
    actor_set_position(D3DXVECTOR3(at.x - 2.0f, 0.5f, at.z), hero(), 0.0f);
    behaviour.check(*this, *enemy);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DemoHallKinds, ::testing::ValuesIn(k_hall_behaviours),
                         [](const ::testing::TestParamInfo<HallBehaviour>& info) { return info.param.what; });

// The kinds the hero can fight down in their halls (the timed turret is set up unhittable): struck
// until it falls, each enters the data browser. Its HP is held at 1 before each swing, so that one
// blow that lands fells it.
constexpr int k_defeated_kinds[] = {28, 40, 57, 29, 49, 58, 30, 38, 39, 41, 45, 46, 47, 50, 52, 48,
                                    35, 37, 42, 59, 51, 36, 56, 79, 82, 73, 81, 74, 77, 75, 76, 80};

class DemoHallDefeats : public DemoHalls, public ::testing::WithParamInterface<int> {};

TEST_P(DemoHallDefeats, FallsToTheHerosBlowsAndEntersTheDataBrowser)
{
    const int kind = GetParam();
    ASSERT_NO_FATAL_FAILURE(enter(hall_of(kind)));
    GoActor* enemy = first_of_cast(demo_cast_of(kind));
    ASSERT_NE(enemy, nullptr);
    const std::int32_t cast = enemy->cast;
    EXPECT_EQ(g_play_state.topics[cast].known, 0) << "not met yet";
    for (int swing = 0; swing < 60 && g_play_state.topics[cast].known == 0; ++swing)
        swing_at(*this, *enemy, std::min(enemy->status.hp, 1.0f),
                 [&] { return g_play_state.topics[cast].known != 0; });
    EXPECT_EQ(g_play_state.topics[cast].known, 1) << doing(*enemy);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DemoHallDefeats, ::testing::ValuesIn(k_defeated_kinds),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Kind" + std::to_string(info.param);
                         });

// The walker and the wraith of the Guard Court, struck down, lie as a corpse and rise 600 ticks
// later with their HP whole. Once the hero has gathered the Wind Ring by the court's door and wears
// it in its ring slot, one struck down stays down: it is removed, the live enemies fall by one and
// it enters the data browser.
class DemoHallRevivers : public DemoHalls, public ::testing::WithParamInterface<int> {
protected:
    // Swings at the enemy, its HP held at 1, until it is down; whether it went down.
    bool strike_down(GoActor& enemy)
    {
        for (int swing = 0; swing < 60; ++swing)
            if (swing_at(*this, enemy, std::min(enemy.status.hp, 1.0f),
                         [&] { return enemy.status.hp < 1.0f; }))
                return true;
        return false;
    }
};

TEST_P(DemoHallRevivers, RisesAgainUnlessTheHeroWearsTheWindRing)
{
    const int kind = GetParam();
    const DemoHall& court = *std::ranges::find(demo_halls(), DEMO_GUARD_COURT_SCENE, &DemoHall::scene_id);
    ASSERT_NO_FATAL_FAILURE(enter(court.scene_id));
    GoActor* enemy = first_of_cast(demo_cast_of(kind));
    ASSERT_NE(enemy, nullptr);
    const std::int32_t cast = enemy->cast;
    ASSERT_TRUE(strike_down(*enemy)) << doing(*enemy);
    int ticks = 0;
    ASSERT_TRUE(run_unharmed_until(
        [&] {
            ++ticks;
            return enemy->status.hp >= enemy->status.max_hp;
        },
        700))
        << doing(*enemy);
    EXPECT_NEAR(ticks, 600, 5) << "risen 600 ticks after its defeat";
    EXPECT_EQ(enemy->ai.state, 4) << "risen";
    EXPECT_EQ(enemy->script.current_action, 10) << "rising";

    // The ring, dropped beside the west arrival, gathered and worn.
    const MapVec ring = demo_hall_point(court, DEMO_WIND_RING_DROP);
    hold_hero_at(ring[0], ring[2]);
    ASSERT_TRUE(run_unharmed_until([] { return play_flag(DEMO_WIND_RING_ITEM) != 0; }, 300))
        << "the Wind Ring gathered";
    g_play_state.ring_slots[0] = DEMO_WIND_RING_ITEM;
    g_play_state.recompute_bits |= PLAY_RECOMPUTE_ALL;
    run_unharmed();
    ASSERT_NE(g_play_state.equip_bonus.accessory_bits & PLAYER_EQUIP_REWARDS_RING, 0u) << "worn";

    const std::int32_t live = play_flag(GF_LIVE_ENEMIES);
    ASSERT_TRUE(strike_down(*enemy)) << doing(*enemy);
    EXPECT_TRUE(run_unharmed_until([&] { return count_of_cast(cast) == 0; }, 700)) << "removed";
    EXPECT_EQ(play_flag(GF_LIVE_ENEMIES), live - 1);
    EXPECT_EQ(g_play_state.topics[cast].known, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DemoHallRevivers, ::testing::Values(43, 44),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Kind" + std::to_string(info.param);
                         });

// ---- The companion and the Duel Yard ---------------------------------------------------------------

// The herald asked until the champion stands in the yard: the champion, or null.
GoActor* challenged_champion(DemoPlayPass& game)
{
    if (!talk_to(game, DEMO_HERALD_KEY, [] { return scene_find_actor(DEMO_CHAMPION_KEY) != nullptr; }))
        return nullptr;
    dinput_seam_queue_keys({});
    return scene_find_actor(DEMO_CHAMPION_KEY);
}

// The shots of a ring the champion throws as it lands from its leap, the hero held 5 off it: the
// most that came in one frame, once one has come.
int next_ring(DemoPlayPass& game, const GoActor& champion)
{
    Newcomers<const ShotParams> shots([&] { return shots_of(DEMO_EFFECT_RING_SHOT, champion); });
    int ring = 0;
    game.run_unharmed_until(
        [&] {
            const D3DXVECTOR3 at = actor_position(champion);
            DemoPlayPass::hold_hero_at(at.x - 5.0f, at.z);
            ring = shots.count();
            return ring > 0;
        },
        3000);
    return ring;
}

// The companion walks up to a hero standing 6 off it toward the middle of the hall.
bool comes_to_the_hero(DemoPlayPass& game, const GoActor& companion)
{
    const D3DXVECTOR3 at = actor_position(companion);
    const D3DXVECTOR3 middle = hall_point(g_play_state.scene_id, {0.0f, 0.0f, 0.0f});
    const float toward_middle = std::atan2(middle.z - at.z, middle.x - at.x);
    DemoPlayPass::hold_hero_at(at.x + 6.0f * std::cos(toward_middle), at.z + 6.0f * std::sin(toward_middle));
    return game.run_unharmed_until(
        [&] {
            return demo_flat_distance(actor_position(companion), actor_position(DemoPlayPass::hero())) < 2.0f;
        },
        600);
}

// Its HP bar above it in the presented frame: the patch there with the bar, against the next frame
// with its follow flag cleared, which keeps the bar away, and against a frame with it again, which
// shows how much the patch changes from one frame to the next anyway. The bar is a thin strip, so
// few of the patch's sampled pixels fall on it.
void expect_hp_bar_above(DemoPlayPass& game, GoActor& companion)
{
    game.run_unharmed(60); // it settles beside the hero
    const D3DXVECTOR3 at = actor_position(companion);
    Patch with{"the companion's HP bar", {at.x, at.y + 2.0f, at.z}};
    ASSERT_NO_FATAL_FAILURE(read_patch(with));
    game.run_unharmed();
    Patch again = with;
    ASSERT_NO_FATAL_FAILURE(read_patch(again));
    play_flag(DEMO_COMPANION_FOLLOWS_FLAG) = 0;
    game.run_unharmed();
    Patch without = with;
    ASSERT_NO_FATAL_FAILURE(read_patch(without));
    play_flag(DEMO_COMPANION_FOLLOWS_FLAG) = 1;
    EXPECT_GE(change_between(again, without).changed, change_between(with, again).changed + 4)
        << "the bar inks the frame above it";
}

// From the Guard Court into the Echo Hall, where the companion waits by the west doorway; asked, it
// follows the hero through the Bandit Hall into the Duel Yard and back, made beside each arrival,
// carrying the HP a blow in the Echo Hall left it and showing it on its bar.
TEST_F(DemoHalls, TheCompanionJoinsInTheEchoHallAndFollowsTheHeroOnAndBack)
{
    win_the_road();
    const float inside = DEMO_ROOM_HALF - 1.0f;
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_GUARD_COURT_SCENE));
    ASSERT_NO_FATAL_FAILURE(
        walk_through(hall_point(DEMO_GUARD_COURT_SCENE, {inside, 0.5f, 0.0f}), k_east, DEMO_ECHO_HALL_SCENE));
    EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), DEMO_ECHO_HALL_SCENE);
    GoActor* companion = scene_find_actor(DEMO_COMPANION_KEY);
    ASSERT_NE(companion, nullptr) << "it waits by the west doorway";
    EXPECT_EQ(companion->cast, DEMO_COMPANION_CAST);
    EXPECT_EQ(g_ally_actors[1], companion) << "the second ally";
    EXPECT_FALSE(comes_to_the_hero(*this, *companion)) << "it stays until asked";

    ASSERT_TRUE(talk_to(*this, DEMO_COMPANION_KEY, [] {
        return play_flag(DEMO_COMPANION_FOLLOWS_FLAG) == 1;
    })) << "asked, it joins";
    ASSERT_TRUE(comes_to_the_hero(*this, *companion)) << doing(*companion);
    companion->status.hp = companion->status.max_hp - 7.0f; // a blow it took
    run_unharmed();
    const float hp = companion->status.hp;
    EXPECT_EQ(g_play_state.companion_hp, hp);

    for (const int next : road_walk(DEMO_ECHO_HALL_SCENE, DEMO_DUEL_YARD_SCENE).east) {
        SCOPED_TRACE(hall_of_scene(next).title);
        ASSERT_NO_FATAL_FAILURE(
            walk_through(hall_point(g_play_state.scene_id, {inside, 0.5f, 0.0f}), k_east, next));
        companion = scene_find_actor(DEMO_COMPANION_KEY);
        ASSERT_NE(companion, nullptr) << "made beside the arrival";
        EXPECT_LT(demo_flat_distance(actor_position(*companion), actor_position(hero())), 3.0f);
        EXPECT_EQ(companion->status.hp, hp) << "its HP carried over";
        EXPECT_TRUE(comes_to_the_hero(*this, *companion)) << doing(*companion);
        if (next == DEMO_BANDIT_HALL_SCENE) {
            ASSERT_NO_FATAL_FAILURE(expect_hp_bar_above(*this, *companion));
        }
    }

    ASSERT_NO_FATAL_FAILURE(walk_through(hall_point(DEMO_DUEL_YARD_SCENE, {-inside, 0.5f, 0.0f}), k_west,
                                         DEMO_BANDIT_HALL_SCENE));
    companion = scene_find_actor(DEMO_COMPANION_KEY);
    ASSERT_NE(companion, nullptr);
    const D3DXVECTOR3 east_arrival = hall_point(DEMO_BANDIT_HALL_SCENE, DEMO_HALL_EAST_ARRIVAL);
    EXPECT_LT(demo_flat_distance(actor_position(*companion), east_arrival), 3.0f)
        << "beside the east doorway";
    EXPECT_EQ(companion->status.hp, hp);
}

// The herald's talk offers the fight: the champion stands in the yard, the battle holds the hero in
// (its exits off); once the champion falls its gauge leaves the HUD, both flags are cleared, it enters
// the data browser and the west doorway leads back again.
TEST_F(DemoHalls, TheHeraldsChallengeMakesTheChampionAndItsDefeatOpensTheYard)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_DUEL_YARD_SCENE));
    EXPECT_EQ(scene_find_actor(DEMO_CHAMPION_KEY), nullptr) << "no champion before the challenge";
    GoActor* found = challenged_champion(*this);
    ASSERT_NE(found, nullptr);
    GoActor& champion = *found;
    EXPECT_EQ(champion.cast, demo_cast_of(83));
    EXPECT_NEAR(champion.world._41, DEMO_CHAMPION_SPOT[0], 0.5f);
    EXPECT_EQ(play_flag(DEMO_CHAMPION_CHALLENGE_FLAG), 1);
    EXPECT_EQ(play_flag(GF_BATTLE), 1);
    EXPECT_EQ(play_flag(GF_EXITS_OFF), 1);

    run_unharmed();
    ASSERT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, champion.object_id) << "its gauge shown";

    const std::int32_t cast = champion.cast;
    for (int swing = 0; swing < 60 && play_flag(DEMO_CHAMPION_CHALLENGE_FLAG) != 2; ++swing)
        swing_at(*this, champion, std::min(champion.status.hp, 1.0f),
                 [] { return play_flag(DEMO_CHAMPION_CHALLENGE_FLAG) == 2; });
    ASSERT_EQ(play_flag(DEMO_CHAMPION_CHALLENGE_FLAG), 2) << doing(champion);
    EXPECT_EQ(g_hud_gauges[HUD_GAUGE_ENEMY].owner, 0) << "its gauge released";
    EXPECT_EQ(play_flag(GF_BATTLE), 0);
    EXPECT_EQ(play_flag(GF_EXITS_OFF), 0);
    EXPECT_EQ(g_play_state.topics[cast].known, 1);
    ASSERT_NO_FATAL_FAILURE(
        walk_through(hall_point(DEMO_DUEL_YARD_SCENE, {-(DEMO_ROOM_HALF - 1.0f), 0.5f, 0.0f}), k_west,
                     DEMO_BANDIT_HALL_SCENE));
}

// ---- The Brute Hall and the arenas ----------------------------------------------------------------

// From the Duel Yard, its east gate open, through the Brute Hall into each arena and back: in by each
// west doorway and back by each east one, each hall's one camera region over the hero on arrival
// with the view its row gives. The Sky Arena's far eye keeps a point 15 above the arena's centre,
// where the trio climb, on the screen while the hero stands at any of their gathering points.
TEST_F(DemoHalls, TheHeroWalksFromTheDuelYardThroughTheBruteHallIntoEachArenaAndBack)
{
    win_the_road();
    const float inside = DEMO_ROOM_HALF - 1.0f;
    const auto expect_its_region = [](const DemoHall& hall) {
        ASSERT_EQ(g_region_cameras.count, 1);
        const RegionCamera& region = *g_region_cameras.at(0);
        EXPECT_TRUE(region_shape_contains(region.shape, actor_position(DemoPlayPass::hero())));
        EXPECT_EQ(g_region_camera.current, 0);
        const float view = hall.cameras.empty() ? demo_room_camera().view_angle : hall.cameras[0].view_angle;
        EXPECT_FLOAT_EQ(region.block.view_angle, view);
    };
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_DUEL_YARD_SCENE));
    const RoadWalk walk = road_walk(DEMO_DUEL_YARD_SCENE, DEMO_MIRROR_RING_SCENE);
    for (const int next : walk.east) {
        SCOPED_TRACE(hall_of_scene(next).title);
        ASSERT_NO_FATAL_FAILURE(
            walk_through(hall_point(g_play_state.scene_id, {inside, 0.5f, 0.0f}), k_east, next));
        EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), next);
        EXPECT_NEAR(hero().world._41, hall_point(next, DEMO_HALL_WEST_ARRIVAL).x, 0.5f)
            << "in by the west doorway";
        ASSERT_NO_FATAL_FAILURE(expect_its_region(hall_of_scene(next)));
        if (next != DEMO_SKY_ARENA_SCENE) continue;
        RECT client{};
        ASSERT_TRUE(GetClientRect(g_hwnd, &client));
        for (const MapVec& gathering : DEMO_TRIO_GATHERING) {
            hold_hero_at(gathering[0], gathering[2]);
            run_unharmed(90); // the camera follows
            const D3DXVECTOR3 above(DEMO_SKY_ARENA_CENTRE[0], 15.0f, DEMO_SKY_ARENA_CENTRE[2]);
            D3DXVECTOR3 screen;
            D3DXVec3TransformCoord(&screen, &above, &g_camera_state.screen);
            EXPECT_TRUE(screen.x >= 0.0f && screen.x < static_cast<float>(client.right) && screen.y >= 0.0f &&
                        screen.y < static_cast<float>(client.bottom) && screen.z < 1.0f)
                << "from (" << gathering[0] << ", " << gathering[2] << ") at " << screen.x << ", "
                << screen.y;
        }
    }
    for (const int back : walk.west) {
        SCOPED_TRACE(hall_of_scene(back).title);
        ASSERT_NO_FATAL_FAILURE(
            walk_through(hall_point(g_play_state.scene_id, {-inside, 0.5f, 0.0f}), k_west, back));
        EXPECT_EQ(play_flag(DEMO_MAP_ENTERED_FLAG), back);
        EXPECT_NEAR(hero().world._41, hall_point(back, DEMO_HALL_EAST_ARRIVAL).x, 0.5f)
            << "in by the east doorway";
        ASSERT_NO_FATAL_FAILURE(expect_its_region(hall_of_scene(back)));
    }
}

struct ArenaChallenge {
    const char* what;
    int scene;
    std::int32_t herald, flag;
};

constexpr ArenaChallenge k_arena_challenges[] = {
    {"SkyArena", DEMO_SKY_ARENA_SCENE, DEMO_SKY_HERALD_KEY, DEMO_TRIO_CHALLENGE_FLAG},
    {"SealedCourt", DEMO_SEALED_COURT_SCENE, DEMO_COURT_HERALD_KEY, DEMO_COURT_CHALLENGE_FLAG},
    {"MirrorRing", DEMO_MIRROR_RING_SCENE, DEMO_MIRROR_HERALD_KEY, DEMO_MIRROR_CHALLENGE_FLAG},
};

class DemoArenaChallenges : public DemoHalls, public ::testing::WithParamInterface<ArenaChallenge> {};

// The herald's talk offers the arena's fight, and the battle holds the hero in, the exits off: its
// west doorway leads nowhere. The Sky Arena's trio are made at their gathering points under their
// keys, always active in the battle; the sealed foes' fights are opened. A sealed foe's defeat ends
// the battle (its defeat clears the battle's flag, here set by the run): the exits come back, the
// challenge is won and the west doorway leads back again.
TEST_P(DemoArenaChallenges, TheHeraldsChallengeHoldsTheHeroInWhileTheFightLasts)
{
    const ArenaChallenge& arena = GetParam();
    const DemoHall& hall = hall_of_scene(arena.scene);
    ASSERT_NO_FATAL_FAILURE(enter(arena.scene));
    EXPECT_EQ(play_flag(arena.flag), 0);
    ASSERT_TRUE(talk_to(*this, arena.herald, [] { return play_flag(GF_BATTLE) == 1; }));
    dinput_seam_queue_keys({});
    EXPECT_EQ(play_flag(arena.flag), 1);
    EXPECT_EQ(play_flag(GF_EXITS_OFF), 1);
    const bool trio = arena.scene == DEMO_SKY_ARENA_SCENE;
    EXPECT_EQ(play_flag(GF_SEALED_FOES_OPEN), trio ? 0 : 1);
    for (std::size_t member = 0; trio && member < std::size(DEMO_TRIO_KEYS); ++member) {
        const GoActor* actor = scene_find_actor(DEMO_TRIO_KEYS[member]);
        ASSERT_NE(actor, nullptr) << "member " << member;
        EXPECT_EQ(actor->cast, demo_cast_of(60 + static_cast<int>(member)));
        EXPECT_LT(demo_flat_distance(actor_position(*actor), D3DXVECTOR3(DEMO_TRIO_GATHERING[member][0], 0.0f,
                                                                         DEMO_TRIO_GATHERING[member][2])),
                  1.0f);
        EXPECT_NE(actor->cast_flags & ACTOR_CAST_ALWAYS_ACTIVE, 0u);
    }

    const MapVec before_west = demo_hall_point(hall, {-(DEMO_ROOM_HALF - 1.0f), 0.5f, 0.0f});
    walk_at(before_west, k_west);
    EXPECT_EQ(g_play_state.scene_id, arena.scene) << "held in";
    EXPECT_EQ(g_play_state.requested_scene_id, 0);
    if (trio) return; // the trio's defeat is their fight's

    play_flag(GF_BATTLE) = 0;
    EXPECT_TRUE(run_unharmed_until([&] { return play_flag(arena.flag) == 2; }, 10));
    EXPECT_EQ(play_flag(GF_EXITS_OFF), 0);
    ASSERT_NO_FATAL_FAILURE(walk_through({before_west[0], before_west[1], before_west[2]}, k_west,
                                         scn_data_find_scene(hall.west)->number));
}

INSTANTIATE_TEST_SUITE_P(Arenas, DemoArenaChallenges, ::testing::ValuesIn(k_arena_challenges),
                         [](const ::testing::TestParamInfo<ArenaChallenge>& info) {
                             return info.param.what;
                         });

// The champion shows its 9999 HP on the enemy gauge, holds the hero and itself inside the yard's
// walls, and throws a ring of 10 shots round each landing from its leap; with its HP put below 1000
// it enrages, and its rings are of 16.
TEST_F(DemoHalls, TheChampionFillsTheGaugeHoldsTheYardAndRingsItsLandings)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_DUEL_YARD_SCENE));
    GoActor* found = challenged_champion(*this);
    ASSERT_NE(found, nullptr);
    GoActor& champion = *found;
    run_unharmed();
    const HudGauge& gauge = g_hud_gauges[HUD_GAUGE_ENEMY];
    EXPECT_EQ(gauge.owner, champion.object_id);
    EXPECT_EQ(gauge.target, 9999.0f);
    EXPECT_EQ(gauge.max, 9999.0f);

    // Inside the hall's walls, beyond the yard's: put back on them.
    constexpr float k_west_wall = 34.093f, k_east_wall = 60.097f, k_south_wall = -5.7f, k_north_wall = 5.075f;
    actor_set_position(D3DXVECTOR3(k_west_wall - 1.5f, 0.5f, k_north_wall + 3.0f), hero(), k_west);
    actor_set_position(D3DXVECTOR3(k_east_wall + 1.5f, 0.5f, k_south_wall - 3.0f), champion, k_east);
    run_unharmed();
    EXPECT_NEAR(hero().world._41, k_west_wall, 1e-3f);
    EXPECT_NEAR(hero().world._43, k_north_wall, 1e-3f);
    EXPECT_NEAR(champion.world._41, k_east_wall, 1e-3f);
    EXPECT_NEAR(champion.world._43, k_south_wall, 1e-3f);

    EXPECT_EQ(next_ring(*this, champion), 10) << doing(champion);
    champion.status.hp = 900.0f;
    run_unharmed();
    EXPECT_EQ(play_flag(GF_ENRAGED), 1);
    EXPECT_EQ(next_ring(*this, champion), 16) << doing(champion);
}

} // namespace
