// The registry of the enemy kinds: one row per kind, indexed by kind.
#include "object/enemy/enemy_local.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// The think of kind k copies row k - 3, except where kinds share a row.
struct SharedRow {
    std::int32_t kind;
    std::int16_t row;
};
constexpr SharedRow k_shared_rows[] = {
    {.kind = 45, .row = 2}, {.kind = 56, .row = 6}, {.kind = 84, .row = 75}};

// The kinds that think, with their copy and their hooks; their rows keep the rule's row.
struct ThinkingKind {
    std::int32_t kind;
    EnemyKind row;
};
constexpr ThinkingKind k_thinking_kinds[] = {
    // The melee walkers.
    {.kind = 3, .row = {.think = actor_kind03_think, .copies_hover = true}},
    {.kind = 5, .row = {.think = actor_kind05_think, .before_steps = actor_kind05_before_steps}},
    {.kind = 10, .row = {.think = actor_kind10_think, .copies_hover = true}},
    {.kind = 18, .row = {.think = actor_kind18_think, .copies_hover = true}},
    {.kind = 21, .row = {.think = actor_kind21_think, .copies_hover = true}},
    // The skirmishers.
    {.kind = 7, .row = {.think = actor_kind07_think, .copies_hover = true}},
    {.kind = 9, .row = {.think = actor_kind09_think}},
    {.kind = 16, .row = {.think = actor_kind16_think, .copies_hover = true}},
    // The chargers.
    {.kind = 8, .row = {.think = actor_kind08_think, .copies_hover = true}},
    {.kind = 12, .row = {.think = actor_kind12_think}},
    {.kind = 20, .row = {.think = actor_kind20_think, .copies_hover = true}},
    // The ceiling clingers and sky ambushers.
    {.kind = 4, .row = {.think = actor_kind04_think}},
    {.kind = 11, .row = {.think = actor_kind11_think}},
    // The shooters.
    {.kind = 13, .row = {.think = actor_kind13_think, .copies_hover = true, .defeat = actor_kind13_defeat}},
    {.kind = 15, .row = {.think = actor_kind15_think}},
    {.kind = 19, .row = {.think = actor_kind19_think, .copies_hover = true}},
    {.kind = 22, .row = {.think = actor_kind22_think, .copies_hover = true}},
    {.kind = 25,
     .row = {.think = actor_kind25_think, .copies_hover = true, .after_steps = actor_kind25_after_steps}},
    {.kind = 26, .row = {.think = actor_kind26_think, .copies_hover = true}},
    // The teleporters and burrowers.
    {.kind = 14, .row = {.think = actor_kind14_think, .copies_hover = true}},
    {.kind = 23, .row = {.think = actor_kind23_think, .copies_hover = true}},
    {.kind = 24, .row = {.think = actor_kind24_think, .copies_hover = true, .defeat = actor_kind24_defeat}},
    // The blinker.
    {.kind = 54, .row = {.think = actor_kind54_think, .copies_hover = true}},
    // The hoverers.
    {.kind = 27, .row = {.think = actor_kind27_think, .copies_hover = true, .defeat = actor_kind27_defeat}},
    {.kind = 31, .row = {.think = actor_kind31_think, .copies_hover = true}},
    {.kind = 33, .row = {.think = actor_kind33_think, .copies_hover = true}},
    {.kind = 55, .row = {.think = actor_kind55_think, .copies_hover = true}},
    // The circling flyers and dive bombers.
    {.kind = 6, .row = {.think = actor_kind06_think, .copies_hover = true}},
    {.kind = 17, .row = {.think = actor_kind17_think, .copies_hover = true}},
    // The turrets and shooters.
    {.kind = 28, .row = {.think = actor_kind28_think, .copies_hover = true}},
    {.kind = 40, .row = {.think = actor_kind40_think, .copies_hover = true}},
    {.kind = 53, .row = {.think = actor_kind53_think}},
    {.kind = 57, .row = {.think = actor_kind57_think, .copies_hover = true}},
    // The touch bodies.
    {.kind = 29, .row = {.think = actor_kind29_think, .copies_hover = true}},
    {.kind = 49, .row = {.think = actor_kind49_think, .copies_hover = true}},
    {.kind = 58, .row = {.think = actor_kind58_think, .copies_hover = true}},
    // The walking strikers.
    {.kind = 30, .row = {.think = actor_kind30_think, .copies_hover = true}},
    {.kind = 38, .row = {.think = actor_kind38_think, .copies_hover = true}},
    {.kind = 39, .row = {.think = actor_kind39_think, .copies_hover = true}},
    {.kind = 41, .row = {.think = actor_kind41_think, .copies_hover = true}},
    {.kind = 45, .row = {.think = actor_kind45_think}},
    {.kind = 46,
     .row = {.think = actor_kind46_think, .copies_hover = true, .after_steps = actor_kind46_after_steps}},
    {.kind = 47, .row = {.think = actor_kind47_think, .copies_hover = true}},
    {.kind = 50, .row = {.think = actor_kind50_think, .copies_hover = true}},
    {.kind = 52, .row = {.think = actor_kind52_think, .copies_hover = true}},
    // The fuse bombs and transforming walkers.
    {.kind = 32, .row = {.think = actor_kind32_think, .copies_hover = true}},
    {.kind = 34, .row = {.think = actor_kind34_think, .copies_hover = true}},
    // The wall bouncer.
    {.kind = 48, .row = {.think = actor_kind48_think, .copies_hover = true}},
    // The posted guards.
    {.kind = 51, .row = {.think = actor_kind51_think, .copies_hover = true}},
    // The reviving enemies.
    {.kind = 43, .row = {.think = actor_kind43_think, .copies_hover = true, .defeat = actor_kind43_defeat}},
    {.kind = 44, .row = {.think = actor_kind44_think, .copies_hover = true, .defeat = actor_kind44_defeat}},
    // The guard and counter duelists.
    {.kind = 35, .row = {.think = actor_kind35_think, .copies_hover = true}},
    {.kind = 37,
     .row = {.think = actor_kind37_think, .copies_hover = true, .after_steps = actor_kind37_after_steps}},
    {.kind = 42, .row = {.think = actor_kind42_think, .copies_hover = true, .defeat = actor_kind42_defeat}},
    {.kind = 59, .row = {.think = actor_kind59_think, .copies_hover = true}},
    // The leapers.
    {.kind = 36, .row = {.think = actor_kind36_think, .copies_hover = true}},
    {.kind = 56, .row = {.think = actor_kind56_think}},
    // The companion follower.
    {.kind = 72, .row = {.think = actor_kind72_think, .npc_gate = actor_kind72_npc_gate}},
    // The standing strikers.
    {.kind = 79, .row = {.think = actor_kind79_think, .copies_hover = true}},
    {.kind = 82, .row = {.think = actor_kind82_think, .copies_hover = true}},
    // The blink leapers.
    {.kind = 73, .row = {.think = actor_kind73_think, .copies_hover = true}},
    {.kind = 81, .row = {.think = actor_kind81_think, .copies_hover = true}},
    // The action readers.
    {.kind = 74, .row = {.think = actor_kind74_think, .copies_hover = true}},
    {.kind = 83,
     .row = {.think = actor_kind83_think, .copies_hover = true, .after_steps = actor_kind83_after_steps}},
    // The two-mode swooper.
    {.kind = 75, .row = {.think = actor_kind75_think, .copies_hover = true}},
    // The hazard caller.
    {.kind = 76,
     .row = {.think = actor_kind76_think, .copies_hover = true, .after_steps = actor_kind76_after_steps}},
    // The pouncing striker.
    {.kind = 77, .row = {.think = actor_kind77_think}},
    // The thief.
    {.kind = 80, .row = {.think = actor_kind80_think, .copies_hover = true}},
    // The arena mid-boss.
    {.kind = 63,
     .row = {.think = actor_kind63_think,
             .copies_hover = true,
             .npc_gate = actor_kind63_npc_gate,
             .after_steps = actor_kind63_after_steps}},
    // The mirror sorcerer.
    {.kind = 71,
     .row = {.think = actor_kind71_think,
             .copies_hover = true,
             .npc_gate = actor_kind71_npc_gate,
             .after_steps = actor_kind71_after_steps}},
    // The element-shifting brute.
    {.kind = 67,
     .row = {.think = actor_kind67_think, .copies_hover = true, .after_steps = actor_kind67_after_steps}},
    // The barrage guardian.
    {.kind = 68, .row = {.think = actor_kind68_think, .copies_hover = true}},
    // The waking brute.
    {.kind = 78, .row = {.think = actor_kind78_think, .copies_hover = true}},
    // The segmented burrower.
    {.kind = 64, .row = {.think = actor_kind64_think, .copies_hover = true}},
    {.kind = 65, .row = {.think = actor_kind65_think, .copies_hover = true}},
    {.kind = 66, .row = {.think = actor_kind66_think, .copies_hover = true}},
    // The arena duellist.
    {.kind = 69,
     .row = {.think = actor_kind69_think,
             .npc_gate = actor_kind69_npc_gate,
             .after_steps = actor_kind69_after_steps}},
    // The lane champion.
    {.kind = 70,
     .row = {.think = actor_kind70_think,
             .copies_hover = true,
             .defeat = actor_kind70_defeat,
             .after_steps = actor_kind70_after_steps}},
    // The guarded sentinel.
    {.kind = 84, .row = {.think = actor_kind84_think, .copies_hover = true}},
    // The three-member group.
    {.kind = 60,
     .row = {.think = actor_kind60_think,
             .copies_hover = true,
             .before_steps = actor_trio_before_steps,
             .defeat = actor_trio_defeat,
             .after_steps = actor_trio_after_steps}},
    {.kind = 61,
     .row = {.think = actor_kind61_think,
             .copies_hover = true,
             .before_steps = actor_trio_before_steps,
             .defeat = actor_trio_defeat,
             .after_steps = actor_trio_after_steps}},
    {.kind = 62,
     .row = {.think = actor_kind62_think,
             .copies_hover = true,
             .before_steps = actor_trio_before_steps,
             .defeat = actor_trio_defeat,
             .after_steps = actor_trio_after_steps}},
};

constexpr auto k_enemy_kinds = [] {
    std::array<EnemyKind, ACTOR_KIND_COUNT> kinds{};
    for (const ThinkingKind& thinking : k_thinking_kinds)
        kinds[static_cast<std::size_t>(thinking.kind)] = thinking.row;
    for (std::int32_t kind = 0; kind < ACTOR_KIND_COUNT; ++kind)
        kinds[static_cast<std::size_t>(kind)].enemy_row =
            static_cast<std::int16_t>(kind < ACTOR_KIND_ENEMY_FIRST ? -1 : kind - ACTOR_KIND_ENEMY_FIRST);
    for (const SharedRow& shared : k_shared_rows)
        kinds[static_cast<std::size_t>(shared.kind)].enemy_row = shared.row;
    return kinds;
}();

// Every kind the enemies own thinks: only rows a test installs may lack a think. Checked by the
// kinds the thinking rows name, for a build sanitised by gcc does not take a function's address
// for a constant.
constexpr bool every_enemy_kind_thinks()
{
    for (std::int32_t kind = ACTOR_KIND_ENEMY_FIRST; kind < ACTOR_KIND_COUNT; ++kind)
        if (std::ranges::find(k_thinking_kinds, kind, &ThinkingKind::kind) == std::end(k_thinking_kinds))
            return false;
    return true;
}
static_assert(every_enemy_kind_thinks(), "an enemy kind without a think");

} // namespace

std::span<const EnemyKind, ACTOR_KIND_COUNT> enemy_kinds()
{
    return k_enemy_kinds;
}
