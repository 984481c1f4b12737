/*
 * Carries out boss commands from scripts. The arena row whose scene is loaded names the boss
 * class, and the first live object in that class's pool is the boss. A create command makes or
 * moves that boss. Any other command goes either to the class's own hook or to the generic
 * handler, which stores targets in BossControl for the boss's update to follow. The wait queries
 * report whether the first live boss has finished its requested animation or move. Installed rows
 * change only which arena is current; lookup and hand-over always read the built-in table.
 */
#include "object/boss/boss_command.h"

#include "game/g_play_state.h"
#include "game/g_rules.h"
#include "game/g_scn_data.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/boss/boss_local.h"
#include "object/obj_pools.h"

#include <string_view>

namespace {

constexpr float k_half_turn = 3.1415927f;           // the heading a boss turns to is kept turned round
// Animation words 3 and 4 are read only when count reaches 4 and 5; otherwise they default to 0
// and -1.
constexpr std::uint32_t k_anim_first_count = 4;     // the counts from which the optional words exist
constexpr std::uint32_t k_anim_last_count = 5;
constexpr std::int32_t k_anim_to_range_end = -1;

// Order matters: the first row in the scene whose hand-over flag is clear wins. In the shared
// folder, the GoBoss7 row holds until GF_BOSS7_DEFEATED is set, and then the GoBoss8 row takes
// over.
constexpr BossArenaRow k_game_rows[] = {
    {.folder = "s_20\\s_2099\\", .class_code = GO_CLASS_BOSS1, .handover_flag = -1},
    {.folder = "s_36\\s_3699\\", .class_code = GO_CLASS_BOSS2, .handover_flag = -1},
    {.folder = "s_25\\s_2599\\", .class_code = GO_CLASS_BOSS3, .handover_flag = -1},
    {.folder = "s_45\\s_4599\\", .class_code = GO_CLASS_BOSS4, .handover_flag = -1},
    {.folder = "s_55\\s_5699\\", .class_code = GO_CLASS_BOSS5, .handover_flag = -1},
    {.folder = "s_61\\s_6199\\", .class_code = GO_CLASS_BOSS5, .handover_flag = -1},
    {.folder = "s_62\\s_6299\\", .class_code = GO_CLASS_BOSS7, .handover_flag = -1},
    {.folder = "s_62\\s_6298\\", .class_code = GO_CLASS_BOSS7, .handover_flag = GF_BOSS7_DEFEATED},
    {.folder = "s_62\\s_6298\\", .class_code = GO_CLASS_BOSS8, .handover_flag = -1},
};

std::span<const BossArenaRow> g_boss_arena_rows = k_game_rows;

const BossArenaRow* current_arena()
{
    for (const BossArenaRow& row : g_boss_arena_rows) {
        if (!scn_data_in_scene(row.folder)) continue;
        if (row.handover_flag >= 0 && play_flag(row.handover_flag) != 0) continue;
        return &row;
    }
    return nullptr;
}

// The velocity is fixed now: the boss's update moves by it until the stop radius is reached.
void start_move(const GoBoss& boss, BossControl& control, const BossWords& in)
{
    // Word 1 is the speed, the point starts at word 2, and word 5 is the stop radius.
    const float speed = in.f(1);
    const D3DXVECTOR3 target = in.point(2);
    D3DXVECTOR3 direction = target - matrix_position(boss.world);
    D3DXVec3Normalize(&direction, &direction);
    control.move_target = target;
    control.move_velocity = direction * speed;
    control.move_stop_radius = in.f(5);
}

} // namespace

std::span<const BossArenaRow> boss_arena_rows()
{
    return k_game_rows;
}

const BossArenaRow* boss_arena_row_of(std::uint8_t class_code, int n)
{
    // The row search counts only rows of that class, from 0; for example, GO_CLASS_BOSS5 with n =
    // 1 gives the second GoBoss5 row.
    for (const BossArenaRow& row : k_game_rows)
        if (row.class_code == class_code && n-- == 0) return &row;
    return nullptr;
}

void boss_arena_hand_over_to(const BossArenaRow& row)
{
    for (const BossArenaRow& earlier : k_game_rows) {
        // Only rows before the given one are flagged, so current_arena then skips them for this
        // one.
        if (&earlier == &row) return;
        if (earlier.handover_flag >= 0 && std::string_view(earlier.folder) == row.folder)
            play_flag(earlier.handover_flag) = 1;
    }
}

void boss_install_arena_rows(std::span<const BossArenaRow> rows)
{
    g_boss_arena_rows = rows;
}

GoBoss* boss_of_class(std::uint8_t class_code)
{
    const MemPoolDesc& pool = obj_pool_of_class(class_code);
    // Gives the pool's first active object, or null when the pool is empty.
    return pool.count > 0 ? static_cast<GoBoss*>(static_cast<GoBase*>(pool.active[0])) : nullptr;
}

void boss_script_command(std::uint32_t count, std::span<const ScriptWord> words)
{
    // A command with no words, or issued outside any arena, is ignored.
    if (count == 0) return;
    const BossArenaRow* arena = current_arena();
    if (!arena) return;
    const BossWords in{count, words};
    const BossClass* row = boss_class(arena->class_code);
    GoBoss* boss = boss_of_class(arena->class_code);
    if (in.i(0) == BOSS_CMD_CREATE) {
        // An existing boss is only moved, never made a second time.
        if (!boss && row && row->make) boss = row->make();
        if (!boss) return;
        matrix_set_position(boss->world, in.point(1));
        if (row && row->hooks.placed) row->hooks.placed(*boss);
        return;
    }
    if (!boss) return;
    // A class hook replaces the generic handler entirely.
    if (row && row->hooks.script_command)
        row->hooks.script_command(*boss, count, words);
    else
        boss_control_command(*boss, count, boss->control, words);
}

void boss_control_command(GoBoss& boss, std::uint32_t count, BossControl& control,
                          std::span<const ScriptWord> words)
{
    const BossWords in{count, words};
    switch (in.i(0)) {
    case BOSS_CMD_KILL:
        go_kill(boss);
        break;
    case BOSS_CMD_SCRIPT_MODE:
        control.mode = in.i(1);
        break;
    case BOSS_CMD_ANIM:
        control.anim = in.i(1);
        control.anim_blend = in.i(2);
        control.anim_first = count >= k_anim_first_count ? in.i(3) : 0;
        control.anim_last = count >= k_anim_last_count ? in.i(4) : k_anim_to_range_end;
        break;
    case BOSS_CMD_ALPHA:
        control.alpha_rate = in.f(1);
        control.alpha_target = in.f(2);
        break;
    case BOSS_CMD_MOVE:
        start_move(boss, control, in);
        break;
    case BOSS_CMD_TURN:
        // The wrapped heading is kept turned round by half a turn.
        control.yaw_target = scene_angle_wrap(in.f(1)) - k_half_turn;
        control.turn_speed = in.f(2);
        break;
    case BOSS_CMD_SET_INT:
        control.value_i = in.i(1);
        break;
    case BOSS_CMD_SET_FLOAT:
        control.value_f = in.f(1);
        break;
    // Unknown command codes are ignored.
    default:
        break;
    }
}

GoBoss* boss_waited_on()
{
    // The first class in boss_classes() order that has a live boss is the one waited on.
    for (const BossClass& row : boss_classes())
        if (GoBoss* boss = boss_of_class(row.info.class_code)) return boss;
    return nullptr;
}

bool script_boss_anim_done()
{
    const GoBoss* boss = boss_waited_on();
    // With no boss, the wait counts as done.
    if (!boss) return true;
    const ModelInstance& anim = boss->body.instance;
    // The animation is done only when the requested range is playing and has ended.
    return static_cast<std::int32_t>(anim.range) == boss->control.anim &&
           (anim.state & MODEL_STATE_ENDED) != 0;
}

bool script_boss_move_done()
{
    const GoBoss* boss = boss_waited_on();
    // A move counts as finished once its stop radius reads 0, or when there is no boss.
    return !boss || boss->control.move_stop_radius == 0.0f;
}
