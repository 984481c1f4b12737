#include "lib/demo_sprites.h"

#include "lib/aia_writer.h"
#include "lib/art_shapes.h"
#include "lib/demo_effects.h"
#include "lib/demo_enemies.h"
#include "lib/demo_game_data.h"
#include "lib/demo_scenes.h"
#include "lib/demo_trails.h"
#include "lib/packed_writer.h"
#include "lib/script_assembler.h"
#include "lib/sound_table_writer.h"
#include "lib/wav_writer.h"
#include "object/actor/go_actor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <numeric>
#include <span>
#include <string>
#include <utility>

namespace {

constexpr std::uint16_t k_canvas_width = 32;
constexpr std::uint16_t k_canvas_height = 48;
constexpr std::uint32_t k_directions = 8;

// Animation keys of the figure: 0 stand (the default), 1 walk, 2 run, 3 jump and fall, 4 the swing
// (its blade sweeping across the front), 5 the cast (arms raised under a glowing orb), 6 hurt (a
// flinch, a stagger and down on the floor).
constexpr std::uint32_t k_jump_key = 3;
constexpr std::uint32_t k_swing_key = 4;
constexpr std::uint32_t k_cast_key = 5;
constexpr std::uint32_t k_hurt_key = 6;
constexpr std::uint32_t k_swing_frames = 4;
constexpr std::uint32_t k_hurt_down_frame = 2;

enum class Pose : std::uint8_t { upright, swing, cast, hurt };

struct Animation {
    std::uint32_t key;
    std::uint32_t frames;
    float stride; // how far the legs swing
    Pose pose;
};
constexpr Animation k_animations[] = {{0, 2, 0.0f, Pose::upright},
                                      {1, 4, 3.0f, Pose::upright},
                                      {2, 4, 5.0f, Pose::upright},
                                      {3, 2, 2.0f, Pose::upright},
                                      {k_swing_key, k_swing_frames, 0.0f, Pose::swing},
                                      {k_cast_key, 2, 0.0f, Pose::cast},
                                      {k_hurt_key, 3, 0.0f, Pose::hurt}};

// A script action's first line: its id and its priority.
std::string action_line(std::int32_t action, int priority)
{
    return "action " + std::to_string(action) + " " + std::to_string(priority) + "\n";
}

// Walk, run and stand. Walking, running and standing move at their full scale: steering moves an
// actor, and changes its walk, only in an action that moves. On foot the hero may attack, jump,
// turn and queue a press (switches 0, 1, 3 and 4).
constexpr const char* k_figure_on_foot = R"(action 0 1
call FUNCID_MOVE_SCALE 1.0
call FUNCID_SWITCH01 1
call FUNCID_SWITCH3 1
call FUNCID_SWITCH4 1
loop: call FUNCID_SET_ANIM 1 0
call FUNCID_WAIT 6
call FUNCID_SET_ANIM 1 1
call FUNCID_FOOTSTEP 0
call FUNCID_WAIT 6
call FUNCID_SET_ANIM 1 2
call FUNCID_WAIT 6
call FUNCID_SET_ANIM 1 3
call FUNCID_FOOTSTEP 0
call FUNCID_WAIT 6
SCRIPT_OP_JUMP @loop
action 1 1
call FUNCID_MOVE_SCALE 1.0
call FUNCID_SWITCH01 1
call FUNCID_SWITCH3 1
call FUNCID_SWITCH4 1
loop: call FUNCID_SET_ANIM 2 0
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 2 1
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 2 2
call FUNCID_WAIT 4
call FUNCID_SET_ANIM 2 3
call FUNCID_WAIT 4
SCRIPT_OP_JUMP @loop
action 2 1
call FUNCID_MOVE_SCALE 1.0
call FUNCID_SWITCH01 1
call FUNCID_SWITCH3 1
call FUNCID_SWITCH4 1
loop: call FUNCID_SET_ANIM 0 0
call FUNCID_WAIT 30
call FUNCID_SET_ANIM 0 1
call FUNCID_WAIT 30
SCRIPT_OP_JUMP @loop
)";

// The dash run: the run's steps at a quicker beat.
constexpr const char* k_dash_run_body = R"(call FUNCID_MOVE_SCALE 1.0
call FUNCID_SWITCH01 1
call FUNCID_SWITCH3 1
call FUNCID_SWITCH4 1
loop: call FUNCID_SET_ANIM 2 0
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 2 1
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 2 2
call FUNCID_WAIT 3
call FUNCID_SET_ANIM 2 3
call FUNCID_WAIT 3
SCRIPT_OP_JUMP @loop
)";

// The jump crouches for its take-off frames up to mark 2, flies, lands at mark 3 and stands again;
// all the while it may attack, and in the air it may turn and jump once more.
constexpr const char* k_figure_jump_crouch = R"(action 3 2
call FUNCID_MOVE_SCALE 1.0
call FUNCID_SWITCH01 1
call FUNCID_SWITCH1 0
call FUNCID_SWITCH3 1
call FUNCID_SWITCH4 1
)";
constexpr const char* k_figure_jump_flight = R"(call FUNCID_MARK 2
call FUNCID_SWITCH1 1
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 20
call FUNCID_MARK 3
call FUNCID_SWITCH1 0
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 4
call FUNCID_GOTO_ACTION 2
)";

// The defeat, for the hero and the enemies alike: down, no longer hit, and it stays down.
constexpr const char* k_defeat_action = R"(action 5 9
call FUNCID_SET_ANIM 3 1
call FUNCID_NO_HIT 1
call FUNCID_MARK 1
down: call FUNCID_WAIT 60
SCRIPT_OP_JUMP @down
)";

std::string show_frame(std::uint32_t key, std::uint32_t frame, int ticks)
{
    return "call FUNCID_SET_ANIM " + std::to_string(key) + " " + std::to_string(frame) +
           "\ncall FUNCID_WAIT " + std::to_string(ticks) + "\n";
}

// Walk, run, stand, the dash run and the jump.
std::string figure_moves()
{
    return k_figure_on_foot + action_line(PLAYER_ACTION_DASH_RUN, 1) + k_dash_run_body +
           k_figure_jump_crouch + show_frame(k_jump_key, 0, DEMO_HERO_TAKE_OFF_TICKS) + k_figure_jump_flight;
}

// The combo's and the air's swings leave a trail along a segment of the demo's first curve, each
// swing of a combo its own; it strikes with the swing's attack id, so a foe it meets is hit once.
std::string sword_trail(int action)
{
    if (action > PLAYER_ACTION_AIR_SWING) return "";
    const int segment = (action - PLAYER_ACTION_SWING_FIRST) % static_cast<int>(DEMO_TRAIL_SEGMENTS);
    return "call FUNCID_SWORD_TRAIL " + std::to_string(PLAYER_ACTION_SWING_FIRST + segment) +
           " 0 0 0 0 0 0.0 1.0 0 15\n";
}

// The plunge drives the blade down: a heavy sphere below the hero strikes until it lands, then it
// rises and stands again.
constexpr const char* k_plunge_body = R"(call FUNCID_ATTACK 0 0.9 0.0 0 -0.2 0.6 600 20 0 2 0 0.0 1.0
call FUNCID_SET_ANIM 4 3
fall: call FUNCID_WAIT 1
call FUNCID_REG_ONGROUND
SCRIPT_OP_JEQ @fall
call FUNCID_ATTACK 0 0.9 0.0 0 -0.2 0.6 0 0 0 2 0 0.0 1.0
call FUNCID_SWITCH2 1
call FUNCID_MARK 1
call FUNCID_SET_ANIM 4 0
call FUNCID_WAIT 10
call FUNCID_GOTO_ACTION 2
)";

// The magic type (0-2) the action casts, plain or charged; -1 for an action that casts nothing.
int cast_type(int action)
{
    for (int type = 0; type < static_cast<int>(std::size(PLAYER_CAST_ACTIONS)); ++type)
        if (player_action_casts(action, type)) return type;
    return -1;
}

// A cast starts the demo's effect of its magic type at the hero.
std::string cast_effect(int type)
{
    return "call FUNCID_EFFECT " + std::to_string(DEMO_CAST_EFFECTS[type]) +
           " 0.0 0.0 0.0 1.0 0 0 0 0.0 1.0\n";
}

// What each cast throws: the fire wave (type 2), the swirl (type 1, plain and charged), the homing
// bolt (type 0), the ground ribbon sweep (type 2 charged) and the bouncing bolt with its light
// (type 0 charged).
std::string hero_cast_attack(int action)
{
    switch (action) {
    case PLAYER_ACTION_CAST_2:
        return "call FUNCID_SPAWN_XX 1 1.0 0.0 1.0 6 " + std::to_string(DEMO_EFFECT_FLAME_PUFF) + " 0.15 5\n";
    case PLAYER_ACTION_CAST_0:
        return "call FUNCID_SHOT 2 20 1.0 0.8 0.0 0.0 0.0 0.0 0.3 0.0 0.0 0.0 1.0 0 0 2 8.0 0.0 4.0 90.0 "
               "0.0\n";
    case PLAYER_ACTION_CHARGED_CAST_2:
        return "call FUNCID_SPAWN_XX 2 0.0 0.0 1 1 0\n";
    case PLAYER_ACTION_CHARGED_CAST_0:
        return "call FUNCID_SHOT 1 21 1.0 0.8 0.0 0.0 0.0 0.0 0.25 0.0 0.0 0.0 1.0 0 0 0 0.0 1.0 0.0 0.0 "
               "0.0\n";
    default:
        return "call FUNCID_SPAWN_XX 3\n";
    }
}

constexpr int k_swing_frame_ticks[] = {2, 3, 3};
static_assert(std::accumulate(std::begin(k_swing_frame_ticks), std::end(k_swing_frame_ticks), 0) ==
              DEMO_HERO_SWING_TICKS);

// The swings of the combos and the air and the lunge, of the jump's priority: a sphere
// of 0.9 stands 0.8 ahead for 6 ticks while the blade sweeps; a press during the swing waits for
// the next one, which may start at the swing's end mark. The casts raise their orb, flash their
// magic type's sparks about the hero and throw their attack.
std::string hero_attacks()
{
    std::string text;
    for (int action = PLAYER_ACTION_FIRST; action <= PLAYER_ACTION_LAST; ++action) {
        if (action == PLAYER_ACTION_DASH_RUN || action == PLAYER_ACTION_PLUNGE) continue; // the plunge below
        const int type = cast_type(action);
        const bool cast = type >= 0;
        text += action_line(action, 2) + "call FUNCID_SWITCH4 1\n";
        if (cast)
            text += cast_effect(type) + hero_cast_attack(action) + show_frame(k_cast_key, 0, 4) +
                    show_frame(k_cast_key, 1, 4);
        else
            text += "call FUNCID_ATTACK 0 0.9 0.8 0 0.8 0.5 6 20 0 0 0 0.0 1.0\n" + sword_trail(action) +
                    show_frame(k_swing_key, 0, k_swing_frame_ticks[0]) +
                    show_frame(k_swing_key, 1, k_swing_frame_ticks[1]) +
                    show_frame(k_swing_key, 2, k_swing_frame_ticks[2]);
        text += "call FUNCID_SWITCH2 1\ncall FUNCID_MARK 1\n" +
                (cast ? show_frame(k_cast_key, 1, 8)
                      : show_frame(k_swing_key, k_swing_frames - 1, DEMO_HERO_SWING_END_TICKS)) +
                "call FUNCID_GOTO_ACTION 2\n";
    }
    return text + action_line(PLAYER_ACTION_PLUNGE, 2) + k_plunge_body;
}

// A hurt flinches, a heavy hurt staggers longer and a knock-down lies on the floor out of reach
// of blows before the hero stands again; each above the swings' priority, so that a swing does
// not cut it short, and below the defeat's.
std::string hero_reactions()
{
    const struct {
        int action;
        std::uint32_t frame;
        int ticks;
    } reactions[] = {{4, 0, 10}, {11, 1, 20}, {9, k_hurt_down_frame, 40}};
    std::string text;
    for (const auto& reaction : reactions)
        text += action_line(reaction.action, 3) +
                (reaction.frame == k_hurt_down_frame ? "call FUNCID_NO_HIT 1\n" : "") +
                show_frame(k_hurt_key, reaction.frame, reaction.ticks) + "call FUNCID_GOTO_ACTION 2\n";
    return text;
}

// The flinch; with a riposte, the first (local 11 marks it, past the locals an action clears) strikes
// back after 6 ticks and holds its blow for 10.
std::string flinch_action(const DemoRiposte& riposte)
{
    const std::string start = "action 4 5\ncall FUNCID_SET_ANIM 3 1\n";
    const std::string flinch = "call FUNCID_WAIT 20\ncall FUNCID_GOTO_ACTION 2\n";
    if (riposte.reach <= 0.0f) return start + flinch;
    char blow[128];
    std::snprintf(blow, sizeof blow, "call FUNCID_ATTACK 0 %.1f 0.0 0.0 0.4 0.0 10 20 0 1 0 %.1f %.1f\n",
                  riposte.reach, riposte.attack, riposte.push);
    return start + "call FUNCID_LOCAL_EQINT 11 0\nSCRIPT_OP_JNE @riposte\n" + flinch +
           "riposte: call FUNCID_LOCAL_SETINT 11 1\ncall FUNCID_NO_REACTION 1\ncall FUNCID_WAIT 6\n" + blow +
           "call FUNCID_WAIT 14\ncall FUNCID_GOTO_ACTION 2\n";
}

} // namespace

// The shared enemy actions: walk and run at their full scale, stand, the jump's take-off and
// landing marks, a flinch (or its riposte), the defeat that stays down, the swing and the raised pose of
// surprise, each left out where the kind has an action of its own with the id. The swing pushes on after its
// wind-up and holds a sphere of 0.6 at 0.75 ahead for 6 ticks; a hero it struck is safe from the
// same swing for 20 ticks.
std::string demo_enemy_actions(const DemoEnemyKind& enemy)
{
    const auto loop = [](int action, int priority, int key, int wait) {
        const std::string k = std::to_string(key), w = std::to_string(wait);
        return action_line(action, priority) + "call FUNCID_MOVE_SCALE 1.0\nloop: call FUNCID_SET_ANIM " + k +
               " 0\ncall FUNCID_WAIT " + w + "\ncall FUNCID_SET_ANIM " + k + " 1\ncall FUNCID_WAIT " + w +
               "\nSCRIPT_OP_JUMP @loop\n";
    };
    const std::pair<int, std::string> shared[] = {
        {0, loop(0, 1, 1, 8)},
        {1, loop(1, 1, 2, 5)},
        {2, loop(2, 0, 0, 30)},
        {3, R"(action 3 2
call FUNCID_SET_ANIM 3 0
call FUNCID_MARK 2
call FUNCID_WAIT 5
call FUNCID_MARK 3
call FUNCID_WAIT 20
call FUNCID_GOTO_ACTION 2
)"},
        {4, flinch_action(enemy.riposte)},
        {5, k_defeat_action},
        {7, R"(action 7 3
call FUNCID_SET_ANIM 3 0
call FUNCID_WAIT 6
call FUNCID_PUSH 0.05
call FUNCID_ATTACK 0 0.6 0.75 0.0 0.4 0.0 6 20 0 1 0 0.0 1.0
call FUNCID_MARK 1
call FUNCID_WAIT 18
call FUNCID_GOTO_ACTION 2
)"},
        {315, R"(action 315 4
call FUNCID_SET_ANIM 3 1
call FUNCID_WAIT 30
call FUNCID_GOTO_ACTION 2
)"},
    };
    const std::string own = std::string("\n") + enemy.actions;
    std::string text;
    for (const auto& [id, action] : shared)
        if (own.find("\naction " + std::to_string(id) + " ") == std::string::npos) text += action;
    return text + enemy.actions;
}

namespace {

// The turret stands, whatever it is asked to do, until it is struck down.
std::string turret_script()
{
    std::string text = "images " + std::to_string(DEMO_TURRET_IMAGES) + "\n";
    for (const int action : {0, 1, 2})
        text += "action " + std::to_string(action) +
                " 0\nloop: call FUNCID_SET_ANIM 0 0\ncall FUNCID_WAIT 60\nSCRIPT_OP_JUMP @loop\n";
    return text + k_defeat_action;
}

// Each figure's colours and mark, by image archive. The archives that scene entry preloads as the
// hero's other image sets wear the hero's look.
constexpr std::uint32_t k_skin = 0xFFF0C8A0;
constexpr DemoFigure k_hero_figure{DEMO_HERO_IMAGES, 0xFF2850C8, k_skin, FigureMark::hair};
constexpr DemoFigure k_villager_figure{DEMO_VILLAGER_IMAGES, 0xFF8A6438, k_skin, FigureMark::hat};

DemoFigure enemy_figure(const DemoEnemyKind& enemy)
{
    return {enemy.images, enemy.body, enemy.skin, enemy.mark};
}

DemoFigure figure_of(int archive)
{
    if (archive == DEMO_VILLAGER_IMAGES) return k_villager_figure;
    for (const DemoEnemyKind& enemy : demo_enemy_kinds())
        if (enemy.images == archive) return enemy_figure(enemy);
    return k_hero_figure;
}

struct CanvasPoint {
    float x, y;
};

// Where a canvas point lies on the upright figure, whose feet stand at (16, 46). A hurt figure
// leans away from where it looks; one that is down lies on the floor, head toward its back, at
// two thirds of its size so that it fits the canvas.
CanvasPoint upright_point(CanvasPoint at, const Animation& animation, std::uint32_t frame, float angle)
{
    const float lift = animation.key == 3 ? 4.0f : 0.0f;
    if (animation.pose != Pose::hurt) return {at.x, at.y + lift};
    const float back = std::cos(angle) >= 0.0f ? -1.0f : 1.0f;
    if (frame != k_hurt_down_frame) {
        const float lean = 3.0f * static_cast<float>(frame + 1) * (46.0f - at.y) / 36.0f;
        return {at.x - back * lean, at.y};
    }
    const float feet_x = 16.0f - back * 15.0f;
    return {16.0f + (at.y - 40.0f) * 1.5f, 46.0f - (at.x - feet_x) * back * 1.5f};
}

// What a pose holds beyond the body: the swing's blade, the cast's raised arms in their sleeves
// and its orb. Each shape
// with its colour; the blade is drawn over the body.
struct PoseShape {
    Shape shape;
    std::uint32_t colour;
};

// The figure's mark, on the upright figure: the hero's hair over the crown of its head, a
// villager's wide-brimmed hat, horns, round ears, or wings spread behind the body; a blade held at
// its side, or one great eye on its head. Wings, a shell and a tail are drawn behind the body, the
// others over it.
struct MarkShape {
    Shape shape;
    std::uint32_t colour;
    bool behind;
};

std::vector<MarkShape> mark_shapes(const DemoFigure& figure)
{
    switch (figure.mark) {
    case FigureMark::hair:
        return {{[](float x, float y) { return std::max(std::hypot(x - 16.0f, y - 8.5f) - 6.6f, y - 8.0f); },
                 0xFF5A3018, false}};
    case FigureMark::hat:
        return {{circle(16.0f, 3.5f, 4.5f), 0xFFD8C070, false},
                {capsule(6.5f, 5.5f, 25.5f, 5.5f, 1.3f), 0xFFC0A858, false}};
    case FigureMark::horns:
        return {{capsule(12.0f, 6.0f, 8.5f, 0.5f, 1.3f), 0xFFEDE6D0, false},
                {capsule(20.0f, 6.0f, 23.5f, 0.5f, 1.3f), 0xFFEDE6D0, false}};
    case FigureMark::ears:
        return {{circle(10.0f, 5.0f, 3.0f), figure.body, false},
                {circle(22.0f, 5.0f, 3.0f), figure.body, false}};
    case FigureMark::wings:
        return {{capsule(12.0f, 21.0f, 1.5f, 13.0f, 2.5f), figure.body, true},
                {capsule(20.0f, 21.0f, 30.5f, 13.0f, 2.5f), figure.body, true}};
    case FigureMark::shell:
        return {{circle(16.0f, 24.0f, 9.5f), figure.skin, true}};
    case FigureMark::crest:
        return {{capsule(16.0f, 5.0f, 16.0f, 0.5f, 2.2f), 0xFFE03030, false}};
    case FigureMark::tail:
        return {{capsule(19.0f, 30.0f, 29.5f, 38.0f, 1.6f), figure.body, true}};
    case FigureMark::blade:
        return {{capsule(24.0f, 32.0f, 28.5f, 12.0f, 1.1f), 0xFFD8E0E8, false},
                {capsule(21.5f, 30.0f, 26.5f, 31.0f, 1.0f), 0xFF604020, false}};
    case FigureMark::eye:
        return {{circle(16.0f, 9.5f, 3.6f), 0xFFF8F0D0, false},
                {circle(16.0f, 9.5f, 1.6f), 0xFF200818, false}};
    }
    return {};
}

std::vector<PoseShape> pose_shapes(const Animation& animation, std::uint32_t frame, float angle,
                                   std::uint32_t sleeve)
{
    if (animation.pose == Pose::swing) {
        const float sweep = angle + 1.2f - 0.8f * static_cast<float>(frame);
        const float tip_x = 16.0f + 14.0f * std::cos(sweep), tip_y = 22.0f - 9.0f * std::sin(sweep);
        return {{capsule(16.0f, 22.0f, tip_x, tip_y, 1.2f), 0xFFE0E8F0}};
    }
    if (animation.pose == Pose::cast) {
        const float spread = static_cast<float>(frame);
        return {{circle(16.0f, 3.0f, 2.5f + spread), 0xFF80E0FF},
                {capsule(11.0f, 19.0f, 7.0f - spread, 6.0f, 1.5f), sleeve},
                {capsule(21.0f, 19.0f, 25.0f + spread, 6.0f, 1.5f), sleeve}};
    }
    return {};
}

// A head, a body and two legs in the figure's colours with its mark; a dark nose shows where the
// figure looks, and a hurt head flushes. Direction 0 looks right and the directions turn
// counter-clockwise.
AiaFrame figure_frame(const DemoFigure& figure, std::uint32_t direction, const Animation& animation,
                      std::uint32_t frame)
{
    AiaFrame layer;
    layer.pixels.assign(std::size_t{k_canvas_width} * k_canvas_height, 0);
    const float swing =
        animation.stride * std::sin(static_cast<float>(frame) * std::numbers::pi_v<float> / 2.0f);
    const float angle = static_cast<float>(direction) * std::numbers::pi_v<float> / 4.0f;
    const float nose_x = 16.0f + 5.0f * std::cos(angle);
    const float nose_y = 10.0f - 3.0f * std::sin(angle);
    const std::uint32_t head = animation.pose == Pose::hurt ? 0xFFF08070 : figure.skin;
    const std::vector<PoseShape> extras = pose_shapes(animation, frame, angle, figure.body);
    const std::vector<MarkShape> marks = mark_shapes(figure);
    for (int y = 0; y < k_canvas_height; ++y) {
        for (int x = 0; x < k_canvas_width; ++x) {
            const CanvasPoint at{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const auto [fx, fy] = upright_point(at, animation, frame, angle);
            std::uint32_t colour = 0;
            for (const MarkShape& mark : marks)
                if (mark.behind && mark.shape(fx, fy) < 0.0f) colour = mark.colour;
            if (std::hypot(fx - 16.0f, fy - 10.0f) < 6.0f) colour = head;
            if (std::hypot(fx - nose_x, fy - nose_y) < 1.6f) colour = 0xFF402010;
            if (fy >= 17.0f && fy < 33.0f && std::fabs(fx - 16.0f) < 6.0f) colour = figure.body;
            if (fy >= 33.0f && fy < 46.0f &&
                (std::fabs(fx - 13.0f - swing) < 2.0f || std::fabs(fx - 19.0f + swing) < 2.0f))
                colour = 0xFF303060;
            for (const MarkShape& mark : marks)
                if (!mark.behind && mark.shape(fx, fy) < 0.0f) colour = mark.colour;
            for (const PoseShape& extra : extras)
                if (extra.shape(at.x, at.y) < 0.0f) colour = extra.colour;
            layer.pixels[std::size_t(y) * k_canvas_width + std::size_t(x)] = colour;
        }
    }
    aia_set_hot_spot(layer, 16.0f, 46.0f);
    // The frame's height pulls the figure toward the camera by that many world units, so that it
    // does not sink into the wall behind it; half a unit clears the demo's walls.
    layer.height = 0.5f;
    return layer;
}

// An archive of no entries yet on the figures' canvas.
AiaArchive figure_canvas()
{
    AiaArchive result;
    result.canvas_width = k_canvas_width;
    result.canvas_height = k_canvas_height;
    result.scale = 1.0f;
    return result;
}

AiaArchive figure_archive(const DemoFigure& figure)
{
    AiaArchive result = figure_canvas();
    for (const Animation& animation : k_animations) {
        AiaEntry entry;
        entry.key = animation.key;
        entry.directions = k_directions;
        entry.frames_per_direction = animation.frames;
        for (std::uint32_t direction = 0; direction < k_directions; ++direction)
            for (std::uint32_t frame = 0; frame < animation.frames; ++frame)
                entry.frames.push_back(figure_frame(figure, direction, animation, frame));
        result.entries.push_back(std::move(entry));
    }
    return result;
}

// The turret's block of grey stone under a dome, its dark barrel pointing where it looks (behind
// the dome when it looks away). Direction 0 looks right and the directions turn counter-clockwise.
AiaFrame turret_figure(std::uint32_t direction)
{
    AiaFrame layer;
    const float angle = static_cast<float>(direction) * std::numbers::pi_v<float> / 4.0f;
    const Shape dome = circle(16.0f, 20.0f, 8.0f);
    const Shape barrel =
        capsule(16.0f, 18.0f, 16.0f + 13.0f * std::cos(angle), 18.0f - 5.0f * std::sin(angle), 2.2f);
    for (int y = 0; y < k_canvas_height; ++y)
        for (int x = 0; x < k_canvas_width; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            std::uint32_t colour = 0;
            if (dome(px, py) < 0.0f) colour = 0xFF9A968C;
            if (py >= 22.0f && py < 46.0f && std::fabs(px - 16.0f) < 9.0f)
                colour = static_cast<int>(py) % 8 == 0 ? 0xFF5E5A52 : 0xFF86827A; // courses of stone
            if (barrel(px, py) < 0.0f && std::sin(angle) <= 0.3f) colour = 0xFF303030;
            layer.pixels.push_back(colour);
        }
    aia_set_hot_spot(layer, 16.0f, 46.0f);
    layer.height = 0.5f;
    return layer;
}

AiaArchive turret_archive()
{
    AiaArchive result = figure_canvas();
    AiaEntry stand{.key = 0, .directions = k_directions, .frames_per_direction = 1};
    for (std::uint32_t direction = 0; direction < k_directions; ++direction)
        stand.frames.push_back(turret_figure(direction));
    result.entries.push_back(std::move(stand));
    return result;
}

// The elder's face: a round face with two eyes on a warm ground, the window's face entry 0.
AiaArchive face_archive()
{
    constexpr std::uint16_t k_size = 64;
    AiaArchive archive;
    archive.canvas_width = archive.canvas_height = k_size;
    AiaFrame frame;
    for (int y = 0; y < k_size; ++y)
        for (int x = 0; x < k_size; ++x) {
            const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
            const bool eye = std::hypot(std::fabs(dx) - 10.0f, dy + 6.0f) < 4.0f;
            const bool face = std::hypot(dx, dy) < 26.0f;
            frame.pixels.push_back(eye ? 0xFF202020 : face ? 0xFFE0B090 : 0xFF805030);
        }
    archive.entries.push_back({.key = 0, .frames = {frame}});
    return archive;
}

std::vector<std::uint8_t> wav(std::uint32_t frames, double hz)
{
    const WavFormat mono{1, 22050, 16};
    return wav_build_pcm(mono, wav_tone(mono, frames, hz));
}

// The footsteps of the demo's floors, four variants each, and the wading steps, whose first is
// also the splash: a first id and the pitch of its first variant.
struct FootstepSet {
    int first;
    double hz;
};
constexpr FootstepSet k_footstep_sets[] = {{DEMO_FOOTSTEP_FLOOR, 180.0},
                                           {DEMO_FOOTSTEP_RAMP, 240.0},
                                           {DEMO_FOOTSTEP_LEDGE, 300.0},
                                           {DEMO_FOOTSTEP_WADING, 420.0}};
constexpr int k_footstep_variants = 4;

// One short 3-D tone heard by two voices at once: its row, named by its prefix and id, and its file.
void add_3d_tone(SoundTableWriter& table, std::vector<ArchiveSource>& files, const char* prefix, int id,
                 std::uint32_t frames, double hz)
{
    const std::string name = prefix + std::to_string(id);
    table.Effect({.id = static_cast<std::uint32_t>(id),
                  .name = name,
                  .is_3d = true,
                  .voices = 2,
                  .min_distance = 2,
                  .max_distance = 40});
    files.push_back({"data\\wave\\effect\\" + name + ".wav", wav(frames, hz)});
}

// Short 3-D tones, a little higher for each variant.
void add_footsteps(SoundTableWriter& table, std::vector<ArchiveSource>& files)
{
    for (const FootstepSet& set : k_footstep_sets)
        for (int variant = 0; variant < k_footstep_variants; ++variant)
            add_3d_tone(table, files, "step", set.first + variant, 1764, set.hz * (1.0 + 0.06 * variant));
}

// The fights' and pick-ups' sounds, short tones of rising pitch: power-ups, the full boost gauge,
// restoratives and treasure, a defeat, a guarded blow, a ribbon's hit, the ailments and the revive,
// the boost, a part's hit, the second guard, an enemy's surprise and the toad's hop, then the calls
// the shots share, GoBoss1's to GoBoss5's and GoBoss7's own; a fading enemy's shimmer, the dive bomber's
// slam, a hatch, a flung fall's cry and a bomb's blast; the champion's ring, the caller's spell and a blink;
// the mid-boss's vanish and aura and the brute's landing; the mid-bosses' calls and the lane champion's.
void add_fight_sounds(SoundTableWriter& table, std::vector<ArchiveSource>& files)
{
    // The game's numbers, then the two the demo names.
    const int ids[] = {7, 13, 14, 19, 68, 69, 72, 73, 91, 97, 98, 99, 100, 101, 108, 109, 111, 233, 110, 344};
    static_assert(DEMO_SURPRISE_SOUND == 110 && DEMO_HOP_SOUND == 344);
    double hz = 300.0;
    for (std::span<const int> list :
         {std::span<const int>(ids), std::span<const int>(DEMO_SHARED_SHOT_SOUNDS),
          std::span<const int>(DEMO_BOSS1_SOUNDS), std::span<const int>(DEMO_BOSS2_SOUNDS),
          std::span<const int>(DEMO_BOSS3_SOUNDS), std::span<const int>(DEMO_BOSS4_SOUNDS),
          std::span<const int>(DEMO_BOSS5_SOUNDS), std::span<const int>(DEMO_BOSS7_SOUNDS)})
        for (const int id : list) {
            add_3d_tone(table, files, "fight", id, 2205, hz);
            hz += 30.0;
        }
    add_3d_tone(table, files, "fight", DEMO_VANISH_SOUND, 4410, 960.0); // a fading enemy's shimmer
    add_3d_tone(table, files, "fight", DEMO_SLAM_SOUND, 4410, 110.0);
    add_3d_tone(table, files, "fight", DEMO_HATCH_SOUND, 2205, 1320.0);
    add_3d_tone(table, files, "fight", DEMO_FLUNG_CRY_SOUND, 4410, 740.0);
    add_3d_tone(table, files, "fight", DEMO_BLAST_SOUND, 4410, 80.0);
    add_3d_tone(table, files, "fight", DEMO_RING_SOUND, 4410, 140.0);
    add_3d_tone(table, files, "fight", DEMO_SPELL_SOUND, 8820, 520.0);
    add_3d_tone(table, files, "fight", DEMO_BLINK_SOUND, 4410, 1180.0);
    add_3d_tone(table, files, "fight", DEMO_VANISH_BURST_SOUND, 4410, 960.0);
    add_3d_tone(table, files, "fight", DEMO_AURA_SOUND, 8820, 220.0);
    add_3d_tone(table, files, "fight", DEMO_BRUTE_LANDING_SOUND, 4410, 60.0);
    add_3d_tone(table, files, "fight", DEMO_SURFACING_SOUND, 8820, 90.0);
    add_3d_tone(table, files, "fight", DEMO_BURROW_SOUND, 4410, 70.0);
    add_3d_tone(table, files, "fight", DEMO_RAGE_SOUND, 2205, 330.0);
    add_3d_tone(table, files, "fight", DEMO_ERUPTION_SOUND, 4410, 110.0);
    add_3d_tone(table, files, "fight", DEMO_BARRAGE_SOUND, 4410, 640.0);
    add_3d_tone(table, files, "fight", DEMO_SUMMON_SOUND, 2205, 180.0);
    add_3d_tone(table, files, "fight", DEMO_DIVE_LANDING_SOUND, 4410, 55.0);
    add_3d_tone(table, files, "fight", DEMO_BOUNCE_SOUND, 2205, 880.0);
}

// The hero's actions on a figure's images: the villagers move, and are struck, as the hero does.
std::vector<std::uint8_t> person_script_set(int images)
{
    return packed_build(sasm_assemble_or_throw("images " + std::to_string(images) + "\n" + figure_moves() +
                                               k_defeat_action + hero_attacks() + hero_reactions()));
}

std::string script_set_path(int set)
{
    char path[64];
    std::snprintf(path, sizeof path, "data\\ani\\c_%03d.aso.z", set);
    return path;
}

std::vector<ArchiveSource> build_sprite_files()
{
    std::vector<ArchiveSource> files = {
        {script_set_path(DEMO_HERO_SCRIPT_SET), person_script_set(DEMO_HERO_IMAGES)},
        {script_set_path(DEMO_VILLAGER_SCRIPT_SET), person_script_set(DEMO_VILLAGER_IMAGES)}};
    for (int archive = DEMO_FIRST_PRELOADED_IMAGES; archive <= DEMO_LAST_PRELOADED_IMAGES; ++archive)
        files.push_back({aia_archive_path(archive),
                         aia_packed(archive == DEMO_TURRET_IMAGES ? turret_archive()
                                                                  : figure_archive(figure_of(archive)))});
    files.push_back({aia_archive_path(DEMO_SPEAKER_FACE_ARCHIVE), aia_packed(face_archive())});
    for (const DemoEnemyKind& enemy : demo_enemy_kinds()) {
        if (enemy.images > DEMO_LAST_PRELOADED_IMAGES)
            files.push_back(
                {aia_archive_path(enemy.images), aia_packed(figure_archive(enemy_figure(enemy)))});
        files.push_back({script_set_path(enemy.script_set),
                         packed_build(sasm_assemble_or_throw("images " + std::to_string(enemy.images) + "\n" +
                                                             demo_enemy_actions(enemy)))});
    }
    files.push_back(
        {script_set_path(DEMO_TURRET_SCRIPT_SET), packed_build(sasm_assemble_or_throw(turret_script()))});
    return files;
}

} // namespace

// The files are the same on every call; tests mount them many times in one process, so they are
// packed once.
std::vector<ArchiveSource> demo_sprite_files()
{
    static const std::vector<ArchiveSource> files = build_sprite_files();
    return files;
}

// Effect 0 is the existing demo tone, preloaded; 5 the level-up chime; 6 the blacksmith's hammer;
// 10 a hum that loops; 8 a 3-D bell and 9 a chord for the show script.
std::vector<ArchiveSource> demo_sound_files()
{
    SoundTableWriter table;
    table.Comment("id name 3d loop single voices preload keep min_ms min_dist max_dist soft hard");
    table.Effect({.id = 0, .name = "demo", .voices = 1, .preload = true});
    table.Effect({.id = DEMO_LEVEL_UP_SOUND, .name = "levelup", .voices = 2});
    table.Effect({.id = 6, .name = "hammer", .voices = 1});
    table.Effect({.id = 10, .name = "hum", .loop = true, .single = true, .voices = 1});
    table.Effect({.id = DEMO_SHOW_POINT_SOUND,
                  .name = "bell",
                  .is_3d = true,
                  .voices = 1,
                  .min_distance = 2,
                  .max_distance = 40});
    table.Effect({.id = DEMO_SHOW_SOUND, .name = "chord", .voices = 1});
    std::vector<ArchiveSource> files = {
        {"data\\wave\\effect\\levelup.wav", wav(11025, 880.0)},
        {"data\\wave\\effect\\hammer.wav", wav(2205, 1760.0)},
        {"data\\wave\\effect\\hum.wav", wav(22050, 110.0)},
        {"data\\wave\\effect\\bell.wav", wav(11025, 1320.0)},
        {"data\\wave\\effect\\chord.wav", wav(11025, 523.0)},
    };
    add_footsteps(table, files);
    // The menus' sounds: cancel, refusal, cursor move, purchase, wearing a piece and opening a map,
    // each a short tone of its own.
    const struct {
        std::uint32_t id;
        const char* name;
        double hz;
    } menu_sounds[] = {{1, "menu_cancel", 330.0}, {2, "menu_refuse", 150.0},
                       {3, "menu_cursor", 990.0}, {4, "menu_buy", 660.0},
                       {15, "menu_wear", 495.0},  {DEMO_MENU_MAP_SOUND, "menu_map", 770.0}};
    for (const auto& sound : menu_sounds) {
        table.Effect({.id = sound.id, .name = sound.name, .voices = 1});
        files.push_back({std::string("data\\wave\\effect\\") + sound.name + ".wav", wav(2205, sound.hz)});
    }
    add_fight_sounds(table, files);
    files.push_back({SOUND_TABLE_EFFECT_PATH, table.Bytes()});
    return files;
}

std::vector<ArchiveSource> demo_event_files()
{
    constexpr const char* fade = R"(action 0
call FUNCID_EVENT_BEGIN 0
call FUNCID_FADE_COLORS 0x203060 0
call FUNCID_FADE_SPEED 20
call FUNCID_FADE_TO 1.0
call FUNCID_WAIT_FADE
call FUNCID_WAIT_FLAG flag:200 1
call FUNCID_FADE_TO 0.0
call FUNCID_WAIT_FADE
call FUNCID_EVENT_END
)";
    constexpr const char* flag = R"(action 0
call FUNCID_WAIT_TICKS 45
call FUNCID_FLAG_SETINT flag:200 1
)";
    return {{"data\\map\\demo\\fade.xso.z", packed_build(sasm_assemble_or_throw(fade))},
            {"data\\map\\demo\\flag.xso.z", packed_build(sasm_assemble_or_throw(flag))}};
}

std::string demo_music_table()
{
    return scene_set_music_table(demo_scene_set());
}
