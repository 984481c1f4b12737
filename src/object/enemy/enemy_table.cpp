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
constexpr SharedRow k_shared_rows[] = {{45, 2}, {56, 6}, {84, 75}};

// The kinds that think, with their copy and their hooks; their rows keep the rule's row.
struct ThinkingKind {
    std::int32_t kind;
    EnemyKind row;
};
constexpr ThinkingKind k_thinking_kinds[] = {
    // The melee walkers.
    {3, {.think = actor_kind03_think, .copies_hover = true}},
    {5, {.think = actor_kind05_think, .copies_hover = false, .before_steps = actor_kind05_before_steps}},
    {10, {.think = actor_kind10_think, .copies_hover = true}},
    {18, {.think = actor_kind18_think, .copies_hover = true}},
    {21, {.think = actor_kind21_think, .copies_hover = true}},
    // The skirmishers.
    {7, {.think = actor_kind07_think, .copies_hover = true}},
    {9, {.think = actor_kind09_think, .copies_hover = false}},
    {16, {.think = actor_kind16_think, .copies_hover = true}},
    // The chargers.
    {8, {.think = actor_kind08_think, .copies_hover = true}},
    {12, {.think = actor_kind12_think, .copies_hover = false}},
    {20, {.think = actor_kind20_think, .copies_hover = true}},
    // The ceiling clingers and sky ambushers.
    {4, {.think = actor_kind04_think, .copies_hover = false}},
    {11, {.think = actor_kind11_think, .copies_hover = false}},
    // The shooters.
    {13, {.think = actor_kind13_think, .copies_hover = true, .defeat = actor_kind13_defeat}},
    {15, {.think = actor_kind15_think, .copies_hover = false}},
    {19, {.think = actor_kind19_think, .copies_hover = true}},
    {22, {.think = actor_kind22_think, .copies_hover = true}},
    {25, {.think = actor_kind25_think, .copies_hover = true, .after_steps = actor_kind25_after_steps}},
    {26, {.think = actor_kind26_think, .copies_hover = true}},
    // The teleporters and burrowers.
    {14, {.think = actor_kind14_think, .copies_hover = true}},
    {23, {.think = actor_kind23_think, .copies_hover = true}},
    {24, {.think = actor_kind24_think, .copies_hover = true, .defeat = actor_kind24_defeat}},
    // The blinker.
    {54, {.think = actor_kind54_think, .copies_hover = true}},
    // The hoverers.
    {27, {.think = actor_kind27_think, .copies_hover = true, .defeat = actor_kind27_defeat}},
    {31, {.think = actor_kind31_think, .copies_hover = true}},
    {33, {.think = actor_kind33_think, .copies_hover = true}},
    {55, {.think = actor_kind55_think, .copies_hover = true}},
    // The circling flyers and dive bombers.
    {6, {.think = actor_kind06_think, .copies_hover = true}},
    {17, {.think = actor_kind17_think, .copies_hover = true}},
    // The turrets and shooters.
    {28, {.think = actor_kind28_think, .copies_hover = true}},
    {40, {.think = actor_kind40_think, .copies_hover = true}},
    {53, {.think = actor_kind53_think, .copies_hover = false}},
    {57, {.think = actor_kind57_think, .copies_hover = true}},
    // The touch bodies.
    {29, {.think = actor_kind29_think, .copies_hover = true}},
    {49, {.think = actor_kind49_think, .copies_hover = true}},
    {58, {.think = actor_kind58_think, .copies_hover = true}},
    // The walking strikers.
    {30, {.think = actor_kind30_think, .copies_hover = true}},
    {38, {.think = actor_kind38_think, .copies_hover = true}},
    {39, {.think = actor_kind39_think, .copies_hover = true}},
    {41, {.think = actor_kind41_think, .copies_hover = true}},
    {45, {.think = actor_kind45_think, .copies_hover = false}},
    {46, {.think = actor_kind46_think, .copies_hover = true, .after_steps = actor_kind46_after_steps}},
    {47, {.think = actor_kind47_think, .copies_hover = true}},
    {50, {.think = actor_kind50_think, .copies_hover = true}},
    {52, {.think = actor_kind52_think, .copies_hover = true}},
    // The fuse bombs and transforming walkers.
    {32, {.think = actor_kind32_think, .copies_hover = true}},
    {34, {.think = actor_kind34_think, .copies_hover = true}},
    // The wall bouncer.
    {48, {.think = actor_kind48_think, .copies_hover = true}},
    // The posted guards.
    {51, {.think = actor_kind51_think, .copies_hover = true}},
    // The reviving enemies.
    {43, {.think = actor_kind43_think, .copies_hover = true, .defeat = actor_kind43_defeat}},
    {44, {.think = actor_kind44_think, .copies_hover = true, .defeat = actor_kind44_defeat}},
    // The guard and counter duelists.
    {35, {.think = actor_kind35_think, .copies_hover = true}},
    {37, {.think = actor_kind37_think, .copies_hover = true, .after_steps = actor_kind37_after_steps}},
    {42, {.think = actor_kind42_think, .copies_hover = true, .defeat = actor_kind42_defeat}},
    {59, {.think = actor_kind59_think, .copies_hover = true}},
    // The leapers.
    {36, {.think = actor_kind36_think, .copies_hover = true}},
    {56, {.think = actor_kind56_think, .copies_hover = false}},
    // The companion follower.
    {72, {.think = actor_kind72_think, .copies_hover = false, .npc_gate = actor_kind72_npc_gate}},
    // The standing strikers.
    {79, {.think = actor_kind79_think, .copies_hover = true}},
    {82, {.think = actor_kind82_think, .copies_hover = true}},
    // The blink leapers.
    {73, {.think = actor_kind73_think, .copies_hover = true}},
    {81, {.think = actor_kind81_think, .copies_hover = true}},
    // The action readers.
    {74, {.think = actor_kind74_think, .copies_hover = true}},
    {83, {.think = actor_kind83_think, .copies_hover = true, .after_steps = actor_kind83_after_steps}},
    // The two-mode swooper.
    {75, {.think = actor_kind75_think, .copies_hover = true}},
    // The hazard caller.
    {76, {.think = actor_kind76_think, .copies_hover = true, .after_steps = actor_kind76_after_steps}},
    // The pouncing striker.
    {77, {.think = actor_kind77_think, .copies_hover = false}},
    // The thief.
    {80, {.think = actor_kind80_think, .copies_hover = true}},
    // The arena mid-boss.
    {63,
     {.think = actor_kind63_think,
      .copies_hover = true,
      .npc_gate = actor_kind63_npc_gate,
      .after_steps = actor_kind63_after_steps}},
    // The mirror sorcerer.
    {71,
     {.think = actor_kind71_think,
      .copies_hover = true,
      .npc_gate = actor_kind71_npc_gate,
      .after_steps = actor_kind71_after_steps}},
    // The element-shifting brute.
    {67, {.think = actor_kind67_think, .copies_hover = true, .after_steps = actor_kind67_after_steps}},
    // The barrage guardian.
    {68, {.think = actor_kind68_think, .copies_hover = true}},
    // The waking brute.
    {78, {.think = actor_kind78_think, .copies_hover = true}},
    // The segmented burrower.
    {64, {.think = actor_kind64_think, .copies_hover = true}},
    {65, {.think = actor_kind65_think, .copies_hover = true}},
    {66, {.think = actor_kind66_think, .copies_hover = true}},
    // The arena duellist.
    {69,
     {.think = actor_kind69_think,
      .copies_hover = false,
      .npc_gate = actor_kind69_npc_gate,
      .after_steps = actor_kind69_after_steps}},
    // The lane champion.
    {70,
     {.think = actor_kind70_think,
      .copies_hover = true,
      .defeat = actor_kind70_defeat,
      .after_steps = actor_kind70_after_steps}},
    // The guarded sentinel.
    {84, {.think = actor_kind84_think, .copies_hover = true}},
    // The three-member group.
    {60,
     {.think = actor_kind60_think,
      .copies_hover = true,
      .before_steps = actor_trio_before_steps,
      .defeat = actor_trio_defeat,
      .after_steps = actor_trio_after_steps}},
    {61,
     {.think = actor_kind61_think,
      .copies_hover = true,
      .before_steps = actor_trio_before_steps,
      .defeat = actor_trio_defeat,
      .after_steps = actor_trio_after_steps}},
    {62,
     {.think = actor_kind62_think,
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
