#include "lib/demo_enemies.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

// A walk that turns at `turn_rate` and gathers pace by `move_factor` up to its run.
constexpr EnemyMoveRecord paced(float move_factor, float run_speed, float turn_rate = 0.12f)
{
    return {.turn_rate = turn_rate,
            .move_factor = move_factor,
            .walk_speed = 1.0f,
            .run_speed = run_speed,
            .trim_up = 0.01f,
            .trim_down = 0.01f};
}
constexpr EnemyMoveRecord k_toad_move = paced(0.045f, 2.0f);
// The charger's charge slows as it runs: at a walker's pace it would end before the hero it aimed at.
constexpr EnemyMoveRecord k_charger_move = paced(0.09f, 1.6f);
// The wall bouncer walks faster than the walkers: its watch takes three thinks running that move it
// less than 0.032 each for standing still, and turns it off. At the walkers' pace, gathering speed
// after a landing or a turn, it stayed under that and turned again and again, spinning on the spot
// on the block it climbs or beside it, out of the way of a hero who must cross the hall to it.
constexpr EnemyMoveRecord k_bouncer_move = paced(0.055f, 1.6f);
// The posted guards march briskly: their posts lie across the width of a court twice a hall's size.
constexpr EnemyMoveRecord k_guard_move = paced(0.2f, 1.6f, 0.24f);
// The hover block of a winged flyer at its height: slow rise and sink, a light bob.
constexpr EnemyHoverRecord winged_flight(float height)
{
    return {.hover_height = height,
            .rise_speed = 0.02f,
            .sink_speed = 0.03f,
            .bob_amplitude = 0.1f,
            .bob_step_deg = 6.0f};
}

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
constexpr char k_duelist_actions[] = R"(action 7 3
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

// The hover blocks of the circler and the dive bomber. The bomber cruises at its row's height raised
// by up to 1.0 and held from 2.5 up: from 2.0 it cruises at 2.5 to 3.0, in the view of a hero on
// the floor and within a leap's blade, and climbs out of them only to come down on the hero.
constexpr EnemyHoverRecord k_circler_flight{.hover_height = 2.0f,
                                            .rise_speed = 0.03f,
                                            .sink_speed = 0.03f,
                                            .bob_amplitude = 0.15f,
                                            .bob_step_deg = 6.0f};
constexpr EnemyHoverRecord k_bomber_flight{.hover_height = 2.0f,
                                           .rise_speed = 0.05f,
                                           .sink_speed = 0.05f,
                                           .bob_amplitude = 0.1f,
                                           .bob_step_deg = 4.0f};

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

// The twin shooter fires its left shot at mark 1 and its right at mark 2, then crouches (mark 4)
// while it reloads and stands up at mark 3.
constexpr const char* k_twin_shooter_actions = R"(action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 20
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 10
call FUNCID_MARK 2
call FUNCID_WAIT 1
call FUNCID_MARK 4
call FUNCID_SET_ANIM 6 1
call FUNCID_WAIT 189
call FUNCID_MARK 3
call FUNCID_SET_ANIM 0 0
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
)";

// The archer looses one arrow at each of its marks 1-5, eight ticks apart.
constexpr const char* k_archer_actions = R"(action 7 3
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 8
call FUNCID_MARK 1
call FUNCID_WAIT 8
call FUNCID_MARK 2
call FUNCID_WAIT 8
call FUNCID_MARK 3
call FUNCID_WAIT 8
call FUNCID_MARK 4
call FUNCID_WAIT 8
call FUNCID_MARK 5
call FUNCID_WAIT 8
call FUNCID_GOTO_ACTION 2
)";

// The timed turret throws out the spit's striking sparks about it.
constexpr const char* k_timed_turret_actions = R"(action 7 3
call FUNCID_SET_ANIM 5 1
call FUNCID_EFFECT 190 0.0 0.0 0.0 1.0 0 0 0 0.0 1.0
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
)";

// The cannon fires one bolt along its facing, which its think holds on -z whatever turns its body.
constexpr const char* k_cannon_actions = R"(action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 10
call FUNCID_SHOT 1 168 0.0 0.6 0.0 0.0 0.0 -1.0 0.25 0.0 0.0 0.0 1.0 0 0 0 0.0 1.0 0.0 0.0 0.0
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
)";

// A touch body's run: the closed roll of the armour, or the float; its touch is armed by its think.
constexpr const char* k_roll_actions = R"(action 1 1
call FUNCID_MOVE_SCALE 1.0
loop: call FUNCID_SET_ANIM 6 0
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 6 1
call FUNCID_WAIT 4
SCRIPT_OP_JUMP @loop
)";

// The brawler runs, and its strong touch holds mark 1 for 10 ticks of its attack.
constexpr const char* k_brawler_actions = R"(action 1 1
call FUNCID_MOVE_SCALE 1.0
loop: call FUNCID_SET_ANIM 2 0
call FUNCID_WAIT 5
call FUNCID_SET_ANIM 2 1
call FUNCID_WAIT 5
SCRIPT_OP_JUMP @loop
action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 10
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 10
call FUNCID_MARK 0
call FUNCID_WAIT 15
call FUNCID_GOTO_ACTION 2
)";

// The triple striker roars (13, 48 ticks), strikes (7) and finishes with a heavier blow (8).
constexpr const char* k_triple_striker_actions = R"(action 13 3
call FUNCID_SET_ANIM 6 1
call FUNCID_WAIT 48
call FUNCID_GOTO_ACTION 2
action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 6
call FUNCID_PUSH 0.05
call FUNCID_ATTACK 0 0.7 0.8 0.0 0.4 0.0 6 20 0 1 0 0.0 1.0
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 18
call FUNCID_GOTO_ACTION 2
action 8 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 12
call FUNCID_PUSH 0.08
call FUNCID_ATTACK 0 0.9 0.9 0.0 0.4 0.0 8 20 0 2 0 0.0 1.5
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
)";

// The leaping brawler's second attack: it turns to the hero at mark 1 (5 ticks) and leaps at mark
// 2 (one tick), striking as it comes down.
constexpr const char* k_leaper_actions = R"(action 8 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 8
call FUNCID_MARK 1
call FUNCID_WAIT 5
call FUNCID_MARK 2
call FUNCID_WAIT 1
call FUNCID_MARK 0
call FUNCID_ATTACK 0 0.8 0.7 0.0 0.2 0.0 40 20 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 50
call FUNCID_GOTO_ACTION 2
)";

// The fire breather's flame pours out while mark 1 holds, 40 ticks.
constexpr const char* k_breather_actions = R"(action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 10
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 40
call FUNCID_MARK 0
call FUNCID_WAIT 15
call FUNCID_GOTO_ACTION 2
)";

// The hopping walker's walk and run do the harm: each arms a small attack every 30 ticks.
constexpr const char* k_hopping_walker_actions = R"(action 0 1
call FUNCID_MOVE_SCALE 1.0
loop: call FUNCID_SET_ANIM 1 0
call FUNCID_ATTACK 0 0.6 0.5 0.0 0.4 0.0 6 20 0 1 0 0.0 1.0
call FUNCID_WAIT 15
call FUNCID_SET_ANIM 1 1
call FUNCID_WAIT 15
SCRIPT_OP_JUMP @loop
action 1 1
call FUNCID_MOVE_SCALE 1.0
loop: call FUNCID_SET_ANIM 2 0
call FUNCID_ATTACK 0 0.6 0.5 0.0 0.4 0.0 6 20 0 1 0 0.0 1.0
call FUNCID_WAIT 15
call FUNCID_SET_ANIM 2 1
call FUNCID_WAIT 15
SCRIPT_OP_JUMP @loop
)";

// The fuse bomb, struck, goes on to shed its shell (8): mark 1 starts the shimmer, mark 2 ends it.
constexpr const char* k_bomb_actions = R"(action 4 5
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 10
call FUNCID_GOTO_ACTION 8
action 8 4
call FUNCID_SET_ANIM 6 1
call FUNCID_MARK 1
call FUNCID_WAIT 20
call FUNCID_MARK 2
call FUNCID_WAIT 10
call FUNCID_GOTO_ACTION 2
)";

// The shell walker, struck, turns into a diver (300, marks 1 and 2); it hardens while mark 1 of its
// strike holds, 20 ticks; a walker just made from a bomb arrives in action 8 (40 ticks).
constexpr const char* k_shell_walker_actions = R"(action 4 5
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 10
call FUNCID_GOTO_ACTION 300
action 300 4
call FUNCID_SET_ANIM 6 1
call FUNCID_MARK 1
call FUNCID_WAIT 20
call FUNCID_MARK 2
call FUNCID_WAIT 10
call FUNCID_GOTO_ACTION 2
action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 8
call FUNCID_ATTACK 0 0.7 0.7 0.0 0.4 0.0 20 20 0 1 0 0.0 1.0
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 20
call FUNCID_MARK 0
call FUNCID_WAIT 10
call FUNCID_GOTO_ACTION 2
action 8 3
call FUNCID_SET_ANIM 6 0
call FUNCID_WAIT 40
call FUNCID_GOTO_ACTION 2
)";

// The duel leaper crouches, takes off at mark 1 for one tick and steers through the air until mark
// 2.
constexpr char k_duel_leap[] = R"(action 3 2
call FUNCID_SET_ANIM 3 0
call FUNCID_MARK 0
call FUNCID_WAIT 8
call FUNCID_MARK 1
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 1
call FUNCID_MARK 0
call FUNCID_WAIT 21
call FUNCID_MARK 2
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 6
call FUNCID_GOTO_ACTION 2
)";
// The duellists hop back from a blow (300) and strike with their claws (7).
constexpr char k_duel_blows[] = R"(action 300 3
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 16
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 4
call FUNCID_GOTO_ACTION 2
action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 6
call FUNCID_PUSH 0.06
call FUNCID_ATTACK 0 0.6 0.75 0.0 0.4 0.0 8 20 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 4 2
call FUNCID_MARK 1
call FUNCID_WAIT 14
call FUNCID_GOTO_ACTION 2
)";

// The gap jumper crouches, takes off at mark 1 and lands at mark 2; it strikes with a kick (7).
constexpr const char* k_gap_jumper_actions = R"(action 3 2
call FUNCID_SET_ANIM 3 0
call FUNCID_MARK 0
call FUNCID_WAIT 6
call FUNCID_MARK 1
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 14
call FUNCID_MARK 2
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 6
call FUNCID_GOTO_ACTION 2
action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 6
call FUNCID_ATTACK 0 0.6 0.75 0.0 0.4 0.0 8 20 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 4 2
call FUNCID_MARK 1
call FUNCID_WAIT 16
call FUNCID_GOTO_ACTION 2
)";

// Texts of actions written one after the other, as one text.
template <std::size_t... Sizes>
consteval std::array<char, (Sizes + ...) - sizeof...(Sizes) + 1> joined(const char (&... texts)[Sizes])
{
    std::array<char, (Sizes + ...) - sizeof...(Sizes) + 1> text{};
    auto at = text.begin();
    ((at = std::copy_n(texts, Sizes - 1, at)), ...);
    return text;
}

constexpr auto k_duel_leaper_actions = joined(k_duel_leap, k_duel_blows);

// The guard raises its guard (6), which holds from its fourth tick (mark 1) for the rest of its 60
// ticks, and bursts out of it in a counter (300).
constexpr const char* k_guard_actions = R"(action 6 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 3
call FUNCID_MARK 1
call FUNCID_WAIT 57
call FUNCID_GOTO_ACTION 2
action 300 4
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 3
call FUNCID_PUSH 0.06
call FUNCID_ATTACK 0 0.7 0.8 0.0 0.4 0.0 8 20 0 1 0 0.0 1.2
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 3
call FUNCID_WAIT 15
call FUNCID_GOTO_ACTION 2
)";

// The parrier's parry (8) sweeps through frames 0-12, three ticks each; its blade meets a bolt over
// frames 5-10.
constexpr const char* k_parrier_actions = R"(action 8 4
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 1
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 3
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 4
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 5
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 6
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 7
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 8
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 9
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 10
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 11
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 4 12
call FUNCID_WAIT 3
call FUNCID_GOTO_ACTION 2
)";

// The retaliator's blow throws its sparks at mark 1; felled, it throws two more at mark 1 of its own
// defeat, which stays down as every defeat does.
constexpr const char* k_retaliator_actions = R"(action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 6
call FUNCID_PUSH 0.05
call FUNCID_ATTACK 0 0.7 0.8 0.0 0.4 0.0 6 20 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 4 3
call FUNCID_MARK 1
call FUNCID_WAIT 18
call FUNCID_GOTO_ACTION 2
action 5 9
call FUNCID_SET_ANIM 6 1
call FUNCID_NO_HIT 1
call FUNCID_WAIT 4
call FUNCID_MARK 1
call FUNCID_SET_ANIM 3 1
down: call FUNCID_WAIT 60
SCRIPT_OP_JUMP @down
)";

// The swordsman's hurt shows frames 0-3; it may hop back at frame 1.
constexpr char k_swordsman_hurt[] = R"(action 4 5
call FUNCID_SET_ANIM 6 0
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 6 1
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 6 2
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 6 3
call FUNCID_WAIT 8
call FUNCID_GOTO_ACTION 2
)";
// It swings as the counter-fighter does.
constexpr auto k_swordsman_actions = joined(k_duelist_actions, k_swordsman_hurt);

// A reviver rises from its corpse (10) over 40 ticks, ranking with its defeat (priority 9).
constexpr char k_rise_action[] = R"(action 10 9
call FUNCID_SET_ANIM 6 1
call FUNCID_WAIT 20
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
)";

// The walker's strike shows frames 0-4 from mark 0; at frame 2 it may lunge at a hero further off.
constexpr char k_walker_strike[] = R"(action 7 3
call FUNCID_MARK 0
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 4 1
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 4
call FUNCID_ATTACK 0 0.7 0.8 0.0 0.4 0.0 8 20 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 4 3
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 4 4
call FUNCID_WAIT 12
call FUNCID_GOTO_ACTION 2
)";
constexpr auto k_reviving_walker_actions = joined(k_walker_strike, k_rise_action);

// The wraith raises its hands (8) and throws its fan of orbs at mark 1.
constexpr char k_wraith_fan[] = R"(action 8 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 15
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
)";
constexpr auto k_wraith_actions = joined(k_wraith_fan, k_rise_action);

// The action readers take off at mark 1 and steer until mark 2 as the duel leaper does, but their
// leap waits in the air for its landing, which runs it on to mark 3: the champion rings its landing
// while the leap plays. They strike and hop back as the duel leaper does, and throw (8) at
// a hero above them.
constexpr char k_reader_leap[] = R"(action 3 2
call FUNCID_SET_ANIM 3 0
call FUNCID_MARK 0
call FUNCID_WAIT 8
call FUNCID_MARK 1
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 1
call FUNCID_MARK 0
call FUNCID_WAIT 34
call FUNCID_MARK 2
call FUNCID_WAIT 60
call FUNCID_MARK 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 8
call FUNCID_GOTO_ACTION 2
)";
constexpr char k_reader_throw[] = R"(action 8 3
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 8
call FUNCID_ATTACK 0 0.7 0.9 0.0 1.2 0.0 8 20 0 1 0 0.0 1.0
call FUNCID_MARK 1
call FUNCID_WAIT 12
call FUNCID_GOTO_ACTION 2
)";
constexpr auto k_reader_actions = joined(k_reader_leap, k_duel_blows, k_reader_throw);

// The swooper strikes on the ground (7: its flash at mark 1, its turn slowed until mark 3), sweeps
// its fan from the air (8: mark 1 ten times, one blade each, then mark 3), hovers (300), takes off
// (301, done at mark 1) and lands (302).
constexpr const char* k_swooper_actions = R"(action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 6
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 12
call FUNCID_MARK 3
call FUNCID_WAIT 6
call FUNCID_GOTO_ACTION 2
action 8 3
call FUNCID_SET_ANIM 5 1
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_MARK 0
call FUNCID_WAIT 1
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_MARK 0
call FUNCID_WAIT 1
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_MARK 0
call FUNCID_WAIT 1
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_MARK 0
call FUNCID_WAIT 1
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_MARK 0
call FUNCID_WAIT 1
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_MARK 0
call FUNCID_WAIT 1
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_MARK 0
call FUNCID_WAIT 1
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_MARK 0
call FUNCID_WAIT 1
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_MARK 0
call FUNCID_WAIT 1
call FUNCID_MARK 1
call FUNCID_WAIT 3
call FUNCID_MARK 3
call FUNCID_WAIT 10
call FUNCID_GOTO_ACTION 300
action 300 1
loop: call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 10
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 10
SCRIPT_OP_JUMP @loop
action 301 3
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 16
call FUNCID_MARK 1
call FUNCID_GOTO_ACTION 300
action 302 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 16
call FUNCID_GOTO_ACTION 2
)";

// The caller raises its arms (7): the spell starts at mark 1, and it holds the pose for 300 ticks.
constexpr const char* k_caller_actions = R"(action 7 3
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 10
call FUNCID_MARK 1
call FUNCID_WAIT 290
call FUNCID_GOTO_ACTION 2
)";

// The pouncer's pounce is a jump (7): it crouches, springs at mark 1, rises until mark 2, falls until
// mark 3 and lands; its think stops the action at each mark and times the jump itself.
constexpr const char* k_pouncing_striker_actions = R"(action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 6
call FUNCID_MARK 1
call FUNCID_JUMP 0.3
call FUNCID_PUSH 0.1
call FUNCID_SET_ANIM 3 1
call FUNCID_ATTACK 0 0.7 0.5 0.0 0.0 0.0 40 20 0 1 0 0.0 1.0
call FUNCID_WAIT 20
call FUNCID_MARK 2
call FUNCID_WAIT 20
call FUNCID_MARK 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 8
call FUNCID_GOTO_ACTION 2
)";

// The standing strikers reach far (7): the spear-bearer's thrust strikes up to 5.5 ahead; the
// sorcerer's strike throws its two bursts at mark 1, which do its harm.
constexpr const char* k_spear_actions = R"(action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 10
call FUNCID_ATTACK 0 1.2 4.5 0.0 0.4 0.0 8 20 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 4 2
call FUNCID_MARK 1
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
)";
constexpr const char* k_sorcerer_actions = R"(action 7 3
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 12
call FUNCID_MARK 1
call FUNCID_WAIT 24
call FUNCID_GOTO_ACTION 2
)";

// The thief strikes (7), grabs at mark 1 of its reach (8) and leaps (300: crouch to mark 1, in the
// air until mark 2, landed at mark 3).
constexpr const char* k_thief_actions = R"(action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 6
call FUNCID_ATTACK 0 0.6 0.75 0.0 0.4 0.0 6 20 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 4 2
call FUNCID_MARK 1
call FUNCID_WAIT 12
call FUNCID_GOTO_ACTION 2
action 8 3
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 8
call FUNCID_MARK 1
call FUNCID_WAIT 14
call FUNCID_GOTO_ACTION 2
action 300 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 6
call FUNCID_MARK 1
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 18
call FUNCID_MARK 2
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 6
call FUNCID_MARK 3
call FUNCID_WAIT 4
call FUNCID_GOTO_ACTION 2
)";

// The sky trio. Each takes off (301: off at mark 1, rising from mark 2 for the 62 ticks a climb
// takes to its top, aloft at mark 3), dives (303: hanging at mark 1, falling from mark 2, landed at
// mark 3), rings the floor with shots at mark 1 of its cast (302), throws its volley at mark 10 of
// its solo (304) and gathers for the blast (305). The first rises and falls in its own turn (300,
// marks 1-4 about 20 ticks apart) and strikes (7); the second flies its turn throwing its fan (308),
// the third only strikes (8).
constexpr char k_trio_rise_and_dive[] = R"(action 301 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 6
call FUNCID_MARK 1
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 2
call FUNCID_MARK 2
call FUNCID_WAIT 62
call FUNCID_MARK 3
call FUNCID_WAIT 10
call FUNCID_GOTO_ACTION 2
action 302 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 12
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 24
call FUNCID_GOTO_ACTION 2
action 303 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 10
call FUNCID_MARK 1
call FUNCID_WAIT 10
call FUNCID_MARK 2
call FUNCID_ATTACK 0 0.9 0.0 0.0 -0.6 0.0 40 20 0 1 0 0.0 1.0
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 40
call FUNCID_MARK 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
action 304 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 16
call FUNCID_MARK 10
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 24
call FUNCID_GOTO_ACTION 2
action 305 3
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 480
call FUNCID_GOTO_ACTION 2
)";
constexpr char k_trio_turn_marks[] = R"(call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 20
call FUNCID_MARK 1
call FUNCID_WAIT 20
call FUNCID_MARK 2
call FUNCID_WAIT 20
call FUNCID_MARK 3
call FUNCID_WAIT 20
call FUNCID_MARK 4
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
)";
constexpr char k_trio_strike[] = R"(call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 8
call FUNCID_PUSH 0.06
call FUNCID_ATTACK 0 0.8 0.8 0.0 0.4 0.0 8 20 0 1 0 0.0 1.0
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 16
call FUNCID_GOTO_ACTION 2
)";
constexpr auto k_trio_first_actions =
    joined("action 300 3\n", k_trio_turn_marks, "action 7 3\n", k_trio_strike, k_trio_rise_and_dive);
constexpr auto k_trio_second_actions =
    joined("action 308 3\n", k_trio_turn_marks, "action 7 3\n", k_trio_strike, k_trio_rise_and_dive);
constexpr auto k_trio_third_actions = joined("action 8 3\n", k_trio_strike, k_trio_rise_and_dive);

// The sealed foes' strikes: the court's warden strikes (7), sweeps (8) and lunges (300, 301, 302),
// each striking at its mark 1; the mirror mage strikes (7, 8, 300-302) and casts (303), its images
// striking with its own actions.
constexpr char k_sealed_strikes[] = R"(action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 10
call FUNCID_PUSH 0.05
call FUNCID_ATTACK 0 0.8 0.9 0.0 0.4 0.0 8 20 0 1 0 0.0 1.2
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
action 8 3
call FUNCID_SET_ANIM 4 1
call FUNCID_WAIT 14
call FUNCID_ATTACK 0 1.2 0.6 0.0 0.4 0.0 10 20 0 1 0 0.0 1.2
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 3
call FUNCID_WAIT 24
call FUNCID_GOTO_ACTION 2
action 300 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 12
call FUNCID_PUSH 0.1
call FUNCID_ATTACK 0 0.8 0.9 0.0 0.4 0.0 12 20 0 1 0 0.0 1.2
call FUNCID_MARK 1
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 24
call FUNCID_GOTO_ACTION 2
action 301 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 16
call FUNCID_ATTACK 0 1.4 0.0 0.0 0.4 0.0 10 20 0 1 0 0.0 1.5
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 24
call FUNCID_GOTO_ACTION 2
action 302 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 8
call FUNCID_PUSH 0.06
call FUNCID_ATTACK 0 0.8 0.9 0.0 0.4 0.0 8 20 0 1 0 0.0 1.0
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 16
call FUNCID_GOTO_ACTION 2
)";
constexpr char k_mirror_cast[] = R"(action 303 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 20
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
)";
constexpr auto k_mirror_actions = joined(k_sealed_strikes, k_mirror_cast);

// The brute sleeps through the first 90 ticks of its run (1) before it wakes at mark 1 and runs; it
// crouches and leaps (3: off at mark 1, landing at mark 3), strikes on the run (7: the blow at mark
// 1, mark 2 where it may strike again), throws (301) and strikes at close range (302). Blows do not
// make it flinch while it runs or strikes.
constexpr const char* k_brute_actions = R"(action 1 1
call FUNCID_NO_REACTION 1
call FUNCID_SET_ANIM 6 1
call FUNCID_WAIT 45
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 45
call FUNCID_MARK 1
call FUNCID_MOVE_SCALE 1.0
loop: call FUNCID_SET_ANIM 2 0
call FUNCID_WAIT 6
call FUNCID_SET_ANIM 2 1
call FUNCID_WAIT 6
SCRIPT_OP_JUMP @loop
action 3 2
call FUNCID_NO_REACTION 1
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 10
call FUNCID_MARK 1
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 30
call FUNCID_MARK 3
call FUNCID_ATTACK 0 1.2 0.0 0.0 0.0 0.0 6 20 0 2 0 0.0 1.5
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 16
call FUNCID_GOTO_ACTION 2
action 7 3
call FUNCID_NO_REACTION 1
call FUNCID_MOVE_SCALE 1.0
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 8
call FUNCID_ATTACK 0 0.9 0.9 0.0 0.4 0.0 10 20 0 1 0 0.0 1.2
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 12
call FUNCID_MARK 2
call FUNCID_WAIT 4
call FUNCID_GOTO_ACTION 2
action 301 3
call FUNCID_NO_REACTION 1
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 14
call FUNCID_ATTACK 0 0.9 1.0 0.0 0.8 0.0 8 20 0 2 0 0.0 1.2
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
action 302 3
call FUNCID_NO_REACTION 1
call FUNCID_SET_ANIM 4 1
call FUNCID_WAIT 20
call FUNCID_ATTACK 0 1.1 0.9 0.0 0.4 0.0 10 20 0 2 0 0.0 1.5
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 3
call FUNCID_WAIT 40
call FUNCID_GOTO_ACTION 2
)";

// The brute and the guardian stand with their bodies' middles 0.5 over the floor, so that the
// brute's eruptions, a quarter below its middle, start above the floor they look for.
constexpr float k_midboss_foot_height = 0.425f;

// The burrower's head and segments show their pose by the burrow phase (GF_BURROW_PHASE): sunk at 1,
// 4 and 5, rising at 3 and 2, else at rest. The pose sets a move scale, without which the head would
// never leave the point it rose at. The head bites on its charge (7) and breathes its bolt (8).
constexpr char k_coil_pose[] = R"(action 0 1
call FUNCID_MOVE_SCALE 1.0
pose: call FUNCID_FLAG_EQINT flag:GF_BURROW_PHASE 0
SCRIPT_OP_JNE @rest
call FUNCID_FLAG_EQINT flag:GF_BURROW_PHASE 3
SCRIPT_OP_JNE @rising
call FUNCID_FLAG_EQINT flag:GF_BURROW_PHASE 2
SCRIPT_OP_JNE @rising
call FUNCID_SET_ANIM 6 1
call FUNCID_WAIT 4
SCRIPT_OP_JUMP @pose
rising: call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 4
SCRIPT_OP_JUMP @pose
rest: call FUNCID_SET_ANIM 0 0
call FUNCID_WAIT 4
SCRIPT_OP_JUMP @pose
)";
constexpr char k_coil_blows[] = R"(action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_ATTACK 0 1.2 1.0 0.0 0.4 0.0 60 20 0 1 0 0.0 1.2
call FUNCID_WAIT 60
call FUNCID_GOTO_ACTION 0
action 8 3
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 40
call FUNCID_GOTO_ACTION 0
)";
constexpr auto k_coil_head_actions = joined(k_coil_pose, k_coil_blows);

// The brute strikes (7, 60 ticks), slams (8, 200), stamps (300, 110), winds up its fan (301, 170) and
// leaps (302, 220, off the floor at its tenth tick).
// On the road its slam reaches out to meet the hero of 20 as he comes and takes a third of his HP: he
// fells the brute with his first blow, and but for the slam the fight would never touch him. The
// time attack's hero of 10 stands at its feet through all its stamps in that stage, so there the
// slam stays close and light.
constexpr const char* k_shiftstone_actions = R"(action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 20
call FUNCID_ATTACK 0 0.9 1.0 0.0 0.4 0.0 10 20 0 1 0 0.0 1.2
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 40
call FUNCID_GOTO_ACTION 2
action 8 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 60
call FUNCID_FLAG_EQINT flag:GF_TIME_ATTACK 0
SCRIPT_OP_JNE @story_slam
call FUNCID_ATTACK 0 1.4 0.5 0.0 0.4 0.0 12 20 0 2 0 0.0 1.5
SCRIPT_OP_JUMP @slammed
story_slam: call FUNCID_ATTACK 0 4.5 2.5 0.0 0.4 0.0 12 20 0 2 0 620.0 1.5
slammed: call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 140
call FUNCID_GOTO_ACTION 2
action 300 3
call FUNCID_SET_ANIM 6 1
call FUNCID_WAIT 110
call FUNCID_GOTO_ACTION 2
action 301 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 170
call FUNCID_GOTO_ACTION 2
action 302 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 10
call FUNCID_JUMP 0.3
call FUNCID_SET_ANIM 3 1
call FUNCID_ATTACK 0 1.0 0.0 0.0 0.0 0.0 40 20 0 1 0 0.0 1.2
call FUNCID_WAIT 210
call FUNCID_GOTO_ACTION 2
)";

// The guardian's blows signal its bursts through script locals: its strike (7, 136 ticks) local 8 at
// its 60th tick, its counter (302, 132) local 9 at its 40th and local 10 at its 90th; it calls its
// meteors (8, 110), sweeps (300, 270), throws its side shots (301, 146) and its cone (304, 132).
constexpr const char* k_bastion_actions = R"(action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 60
call FUNCID_LOCAL_SETINT 8 1
call FUNCID_ATTACK 0 1.0 1.0 0.0 0.4 0.0 10 20 0 1 0 0.0 1.2
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 76
call FUNCID_GOTO_ACTION 2
action 8 3
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 110
call FUNCID_GOTO_ACTION 2
action 300 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 270
call FUNCID_GOTO_ACTION 2
action 301 3
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 146
call FUNCID_GOTO_ACTION 2
action 302 4
call FUNCID_SET_ANIM 4 1
call FUNCID_WAIT 40
call FUNCID_LOCAL_SETINT 9 1
call FUNCID_WAIT 50
call FUNCID_LOCAL_SETINT 10 1
call FUNCID_WAIT 42
call FUNCID_GOTO_ACTION 2
action 304 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 132
call FUNCID_GOTO_ACTION 2
)";

// The arena duellist runs (the shared run) and lunges (3); it guards (6) for its guard's 60 ticks,
// level with a flinch, strikes (7) and swings hard (8); its moves last as long as their command
// timers: the thrust (300, 100 ticks, its blow after the aim at its 26th), the dash (301), the
// counters (302, 60 as its second arena's counter, and 304, 136), level with its guard, out of which
// they break, the ring's throw (303, 60, the ring at its 35th), the rush (305, 156, its charge after
// the aims at its 38th and 46th), the far lunge (306, 30), the step back off its guard (308, 11) and
// the feint (311, 156, cut by the thrust at its 30th). Its vanish (313) runs at the full pace with its
// mark set while it fades, above a flinch, and it stands again (314). Felled, it stays standing (11).
// Its first court's own blows, the lunge, the thrust and the dash, bite far above its attack there
// (each adds 130 to it): fought at level 13 by the hero of 28, its attack alone would never pass his
// defence, while its row's attack is set for its second court's level.
// The hero's blows keep it flinching (4), and in its first court he fells it in four or five before
// any move of its own begins: there its first flinch (local 11 marks it) ripostes at once, a blow
// that no swing of his breaks off and that takes a third of his HP. Only the first, so that he meets
// the second court, which he reaches without rest, with two thirds of his HP.
constexpr const char* k_arena_duellist_actions = R"(action 4 5
call FUNCID_SET_ANIM 3 1
call FUNCID_FLAG_EQINT flag:GF_ARENA_SETUP 1
SCRIPT_OP_JNE @first_court
flinch: call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
first_court: call FUNCID_LOCAL_EQINT 11 0
SCRIPT_OP_JNE @riposte
SCRIPT_OP_JUMP @flinch
riposte: call FUNCID_LOCAL_SETINT 11 1
call FUNCID_NO_REACTION 1
call FUNCID_WAIT 6
call FUNCID_SET_ANIM 4 0
call FUNCID_ATTACK 0 1.0 0.9 0.0 0.4 0.0 8 20 0 1 0 420.0 1.2
call FUNCID_WAIT 14
call FUNCID_GOTO_ACTION 2
action 3 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 4
call FUNCID_PUSH 0.12
call FUNCID_ATTACK 0 0.8 0.9 0.0 0.4 0.0 10 20 0 1 0 130.0 1.2
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 14
call FUNCID_GOTO_ACTION 2
action 6 5
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 60
call FUNCID_GOTO_ACTION 2
action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 10
call FUNCID_PUSH 0.05
call FUNCID_ATTACK 0 0.8 0.9 0.0 0.4 0.0 8 20 0 1 0 0.0 1.2
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 30
call FUNCID_SET_ANIM 0 0
call FUNCID_WAIT 60
call FUNCID_GOTO_ACTION 2
action 8 3
call FUNCID_SET_ANIM 4 1
call FUNCID_WAIT 16
call FUNCID_ATTACK 0 1.2 0.6 0.0 0.4 0.0 10 20 0 1 0 0.0 1.5
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 3
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
action 300 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 30
call FUNCID_PUSH 0.1
call FUNCID_ATTACK 0 0.8 1.0 0.0 0.4 0.0 12 20 0 1 0 130.0 1.3
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 40
call FUNCID_SET_ANIM 0 0
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
action 301 3
call FUNCID_SET_ANIM 2 0
call FUNCID_WAIT 2
call FUNCID_PUSH 0.15
call FUNCID_ATTACK 0 0.8 0.9 0.0 0.4 0.0 10 20 0 1 0 130.0 1.2
call FUNCID_MARK 1
call FUNCID_SET_ANIM 2 2
call FUNCID_WAIT 14
call FUNCID_GOTO_ACTION 2
action 302 5
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 8
call FUNCID_PUSH 0.06
call FUNCID_ATTACK 0 0.8 0.9 0.0 0.4 0.0 8 20 0 1 0 0.0 1.2
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 20
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 8
call FUNCID_ATTACK 0 0.8 0.9 0.0 0.4 0.0 8 20 0 1 0 0.0 1.2
call FUNCID_SET_ANIM 4 3
call FUNCID_WAIT 24
call FUNCID_GOTO_ACTION 2
action 303 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 35
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 25
call FUNCID_GOTO_ACTION 2
action 304 5
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 8
call FUNCID_PUSH 0.06
call FUNCID_ATTACK 0 0.8 0.9 0.0 0.4 0.0 8 20 0 1 0 0.0 1.2
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 20
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 8
call FUNCID_ATTACK 0 0.8 0.9 0.0 0.4 0.0 8 20 0 1 0 0.0 1.2
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 20
call FUNCID_SET_ANIM 4 1
call FUNCID_WAIT 12
call FUNCID_PUSH 0.1
call FUNCID_ATTACK 0 1.0 0.9 0.0 0.4 0.0 10 20 0 1 0 0.0 1.4
call FUNCID_SET_ANIM 4 3
call FUNCID_WAIT 68
call FUNCID_GOTO_ACTION 2
action 305 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 48
call FUNCID_PUSH 0.2
call FUNCID_ATTACK 0 0.9 0.9 0.0 0.4 0.0 30 20 0 1 0 0.0 1.4
call FUNCID_MARK 1
call FUNCID_SET_ANIM 2 1
call FUNCID_WAIT 40
call FUNCID_SET_ANIM 0 0
call FUNCID_WAIT 68
call FUNCID_GOTO_ACTION 2
action 306 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 6
call FUNCID_PUSH 0.15
call FUNCID_ATTACK 0 0.8 0.9 0.0 0.4 0.0 12 20 0 1 0 0.0 1.2
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 24
call FUNCID_GOTO_ACTION 2
action 308 3
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 11
call FUNCID_GOTO_ACTION 2
action 311 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 20
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 136
call FUNCID_GOTO_ACTION 2
action 313 6
call FUNCID_MOVE_SCALE 1.0
call FUNCID_MARK 1
loop: call FUNCID_SET_ANIM 2 0
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 2 2
call FUNCID_WAIT 4
SCRIPT_OP_JUMP @loop
action 314 6
call FUNCID_SET_ANIM 0 0
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
action 11 9
call FUNCID_SET_ANIM 0 0
end: call FUNCID_WAIT 60
SCRIPT_OP_JUMP @end
)";

// The lane champion stands and runs as every enemy does, at their full scale, so that its runs steer
// it; it hops (3: off at its 4th tick, mark 1 where it lands), strikes (7: marks 1 and 2) and
// breathes (8: frames 0-7 over its 110 ticks, mark 1 at frame 4). Its breath, its jump's top (300:
// mark 1) and the ways down from it, the dive (302: mark 1) and the landing (303), and its flight
// (304: mark 1) stand above a flinch: a hero who kept swinging cut every breath short, and on most
// starts it fell without landing a blow. The breath's first frames, whose sparks come thickest, pass
// in 16 ticks: over 40, a hero caught in a breath he could no longer cut short fell within a few
// breaths on some starts. It leaps (301: marks 1 and 2) and summons in its pose (305); dazed it
// sways (315). A jump's top that falls again runs on into the landing, whose mark 3 holds once the
// fall has asked for it: the fall runs the script to that mark when it lands, which a stand never
// holds.
constexpr const char* k_lane_champion_actions = R"(action 3 2
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 4
call FUNCID_JUMP 0.25
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 28
call FUNCID_MARK 1
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 8
call FUNCID_GOTO_ACTION 2
action 7 3
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 10
call FUNCID_MARK 1
call FUNCID_PUSH 0.06
call FUNCID_ATTACK 0 1.0 1.0 0.0 0.4 0.0 10 20 0 1 0 0.0 1.3
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 20
call FUNCID_MARK 2
call FUNCID_SET_ANIM 4 3
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
action 8 6
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 5 2
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 5 3
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 5 4
call FUNCID_MARK 1
call FUNCID_WAIT 44
call FUNCID_SET_ANIM 5 5
call FUNCID_WAIT 20
call FUNCID_SET_ANIM 5 6
call FUNCID_WAIT 15
call FUNCID_SET_ANIM 5 7
call FUNCID_WAIT 15
call FUNCID_GOTO_ACTION 2
action 300 6
call FUNCID_SET_ANIM 3 1
call FUNCID_MARK 1
call FUNCID_WAIT 4
call FUNCID_MARK 2
call FUNCID_WAIT 40
call FUNCID_GOTO_ACTION 303
action 301 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 8
call FUNCID_MARK 1
call FUNCID_WAIT 2
call FUNCID_MARK 2
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 30
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 10
call FUNCID_GOTO_ACTION 2
action 302 6
call FUNCID_SET_ANIM 4 1
call FUNCID_MARK 1
call FUNCID_WAIT 40
call FUNCID_GOTO_ACTION 2
action 303 6
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 1
call FUNCID_MARK 3
call FUNCID_WAIT 40
call FUNCID_GOTO_ACTION 2
action 304 6
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 6
call FUNCID_MARK 1
loop: call FUNCID_SET_ANIM 4 1
call FUNCID_WAIT 10
call FUNCID_SET_ANIM 4 2
call FUNCID_WAIT 10
SCRIPT_OP_JUMP @loop
action 305 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 20
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 70
call FUNCID_GOTO_ACTION 2
action 315 4
call FUNCID_SET_ANIM 6 0
call FUNCID_WAIT 30
call FUNCID_SET_ANIM 6 1
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
)";

// The sentinel flares as it looses its patterns (7); it runs as every enemy does. Its shots, at the
// step hopper's attack, and its escorts, at that row's level, strike below the defence of the hero
// of 30 who meets it: what hurts him is the blast that opens its guard once its escorts have
// fallen, which reaches the whole hall, so that where he stands does not decide it, and takes about
// a quarter of his HP. Standing, it looks twice, ten ticks apart, for no other enemy left (the
// first time it is alone, its escorts come in between) and then marks the blast done (local 8).
constexpr const char* k_sentinel_actions = R"(action 2 0
call FUNCID_MOVE_SCALE 1.0
stand: call FUNCID_SET_ANIM 0 0
call FUNCID_WAIT 15
call FUNCID_SET_ANIM 0 1
call FUNCID_WAIT 15
call FUNCID_LOCAL_EQINT 8 1
SCRIPT_OP_JNE @stand
call FUNCID_FLAG_EQINT flag:GF_LIVE_ENEMIES 1
SCRIPT_OP_JNE @alone
SCRIPT_OP_JUMP @stand
alone: call FUNCID_WAIT 10
call FUNCID_FLAG_EQINT flag:GF_LIVE_ENEMIES 1
SCRIPT_OP_JNE @blast
SCRIPT_OP_JUMP @stand
blast: call FUNCID_LOCAL_SETINT 8 1
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 10
call FUNCID_ATTACK 0 20.0 0.0 0.0 0.5 0.0 6 20 0 1 0 260.0 1.0
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 20
SCRIPT_OP_JUMP @stand
action 7 3
call FUNCID_SET_ANIM 5 0
call FUNCID_WAIT 10
call FUNCID_MARK 1
call FUNCID_SET_ANIM 5 1
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
)";

// The duellist runs briskly at its fights' pace; the champion runs the lane faster still, and its
// hover block is the flight's only: no height of its own, a slow sink while it flies.
constexpr EnemyMoveRecord k_duellist_move = paced(0.06f, 1.8f, 0.15f);
constexpr EnemyMoveRecord k_champion_move = paced(0.06f, 1.8f);
constexpr EnemyHoverRecord k_champion_hover{.rise_speed = 0.02f, .sink_speed = 0.02f};

// The diver flies low and does not climb: made 1.0 over the floor, or where a shell sheds it, it stays
// within a blade's reach on every difficulty. Its think would take it up to circle out of that reach,
// from where it dives only on Hard and Nightmare, and neither a blade nor the hero's bolt, which
// homes at the height it is cast from, reaches it there.
constexpr EnemyHoverRecord k_diver_flight{.hover_height = 1.0f,
                                          .rise_speed = 0.0f,
                                          .sink_speed = 0.03f,
                                          .bob_amplitude = 0.1f,
                                          .bob_step_deg = 6.0f};

// A kind of the halls whose body stands tall over its feet, so that what it turns into one unit
// lower still starts above the floor.
constexpr float k_standing_foot = 1.2f;

// A foe the hero keeps striking seldom strikes back, and each level he gains on the way heals him:
// what hurts him is the blow of a second foe that reaches him while he fights the first, before
// his first level up. The rows below are set so that such blows come and count.
//
// The Bandit Hall's foes, at the road's level 10, meet a hero of 12, whose defence (his level's and
// the merchant's shield's and armour's) their attack at the halls' scale hardly passes: at 66 a blow
// takes him a twelfth of his HP (at 68, a ninth: where seven landed close together he kept a quarter).
// They also last several more blows, so that a second one comes near while he fights the first: a
// hero who fells each before the next arrives loses nothing (at 46 HP one start lost him a blow in
// all; at 60 the hall ran to nearly its whole time).
constexpr float k_bandit_attack = 66.0f;
constexpr float k_bandit_hp = 52.0f;
// The Starting Room's wolf, golem and toad last several of the new hero's blows, the golem and the
// toad striking him for a sixth to a fifth of his HP, the wolf for an eighth: felled in one blow
// or two, the wolf and the toad seldom struck back, and a room that lands one blow or none left him
// at 95 % or more. The wolf, which reaches him first, lasts the longest, so that the others come
// while he fights it.
constexpr float k_room_wolf_hp = 85.0f;
constexpr float k_room_wolf_attack = 105.0f;
constexpr float k_room_golem_hp = 55.0f;
constexpr float k_room_golem_attack = 93.0f;
constexpr float k_toad_hp = 80.0f;
constexpr float k_toad_attack = 113.0f;
// The Canopy Hall's kinds last a few more blows than the halls' usual, the blinker, whose blows land
// most often, the longest, the phantom and the lurker, which land the others, next: the hero fells
// the clinger and the digger first, and the others come at him while he does. Their blows take a
// tenth of his HP or a little more: the hall lands none to six of them, and at a fifth six took all
// he had. Lasting longer, they stretched the hall near its time.
constexpr float k_canopy_hp = 40.0f;
constexpr float k_phantom_hp = 55.0f;
constexpr float k_lurker_hp = 50.0f;
constexpr float k_blinker_hp = 60.0f;
constexpr float k_canopy_attack = 78.0f;
// The Strikers' Hall's kinds strike the hero of 7 for a tenth of his HP or so: at a sixth, with
// their ripostes, a start that landed many took all he had.
constexpr float k_strikers_attack = 76.0f;
// The Powder Hall's walkers strike the hero of 8 for a fifteenth of his HP before the divers come.
constexpr float k_powder_walker_attack = 71.0f;
// The Guard Court's sentries strike a little above the halls' scale: their blows, a twenty-fifth
// of the hero's HP each, are most of what the court takes from him. They fall to four of his blows:
// at the halls' HP the walks between the six posts of a court twice a hall's size left him a
// twentieth of its time.
constexpr float k_sentry_attack = 64.0f;
constexpr float k_sentry_hp = 16.0f;
// The Turret Hall's shooters and touch bodies: a blow of theirs that lands takes the hero of 6 a
// twentieth of his HP. The armadillo touches him about once a second until a plunge cracks its
// armour, which may take the hero half a minute or more: its touch takes a point or none, else its
// rolls alone wore him down to nothing.
constexpr float k_turret_hall_attack = 70.0f;
constexpr float k_armadillo_attack = 60.0f;
// The Nest Hall's droppers drop on the hero for a twenty-fifth of his HP: one out of his reach drops
// again and again.
constexpr float k_nest_dropper_attack = 74.0f;
// The Powder Hall's wall bouncer climbs the block in its corner and touches the hero below, whose
// blows seldom reach it there: it falls to three of them, and its touch takes a fortieth of his HP.
constexpr float k_bouncer_hp = 15.0f;
constexpr float k_bouncer_attack = 62.0f;
// The nester lays from just under the Nest Hall's roof. Its eggs come to rest where they meet a wall,
// and a young hatched against one just under the roof reached above the slab and was pushed out
// over it, out of every reach: a larger nester flies lower, and lays below that. It falls to two
// blows, so that it lays few.
constexpr float k_nester_size = 2.2f;
constexpr float k_nester_hp = 12.0f;
// The blink leapers' shots strike milder than the Echo Hall's other foes: the rarer one blinks out of
// a blade's reach again and again, and a hero who chased it round the hall took a twentieth of his
// HP from each of some twenty shots. It is also the lighter, felled in the few blows that reach it.
constexpr float k_blink_leaper_attack = 58.0f;
constexpr float k_glimmer_hp = 5.0f;
// The mid-bosses from the Duel Yard on stand at their first level (2), where the halls' attack scale
// leaves their blows below the defence of the heroes of 14 to 19 the road brings them. Each strikes
// above it, by how many blows its fight lands: the champion and the trio, which land a few, a
// twentieth to a tenth of the hero's HP a blow; the mirror mage and its images, which land
// some fifty in a long fight, just above it; the burrower's head, which bites some ten to
// twenty-five times, a fortieth: its bite stands so near his defence that a long fight of many
// bites took nine tenths of his HP. Its plates and tail keep the halls' scale: their touches come too
// often for the hero to keep his swing at the segment before the tail, and the pit's fight outlasted
// its time. The trio also last several blows each, so that their fight lands more than one or two:
// how many land is the start's, and a short fight of few blows left him above four fifths of his
// HP where a long one at a stronger strike took him to an eighth. The champion strikes a little
// below the trio: now that no level-up heals the hero in its yard, the blows it landed at a strike
// of 124 took him to a third of his HP on some starts.
constexpr float k_champion_attack = 114.0f;
constexpr float k_trio_attack = 113.0f;
constexpr float k_mirror_attack = 111.0f;
constexpr float k_coil_attack = 114.5f;
constexpr float k_trio_hp = 125.0f;
constexpr DemoRiposte k_champion_riposte{.reach = 2.5f};
constexpr DemoRiposte k_trio_riposte{.reach = 3.5f, .attack = 14.0f};
// The court's warden hurts only by its aura's touch while it attacks, and at the halls' HP it fell to
// the first blow the hero of 16 landed while it stood open, its aura having barely touched him. It
// lasts two or three such blows now, through a second cycle of attacks, and its touch took him to
// three fifths of his HP on every start tried.
constexpr float k_warden_attack = 114.0f;
constexpr float k_warden_hp = 70.0f;
// The bastion's HP is its type's; its barrages strike above the defence of the hero of 21, so that
// the bursts and meteors that reach him count, a little below what they alone once had to take from
// him now that its riposte adds to them.
constexpr float k_bastion_attack = 120.0f;
// The hero of 21 strikes it from behind while it walks home, and on some starts none of its
// barrages reached him: its first flinch swings round its body, a heavy blow.
constexpr DemoRiposte k_bastion_riposte{.reach = 2.5f, .attack = 50.0f, .push = 1.5f};
// The Brute Hall's pair meet the hero of 15 at their first level. At the halls' HP he felled each in
// two blows, and the blows he landed on one still asleep sent it back to the start of its wake-up:
// they never woke. They last some ten of his blows now, and no blow of his breaks off their wake-up
// or their own blows, which strike above his defence for a tenth of his HP or so.
constexpr float k_brute_hp = 110.0f;
constexpr float k_brute_attack = 119.0f;

// The lane champion stands at its row's first level 2 and meets the hero of 29, whose defence an
// attack at the halls' scale never passes: its blows took a point or none, and it fell to two or
// three of his as it first landed. Its attack, its breath and shots with it, is set for him, a blow
// taking near a quarter of his HP: most fights land one, and four would still leave him standing,
// if barely (at a fifth, the one left him 78 in a hundred). Its HP ends the fight soon after it
// flies, below half of it: with half as much again its flights wore him down on every start. The
// time attack's hero, twenty levels higher, stands above it still.
constexpr float k_lane_champion_attack = 138.0f;
constexpr float k_lane_champion_hp = 150.0f;
// The arena duellist's row serves both its courts. At its second's level 42 it strikes the hero of 28
// for a point or two above his defence a blow, of the many it lands there, and its defence lets him
// fell it well within the court's time, which the blows he takes now stretch. He comes to it with
// the first court's riposte still on him: at two points more of attack, with ripostes that had
// taken near half his HP, its blows left him a twelfth of it on one start and felled him on another. Its
// first court's HP is its type's, which he fells in four or five blows.
constexpr float k_arena_duellist_attack = 38.0f;
constexpr float k_arena_duellist_defence = 46.0f;

// Where the hero may fell the foes one at a time, each before its first blow, and leave unhurt, some
// strike back at their first flinch: the Starting Room's wolf and the Canopy Hall's phantom for
// some of his HP, the Nest Hall's two droppers for a twenty-fifth each, the Strikers' Hall's lunger and
// crawler and the Bandit Hall's caller, spearman and sorcerer, whose blows strike hard, a little
// below their attack, for a twelfth to a twentieth.
constexpr DemoRiposte k_hall_riposte{.reach = 2.5f};
constexpr DemoRiposte k_strikers_riposte{.reach = 2.5f, .attack = -16.0f};
constexpr DemoRiposte k_bandit_riposte{.reach = 2.5f, .attack = -12.0f};

// The kinds of the rooms and the first halls strike harder than the others' 62: the hero the road
// brings to each (his level, the merchant's shield and armour) would otherwise outgrow them, and a
// blow that lands takes him a twentieth or more of his most HP. The Windy Hall's keep 62, whose
// fight already does.
// The five first met keep the script sets and images they always had, 20-24 and 7-11.
constexpr DemoEnemyKind k_kinds[] = {
    {.kind = 3,
     .name = "CAST_SLIME",
     .topic = "A soft creature of the damp rooms.",
     .size = 1.0f,
     .body = 0xFF30A040,
     .skin = 0xFF88D888,
     .mark = FigureMark::horns,
     .level = 1,
     .hp_scale = 50.0f,
     .attack_scale = 80.0f,
     .exp_scale = 50.0f,
     .script_set = 20,
     .images = 7},
    {.kind = 10,
     .name = "CAST_BAT",
     .topic = "It sleeps by day under the eaves.",
     .size = 1.0f,
     .body = 0xFF6030A0,
     .skin = 0xFFA888C8,
     .mark = FigureMark::wings,
     .level = 1,
     .hp_scale = 40.0f,
     .attack_scale = 80.0f,
     .exp_scale = 50.0f,
     .hover = winged_flight(DEMO_BAT_HOVER),
     .script_set = 21,
     .images = 8},
    {.kind = 5,
     .name = "CAST_WOLF",
     .topic = "It hunts in pairs at dusk.",
     .size = 1.5f,
     .body = 0xFF687078,
     .skin = 0xFFA8B0B8,
     .mark = FigureMark::ears,
     .hp_scale = k_room_wolf_hp,
     .attack_scale = k_room_wolf_attack,
     .script_set = 22,
     .images = 9,
     .riposte = k_hall_riposte},
    {.kind = 18,
     .name = "CAST_GOLEM",
     .topic = "Old stone that learned to walk.",
     .size = 2.0f,
     .body = 0xFF806040,
     .skin = 0xFFB09878,
     .mark = FigureMark::horns,
     .level = 3,
     .hp_scale = k_room_golem_hp,
     .attack_scale = k_room_golem_attack,
     .script_set = 23,
     .images = 10},
    {.kind = 21,
     .name = "CAST_TOAD",
     .topic = "It leaps over whatever sits in its way.",
     .size = 1.25f,
     .body = 0xFFA0A020,
     .skin = 0xFFD0D868,
     .mark = FigureMark::ears,
     .hp_scale = k_toad_hp,
     .attack_scale = k_toad_attack,
     .drops = {79, 31, 25},
     .move = k_toad_move,
     .script_set = 24,
     .images = 11},
    {.kind = 7,
     .name = "CAST_SPLITTER",
     .topic = "Strike it hard and there are two.",
     .size = 1.1f,
     .body = 0xFFE070A0,
     .skin = 0xFFF0B0C8,
     .mark = FigureMark::crest,
     .attack_scale = 84.0f,
     .actions = k_splitter_actions},
    {.kind = 9,
     .name = "CAST_JUMPER",
     .topic = "No gap or ledge holds it back.",
     .size = 1.0f,
     .body = 0xFFE08020,
     .skin = 0xFFF0C080,
     .mark = FigureMark::tail,
     .attack_scale = 84.0f,
     .actions = k_jumper_actions},
    {.kind = 16,
     .name = "CAST_DUELIST",
     .topic = "It gives ground, then answers a spell.",
     .size = 1.2f,
     .body = 0xFF4070B0,
     .skin = 0xFF90B0D8,
     .mark = FigureMark::horns,
     .attack_scale = 84.0f,
     .actions = k_duelist_actions},
    {.kind = 8,
     .name = "CAST_ROLLER",
     .topic = "It curls up and spins a wheel of force.",
     .size = 1.3f,
     .body = 0xFF7A5A30,
     .skin = 0xFFB89868,
     .mark = FigureMark::shell,
     .attack_scale = 84.0f,
     .actions = k_roller_actions},
    {.kind = 12,
     .name = "CAST_CHARGER",
     .topic = "Once it charges it cannot turn.",
     .size = 1.6f,
     .body = 0xFFB02020,
     .skin = 0xFFE08070,
     .mark = FigureMark::horns,
     .attack_scale = 84.0f,
     .move = k_charger_move,
     .actions = k_charger_actions},
    {.kind = 20,
     .name = "CAST_RAMMER",
     .topic = "Its rams shake the walls it meets.",
     .size = 1.8f,
     .body = 0xFF505058,
     .skin = 0xFF909098,
     .mark = FigureMark::shell,
     .attack_scale = 84.0f,
     .actions = k_rammer_actions},
    {.kind = 4,
     .name = "CAST_CLINGER",
     .topic = "It waits on the ceiling for the unwary.",
     .size = 1.0f,
     .body = 0xFF302038,
     .skin = 0xFF806890,
     .mark = FigureMark::tail,
     .hp_scale = k_canopy_hp,
     .attack_scale = k_canopy_attack,
     .actions = k_clinger_actions},
    {.kind = 11,
     .name = "CAST_LURKER",
     .topic = "It hides high under the open sky.",
     .size = 1.1f,
     .body = 0xFF50A0E0,
     .skin = 0xFFB0D8F0,
     .mark = FigureMark::wings,
     .hp_scale = k_lurker_hp,
     .attack_scale = k_canopy_attack},
    {.kind = 14,
     .name = "CAST_PHANTOM",
     .topic = "It fades away and comes back beside you.",
     .size = 1.1f,
     .body = 0xFFD8D8E8,
     .skin = 0xFFF0F0FF,
     .mark = FigureMark::crest,
     .hp_scale = k_phantom_hp,
     .attack_scale = k_canopy_attack,
     .riposte = k_hall_riposte},
    {.kind = 23,
     .name = "CAST_DIGGER",
     .topic = "It dives in and out of the floor.",
     .size = 1.0f,
     .body = 0xFFC09030,
     .skin = 0xFFE0C070,
     .mark = FigureMark::ears,
     .hp_scale = k_canopy_hp,
     .attack_scale = k_canopy_attack,
     .actions = k_digger_actions},
    {.kind = 24,
     .name = "CAST_BURROWER",
     .topic = "It travels under the floor and spits.",
     .size = 1.4f,
     .body = 0xFFC8B078,
     .skin = 0xFFE8D8A8,
     .mark = FigureMark::shell,
     .attack_scale = k_canopy_attack,
     .actions = k_burrower_actions},
    {.kind = 54,
     .name = "CAST_BLINKER",
     .topic = "Strike it and it is elsewhere.",
     .size = 1.0f,
     .body = 0xFF8040C0,
     .skin = 0xFFC8A0E8,
     .mark = FigureMark::ears,
     .hp_scale = k_blinker_hp,
     .attack_scale = k_canopy_attack},
    // The circling flyers and dive bombers.
    {.kind = 6,
     .name = "CAST_CIRCLER",
     .topic = "It circles its prey and darts in.",
     .size = 1.0f,
     .body = 0xFF2890A8,
     .skin = 0xFF98D8E8,
     .mark = FigureMark::wings,
     .hover = k_circler_flight},
    {.kind = 17,
     .name = "CAST_BOMBER",
     .topic = "It climbs high and drops onto the floor.",
     .size = 1.3f,
     .body = 0xFF704828,
     .skin = 0xFFC8A070,
     .mark = FigureMark::wings,
     .hover = k_bomber_flight,
     .actions = k_bomber_actions},
    // The shooters, the layers and the hoverers.
    {.kind = 13,
     .name = "CAST_EMBERWISP",
     .topic = "It drifts in flame and burns what it touches.",
     .size = 1.0f,
     .body = 0xFFE05010,
     .skin = 0xFFF8B060,
     .mark = FigureMark::wings,
     .hover = winged_flight(1.5f)},
    {.kind = 15,
     .name = "CAST_FIREHOPPER",
     .topic = "It answers every leap with a burning one.",
     .size = 1.0f,
     .body = 0xFFC03018,
     .skin = 0xFFF09060,
     .mark = FigureMark::tail,
     .actions = k_hopper_actions},
    // The mine layer flies half as high again near the hero: from 1.0 at 1.5 over the floor, where a
    // blade swung from the floor reaches it (a body whose feet float up to 1.7), not just over it.
    {.kind = 19,
     .name = "CAST_MINELAYER",
     .topic = "It roams about you sowing mines.",
     .size = 1.2f,
     .body = 0xFF485038,
     .skin = 0xFF98A080,
     .mark = FigureMark::wings,
     .hover = winged_flight(1.0f)},
    {.kind = 22,
     .name = "CAST_FOUNTAIN",
     .topic = "It never moves, but its spray falls all round.",
     .size = 1.4f,
     .body = 0xFF2060B0,
     .skin = 0xFF80B8F0,
     .mark = FigureMark::crest,
     .actions = k_fountain_actions},
    {.kind = 25,
     .name = "CAST_NESTER",
     .topic = "Its eggs hatch where they land.",
     .size = k_nester_size,
     .body = 0xFF907040,
     .skin = 0xFFE0D0A0,
     .mark = FigureMark::wings,
     .hp_scale = k_nester_hp,
     .attack_scale = 76.0f,
     .hover = winged_flight(3.0f),
     .actions = k_layer_actions},
    {.kind = 26,
     .name = "CAST_DROPPER",
     .topic = "It lets slow shots fall on those below.",
     .size = 1.0f,
     .body = 0xFF408060,
     .skin = 0xFFA0D0B0,
     .mark = FigureMark::wings,
     .attack_scale = k_nest_dropper_attack,
     .hover = winged_flight(1.0f),
     .actions = k_dropper_actions,
     .riposte = k_hall_riposte},
    {.kind = 27,
     .name = "CAST_KEEPER",
     .topic = "It keeps its distance, untouchable at first.",
     .size = 1.1f,
     .body = 0xFF606090,
     .skin = 0xFFB0B0E0,
     .mark = FigureMark::wings,
     .attack_scale = 76.0f,
     .hover = winged_flight(2.0f)},
    {.kind = 31,
     .name = "CAST_DRIPPER",
     .topic = "It hangs low and rises to strike from above.",
     .size = 0.9f,
     .body = 0xFF30A0A0,
     .skin = 0xFF98E0E0,
     .mark = FigureMark::wings,
     .attack_scale = k_nest_dropper_attack,
     .hover = winged_flight(1.0f),
     .actions = k_dropper_actions,
     .riposte = k_hall_riposte},
    {.kind = 33,
     .name = "CAST_DIVER",
     .topic = "It circles high and dives on the bold.",
     .size = 1.2f,
     .body = 0xFF905020,
     .skin = 0xFFE0B088,
     .mark = FigureMark::wings,
     .attack_scale = 76.0f,
     .hover = k_diver_flight,
     .actions = k_diver_actions},
    {.kind = 55,
     .name = "CAST_POUNCER",
     .topic = "It floats above you and sinks onto you.",
     .size = 1.2f,
     .body = 0xFF703070,
     .skin = 0xFFD098D0,
     .mark = FigureMark::wings,
     .attack_scale = 76.0f,
     .hover = winged_flight(2.5f),
     .actions = k_pouncer_actions},
    // The turrets and shooters.
    {.kind = 28,
     .name = "CAST_TWINSHOT",
     .topic = "It fires from both hands, then crouches to reload.",
     .size = 1.2f,
     .body = 0xFF6A6A7A,
     .skin = 0xFFB8B8C8,
     .mark = FigureMark::horns,
     .attack_scale = k_turret_hall_attack,
     .actions = k_twin_shooter_actions},
    {.kind = 40,
     .name = "CAST_ARCHER",
     .topic = "It hops out of reach and looses homing arrows.",
     .size = 1.0f,
     .body = 0xFF3A7A3A,
     .skin = 0xFFA8D8A0,
     .mark = FigureMark::ears,
     .attack_scale = k_turret_hall_attack,
     .actions = k_archer_actions},
    {.kind = 53,
     .name = "CAST_TIMER",
     .topic = "Every two seconds it bursts, whoever is near.",
     .size = 1.3f,
     .body = 0xFF8A7A50,
     .skin = 0xFFD8C890,
     .mark = FigureMark::crest,
     .actions = k_timed_turret_actions},
    {.kind = 57,
     .name = "CAST_CANNON",
     .topic = "It looks one way only, and fires at what comes near.",
     .size = 1.4f,
     .body = 0xFF404048,
     .skin = 0xFF8888A0,
     .mark = FigureMark::shell,
     .attack_scale = k_turret_hall_attack,
     .actions = k_cannon_actions},
    // The touch bodies.
    {.kind = 29,
     .name = "CAST_ARMADILLO",
     .topic = "Rolled up, only a plunge cracks its armour.",
     .size = 1.2f,
     .body = 0xFF907060,
     .skin = 0xFFD0B0A0,
     .mark = FigureMark::shell,
     .attack_scale = k_armadillo_attack,
     .actions = k_roll_actions},
    {.kind = 49,
     .name = "CAST_FLOATER",
     .topic = "It drifts into whoever stands in its way.",
     .size = 1.0f,
     .body = 0xFFB060B0,
     .skin = 0xFFE8B8E8,
     .mark = FigureMark::wings,
     .attack_scale = k_turret_hall_attack,
     .actions = k_roll_actions},
    {.kind = 58,
     .name = "CAST_BRAWLER",
     .topic = "It barges in with all its weight.",
     .size = 1.5f,
     .body = 0xFF805030,
     .skin = 0xFFC89870,
     .mark = FigureMark::horns,
     .attack_scale = k_turret_hall_attack,
     .actions = k_brawler_actions},
    // The walking strikers.
    // Its row is also the guarded sentinel's (the set-up's shared rows): a light body, so that a
    // hero of the Sentinel Hall, whose every blow the sentinel's open guard brings down to 1, fells
    // it within the hall's time.
    {.kind = 30,
     .name = "CAST_STEPHOPPER",
     .topic = "It hops up to whatever level you stand on.",
     .size = 1.0f,
     .body = 0xFF50A070,
     .skin = 0xFFA0E0B8,
     .mark = FigureMark::ears,
     .hp_scale = 7.0f,
     .attack_scale = 80.0f},
    {.kind = 38,
     .name = "CAST_LUNGER",
     .topic = "It backs off, then lunges from afar.",
     .size = 1.1f,
     .body = 0xFFA05030,
     .skin = 0xFFE0A080,
     .mark = FigureMark::tail,
     .attack_scale = k_strikers_attack,
     .riposte = k_strikers_riposte},
    {.kind = 39,
     .name = "CAST_CRAWLER",
     .topic = "It leaves slime wherever it crawls.",
     .size = 1.0f,
     .body = 0xFF40A040,
     .skin = 0xFFA8E0A0,
     .mark = FigureMark::shell,
     .attack_scale = k_strikers_attack,
     .riposte = k_strikers_riposte},
    {.kind = 41,
     .name = "CAST_ROARER",
     .topic = "It roars, strikes three times and finishes hard.",
     .size = 1.5f,
     .body = 0xFF903030,
     .skin = 0xFFE08888,
     .mark = FigureMark::horns,
     .attack_scale = k_strikers_attack,
     .actions = k_triple_striker_actions},
    {.kind = 45,
     .name = "CAST_LEAPER",
     .topic = "Its second blow comes down from a leap.",
     .size = 1.3f,
     .body = 0xFF706050,
     .skin = 0xFFC0B0A0,
     .mark = FigureMark::ears,
     .attack_scale = k_strikers_attack,
     .actions = k_leaper_actions},
    {.kind = 46,
     .name = "CAST_BREATHER",
     .topic = "It breathes a cone of fire.",
     .size = 1.4f,
     .body = 0xFFC04010,
     .skin = 0xFFF0A060,
     .mark = FigureMark::crest,
     .attack_scale = k_strikers_attack,
     .actions = k_breather_actions},
    {.kind = 47,
     .name = "CAST_STALKER",
     .topic = "It hunts your companions before you.",
     .size = 1.1f,
     .body = 0xFF505070,
     .skin = 0xFFA0A0C8,
     .mark = FigureMark::tail,
     .attack_scale = k_powder_walker_attack},
    {.kind = 50,
     .name = "CAST_HOPWALKER",
     .topic = "Its every hop can hurt.",
     .size = 1.0f,
     .body = 0xFF70A030,
     .skin = 0xFFC0E080,
     .mark = FigureMark::ears,
     .attack_scale = k_powder_walker_attack,
     .actions = k_hopping_walker_actions},
    {.kind = 52,
     .name = "CAST_DOGGED",
     .topic = "In a locked fight it never gives up.",
     .size = 1.2f,
     .body = 0xFF605040,
     .skin = 0xFFB0A090,
     .mark = FigureMark::horns,
     .attack_scale = k_powder_walker_attack},
    // The fuse bomb, the shell walker it sheds its shell into, and the wall bouncer.
    {.kind = 32,
     .name = "CAST_FUSEBOMB",
     .topic = "It lights its fuse beside you and runs in.",
     .size = 0.9f,
     .body = 0xFF303030,
     .skin = 0xFFE0A040,
     .mark = FigureMark::crest,
     .actions = k_bomb_actions},
    {.kind = 34,
     .name = "CAST_CARAPACE",
     .topic = "It hardens as it strikes; struck, it takes wing.",
     .size = 1.2f,
     .body = 0xFF6A5030,
     .skin = 0xFFC8A878,
     .mark = FigureMark::shell,
     .attack_scale = 66.0f,
     .actions = k_shell_walker_actions,
     .foot_height = k_standing_foot},
    {.kind = 48,
     .name = "CAST_BOUNCER",
     .topic = "It walks straight on and climbs what it meets.",
     .size = 1.0f,
     .body = 0xFF2080A0,
     .skin = 0xFF90D0E8,
     .mark = FigureMark::shell,
     .hp_scale = k_bouncer_hp,
     .attack_scale = k_bouncer_attack,
     .move = k_bouncer_move},
    // The leapers; the gap jumper walks by the jumper's movement row, its own row holding its level.
    {.kind = 36,
     .name = "CAST_SPRINGER",
     .topic = "It leaps at you, then circles, waiting for an opening.",
     .size = 1.1f,
     .body = 0xFF30A0A0,
     .skin = 0xFF98E0E0,
     .mark = FigureMark::crest,
     .attack_scale = 70.0f,
     .actions = k_duel_leaper_actions.data()},
    {.kind = 56,
     .name = "CAST_GAPJUMPER",
     .topic = "It clears gaps and ledges, and jumps out of a spell's way.",
     .size = 1.0f,
     .body = 0xFFD0A020,
     .skin = 0xFFF0E090,
     .mark = FigureMark::ears,
     .attack_scale = 70.0f,
     .actions = k_gap_jumper_actions},
    // The duelists of the Duel Hall.
    {.kind = 35,
     .name = "CAST_GUARDIAN",
     .topic = "It weathers your blows, then answers them.",
     .size = 1.2f,
     .body = 0xFF505A78,
     .skin = 0xFFA8B0D0,
     .mark = FigureMark::shell,
     .attack_scale = 70.0f,
     .actions = k_guard_actions},
    {.kind = 37,
     .name = "CAST_PARRIER",
     .topic = "It waits, walks in and turns spells aside.",
     .size = 1.1f,
     .body = 0xFF2F6A60,
     .skin = 0xFF90D0C0,
     .mark = FigureMark::crest,
     .attack_scale = 70.0f,
     .actions = k_parrier_actions},
    {.kind = 42,
     .name = "CAST_RETALIATOR",
     .topic = "Every blow it takes, it gives back.",
     .size = 1.3f,
     .body = 0xFF8A4020,
     .skin = 0xFFE0A070,
     .mark = FigureMark::horns,
     .attack_scale = 70.0f,
     .actions = k_retaliator_actions},
    {.kind = 59,
     .name = "CAST_SWORDSMAN",
     .topic = "It steps away, and meets a spell with its blade.",
     .size = 1.1f,
     .body = 0xFF303A6A,
     .skin = 0xFF98A8E0,
     .mark = FigureMark::tail,
     .attack_scale = 70.0f,
     .actions = k_swordsman_actions.data()},
    // The posted guards and the reviving walker and wraith of the Guard Court.
    {.kind = 51,
     .name = "CAST_SENTRY",
     .topic = "It keeps its post, whatever happens.",
     .size = 1.2f,
     .body = 0xFF6A6040,
     .skin = 0xFFC8C098,
     .mark = FigureMark::horns,
     .hp_scale = k_sentry_hp,
     .attack_scale = k_sentry_attack,
     .move = k_guard_move,
     .riposte = k_hall_riposte},
    {.kind = 43,
     .name = "CAST_REVENANT",
     .topic = "Struck down, it rises again.",
     .size = 1.1f,
     .body = 0xFF4A5A4A,
     .skin = 0xFFA0B8A0,
     .mark = FigureMark::ears,
     .actions = k_reviving_walker_actions.data()},
    {.kind = 44,
     .name = "CAST_WRAITH",
     .topic = "A pale shade that fades at rest and will not stay down.",
     .size = 1.1f,
     .body = 0xFFD8E0E8,
     .skin = 0xFFF4F8FF,
     .mark = FigureMark::wings,
     .actions = k_wraith_actions.data()},
    // The companion's figure (its rule's cast, never placed; the companion itself is cast 86),
    // the blink leapers, the action readers and their arena champion, the swooper, the caller, the
    // pouncing striker, the standing strikers and the thief. The blink leapers loose a shot at each
    // step of their marks, as the archer does; the rare blink leaper binds script set 173.
    {.kind = 72,
     .name = "CAST_FOLLOWER",
     .topic = "It walks beside the one it follows.",
     .size = 1.0f,
     .body = 0xFF3A6A3A,
     .skin = 0xFFE8C8A0,
     .mark = FigureMark::ears},
    {.kind = 73,
     .name = "CAST_SHIMMER",
     .topic = "It leaps away, fades, and comes back beside you.",
     .size = 1.0f,
     .body = 0xFF5A3A8A,
     .skin = 0xFFC0A8E8,
     .mark = FigureMark::ears,
     .attack_scale = k_blink_leaper_attack,
     .actions = k_archer_actions},
    {.kind = 81,
     .name = "CAST_GLIMMER",
     .topic = "A rarer blink leaper whose shots never let go.",
     .size = 1.0f,
     .body = 0xFF8A3A6A,
     .skin = 0xFFE8A8C8,
     .mark = FigureMark::ears,
     .hp_scale = k_glimmer_hp,
     .attack_scale = k_blink_leaper_attack,
     .script_set = 173,
     .actions = k_archer_actions},
    {.kind = 74,
     .name = "CAST_READER",
     .topic = "It reads your every move and answers it.",
     .size = 1.2f,
     .body = 0xFF2A4A6A,
     .skin = 0xFF98B8D8,
     .mark = FigureMark::crest,
     .actions = k_reader_actions.data()},
    {.kind = 83,
     .name = "CAST_CHAMPION",
     .topic = "The yard's champion: it enrages and rings its landings with fire.",
     .size = 1.5f,
     .body = 0xFF8A6A20,
     .skin = 0xFFF0D070,
     .mark = FigureMark::crest,
     .attack_scale = k_champion_attack,
     .actions = k_reader_actions.data(),
     .riposte = k_champion_riposte},
    {.kind = 75,
     .name = "CAST_SWOOPER",
     .topic = "It strikes on foot, then sweeps you from the air.",
     .size = 1.2f,
     .body = 0xFF2A7A8A,
     .skin = 0xFFA0E0F0,
     .mark = FigureMark::wings,
     .hp_scale = k_bandit_hp,
     .attack_scale = k_bandit_attack,
     .hover = winged_flight(1.5f),
     .actions = k_swooper_actions},
    {.kind = 76,
     .name = "CAST_CALLER",
     .topic = "Its spell brings fire down from above, even after it falls.",
     .size = 1.1f,
     .body = 0xFF6A2A2A,
     .skin = 0xFFE09090,
     .mark = FigureMark::horns,
     .hp_scale = k_bandit_hp,
     .attack_scale = k_bandit_attack,
     .actions = k_caller_actions,
     .riposte = k_bandit_riposte},
    {.kind = 77,
     .name = "CAST_LEAPSTRIKE",
     .topic = "It pounces when you jump.",
     .size = 1.1f,
     .body = 0xFF6A6A2A,
     .skin = 0xFFD8D890,
     .mark = FigureMark::tail,
     .actions = k_pouncing_striker_actions},
    {.kind = 79,
     .name = "CAST_SPEARMAN",
     .topic = "It never steps closer: its spear reaches you.",
     .size = 1.2f,
     .body = 0xFF4A4A4A,
     .skin = 0xFFB0B0B0,
     .mark = FigureMark::horns,
     .hp_scale = k_bandit_hp,
     .attack_scale = k_bandit_attack,
     .actions = k_spear_actions,
     .riposte = k_bandit_riposte},
    {.kind = 82,
     .name = "CAST_SORCERER",
     .topic = "It stands its ground and strikes from afar.",
     .size = 1.2f,
     .body = 0xFF3A2A6A,
     .skin = 0xFFB8A8F0,
     .mark = FigureMark::crest,
     .hp_scale = k_bandit_hp,
     .attack_scale = k_bandit_attack,
     .actions = k_sorcerer_actions,
     .riposte = k_bandit_riposte},
    {.kind = 80,
     .name = "CAST_THIEF",
     .topic = "It knocks you down and runs off with your gold.",
     .size = 1.0f,
     .body = 0xFF4A3A2A,
     .skin = 0xFFC8B098,
     .mark = FigureMark::tail,
     .hp_scale = k_bandit_hp,
     .attack_scale = k_bandit_attack,
     .actions = k_thief_actions},
    // The sky trio, three of one figure in three colours, flying about 3 up; the court's warden and
    // the mirror mage, sealed until their fights open; the waking brute.
    {.kind = 60,
     .name = "CAST_STORMWING",
     .topic = "The trio's first: it rises and falls in turn with the others.",
     .size = 1.3f,
     .body = 0xFF3A5A9A,
     .skin = 0xFFB0C8F0,
     .mark = FigureMark::wings,
     .hp_scale = k_trio_hp,
     .attack_scale = k_trio_attack,
     .hover = winged_flight(3.0f),
     .actions = k_trio_first_actions.data(),
     .riposte = k_trio_riposte},
    {.kind = 61,
     .name = "CAST_FROSTWING",
     .topic = "The trio's second: its fans of shots seek you out.",
     .size = 1.3f,
     .body = 0xFF3A8A8A,
     .skin = 0xFFB0F0F0,
     .mark = FigureMark::wings,
     .hp_scale = k_trio_hp,
     .attack_scale = k_trio_attack,
     .hover = winged_flight(3.0f),
     .actions = k_trio_second_actions.data(),
     .riposte = k_trio_riposte},
    {.kind = 62,
     .name = "CAST_EMBERWING",
     .topic = "The trio's third: alone, it climbs and dives onto the arena.",
     .size = 1.3f,
     .body = 0xFF9A4A3A,
     .skin = 0xFFF0C0B0,
     .mark = FigureMark::wings,
     .hp_scale = k_trio_hp,
     .attack_scale = k_trio_attack,
     .hover = winged_flight(3.0f),
     .actions = k_trio_third_actions.data(),
     .riposte = k_trio_riposte},
    {.kind = 63,
     .name = "CAST_WARDEN",
     .topic = "It guards every blow while its aura burns, then opens or vanishes.",
     .size = 1.5f,
     .body = 0xFF5A5A2A,
     .skin = 0xFFE0E0A0,
     .mark = FigureMark::horns,
     .hp_scale = k_warden_hp,
     .attack_scale = k_warden_attack,
     .actions = k_sealed_strikes},
    {.kind = 71,
     .name = "CAST_MIRRORMAGE",
     .topic = "It vanishes and comes back on its ring among images of itself.",
     .size = 1.2f,
     .body = 0xFF5A2A7A,
     .skin = 0xFFD8B0F0,
     .mark = FigureMark::crest,
     .attack_scale = k_mirror_attack,
     .actions = k_mirror_actions.data()},
    {.kind = 78,
     .name = "CAST_BRUTE",
     .topic = "Slow to wake; then it charges, strikes again and again, and leaps.",
     .size = 1.8f,
     .body = 0xFF6A4A3A,
     .skin = 0xFFC8A890,
     .mark = FigureMark::horns,
     .hp_scale = k_brute_hp,
     .attack_scale = k_brute_attack,
     .actions = k_brute_actions},
    // The three mid-bosses of the Burrow Pit, the Stamp Hall and the Bulwark Hall: the burrower's head,
    // flying 4 up over its floor, and its segments and tail 1 up; the element-shifting brute; the
    // barrage guardian behind its shield.
    {.kind = 64,
     .name = "CAST_DUNECOIL",
     .topic = "A horned coil of the sands: only its weakest plate can be hurt.",
     .size = 2.2f,
     .body = 0xFFC8A860,
     .skin = 0xFFE8D098,
     .mark = FigureMark::horns,
     .attack_scale = k_coil_attack,
     .hover = winged_flight(4.0f),
     .actions = k_coil_head_actions.data()},
    {.kind = 65,
     .name = "CAST_COILPLATE",
     .topic = "A plate of the coil's body; it burns while the coil rages.",
     .size = 1.6f,
     .body = 0xFFA88848,
     .skin = 0xFFC8B078,
     .mark = FigureMark::shell,
     .hover = winged_flight(1.0f),
     .actions = k_coil_pose},
    {.kind = 66,
     .name = "CAST_COILTAIL",
     .topic = "The coil's tapering tail.",
     .size = 1.1f,
     .body = 0xFFA88848,
     .skin = 0xFFC8B078,
     .mark = FigureMark::tail,
     .hover = winged_flight(1.0f),
     .actions = k_coil_pose},
    {.kind = 67,
     .name = "CAST_SHIFTSTONE",
     .topic = "A squat stone with a gem: each stamp moves its weakness on.",
     .size = 1.8f,
     .body = 0xFF6A6A60,
     .skin = 0xFF40C0A0,
     .mark = FigureMark::crest,
     .actions = k_shiftstone_actions,
     .foot_height = k_midboss_foot_height},
    {.kind = 68,
     .name = "CAST_BASTION",
     .topic = "It stands behind its shield and answers with barrages.",
     .size = 1.8f,
     .body = 0xFF46607A,
     .skin = 0xFFA8C0D8,
     .mark = FigureMark::shell,
     .attack_scale = k_bastion_attack,
     .actions = k_bastion_actions,
     .riposte = k_bastion_riposte,
     .foot_height = k_midboss_foot_height},
    // The last three: the arena duellist of the two courts, a person until its fight opens, whose
    // fight's levels (13 and 42) the think gives and whose HP its type fixes; the lane champion; the
    // sentinel, whose cast's set-up makes it (its level and HP are the step hopper's row's, its
    // movement the brute's).
    {.kind = 69,
     .name = "CAST_ARENADUEL",
     .display_name = "Arena Duellist",
     .topic = "It guards, counters and, badly hurt, fades away and fires.",
     .size = 1.0f,
     .body = 0xFFA01828,
     .skin = 0xFFF0C8B0,
     .mark = FigureMark::blade,
     .level = 13,
     .hp_scale = 50.0f,
     .attack_scale = k_arena_duellist_attack,
     .defence_scale = k_arena_duellist_defence,
     .move = k_duellist_move,
     .actions = k_arena_duellist_actions},
    {.kind = 70,
     .name = "CAST_LANECHAMP",
     .display_name = "Lane Champion",
     .topic = "It keeps to its lane, breathes fire and calls runners.",
     .size = 1.7f,
     .body = 0xFFC89A20,
     .skin = 0xFFF0E0A0,
     .mark = FigureMark::crest,
     .level = 2,
     .hp_scale = k_lane_champion_hp,
     .attack_scale = k_lane_champion_attack,
     .move = k_champion_move,
     .hover = k_champion_hover,
     .actions = k_lane_champion_actions},
    {.kind = 84,
     .name = "CAST_SENTINEL",
     .display_name = "Sentinel",
     .topic = "Unhurt while others stand; alone, it calls its escorts.",
     .size = 1.6f,
     .body = 0xFF3A1A5A,
     .skin = 0xFFB090D8,
     .mark = FigureMark::eye,
     .actions = k_sentinel_actions,
     .foot_height = k_standing_foot,
     .set_up_enemy = true},
};

} // namespace

std::span<const DemoEnemyKind> demo_enemy_kinds()
{
    return k_kinds;
}

const DemoEnemyKind& demo_enemy_kind(int kind)
{
    const auto* row = std::ranges::find(k_kinds, kind, &DemoEnemyKind::kind);
    if (row == std::end(k_kinds))
        throw std::out_of_range("the demo has no enemy of kind " + std::to_string(kind));
    return *row;
}

int demo_enemy_row_count()
{
    int last = 0;
    for (const DemoEnemyKind& kind : k_kinds)
        if (!kind.set_up_enemy) last = std::max(last, kind.kind);
    return last - 3 + 1;
}
