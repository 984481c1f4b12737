// Every enemy kind placed alone on the bench beside a hero that circles it, leaps and swings: a
// minute of game time through its fight, its badly hurt second half and its defeat, with every
// step checked for values gone wrong and bodies sunk through a floor, and at the end a sign that
// the kind really fought. Each kind animates with its own actions as the demo writes them.
#include "doubles/enemy_world.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_status_block.h"
#include "lib/demo_enemies.h"
#include "object/enemy/enemy_local.h"
#include "object/obj_manager.h"
#include "object/xx/go_xx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int k_ticks = 3600;
constexpr int k_draw_every = 4;
// A frame's first step is drawn; its later steps are not.
constexpr std::uint32_t k_drawn_step = 1, k_later_step = 2;
constexpr int k_fraction_after = 7; // whole ticks
constexpr float k_fraction = 0.5f;
constexpr int k_others_fall_at = 1200;
constexpr int k_hurt_at = 1800; // the enemy drops to a quarter of its HP
constexpr int k_all_fall_at = 2700;
constexpr float k_fallen_hp = 0.5f;
constexpr int k_least_fighting_ticks = 600; // of the first 1,800

// The hero's round: a circle of radius 4 about the enemy's place, a lap every 600 ticks; off the
// ground in a jump for 30 ticks every 300, and casting its bolt for 20 ticks every 400.
constexpr float k_round_radius = 4.0f;
constexpr int k_lap_ticks = 600;
constexpr int k_leap_every = 300, k_leap_ticks = 30;
constexpr float k_leap_height = 1.5f;
constexpr int k_swing_every = 400, k_swing_ticks = 20;

constexpr float k_travelled = 4.0f; // before the follower's reach counts
constexpr float k_follow_reach = 3.0f;

constexpr float k_sunk = 1.0f;           // below a floor
constexpr float k_buried_floor = -10.5f; // the burrowers' own depth
constexpr float k_pi = 3.14159265f;
constexpr std::size_t k_eex_rows = 13;

struct Floor {
    EnemyArenaStrip area;
    float y;
};
constexpr float k_half = ENEMY_ARENA_HALF;
const Floor k_floors[] = {
    {{-k_half, k_half, -k_half, k_half}, 0.0f},
    {{ENEMY_ARENA_FAR_FLOOR, ENEMY_ARENA_FAR_FLOOR_END, -ENEMY_ARENA_FAR_FLOOR_HALF_Z,
      ENEMY_ARENA_FAR_FLOOR_HALF_Z},
     0.0f},
    {ENEMY_ARENA_EAST_FLOOR, 0.0f},
    {ENEMY_ARENA_EAST_STRIP, 0.0f},
    {ENEMY_ARENA_POST_FLOORS[0], 0.0f},
    {ENEMY_ARENA_POST_FLOORS[1], 0.0f},
    {ENEMY_ARENA_COURT_FLOOR, 0.0f},
    {ENEMY_ARENA_NORTH_FLOOR, 0.0f},
    {ENEMY_ARENA_LANE[0], 0.0f},
    {ENEMY_ARENA_LANE[1], 0.0f},
    {ENEMY_ARENA_PIT, ENEMY_ARENA_PIT_FLOOR},
};

// What the run saw of the enemy and the world.
struct SoakLog {
    int fighting_ticks = 0;  // of the first 1,800 in AI state 2 or above
    bool attacked = false;   // before tick 1,800: an attack action, an armed attack or its own shot
    bool faded_late = false; // an alpha below 1.0 after tick 1,800
    bool trio_counted = false;
    bool tinted = false;
    bool reached_after_moving = false;
    float travelled = 0.0f;                  // flat, along its way
    bool charged = false;                    // a run along its facing (move command 0x800)
    bool burrowed = false, surfaced = false; // flag 124 read 3, then 0
    bool segments_moved = false;
    bool defence_lowered = false;            // DEF below 999 after tick 1,200
    bool open_defence = false;               // DEF 300
    bool image_made = false;                 // an actor it parents
    std::map<std::int32_t, int> first_body;  // shot body -> the first tick it flew
    std::map<std::int32_t, int> last_cast;   // cast -> the last tick a live actor of it stood
    std::map<std::int32_t, int> last_action; // the enemy's action -> the last tick it played
    bool blast = false;                      // effect 136
};

using Sign = void (*)(const SoakLog& log);

bool flew_before(const SoakLog& log, std::int32_t body, int tick)
{
    const auto found = log.first_body.find(body);
    return found != log.first_body.end() && found->second < tick;
}

bool stood_after(const std::map<std::int32_t, int>& last, std::int32_t key, int tick)
{
    const auto found = last.find(key);
    return found != last.end() && found->second >= tick;
}

void fought(const SoakLog& log)
{
    EXPECT_GE(log.fighting_ticks, k_least_fighting_ticks) << "the enemy hardly woke";
    EXPECT_TRUE(log.attacked) << "no attack, armed attack or shot before tick 1,800";
}

void stands_by_design(const SoakLog&) {}

void fuse_blew_or_shed(const SoakLog& log)
{
    EXPECT_TRUE(log.blast || log.last_cast.contains(enemy_world_cast(34)));
}

void followed_the_hero(const SoakLog& log)
{
    EXPECT_TRUE(log.reached_after_moving) << "never moved 4.0 and came within 3.0 of the hero";
}

// Its harm rides on its charge, which the demo's run action does not arm.
void charged(const SoakLog& log)
{
    EXPECT_GE(log.fighting_ticks, k_least_fighting_ticks) << "the enemy hardly woke";
    EXPECT_TRUE(log.charged) << "it never charged";
}

void burrower_surfaced(const SoakLog& log)
{
    fought(log);
    EXPECT_TRUE(log.burrowed && log.surfaced);
    EXPECT_TRUE(log.segments_moved);
    EXPECT_TRUE(log.defence_lowered);
}

void trio_counted(const SoakLog& log)
{
    fought(log);
    EXPECT_TRUE(log.trio_counted);
}

void split_faded(const SoakLog& log)
{
    fought(log);
    EXPECT_TRUE(log.faded_late);
}

void sorcerer_imaged(const SoakLog& log)
{
    split_faded(log);
    EXPECT_TRUE(log.image_made);
}

void brute_stamped(const SoakLog& log)
{
    fought(log);
    EXPECT_TRUE(log.tinted);
    EXPECT_TRUE(flew_before(log, 54, k_ticks));
}

void guardian_returned(const SoakLog& log)
{
    fought(log);
    EXPECT_TRUE(flew_before(log, 370, k_ticks));
    EXPECT_TRUE(stood_after(log.last_action, 302, k_hurt_at));
}

// The fan's body: 34 in the first arena, 11 in the second.
template <std::int32_t FanBody> void duellist_vanished(const SoakLog& log)
{
    fought(log);
    EXPECT_TRUE(log.faded_late);
    EXPECT_TRUE(flew_before(log, FanBody, k_ticks));
}

void champion_flew_or_summoned(const SoakLog& log)
{
    fought(log);
    EXPECT_TRUE(stood_after(log.last_action, 304, k_hurt_at) || stood_after(log.last_cast, 58, k_hurt_at) ||
                stood_after(log.last_cast, 63, k_hurt_at));
}

void sentinel_cycled(const SoakLog& log)
{
    for (std::int32_t escort : {167, 166, 171})
        EXPECT_TRUE(log.last_cast.contains(escort)) << "no escort of cast " << escort;
    EXPECT_TRUE(log.open_defence) << "its DEF never fell to 300";
    for (std::int32_t body : {109, 246, 91, 133})
        EXPECT_TRUE(flew_before(log, body, k_all_fall_at)) << "no shot of body " << body;
}

struct FlagSet {
    int flag;
    std::int32_t value;
};
constexpr FlagSet k_sealed_open[] = {{GF_SEALED_FOES_OPEN, 1}};
constexpr FlagSet k_sealed_battle[] = {{GF_SEALED_FOES_OPEN, 1}, {GF_BATTLE, 1}};
constexpr FlagSet k_first_duel[] = {{GF_SEALED_FOES_OPEN, 1}, {GF_BATTLE, 1}, {GF_ARENA_SETUP, 1}};
constexpr FlagSet k_second_duel[] = {{GF_SEALED_FOES_OPEN, 1}, {GF_BATTLE, 1}, {GF_ARENA_SETUP, 2}};
constexpr FlagSet k_sealed_hard[] = {{GF_SEALED_FOES_OPEN, 1}, {GF_DIFFICULTY, 1}};

// One case: a kind, where it stands, the flags set first, the sign that it fought, and the radius
// of the hero's round and its centre's offset from the enemy's place.
struct SoakRow {
    std::int32_t kind;
    D3DXVECTOR3 place;
    std::span<const FlagSet> flags;
    Sign sign;
    const char* name; // of a second row of the kind
    float round_radius = k_round_radius;
    D3DXVECTOR3 round_offset{0.0f, 0.0f, 0.0f};
};

// The kinds that stand elsewhere, or show their fight otherwise; every other kind stands on the
// main floor at (0, 0, 4) with the sealed fights open and shows the plain sign.
const SoakRow k_placed_rows[] = {
    {4, {0.0f, 0.0f, 15.0f}, k_sealed_open, fought, ""}, // under the ceiling
    // The roller never walks up: it rolls at a hero within 3.25.
    {8, {0.0f, 0.0f, 4.0f}, k_sealed_open, fought, "", 3.0f},
    {23, {0.0f, 0.0f, 4.0f}, k_sealed_open, charged, ""},
    {32, {0.0f, 0.0f, 4.0f}, k_sealed_open, fuse_blew_or_shed, ""},
    {33, {0.0f, 0.0f, 4.0f}, k_sealed_hard, fought, ""},  // it dives on Hard and Nightmare only
    {51, {14.0f, 0.0f, 7.2f}, k_sealed_open, fought, ""}, // at its post 0
    // At the group's gathering points round its arena's centre.
    {60, {38.892f, 0.0f, 5.319f}, k_sealed_battle, trio_counted, ""},
    {61, {32.123f, 0.0f, -5.208f}, k_sealed_battle, trio_counted, ""},
    {62, {45.183f, 0.0f, -5.208f}, k_sealed_battle, trio_counted, ""},
    {63, {0.0f, 0.0f, 4.0f}, k_sealed_battle, split_faded, ""},
    {64, {-36.0f, ENEMY_ARENA_PIT_FLOOR, -20.0f}, k_sealed_open, burrower_surfaced, ""},
    {65, {0.0f, 0.0f, 4.0f}, k_sealed_open, stands_by_design, ""},
    {66, {0.0f, 0.0f, 4.0f}, k_sealed_open, stands_by_design, ""},
    {67, {0.0f, 0.0f, 4.0f}, k_sealed_open, brute_stamped, ""},
    {68, {0.0f, 0.0f, 4.0f}, k_sealed_open, guardian_returned, ""},
    {69, {40.0f, 0.0f, 0.0f}, k_first_duel, duellist_vanished<34>, ""},
    {69, {0.0f, 0.0f, 26.0f}, k_second_duel, duellist_vanished<11>, "Court"},
    // In the lane. It fights facing along x and, choosing beyond 6, runs along its facing whichever
    // side the hero is on: the hero keeps to a small round in the lane ahead of it.
    {70, {0.0f, 0.0f, -12.0f}, k_sealed_open, champion_flew_or_summoned, "", 1.0f, {5.5f, 0.0f, 0.0f}},
    {71, {0.0f, 0.0f, 68.0f}, k_sealed_battle, sorcerer_imaged, ""},
    {72, {0.0f, 0.0f, 4.0f}, k_sealed_open, followed_the_hero, ""},
    {83, {47.0f, 0.0f, 0.0f}, k_sealed_open, fought, ""}, // in its yard
    {84, {0.0f, 0.0f, 4.0f}, k_sealed_open, sentinel_cycled, ""},
};

std::string soak_name(const SoakRow& row)
{
    return "Kind" + std::to_string(row.kind) + row.name;
}

void PrintTo(const SoakRow& row, std::ostream* out)
{
    *out << soak_name(row);
}

std::vector<SoakRow> soak_rows()
{
    std::vector<SoakRow> rows;
    for (std::int32_t kind = ACTOR_KIND_ENEMY_FIRST; kind < ACTOR_KIND_COUNT; ++kind) {
        bool placed = false;
        for (const SoakRow& row : k_placed_rows)
            if (row.kind == kind) {
                rows.push_back(row);
                placed = true;
            }
        if (!placed) rows.push_back({kind, {0.0f, 0.0f, 4.0f}, k_sealed_open, fought, ""});
    }
    return rows;
}

bool finite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool no_nan(const D3DXVECTOR3& v)
{
    return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z);
}

bool ai_sound(const ActorAi& ai)
{
    const float values[] = {ai.target_distance, ai.home_distance, ai.target_ground, ai.hover_floor,
                            ai.speed_limit};
    for (const float value : values)
        if (std::isnan(value)) return false;
    for (const D3DXVECTOR3& point : ai.remembered_points)
        if (!no_nan(point)) return false;
    return no_nan(ai.target_vector) && no_nan(ai.move_vector) && no_nan(ai.ai_home) && no_nan(ai.set_point);
}

bool actor_sound(const GoActor& actor)
{
    const D3DXVECTOR3 vectors[] = {actor_position(actor), go_velocity(actor), actor.push_velocity,
                                   actor.bump_velocity, actor.carry_velocity};
    for (const D3DXVECTOR3& v : vectors)
        if (!finite(v)) return false;
    const float values[] = {actor.vertical_speed, actor.facing, actor.attack_facing, actor.alpha};
    for (const float value : values)
        if (!std::isfinite(value)) return false;
    return ai_sound(actor.ai);
}

// The floor under the point more than 1.0 above it, if any.
const Floor* sunk_below(const D3DXVECTOR3& at, std::int32_t kind)
{
    if (kind >= 64 && kind <= 66) return at.y < k_buried_floor ? &k_floors[0] : nullptr;
    for (const Floor& floor : k_floors) {
        const EnemyArenaStrip& a = floor.area;
        if (at.x >= a.x0 && at.x <= a.x1 && at.z >= a.z0 && at.z <= a.z1 && at.y < floor.y - k_sunk)
            return &floor;
    }
    return nullptr;
}

std::vector<GoActor*> live_actors()
{
    std::vector<GoActor*> found;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
        if (!(actor->flags & GO_FLAG_DEAD)) found.push_back(actor);
    }
    return found;
}

std::string describe(const GoActor& actor)
{
    std::ostringstream text;
    const D3DXVECTOR3 at = actor_position(actor);
    text << "an actor of cast " << actor.cast << " (kind " << actor.kind << ", AI state " << actor.ai.state
         << ") at (" << at.x << ", " << at.y << ", " << at.z << ")";
    return text.str();
}

class EnemyKindSoak : public EnemyWorldTest, public testing::WithParamInterface<SoakRow> {
protected:
    void SetUp() override
    {
        EnemyWorldTest::SetUp();
        if (HasFatalFailure()) return;
        use_demo_scripts();
        // The flyers hover as the demo's enemy table has them fly.
        for (const DemoEnemyKind& row : demo_enemy_kinds()) {
            const EnemyHoverRecord& hover = row.hover;
            enemy_row(row.kind).hover = {.hover_height = hover.hover_height,
                                         .rise_speed = hover.rise_speed,
                                         .sink_speed = hover.sink_speed,
                                         .bob_amplitude = hover.bob_amplitude,
                                         .bob_step_deg = hover.bob_step_deg,
                                         .bob_phase_deg = hover.bob_phase_deg};
        }
        // The shots' bodies, and the fuse bomb's blast.
        for (const std::int32_t body : {11, 34, 54, 91, 109, 133, 136, 246, 370})
            lasting_effect(body);
        // The stamps and strikes of the event tasks some kinds start take their values here.
        g_eexinfo.assign(k_eex_rows,
                         EexInfo{.max_hp = 100.0f, .attack = 20.0f, .defence = 10.0f, .level = 1});
    }
    void TearDown() override
    {
        g_eexinfo.clear();
        EnemyWorldTest::TearDown();
    }

    // The hero's pose on its round of the radius at the tick.
    static HeroPose round_pose(const D3DXVECTOR3& centre, float radius, std::int32_t tick)
    {
        const float angle = 2.0f * k_pi * static_cast<float>(tick % k_lap_ticks) / k_lap_ticks;
        const float speed = 2.0f * k_pi * radius / k_lap_ticks;
        HeroPose pose{.position =
                          centre + D3DXVECTOR3(radius * std::cos(angle), 0.0f, radius * std::sin(angle)),
                      .velocity = D3DXVECTOR3(-speed * std::sin(angle), 0.0f, speed * std::cos(angle)),
                      .facing = angle + 0.5f * k_pi,
                      .action = ACTOR_ACTION_RUN,
                      .hp = ENEMY_WORLD_HERO_HP};
        if (const int air = tick % k_leap_every; air < k_leap_ticks) {
            const float t = static_cast<float>(air) / k_leap_ticks;
            pose.on_ground = false;
            pose.action = ACTOR_ACTION_JUMP;
            pose.position.y += k_leap_height * std::sin(k_pi * t);
            pose.vertical_speed = k_leap_height * k_pi / k_leap_ticks * std::cos(k_pi * t);
        }
        if (tick % k_swing_every < k_swing_ticks) pose.action = PLAYER_ACTION_CAST_0;
        return pose;
    }

    // Every live actor but the hero (and the enemy, while it is spared) at HP 0.5.
    void fell_others(const GoActor* spared)
    {
        for (GoActor* actor : live_actors())
            if (actor != &hero() && actor != spared) actor->status.hp = k_fallen_hp;
    }

    // The first fault of the world after a step, or none.
    std::string world_fault(std::int32_t kind)
    {
        for (const GoActor* actor : live_actors()) {
            if (!actor_sound(*actor)) return "a value gone wrong in " + describe(*actor);
            if (sunk_below(actor_position(*actor), kind)) return describe(*actor) + " sank through a floor";
        }
        for (const EnemyWorldShot& shot : shots())
            if (!no_nan(shot.params->pos) || !no_nan(shot.params->dir))
                return "a shot of body " + std::to_string(shot.params->effect_id) + " went wrong";
        return {};
    }

    void observe(SoakLog& log, const GoActor* enemy, int tick, D3DXVECTOR3& last_place)
    {
        for (const GoActor* actor : live_actors()) {
            log.last_cast[actor->cast] = tick;
            if (enemy && actor != enemy && actor->ai.parent.get() == enemy) log.image_made = true;
        }
        for (const EnemyWorldShot& shot : shots()) {
            log.first_body.try_emplace(shot.params->effect_id, tick);
            if (enemy && tick < k_hurt_at && shot.params->owner.get() == enemy) log.attacked = true;
        }
        log.blast = log.blast || !effects_of(136).empty();
        const std::int32_t burrow = play_flag(GF_BURROW_PHASE);
        log.surfaced = log.surfaced || (log.burrowed && burrow == BURROW_PHASE_NORMAL);
        log.burrowed = log.burrowed || burrow == BURROW_PHASE_RISING;
        log.trio_counted = log.trio_counted || play_flag(GF_TRIO_COUNTER) != 0;
        if (!enemy) return;
        const std::int32_t now = action(*enemy);
        log.last_action[now] = tick;
        if (tick < k_hurt_at) {
            log.fighting_ticks += enemy->ai.state >= ACTOR_AI_ALERT;
            const bool attack_action =
                now == ACTOR_ACTION_ATTACK || now == ACTOR_ACTION_ATTACK2 || (now >= 300 && now <= 315);
            log.attacked = log.attacked || attack_action || enemy->attack.active_ticks != 0;
        }
        log.faded_late = log.faded_late || (tick >= k_hurt_at && enemy->alpha < 1.0f);
        log.tinted = log.tinted || enemy->status.status_element != STATUS_ELEMENT_NONE;
        log.defence_lowered = log.defence_lowered || (tick >= k_others_fall_at && enemy->status.def < 999.0f);
        log.open_defence = log.open_defence || enemy->status.def == 300.0f;
        log.charged =
            log.charged || (enemy->ai.state == ACTOR_AI_ALERT && enemy->ai.move_command == ACTOR_CMD_RUN);
        const D3DXVECTOR3 at = position(*enemy);
        const D3DXVECTOR3 step = at - last_place;
        log.travelled += std::hypot(step.x, step.z);
        last_place = at;
        const D3DXVECTOR3 to_hero = position(hero()) - at;
        log.reached_after_moving =
            log.reached_after_moving ||
            (log.travelled >= k_travelled && std::hypot(to_hero.x, to_hero.z) <= k_follow_reach);
    }

    // The burrower's segments' first places by their ids (a swept segment's slot may hold a new
    // one), and whether any went on from it.
    void watch_segments(const GoActor* head, std::map<std::uint32_t, D3DXVECTOR3>& first, SoakLog& log)
    {
        for (const GoActor* actor : live_actors()) {
            if (actor == head || (actor->kind != 65 && actor->kind != 66)) continue;
            const auto [seen, made] = first.try_emplace(actor->object_id, position(*actor));
            const D3DXVECTOR3 moved = position(*actor) - seen->second;
            log.segments_moved = log.segments_moved || (!made && std::hypot(moved.x, moved.z) > 1.0f);
        }
    }
};

TEST_P(EnemyKindSoak, FightsAMinuteAndFallsSoundly)
{
    const SoakRow& row = GetParam();
    for (const FlagSet& set : row.flags)
        play_flag(set.flag) = set.value;
    const D3DXVECTOR3 place = row.place;
    const D3DXVECTOR3 centre = place + row.round_offset;
    const float radius = row.round_radius;
    hero_path([centre, radius](std::int32_t tick) { return round_pose(centre, radius, tick); });
    GoActor& made = add_enemy(row.kind, place);
    const ObjHandle<GoActor> enemy(&made);
    SoakLog log;
    D3DXVECTOR3 last_place = position(made);
    std::map<std::uint32_t, D3DXVECTOR3> segments;
    for (int tick = 0; tick < k_ticks; ++tick) {
        if (tick == k_others_fall_at) fell_others(enemy.get());
        if (tick == k_hurt_at)
            if (GoActor* hurt = enemy.get()) hurt->status.hp = 0.25f * hurt->status.max_hp;
        if (tick == k_all_fall_at) fell_others(nullptr);
        // The dead go after a drawn frame, as the main loop sweeps them: a run that never swept
        // would fill the pools with the effects and shots that died.
        const bool drawn = tick % k_draw_every == 0;
        step(drawn ? k_drawn_step : k_later_step, true);
        if (drawn) obj_sweep_dead();
        std::string fault = world_fault(row.kind);
        if (fault.empty() && tick % k_fraction_after == k_fraction_after - 1) {
            step(k_later_step, false, k_fraction);
            fault = world_fault(row.kind);
        }
        ASSERT_EQ(fault, "") << "at tick " << tick;
        observe(log, enemy.get(), tick, last_place);
        watch_segments(enemy.get(), segments, log);
    }
    row.sign(log);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EnemyKindSoak, testing::ValuesIn(soak_rows()),
                         [](const testing::TestParamInfo<SoakRow>& info) { return soak_name(info.param); });

} // namespace
