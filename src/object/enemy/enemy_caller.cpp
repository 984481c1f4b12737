// The hazard caller: kind 76 opens a spell of 300 ticks with its attack, during which hazards fall
// from 15 up onto points round it, and once a spell onto the hero. The spell outlives the caller:
// its defeat is held until the spell ends.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_hit.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "object/xx/go_xx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct Kind76Words {
    std::int32_t spell;
    std::uint32_t spell_ticks;
    std::uint32_t next_drop_tick;
};

constexpr std::int32_t k_stand_ticks = 10;
// The start: its facing is not tested (a limit above pi).
constexpr EnemyMelee k_start = {.reach = 10.0f,
                                .chance = 90,
                                .ticks = 300,
                                .cooldown_extra = 120,
                                .cooldown_span = 60,
                                .facing_limit = 4.0f};

constexpr std::int32_t k_spell_mark = 1;
constexpr std::int32_t k_spelling_mark = 2;
constexpr std::int32_t k_aimed_mark = 3; // the spell's one drop on the hero has fallen
constexpr std::int32_t k_spell_effect = 162;
constexpr float k_spell_effect_height = 2.5f;
constexpr std::int32_t k_spell_sound = 279;
constexpr std::uint32_t k_spell_last_tick = 299;
constexpr std::int32_t k_first_drop_span = 240;
constexpr std::int32_t k_first_drop_late = 120;
constexpr std::int32_t k_drop_gap = 10, k_drop_gap_span = 20;
constexpr std::int32_t k_aim_span = 300;
// The defeat's counter stays below the count at which the defeated caster is removed.
constexpr std::int32_t k_held_defeat = 253;

// Where a hazard falls from: 15 above a point 2.5-9 round the caster, clear of any ceiling within
// 7.5 of that height.
constexpr float k_drop_height = 15.0f;
constexpr float k_drop_clearance = 7.5f;
constexpr float k_drop_near = 2.5f, k_drop_far = 9.0f;
constexpr std::int32_t k_drop_tries = 5;
constexpr std::int32_t k_drop_motion = 2;
constexpr std::int32_t k_drop_effect = 247;
constexpr float k_drop_speed = 0.25f;

void caller_start(GoActor& actor)
{
    actor.cast_flags |= ACTOR_CAST_IGNORES_BUMP | ACTOR_CAST_NEUTRAL;
}

void call_from_its_place(GoActor& actor)
{
    if (actor.ai.move_command == ACTOR_CMD_NONE) enemy_set_move(actor, ACTOR_CMD_STOP, k_stand_ticks);
    if (enemy_give_up(actor)) return;
    enemy_melee_attack(actor, k_start);
}

void open_spell(GoActor& actor, Kind76Words& words)
{
    if (!enemy_action_playing(actor, ACTOR_ACTION_ATTACK) || actor.script.mark != k_spell_mark) return;
    words.spell_ticks = 0;
    const bool early = enemy_value() % k_first_drop_span < k_first_drop_late;
    words.next_drop_tick =
        static_cast<std::uint32_t>(early ? enemy_value() % k_first_drop_span : k_first_drop_late);
    words.spell = 1;
    actor.script.mark = k_spelling_mark;
    enemy_start_effect(actor, k_spell_effect,
                       {.attach = true, .offset = D3DXVECTOR3(0.0f, k_spell_effect_height, 0.0f)});
    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(k_spell_sound, at.x, at.y, at.z);
}

// Its one drop on the hero, likelier as the spell goes on.
bool aim_at_hero(GoActor& actor, const Kind76Words& words)
{
    return g_player != nullptr && actor.script.mark == k_spelling_mark &&
           static_cast<std::uint32_t>(math_rand_mod(k_aim_span)) < words.spell_ticks;
}

bool clear_above(const D3DXVECTOR3& point)
{
    HitSegment record;
    return !enemy_segment_hit(point, D3DXVECTOR3(0.0f, -k_drop_height, 0.0f), record) ||
           record.distance > k_drop_clearance;
}

// A point round the caster clear above, or the last one tried.
D3DXVECTOR3 drop_point_round(const GoActor& actor)
{
    D3DXVECTOR3 point;
    for (std::int32_t tries = 0; tries < k_drop_tries; ++tries) {
        const float a = static_cast<float>(math_rand_mod(720)) * std::numbers::pi_v<float> / 360.0f;
        const float r = math_rand_range(k_drop_near, k_drop_far);
        point = actor_position(actor) + D3DXVECTOR3(r * std::cos(a), k_drop_height, r * std::sin(a));
        if (clear_above(point)) break;
    }
    return point;
}

void drop_hazard(GoActor& actor, Kind76Words& words)
{
    words.next_drop_tick += static_cast<std::uint32_t>(enemy_duration(k_drop_gap, k_drop_gap_span));
    D3DXVECTOR3 point;
    if (aim_at_hero(actor, words)) {
        point = actor_position(*g_player) + D3DXVECTOR3(0.0f, k_drop_height, 0.0f);
        actor.script.mark = k_aimed_mark;
    } else {
        point = drop_point_round(actor);
    }
    ShotSpawn shot{};
    shot.owner = ObjHandle<GoBase>(&actor);
    shot.motion = k_drop_motion;
    shot.effect_id = k_drop_effect;
    shot.pos = point;
    shot.dir = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    shot.speed = k_drop_speed;
    shot.effect_speed = 1.0f;
    goxx_spawn_shot(shot);
}

} // namespace

void actor_kind76_think(GoActor& actor)
{
    if (actor.stun != 0) return;
    if (!enemy_start_or_idle(actor, caller_start)) call_from_its_place(actor);
    open_spell(actor, actor.ai.words<Kind76Words>());
}

void actor_kind76_after_steps(GoActor& actor)
{
    if (!g_whole_tick) return;
    Kind76Words& words = actor.ai.words<Kind76Words>();
    if (words.spell == 0) return;
    if (actor.status.hp < 1.0f) actor.defeat_counter = std::min(actor.defeat_counter, k_held_defeat);
    if (++words.spell_ticks >= words.next_drop_tick) drop_hazard(actor, words);
    if (words.spell_ticks > k_spell_last_tick) words = {};
}
