/*
 * Drives the hero by queueing key presses through the input seam, from foe positions read out of
 * the actor and boss pools. Each frame, play() picks the foe nearest the hero and starts an
 * evasion when the hero's HP has fallen since the last call. It then hands off to keys_for, which
 * evades, walks the arrows toward the foe, casts, leaps or swings on a beat of the frame count.
 * m_frame, m_evading, m_side and m_last_hp carry over between calls, so play must run once per
 * frame for the periods to count frames.
 */
#include "demo_road_bot.h"

#include "game/g_play_state.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss.h"
#include "object/boss/go_boss5_local.h"
#include "object/go_mesh.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;
constexpr BYTE k_swing = DIK_Z, k_jump = DIK_X, k_spell = DIK_C;
// A swing is a press: the key is let go between two, a combo's next swing pressed in its window.
constexpr int k_swing_period = 8;
// A jump, then a swing on its way up, at a foe above.
constexpr int k_leap_period = 30, k_leap_swing = 10;
constexpr int k_cast_period = 24;
// Steps aside half across, half away from the foe.
constexpr float k_evade_turn = 0.75f * k_pi;

bool live(const GoBase& object)
{
    return !(object.flags & GO_FLAG_DEAD) && object.status.hp > 0.0f;
}

D3DXVECTOR3 translation(const D3DXMATRIX& world)
{
    return {world._41, world._42, world._43};
}

// The arrows that walk the hero along the heading (radians, x toward z): the keys steer by the
// screen, and two of them held walk between their ways.
std::vector<BYTE> arrows_toward(float heading)
{
    struct Way {
        std::vector<BYTE> keys;
        float screen;
    };
    static const Way ways[] = {{{DIK_RIGHT}, 0.0f},     {{DIK_UP, DIK_RIGHT}, k_pi / 4},
                               {{DIK_UP}, k_pi / 2},    {{DIK_UP, DIK_LEFT}, 3 * k_pi / 4},
                               {{DIK_LEFT}, k_pi},      {{DIK_DOWN, DIK_LEFT}, -3 * k_pi / 4},
                               {{DIK_DOWN}, -k_pi / 2}, {{DIK_DOWN, DIK_RIGHT}, -k_pi / 4}};
    const Way* best = &ways[0];
    float best_off = std::numeric_limits<float>::max();
    for (const Way& way : ways) {
        // Subtracting the camera heading turns the world heading into a screen one, and remainder
        // folds the gap into [-pi, pi] so fabs gives the angle between them. For example, with
        // camera 0 and heading 0.3, RIGHT is 0.3 off and UP+RIGHT about 0.49 off, so RIGHT wins.
        const float off = std::fabs(std::remainder(way.screen - g_camera_heading - heading, 2 * k_pi));
        if (off < best_off) {
            best_off = off;
            best = &way;
        }
    }
    return best->keys;
}

float flat_distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

float heading_to(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    return std::atan2(to.z - from.z, to.x - from.x);
}

D3DXVECTOR3 body_middle(const GoActor& actor)
{
    return actor_position(actor) + D3DXVECTOR3(0.0f, actor.hit_shape_height, 0.0f);
}

} // namespace

std::vector<D3DXVECTOR3> demo_road_live_foes()
{
    std::vector<D3DXVECTOR3> foes;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        const auto& actor = *static_cast<const GoActor*>(g_pool_actor.active[i]);
        if (live(actor) && (actor.hit_shape.class_bits & HIT_ENEMY)) foes.push_back(body_middle(actor));
    }
    boss_for_each_live([&foes](GoBoss& boss) {
        bool part = false;
        for (const ObjHandle<GoXx>& slot : boss.Parts())
            if (const GoXx* xx = slot.get(); xx && live(*xx) && (xx->hit_shape.class_bits & HIT_ENEMY)) {
                foes.push_back(translation(xx->world));
                part = true;
            }
        // The boss body counts only when none of its parts is a live, strikeable enemy.
        if (!part && live(boss)) foes.push_back(translation(boss.world));
    });
    return foes;
}

std::vector<D3DXVECTOR3> demo_road_titans_legs()
{
    constexpr float k_blade_height = 1.0f;
    const auto* titan = static_cast<const GoBoss5*>(boss_first_live_of(GO_CLASS_BOSS5));
    const GoMesh* leg = titan && titan->legs_active == 1 ? titan->objects[BOSS5_LEG_0].get() : nullptr;
    // Falls back to every live foe unless the titan stands with exactly one leg state active and
    // the leg is still above the out-of-play height.
    if (!leg || !g_player || leg->world._42 <= BOSS5_OUT_OF_PLAY) return demo_road_live_foes();
    const D3DXVECTOR3 centre = translation(leg->world);
    // Takes the flat direction from the leg's centre to the hero, so the aim point lies on the rim
    // facing him.
    D3DXVECTOR3 out = actor_position(*g_player) - centre;
    out.y = 0.0f;
    D3DXVec3Normalize(&out, &out);
    return {centre + out * leg->hit_shape.radius + D3DXVECTOR3(0.0f, k_blade_height, 0.0f)};
}

DemoRoadBot::DemoRoadBot(DemoRoadBotRules rules) : m_rules(std::move(rules))
{
    if (!m_rules.foes) m_rules.foes = demo_road_live_foes;
}

void DemoRoadBot::play()
{
    ++m_frame;
    // Cleared first, so target() reads none on a frame without a player or without foes.
    m_target.reset();
    if (!g_player) {
        // An empty queue lets go of every key held from the last frame.
        dinput_seam_queue_keys({});
        return;
    }
    const D3DXVECTOR3 hero = actor_position(*g_player);
    float nearest = std::numeric_limits<float>::max();
    for (const D3DXVECTOR3& foe : m_rules.foes()) {
        // Half the height gap is added as a penalty: a foe 2 away on the ground and 1 up scores
        // 2.5.
        const float d = flat_distance(hero, foe) + std::fabs(foe.y - hero.y) * 0.5f;
        if (d < nearest) {
            nearest = d;
            m_target = foe;
        }
    }
    const float hp = g_player->status.hp;
    // m_last_hp starts at -1, so the first frame never evades; a hit taken while already evading
    // neither restarts the evasion nor flips its side.
    if (m_last_hp >= 0.0f && hp < m_last_hp && m_evading == 0) {
        m_evading = m_rules.evade_frames;
        m_side = -m_side;
    }
    m_last_hp = hp;
    if (!m_target) {
        dinput_seam_queue_keys({});
        return;
    }
    dinput_seam_queue_keys(keys_for(hero, *m_target));
}

std::vector<BYTE> DemoRoadBot::keys_for(const D3DXVECTOR3& hero, const D3DXVECTOR3& foe)
{
    std::vector<BYTE> keys;
    if (m_evading > 0) {
        evade(keys, hero, foe);
        return keys;
    }
    const float heading = heading_to(hero, foe);
    const float distance = flat_distance(hero, foe);
    // hero.y less foot_offset is the feet's height, which the rule's `high` is measured from.
    const bool high = foe.y - (hero.y - g_player->foot_offset) > m_rules.high;
    const bool spell_ready = g_play_state.status.mp >= 1.0f;
    // Out of reach the bot only walks; it neither swings nor jumps.
    if (distance > m_rules.reach) return arrows_toward(heading);
    if (high && spell_ready && m_rules.cast_up) {
        // C is tapped on one frame in 24, so it is let go between casts.
        if (m_frame % k_cast_period == 0) keys = {k_spell};
        return keys;
    }
    if (high) {
        const int beat = m_frame % k_leap_period;
        // The jump is pressed on beat 0 and the swing on beat 10, while the hero is still rising
        // toward the foe.
        if (beat == 0) keys.push_back(k_jump);
        if (beat == k_leap_swing) {
            keys = arrows_toward(heading);
            keys.push_back(k_swing);
        }
        return keys;
    }
    if (m_frame % k_swing_period == 0) {
        keys = arrows_toward(heading);
        keys.push_back(k_swing);
    }
    return keys;
}

void DemoRoadBot::evade(std::vector<BYTE>& keys, const D3DXVECTOR3& hero, const D3DXVECTOR3& foe)
{
    keys = arrows_toward(heading_to(hero, foe) + static_cast<float>(m_side) * k_evade_turn);
    // m_evading still equals evade_frames only on the evasion's first frame, so the jump is
    // pressed once; after the decrement reaches 0, keys_for goes back to attacking.
    if (m_evading == m_rules.evade_frames) keys.push_back(k_jump);
    --m_evading;
}
