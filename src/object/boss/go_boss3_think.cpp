// GoBoss3's think: the conventions its states share and the phase change at half HP.
#include "object/boss/boss_local.h"

#include "core/maths.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/xx/go_xx.h"

#include <numbers>

namespace {

constexpr float k_pi = std::numbers::pi_v<float>;

constexpr std::int32_t k_second_exit = 11;
constexpr std::int32_t k_stand_range = 0;
constexpr std::int32_t k_exit_range = 6;
constexpr std::uint32_t k_open_class = HIT_ENEMY;
constexpr std::uint32_t k_open_mask = HIT_PLAYER_BODY | HIT_PLAYER_ATTACK;
constexpr std::size_t k_weak_point = 3;
constexpr std::size_t k_second_part = 5;
constexpr std::int32_t k_phase_sound = 140;

} // namespace

GoEffect* boss3_effect(GoBoss3& boss, std::int32_t id, const D3DXVECTOR3& at, const Boss3Effect& with)
{
    return eft_spawn(id, at, with.rotation, with.scale, 0,
                     with.enemy_side ? COMBAT_SIDE_ENEMY : COMBAT_SIDE_PLAYER, &boss.status, with.power,
                     with.knockback, with.strength, 0, ATTACK_ELEMENT_NONE);
}

float boss3_heading_to(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    return -math_atan2f(to.z - from.z, to.x - from.x) - k_pi / 2.0f;
}

void boss3_phase_change(GoBoss3& boss)
{
    boss.status.hp = boss.status.max_hp / 2.0f;
    boss.state = BOSS3_STATE_PHASE;
    boss.state_second = k_second_exit;
    boss.timer_second = 0.0f;
    boss.timer = 0.0f;
    boss_start_range(boss, boss.body, k_stand_range, false);
    boss_start_range(boss, boss.second, k_exit_range, true);
    boss.anim_started_second = k_exit_range;
    for (std::uint32_t i = 0; i < boss.second.shapes.count; ++i)
        boss.second.shapes.at(i)->class_bits = k_open_class;
    if (GoXx* part = boss_live_part(boss.part_slots[k_second_part]))
        boss_set_part_class(*part, k_open_class, k_open_mask);
    if (GoXx* weak = boss_live_part(boss.part_slots[k_weak_point])) weak->status.def = boss.status.def;
    const D3DXVECTOR3 at = matrix_position(boss.world_second);
    sound_play_at(k_phase_sound, at.x, at.y, at.z);
}
