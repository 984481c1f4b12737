// The mirror sorcerer, kind 71: the mid-boss machine round a ring of six points about its home.
// When it splits it reappears on one point of the ring with one to five mirror images on the
// others, more as it weakens; the images strike but no blow finds them, and they fade away after
// their strike. Once, near its end, it casts a ring of shots that fly away from the hero.
#include "object/enemy/enemy_local.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "object/xx/go_xx.h"
#include "scenegraph/renderer_camera.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_degree = k_pi / 180.0f;
constexpr std::int32_t k_nightmare = 2;

// The ring: six points 7.5 from its home at 30 + 60 i degrees.
constexpr std::int32_t k_slots = 6;
constexpr float k_ring_radius = 7.5f;
// An image for the split, and one more below each of these fractions of its HP.
constexpr float k_more_images_below[] = {0.8f, 0.7f, 0.6f, 0.5f};

D3DXVECTOR3 slot_point(const GoActor& sorcerer, std::int32_t slot)
{
    const float angle = static_cast<float>(30 + 60 * (slot % k_slots)) * k_degree;
    return sorcerer.home_point + k_ring_radius * D3DXVECTOR3(std::cos(angle), 0.0f, std::sin(angle));
}

void place_on(GoActor& actor, const D3DXVECTOR3& point)
{
    enemy_midboss_place(actor, point.x, point.z);
}

std::int32_t image_count(const GoActor& sorcerer)
{
    const float f = sorcerer.status.max_hp > 0.0f ? sorcerer.status.hp / sorcerer.status.max_hp : 0.0f;
    std::int32_t count = 1;
    for (const float below : k_more_images_below)
        count += f < below ? 1 : 0;
    return count;
}

// The sorcerer on a drawn point, its images on the free points after it in turn; a child the full
// pool refuses is left out.
void ring_split(GoActor& sorcerer)
{
    const std::int32_t slot = enemy_value() % k_slots;
    place_on(sorcerer, slot_point(sorcerer, slot));
    const std::int32_t images = image_count(sorcerer);
    for (std::int32_t i = 1; i <= images; ++i) {
        GoActor* image = actor_spawn_child(sorcerer, enemy_cast_of(71), D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0, 0);
        if (image == nullptr) continue;
        image->hit_shape.class_bits = HIT_ENEMY;
        image->hit_shape.target_mask = 0;
        place_on(*image, slot_point(sorcerer, slot + i));
    }
}

// ---- The final cast --------------------------------------------------------------------------------

constexpr std::int32_t k_final_action = 303;
constexpr std::int32_t k_ring_motion = 29, k_ring_body = 183;
constexpr float k_ring_reach = 3.0f, k_ring_lift = 0.65f;
constexpr float k_ring_speed = 0.3f, k_ring_effect_time = 10.0f;
constexpr float k_ring_step = 30.0f * k_degree;

// Away from the hero through the point; straight out along the ring where that gives no way.
D3DXVECTOR3 away_from_hero(const D3DXVECTOR3& point, float angle)
{
    if (g_player != nullptr) {
        Vec3 away;
        if (vec3_normalize(away, vec3_from_d3dx(point - actor_position(*g_player))) > 0.0f)
            return vec3_to_d3dx(away);
    }
    return {std::cos(angle), 0.0f, std::sin(angle)};
}

// 2 + 2d shots from points 3 round it at 30-degree steps from its attack facing.
void final_cast(GoActor& sorcerer)
{
    sorcerer.script.RequestAction(k_final_action, false);
    const D3DXVECTOR3 at = actor_position(sorcerer);
    const std::int32_t count = 2 + 2 * scene_difficulty_index();
    for (std::int32_t i = 1; i <= count; ++i) {
        const float angle = sorcerer.attack_facing + k_ring_step * static_cast<float>(i);
        const D3DXVECTOR3 from(at.x + k_ring_reach * std::cos(angle), at.y + k_ring_lift,
                               at.z + k_ring_reach * std::sin(angle));
        ShotSpawn shot{};
        shot.owner = ObjHandle<GoBase>(&sorcerer);
        shot.motion = k_ring_motion;
        shot.effect_id = k_ring_body;
        shot.pos = from;
        shot.dir = away_from_hero(from, angle);
        shot.speed = k_ring_speed;
        shot.effect_time = k_ring_effect_time;
        shot.effect_speed = 1.0f;
        goxx_spawn_shot(shot);
    }
}

const MidbossRow k_sorcerer = {
    .stats_type = 68,
    .home = D3DXVECTOR3(0.0f, 0.0f, 68.0f),
    .footsteps_off = false,
    .fixed_order_above = 0.9f,
    .pause_above = 0.9f,
    .timer_factor = 120,
    .hits_to_end = 6,
    .split = ring_split,
    .strike_by_coin = false,
    .strike_ticks = {190, 190, 190},
    .strike_burst = true,
    .final_at = 0.3f,
    .final_cast = final_cast,
    .final_timer_factor = 360,
    .final_timer_base = 150,
    .final_effect = 182,
    .arena = {.z_min = 56.925f, .z_max = 79.3f},
};

// ---- The images ------------------------------------------------------------------------------------

constexpr std::int32_t k_image_fade = 6, k_image_fade_away = 8, k_opaque = 255;
constexpr std::int32_t k_image_strike_at = 10, k_image_strike_ticks = 190;
constexpr std::int32_t k_image_action = 302;
// Below Nightmare a steady blue cast shows them for what they are.
constexpr Vec3 k_image_tint{80.0f, 80.0f, 144.0f};
constexpr std::int32_t k_tint_hold = 60;

bool tinted()
{
    return scene_difficulty_index() < k_nightmare;
}

void tint(GoActor& image)
{
    if (tinted()) actor_set_color_blend_a(image, k_image_tint, k_image_tint, 1.0f, k_tint_hold);
}

void image_set_up(GoActor& image, MidbossWords& words)
{
    enemy_ai_start(image);
    tint(image);
    image.ai.state = ACTOR_AI_CHILD;
    words.step = SORCERER_IMAGE_FADE_IN;
    image.ai.second_tick_counter = 0;
    image.alpha = 0.0f;
    if (g_player != nullptr) image.facing = enemy_heading_to(image, actor_position(*g_player));
    actor_midboss_effect300(image);
}

void image_fade_in(GoActor& image, MidbossWords& words)
{
    image.ai.target_mode = ACTOR_AIM_TARGET;
    enemy_set_move(image, ACTOR_CMD_STOP, 1);
    const std::int32_t level = k_image_fade * words.fade_counter;
    if (level <= k_opaque) {
        image.alpha = static_cast<float>(level) / static_cast<float>(k_opaque);
        ++words.fade_counter;
        return;
    }
    words.step = SORCERER_IMAGE_STRIKE;
    image.alpha = 1.0f;
    image.hit_shape.class_bits &= ~HIT_ACTIVE;
    image.guard_byte = 0;
}

void image_strike(GoActor& image, MidbossWords& words)
{
    tint(image);
    image.ai.target_mode = ACTOR_AIM_TARGET;
    enemy_set_move(image, ACTOR_CMD_STOP, 1);
    if (++words.strike_counter == k_image_strike_at) image.script.RequestAction(k_image_action, false);
    if (words.strike_counter <= k_image_strike_ticks) return;
    words.step = SORCERER_IMAGE_FADE_AWAY;
    words.strike_counter = 0;
    words.hits = 0;
    image.ai.second_tick_counter = 0;
    actor_midboss_effect300(image);
}

void image_fade_away(GoActor& image)
{
    actor_ai_target_point(image, ACTOR_AIM_AHEAD);
    actor_turn_toward(image.ai.move_vector, image, image.ai.move_params.turn_rate);
    actor_ai_stop(image, 0);
    image.alpha = static_cast<float>(k_opaque - k_image_fade_away * image.ai.second_tick_counter) /
                  static_cast<float>(k_opaque);
    if (image.alpha < 0.0f) actor_kill(image);
}

void image_think(GoActor& image)
{
    if (image.stun != 0) return;
    MidbossWords& words = image.ai.words<MidbossWords>();
    switch (words.step) {
    case SORCERER_IMAGE_SET_UP:
        image_set_up(image, words);
        break;
    case SORCERER_IMAGE_FADE_IN:
        image_fade_in(image, words);
        break;
    case SORCERER_IMAGE_STRIKE:
        image_strike(image, words);
        break;
    case SORCERER_IMAGE_FADE_AWAY:
        image_fade_away(image);
        break;
    default:
        break;
    }
}

bool is_image(const GoActor& actor)
{
    return actor.ai.parent.get() != nullptr;
}

} // namespace

bool actor_kind71_npc_gate(const GoActor& actor)
{
    return play_flag(GF_SEALED_FOES_OPEN) == 0 && !is_image(actor);
}

void actor_kind71_think(GoActor& actor)
{
    if (is_image(actor))
        image_think(actor);
    else
        enemy_midboss_think(actor, k_sorcerer);
}

void actor_kind71_after_steps(GoActor& actor)
{
    enemy_hold_in_arena(actor, k_sorcerer.arena);
}
