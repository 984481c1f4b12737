#include "lib/demo_enemies.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr std::array<float, 8> k_walker_move = {0.12f, 0.045f, 1.0f, 1.6f, 0.0f, 0.0f, 0.01f, 0.01f};
constexpr std::array<float, 8> k_toad_move = {0.12f, 0.045f, 1.0f, 2.0f, 0.0f, 0.0f, 0.01f, 0.01f};
// The charger's charge slows as it runs: at a walker's pace it would end before the hero it aimed at.
constexpr std::array<float, 8> k_charger_move = {0.12f, 0.09f, 1.0f, 1.6f, 0.0f, 0.0f, 0.01f, 0.01f};
constexpr std::array<float, 6> k_bat_flight = {DEMO_BAT_HOVER, 0.02f, 0.03f, 0.1f, 6.0f, 0.0f};
constexpr std::array<std::int32_t, 3> k_drops = {78, 30, 24};

// The splitter's hurt marks the blow (9) and, once it has staggered, that it is over (10).
constexpr const char* k_splitter_actions = R"(action 4 5
call FUNCID_SET_ANIM 6 0
call FUNCID_MARK 9
call FUNCID_WAIT 10
call FUNCID_MARK 10
call FUNCID_WAIT 10
call FUNCID_GOTO_ACTION 2
)";

// The jumper crouches (mark 0), takes off at mark 1 and lands at mark 2.
constexpr const char* k_jumper_actions = R"(action 3 2
call FUNCID_SET_ANIM 3 0
call FUNCID_MARK 0
call FUNCID_WAIT 6
call FUNCID_MARK 1
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 16
call FUNCID_MARK 2
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 6
call FUNCID_GOTO_ACTION 2
)";

// The counter-fighter's swing shows frames 0-7, its blade out over frames 3-6.
constexpr const char* k_duelist_actions = R"(action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 1
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 3
call FUNCID_ATTACK 0 0.6 0.75 0.0 0.4 0.0 12 20 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 4 3
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 4
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 5
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 6
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 7
call FUNCID_WAIT 6
call FUNCID_GOTO_ACTION 2
)";

// The roller curls up and holds mark 1 for 40 ticks while its sphere turns about it; action 8
// lunges after a hero that got away.
constexpr const char* k_roller_actions = R"(action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 8
call FUNCID_MARK 1
call FUNCID_SET_ANIM 6 0
call FUNCID_WAIT 40
call FUNCID_MARK 2
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 8
call FUNCID_GOTO_ACTION 2
action 8 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 6
call FUNCID_PUSH 0.08
call FUNCID_ATTACK 0 0.7 0.8 0.0 0.4 0.0 8 20 0 1 0 0.0 1.0
call FUNCID_MARK 1
call FUNCID_WAIT 16
call FUNCID_GOTO_ACTION 2
)";

// The charger winds up (mark 0), charges with its horns low (mark 1) and stands (mark 2); action
// 8 is the long charge. Each sets a move scale, without which the charge would not move it.
constexpr const char* k_charger_actions = R"(action 7 3
call FUNCID_MOVE_SCALE 1.0
call FUNCID_SET_ANIM 3 0
call FUNCID_MARK 0
call FUNCID_WAIT 20
call FUNCID_MARK 1
call FUNCID_ATTACK 0 0.7 0.6 0.0 0.4 0.0 50 30 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 2 0
call FUNCID_WAIT 50
call FUNCID_MARK 2
call FUNCID_SET_ANIM 0 0
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
action 8 3
call FUNCID_MOVE_SCALE 1.0
call FUNCID_SET_ANIM 3 0
call FUNCID_MARK 0
call FUNCID_WAIT 30
call FUNCID_MARK 1
call FUNCID_ATTACK 0 0.7 0.6 0.0 0.4 0.0 170 30 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 2 1
call FUNCID_WAIT 170
call FUNCID_MARK 2
call FUNCID_SET_ANIM 0 0
call FUNCID_WAIT 40
call FUNCID_GOTO_ACTION 2
)";

// The rammer backs off (mark 1) and rams (mark 2); action 8 is the stagger after it, pushed back
// (mark 3) and settling (mark 4).
constexpr const char* k_rammer_actions = R"(action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_MARK 1
call FUNCID_WAIT 15
call FUNCID_MARK 2
call FUNCID_ATTACK 0 0.8 0.7 0.0 0.5 0.0 60 30 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 2 0
call FUNCID_WAIT 60
call FUNCID_GOTO_ACTION 2
action 8 4
call FUNCID_SET_ANIM 6 1
call FUNCID_MARK 3
call FUNCID_WAIT 16
call FUNCID_MARK 4
call FUNCID_SET_ANIM 6 0
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
)";

// The clinger hangs from the ceiling (300, looping) and strikes down (8), hanging on after.
constexpr const char* k_clinger_actions = R"(action 300 1
loop: call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 20
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 20
SCRIPT_OP_JUMP @loop
action 8 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 6
call FUNCID_ATTACK 0 0.8 0.0 0.0 -1.2 0.0 10 20 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 4 2
call FUNCID_MARK 1
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 300
)";

// The digger runs in and out of the floor: the low mark bits say how deep it is (2 under), the
// higher bits 0x08, 0x10 and 0x20 step its shadow, frame by frame over frames 0-7.
constexpr const char* k_digger_actions = R"(action 1 1
call FUNCID_MOVE_SCALE 1.0
loop: call FUNCID_SET_ANIM 2 0
call FUNCID_MARK 0
call FUNCID_WAIT 5
call FUNCID_SET_ANIM 2 1
call FUNCID_MARK 9
call FUNCID_WAIT 5
call FUNCID_SET_ANIM 2 2
call FUNCID_MARK 17
call FUNCID_WAIT 5
call FUNCID_SET_ANIM 2 3
call FUNCID_MARK 34
call FUNCID_WAIT 5
call FUNCID_SET_ANIM 2 4
call FUNCID_MARK 2
call FUNCID_WAIT 5
call FUNCID_SET_ANIM 2 5
call FUNCID_MARK 33
call FUNCID_WAIT 5
call FUNCID_SET_ANIM 2 6
call FUNCID_MARK 17
call FUNCID_WAIT 5
call FUNCID_SET_ANIM 2 7
call FUNCID_MARK 8
call FUNCID_WAIT 5
SCRIPT_OP_JUMP @loop
)";

// The burrower rises (300) and stands to bite or spit, surfaces (301) and goes under (302), each at
// mark 1 out of the ground and showing frame 0 at its end; it spits at mark 1 of its attack.
constexpr const char* k_burrower_actions = R"(action 300 2
call FUNCID_SET_ANIM 6 2
call FUNCID_WAIT 6
call FUNCID_MARK 1
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 8
call FUNCID_SET_ANIM 0 0
call FUNCID_WAIT 6
call FUNCID_GOTO_ACTION 2
action 301 2
call FUNCID_SET_ANIM 6 2
call FUNCID_WAIT 10
call FUNCID_MARK 1
call FUNCID_SET_ANIM 6 1
call FUNCID_WAIT 10
call FUNCID_SET_ANIM 0 0
end: call FUNCID_WAIT 60
SCRIPT_OP_JUMP @end
action 302 2
call FUNCID_SET_ANIM 6 1
call FUNCID_MARK 1
call FUNCID_WAIT 10
call FUNCID_SET_ANIM 6 2
call FUNCID_WAIT 10
call FUNCID_SET_ANIM 0 0
end: call FUNCID_WAIT 60
SCRIPT_OP_JUMP @end
action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 10
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
)";

// The dive bomber's slam: it winds up high over the hero (action 8) before it drops.
constexpr const char* k_bomber_actions = R"(action 8 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 12
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 12
call FUNCID_GOTO_ACTION 2
)";

// The hover blocks of the circler and the dive bomber: height, rise, sink, bob amplitude, bob step
// (degrees a tick) and phase.
constexpr std::array<float, 6> k_circler_flight = {2.0f, 0.03f, 0.03f, 0.15f, 6.0f, 0.0f};
constexpr std::array<float, 6> k_bomber_flight = {3.5f, 0.05f, 0.05f, 0.1f, 4.0f, 0.0f};

// The flame hopper lunges at a hero close by (8).
constexpr const char* k_hopper_actions = R"(action 8 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 6
call FUNCID_PUSH 0.06
call FUNCID_ATTACK 0 0.6 0.75 0.0 0.4 0.0 8 20 0 1 0 0.0 1.0
call FUNCID_MARK 1
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
)";

// The fountain sprays while mark 1 holds, three ticks.
constexpr const char* k_fountain_actions = R"(action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 10
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 3
call FUNCID_MARK 0
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
)";

// The layer lays one egg: its mark 1 holds a single tick.
constexpr const char* k_layer_actions = R"(action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 20
call FUNCID_MARK 1
call FUNCID_WAIT 1
call FUNCID_MARK 0
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
)";

// The droppers drop a shot on each of the four ticks of their mark 1.
constexpr const char* k_dropper_actions = R"(action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 10
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 4
call FUNCID_MARK 0
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
)";

// The diver dives (300, looping), strikes (7) and stands through a transformation (8).
constexpr const char* k_diver_actions = R"(action 300 3
loop: call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 8
call FUNCID_SET_ANIM 4 1
call FUNCID_WAIT 8
SCRIPT_OP_JUMP @loop
action 7 3
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 4
call FUNCID_ATTACK 0 0.8 0.5 0.0 0.0 0.0 10 20 0 1 0 0.0 1.0
call FUNCID_MARK 1
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
action 8 3
call FUNCID_SET_ANIM 6 1
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
)";

// The pouncer's attack lasts 30 ticks, as long as it sinks; it strikes below it from the 14th.
constexpr const char* k_pouncer_actions = R"(action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 14
call FUNCID_ATTACK 0 0.8 0.0 0.0 -0.6 0.0 16 20 0 1 0 0.0 1.0
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 16
call FUNCID_GOTO_ACTION 2
)";

// The hover block of a winged flyer of the halls at its height: slow rise and sink, a light bob.
constexpr std::array<float, 6> winged_flight(float hover)
{
    return {hover, 0.02f, 0.03f, 0.1f, 6.0f, 0.0f};
}

// A kind of the halls: level 2, the walkers' movement unless it moves its own way, its script set
// and images at 30 + kind.
constexpr DemoEnemyKind hall_kind(int kind, const char* name, const char* topic, float size, std::uint32_t body,
                                  std::uint32_t skin, FigureMark mark, const char* actions,
                                  const std::array<float, 8>& move = k_walker_move)
{
    return {kind, name, topic, size, body, skin, mark, 0.0f, 2, 30.0f, 62.0f, 30.0f,
            k_drops, move, {}, 30 + kind, 30 + kind, actions};
}

// A flyer of the halls: as hall_kind, flying at its hover block's height from its set-up.
constexpr DemoEnemyKind hall_flyer(int kind, const char* name, const char* topic, float size, std::uint32_t body,
                                   std::uint32_t skin, FigureMark mark, const std::array<float, 6>& flight,
                                   const char* actions)
{
    DemoEnemyKind row = hall_kind(kind, name, topic, size, body, skin, mark, actions);
    row.hover = flight[0];
    row.flight = flight;
    return row;
}

// The five first met keep the script sets and images they always had, 20-24 and 7-11.
constexpr DemoEnemyKind k_kinds[] = {
    {3, "CAST_SLIME", "A soft creature of the damp rooms.", 1.0f, 0xFF30A040, 0xFF88D888, FigureMark::horns,
     0.0f, 1, 50.0f, 80.0f, 50.0f, k_drops, k_walker_move, {}, 20, 7, ""},
    {10, "CAST_BAT", "It sleeps by day under the eaves.", 1.0f, 0xFF6030A0, 0xFFA888C8, FigureMark::wings,
     DEMO_BAT_HOVER, 1, 40.0f, 80.0f, 50.0f, k_drops, k_walker_move, k_bat_flight, 21, 8, ""},
    {5, "CAST_WOLF", "It hunts in pairs at dusk.", 1.5f, 0xFF687078, 0xFFA8B0B8, FigureMark::ears, 0.0f, 2,
     20.0f, 62.0f, 30.0f, k_drops, k_walker_move, {}, 22, 9, ""},
    {18, "CAST_GOLEM", "Old stone that learned to walk.", 2.0f, 0xFF806040, 0xFFB09878, FigureMark::horns,
     0.0f, 3, 25.0f, 52.0f, 30.0f, k_drops, k_walker_move, {}, 23, 10, ""},
    {21, "CAST_TOAD", "It leaps over whatever sits in its way.", 1.25f, 0xFFA0A020, 0xFFD0D868,
     FigureMark::ears, 0.0f, 2, 20.0f, 62.0f, 30.0f, {79, 31, 25}, k_toad_move, {}, 24, 11, ""},
    hall_kind(7, "CAST_SPLITTER", "Strike it hard and there are two.", 1.1f, 0xFFE070A0, 0xFFF0B0C8,
              FigureMark::crest, k_splitter_actions),
    hall_kind(9, "CAST_JUMPER", "No gap or ledge holds it back.", 1.0f, 0xFFE08020, 0xFFF0C080,
              FigureMark::tail, k_jumper_actions),
    hall_kind(16, "CAST_DUELIST", "It gives ground, then answers a spell.", 1.2f, 0xFF4070B0, 0xFF90B0D8,
              FigureMark::horns, k_duelist_actions),
    hall_kind(8, "CAST_ROLLER", "It curls up and spins a wheel of force.", 1.3f, 0xFF7A5A30, 0xFFB89868,
              FigureMark::shell, k_roller_actions),
    hall_kind(12, "CAST_CHARGER", "Once it charges it cannot turn.", 1.6f, 0xFFB02020, 0xFFE08070,
              FigureMark::horns, k_charger_actions, k_charger_move),
    hall_kind(20, "CAST_RAMMER", "Its rams shake the walls it meets.", 1.8f, 0xFF505058, 0xFF909098,
              FigureMark::shell, k_rammer_actions),
    hall_kind(4, "CAST_CLINGER", "It waits on the ceiling for the unwary.", 1.0f, 0xFF302038, 0xFF806890,
              FigureMark::tail, k_clinger_actions),
    hall_kind(11, "CAST_LURKER", "It hides high under the open sky.", 1.1f, 0xFF50A0E0, 0xFFB0D8F0,
              FigureMark::wings, ""),
    hall_kind(14, "CAST_PHANTOM", "It fades away and comes back beside you.", 1.1f, 0xFFD8D8E8, 0xFFF0F0FF,
              FigureMark::crest, ""),
    hall_kind(23, "CAST_DIGGER", "It dives in and out of the floor.", 1.0f, 0xFFC09030, 0xFFE0C070,
              FigureMark::ears, k_digger_actions),
    hall_kind(24, "CAST_BURROWER", "It travels under the floor and spits.", 1.4f, 0xFFC8B078, 0xFFE8D8A8,
              FigureMark::shell, k_burrower_actions),
    hall_kind(54, "CAST_BLINKER", "Strike it and it is elsewhere.", 1.0f, 0xFF8040C0, 0xFFC8A0E8,
              FigureMark::ears, ""),
    // The circling flyers and dive bombers.
    hall_flyer(6, "CAST_CIRCLER", "It circles its prey and darts in.", 1.0f, 0xFF2890A8, 0xFF98D8E8,
               FigureMark::wings, k_circler_flight, ""),
    hall_flyer(17, "CAST_BOMBER", "It climbs high and drops onto the floor.", 1.3f, 0xFF704828, 0xFFC8A070,
               FigureMark::wings, k_bomber_flight, k_bomber_actions),
    // The shooters, the layers and the hoverers.
    hall_flyer(13, "CAST_EMBERWISP", "It drifts in flame and burns what it touches.", 1.0f, 0xFFE05010, 0xFFF8B060,
               FigureMark::wings, winged_flight(1.5f), ""),
    hall_kind(15, "CAST_FIREHOPPER", "It answers every leap with a burning one.", 1.0f, 0xFFC03018, 0xFFF09060,
              FigureMark::tail, k_hopper_actions),
    hall_flyer(19, "CAST_MINELAYER", "It roams about you sowing mines.", 1.2f, 0xFF485038, 0xFF98A080,
               FigureMark::wings, winged_flight(1.5f), ""),
    hall_kind(22, "CAST_FOUNTAIN", "It never moves, but its spray falls all round.", 1.4f, 0xFF2060B0, 0xFF80B8F0,
              FigureMark::crest, k_fountain_actions),
    hall_flyer(25, "CAST_NESTER", "Its eggs hatch where they land.", 1.4f, 0xFF907040, 0xFFE0D0A0,
               FigureMark::wings, winged_flight(3.0f), k_layer_actions),
    hall_flyer(26, "CAST_DROPPER", "It lets slow shots fall on those below.", 1.0f, 0xFF408060, 0xFFA0D0B0,
               FigureMark::wings, winged_flight(1.0f), k_dropper_actions),
    hall_flyer(27, "CAST_KEEPER", "It keeps its distance, untouchable at first.", 1.1f, 0xFF606090, 0xFFB0B0E0,
               FigureMark::wings, winged_flight(2.0f), ""),
    hall_flyer(31, "CAST_DRIPPER", "It hangs low and rises to strike from above.", 0.9f, 0xFF30A0A0, 0xFF98E0E0,
               FigureMark::wings, winged_flight(1.0f), k_dropper_actions),
    hall_flyer(33, "CAST_DIVER", "It circles high and dives on the bold.", 1.2f, 0xFF905020, 0xFFE0B088,
               FigureMark::wings, winged_flight(5.5f), k_diver_actions),
    hall_flyer(55, "CAST_POUNCER", "It floats above you and sinks onto you.", 1.2f, 0xFF703070, 0xFFD098D0,
               FigureMark::wings, winged_flight(2.5f), k_pouncer_actions),
};

} // namespace

std::span<const DemoEnemyKind> demo_enemy_kinds()
{
    return k_kinds;
}

const DemoEnemyKind& demo_enemy_kind(int kind)
{
    const auto* row = std::ranges::find(k_kinds, kind, &DemoEnemyKind::kind);
    if (row == std::end(k_kinds)) throw std::out_of_range("the demo has no enemy of kind " + std::to_string(kind));
    return *row;
}

int demo_enemy_row_count()
{
    return std::ranges::max(k_kinds, {}, &DemoEnemyKind::kind).kind - 3 + 1;
}
