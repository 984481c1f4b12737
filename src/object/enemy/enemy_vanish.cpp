// The vanish: a fighter that fades out after its attacks, travels unseen and fast to a point on a
// ring round the hero, comes to the hero's floor and fades in there. The kinds that vanish pass
// their row of numbers.
#include "object/enemy/enemy_local.h"

#include "game/g_hit.h"
#include "game/g_sound.h"

#include <cmath>

namespace {

// Phases are advanced mostly by after_states when command_timer reaches 0. The normal cycle is
// visible, fading out, travelling, fading in, then visible again. Going idle or being surprised
// can cut the cycle short.
enum VanishPhase : std::uint32_t {
    k_visible = 0,
    k_fading_out = 1,
    k_travelling = 2,
    k_fading_in = 3,
};

// Stored in the actor's AI words. The two base values are taken once at start by take_bases. After
// that they are only read: travel multiplies them by 5, and after_states writes them back each
// tick outside travel, so the boost never compounds.
struct VanishWords {
    std::uint32_t phase;
    std::uint32_t attack_count; // attacks since the last blink
    D3DXVECTOR3 ring_offset;    // of its goal from the hero
    float base_run_factor;
    float base_turn_rate;
};

// The integer and float forms must agree. The integer is the fade timer's length, and the float
// divides that timer into alpha: a fade-out timer of 45 gives alpha 45/60 = 0.75.
constexpr std::int32_t k_fade_ticks = 60;
constexpr float k_fade_ticks_f = 60.0f;
constexpr std::int32_t k_fade_effect = 304;
constexpr std::int32_t k_fade_sound = 339;
constexpr float k_travel_speed = 5.0f; // x the base run factor and turn rate
constexpr float k_attack_reach = 12.5f;
// after_states makes the actor hittable only at alpha 0.5 or above. In a fade-out that holds while
// the timer falls from 60 to 30.
constexpr float k_hittable_alpha = 0.5f;
constexpr EnemyWalk k_walk = {.command = ACTOR_CMD_WALK_TO};

// Called at init right after enemy_ai_start, so the bases are the move values just copied from the
// kind's row.
void take_bases(GoActor& actor)
{
    VanishWords& words = actor.ai.words<VanishWords>();
    words.base_run_factor = actor.ai.move_params.run_speed;
    words.base_turn_rate = actor.ai.move_params.turn_rate;
}

// Without a hero the facing is left as it was.
void face_hero(GoActor& actor)
{
    if (g_player) actor.facing = enemy_heading_to(actor, actor_position(*g_player));
}

// Going idle during a fade turns it into a fade-in from where it was.
void idle(GoActor& actor, VanishWords& words)
{
    if (words.phase == k_fading_out) {
        words.phase = k_fading_in;
        // Keeps alpha unchanged across the switch. Fade-out alpha is timer/60 and fade-in alpha is
        // 1 - timer/60, so a fade-out with 45 left (0.75) becomes a fade-in with 15 left: 1 -
        // 15/60 = 0.75.
        actor.ai.command_timer = k_fade_ticks - actor.ai.command_timer;
    } else if (words.phase == k_travelling) {
        words.phase = k_fading_in;
        // Travel is at alpha 0, and a fade-in timer of 60 also gives alpha 0. at 60, after_states
        // starts the fade effect and sound.
        actor.ai.command_timer = k_fade_ticks;
    } else if (words.phase == k_visible) {
        actor_ai_idle(actor);
    }
    // A blink needs at least one attack since the last one, so the count is cleared whenever it
    // goes idle.
    words.attack_count = 0;
}

// Onto the hero's floor when the hero stands on another level: the floor under it at the hero's
// height, and only with the hero in clear sight from there.
void arrive(GoActor& actor, const EnemyVanish& vanish)
{
    if (g_player == nullptr) return;
    const D3DXVECTOR3 hero = actor_position(*g_player);
    const D3DXVECTOR3 at = actor_position(actor);
    // Within one unit of the hero's height it stays on its own floor.
    if (std::fabs(at.y - hero.y) <= 1.0f) return;
    HitSegment down;
    // Casts from half a unit above the hero's height, three units down. A floor is found only
    // between 0.5 above and 2.5 below the hero.
    if (!enemy_segment_hit(D3DXVECTOR3(at.x, hero.y + 0.5f, at.z), D3DXVECTOR3(0.0f, -3.0f, 0.0f), down))
        return;
    const D3DXVECTOR3 floor(at.x, down.hit_point.y + 0.1f, at.z);
    const D3DXVECTOR3 end(hero.x, hero.y + vanish.arrival_lift, hero.z);
    HitSegment sight;
    // Only the height in the world matrix changes; x and z stay. It moves only if the segment from
    // the new floor point to the lifted hero point meets nothing.
    if (!enemy_segment_hit(floor, end - floor, sight)) actor.world._42 = floor.y;
}

void travel(GoActor& actor, VanishWords& words, const EnemyVanish& vanish)
{
    ActorAi& ai = actor.ai;
    ai.move_command = ACTOR_CMD_RUN;
    words.attack_count = 0;
    ai.target_mode = ACTOR_AIM_SET_POINT;
    ai.move_params.run_speed = k_travel_speed * words.base_run_factor;
    ai.move_params.turn_rate = k_travel_speed * words.base_turn_rate;
    // The timer is set by after_states when the fade-out ends. Until it runs out the actor runs at
    // five times its base speed and turn rate toward set_point.
    if (ai.command_timer != 0) return;
    arrive(actor, vanish);
    words.phase = k_fading_in;
    ai.command_timer = k_fade_ticks;
    const D3DXVECTOR3& to = ai.target_vector;
    // Faces along the last aim vector before the aim goes back to the target. Later this same
    // tick, after_states sees a fade-in with 60 left, starts the effect and restores the base
    // speeds.
    actor.facing = std::atan2(to.z, to.x);
    ai.target_mode = ACTOR_AIM_TARGET;
}

bool attack_or_blink(GoActor& actor, VanishWords& words, const EnemyVanish& vanish)
{
    const float distance = enemy_distance(actor);
    const bool free = !enemy_action_playing(actor, ACTOR_ACTION_ATTACK);
    // Attacks when free, facing within 60 degrees, and either inside close reach or inside 12.5 on
    // a per-mille roll.
    if (free &&
        (distance < ENEMY_CLOSE_REACH ||
         (distance < k_attack_reach && enemy_per_mille(vanish.attack_chance))) &&
        enemy_facing_within(actor, ENEMY_FACING_60)) {
        actor.script.RequestAction(ACTOR_ACTION_ATTACK, false);
        enemy_set_move(actor, vanish.attack_command, enemy_duration(vanish.attack_base, vanish.attack_span));
        ++words.attack_count;
        actor.ai.cooldown = enemy_duration(actor.ai.command_timer, 20);
        if (vanish.faces_hero) face_hero(actor);
        return true;
    }
    // The fight ignores the result. After an attack it is only used to skip the blink roll.
    if (words.attack_count == 0 || !enemy_per_mille(vanish.blink_chance)) return false;
    enemy_set_move(actor, ACTOR_CMD_STOP_TURN, k_fade_ticks);
    actor.ai.cooldown = k_fade_ticks;
    words.phase = k_fading_out;
    words.attack_count = 0;
    if (vanish.faces_hero) face_hero(actor);
    return true;
}

void fight(GoActor& actor, VanishWords& words, const EnemyVanish& vanish)
{
    // The result is unused here: the phase logic runs whether or not the actor gives up.
    enemy_give_up(actor);
    switch (words.phase) {
    case k_fading_out:
    case k_fading_in:
        actor.ai.move_command = ACTOR_CMD_STOP_TURN;
        words.attack_count = 0;
        break;
    case k_travelling:
        travel(actor, words, vanish);
        break;
    default:
        actor.ai.target_mode = ACTOR_AIM_TARGET;
        enemy_choose_walk(actor, k_walk);
        if (enemy_ready(actor)) attack_or_blink(actor, words, vanish);
        // While the attack plays, its move command overrides whatever enemy_choose_walk chose this
        // tick.
        if (enemy_action_playing(actor, ACTOR_ACTION_ATTACK)) actor.ai.move_command = vanish.attack_command;
        break;
    }
}

void fade_starts(GoActor& actor)
{
    enemy_start_effect(actor, k_fade_effect, {.attach = true});
    const D3DXVECTOR3 at = actor_position(actor);
    sound_play_at(k_fade_sound, at.x, at.y, at.z);
}

void set_goal(GoActor& actor, const VanishWords& words)
{
    // The ring offset is fixed for the whole journey, so the goal follows a moving hero.
    if (g_player) actor.ai.set_point = actor_position(*g_player) + words.ring_offset;
}

void after_states(GoActor& actor, VanishWords& words, const EnemyVanish& vanish)
{
    ActorAi& ai = actor.ai;
    enemy_set_hittable(actor, actor.alpha >= k_hittable_alpha);
    const float timer = static_cast<float>(ai.command_timer);
    switch (words.phase) {
    case k_fading_out:
        // The timer is still at its full 60 on the first tick of a fade, so the effect and sound
        // start once per fade.
        if (ai.command_timer == k_fade_ticks) fade_starts(actor);
        actor.alpha = timer / k_fade_ticks_f;
        if (ai.command_timer == 0) {
            words.phase = k_travelling;
            actor.alpha = 0.0f;
            // A new ring point is drawn once per blink, between the row's ring_lo and ring_hi.
            words.ring_offset = enemy_ring_offset(actor, vanish.ring_lo, vanish.ring_hi);
            set_goal(actor, words);
            ai.command_timer = enemy_duration(30, 120);
        }
        break;
    case k_travelling:
        set_goal(actor, words);
        break;
    case k_fading_in:
        if (ai.command_timer == k_fade_ticks) fade_starts(actor);
        actor.alpha = 1.0f - timer / k_fade_ticks_f;
        if (ai.command_timer == 0) {
            words.phase = k_visible;
            actor.alpha = 1.0f;
        }
        break;
    default:
        break;
    }
    if (words.phase != k_travelling) {
        ai.move_params.run_speed = words.base_run_factor;
        ai.move_params.turn_rate = words.base_turn_rate;
    }
}

} // namespace

void enemy_vanish_think(GoActor& actor, const EnemyVanish& vanish)
{
    // A stunned actor returns before after_states, so its fade and alpha hold still until the stun
    // ends.
    if (actor.stun != 0) return;
    VanishWords& words = actor.ai.words<VanishWords>();
    switch (actor.ai.state) {
    case ACTOR_AI_INIT:
        enemy_ai_start(actor);
        take_bases(actor);
        break;
    case ACTOR_AI_IDLE:
        idle(actor, words);
        break;
    case ACTOR_AI_ALERT:
        fight(actor, words, vanish);
        break;
    case ACTOR_AI_SURPRISED:
        // Surprise snaps a fade-out or a journey back to full sight where it stands. A fade-in
        // carries on.
        if (words.phase == k_fading_out || words.phase == k_travelling) {
            words.phase = k_visible;
            actor.alpha = 1.0f;
        }
        break;
    default:
        break;
    }
    after_states(actor, words, vanish);
}
