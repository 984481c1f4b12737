/*
 * Tests the script commands that act on actors by running short scripts of numbered command calls
 * through the script harness, then inspecting the actors, effects, emotion icons, popups and shots
 * they leave behind. The fixture prepares the shared tables once per test: cast records, an enemy
 * level row, lasting effects and small image archives. start_case clears the world, script sets,
 * player, camera and play state before every case, so no case sees another's objects. Most tests
 * are tables of ActorCase fed to run_cases, which runs each case's setup, runs its script for the
 * given ticks, stores REG, checks the wait or end state and then runs the case's own check.
 */
#include "object/go_script_cmd_actor.h"

#include "doubles/script_harness.h"
#include "game/g_game_flags.h"
#include "game/g_hud.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "gfx/effect_fixture.h"
#include "gfx/go_effect.h"
#include "gfx/go_emotion.h"
#include "gfx/go_popup.h"
#include "gfx/text_bitmap.h"
#include "lib/aia_writer.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/object_fixture.h"
#include "object/xx/go_xx.h"
#include "thrown_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

constexpr float k_pi = std::numbers::pi_v<float>;
// Scripts name these actors by the literal text "300" and "301" in their arguments, so these
// values must stay in step with that text.
constexpr std::int32_t k_key = 300;
constexpr std::int32_t k_other = 301;
constexpr std::int32_t k_person_cast = 90; // an ally: the player's side
constexpr std::int32_t k_enemy_cast = 40;  // its level row is 26
constexpr std::int32_t k_enemy_level = 7;
// Scripts pass this id as the literal "40"; it shares its value with k_enemy_cast, but the two
// index different tables.
constexpr std::int32_t k_effect = 40;
// The 137 cases expect an effect of this id to follow its parent's position whatever mode the
// script asks for.
constexpr std::int32_t k_position_only_effect = 99;
// Default spot for put; many expectations are offsets from it, e.g. the 117 sphere centred at (1,
// 2, 4) with radius 1 just touches it.
const D3DXVECTOR3 k_at(1.0f, 2.0f, 3.0f);

// Every emitter lives for 100 units, so an effect a command makes is still in the effect pool when
// the case checks it after its tick.
EftFile lasting_effect()
{
    EftEmitter emitter;
    emitter.state.life = 100;
    return eft_fixture_single(emitter);
}

// An image archive of one 8 x 8 frame.
std::vector<std::uint8_t> tiny_archive()
{
    AiaFrame frame;
    // 64 pixels fill the 8 x 8 frame, each with every bit set.
    frame.pixels.assign(64, 0xFFFFFFFF);
    AiaArchive archive;
    archive.canvas_width = archive.canvas_height = 8;
    archive.entries = {AiaEntry{0, 1, 1, {frame}}};
    // SetUp registers these packed bytes as a file under each archive path the hero's looks load.
    return aia_packed(archive);
}

// Meant for cases that expect the actor to exist; the failure message names the key, and absence
// checks call scene_find_actor directly instead.
GoActor& actor(std::int32_t key)
{
    GoActor* found = scene_find_actor(key);
    EXPECT_NE(found, nullptr) << "key " << key;
    return *found;
}

// An actor whose position is exactly the point (placing lifts it by its foot height).
GoActor& put(std::int32_t key, std::int32_t cast, const D3DXVECTOR3& at = k_at)
{
    GoActor& placed = world_add_actor({.key = key, .cast = cast});
    // Setting the position after adding undoes the lift by foot height, so world._42 equals at.y,
    // which the 129 jump cases rely on.
    matrix_set_position(placed.world, at);
    return placed;
}

// An actor of cast 1 that the tick leaves where it is.
GoActor& put_still(std::int32_t key)
{
    GoActor& actor = put(key, 1);
    // Used where nothing may follow the command in the same tick, such as a patrol step, a physics
    // step or a fade step.
    actor.kind = ACTOR_KIND_INERT;
    return actor;
}

GoActor& hero()
{
    // The player flag marks this actor as the player; the 125, 133, 134 and 137 cases build on it.
    return world_add_actor({.key = ACTOR_KEY_PLAYER, .cast = ACTOR_CAST_HERO, .player = true});
}

void expect_vec(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    // Each component is compared on its own with a tolerance of 1e-5.
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

void expect_angle(float actual, float expected)
{
    // Checks the difference of the two headings from math_angle_diff against zero rather than the
    // raw values, and prints both on failure.
    EXPECT_NEAR(math_angle_diff(expected, actual), 0.0f, 1e-5f) << actual << " for " << expected;
}

// The heading of a matrix's yaw, whatever its uniform scale.
float yaw_of(const D3DXMATRIX& m)
{
    // For a yaw θ scaled by s, _11 is s·cos θ and _13 is -s·sin θ, so atan2(s·sin θ, s·cos θ)
    // gives θ and the scale cancels.
    return std::atan2(-m._13, m._11);
}

// The uniform scale of a matrix.
float scale_of(const D3DXMATRIX& m)
{
    // The length of the first row: for a yaw-only rotation scaled by 1.5 this is 1.5·sqrt(cos² +
    // sin²) = 1.5.
    return std::sqrt(m._11 * m._11 + m._12 * m._12 + m._13 * m._13);
}

std::vector<GoEffect*> effects()
{
    // Every object of the effect pool, cast to its effect type.
    std::vector<GoEffect*> found;
    for (GoBase* object : pool_objects(g_pool_effect))
        found.push_back(static_cast<GoEffect*>(object));
    return found;
}

GoEffect& only_effect()
{
    const std::vector<GoEffect*> found = effects();
    // The size check records a failure but goes on; at(0) then throws std::out_of_range on an
    // empty pool instead of reading past the vector.
    EXPECT_EQ(found.size(), 1u);
    return *found.at(0);
}

std::vector<GoEmotion*> live_emotions()
{
    std::vector<GoEmotion*> found;
    for (GoBase* object : pool_objects(g_pool_emotion))
        if (!(object->flags & GO_FLAG_DEAD)) found.push_back(static_cast<GoEmotion*>(object));
    return found;
}

struct ActorCase {
    const char* name;
    // Builds the case's world after start_case has cleared it.
    std::function<void()> before;
    // The script text, usually one or more script_call results joined.
    std::string body;
    // Runs after the script; reads REG through reg().
    std::function<void()> check;
    bool waits = false; // the script still waits after its ticks
    // How many ticks run_script is given; waiting cases use 2 or 3 to show the wait holds past the
    // first tick.
    int ticks = 1;
};

// Casts whose records name themselves, the test's script set and behaviour kind 1; an enemy cast
// with a level row; effects that last for the effect rows.
class ScriptCmdActorTest : public ScriptHarnessTest {
protected:
    void SetUp() override
    {
        ScriptHarnessTest::SetUp();
        // A fatal failure in the harness's own setup leaves nothing to prepare.
        if (HasFatalFailure()) return;
        // Each record's number is its own index, so whatever cast a script names finds a record of
        // that cast with the test's script set.
        for (std::size_t cast = 0; cast < g_castinfo.size(); ++cast) {
            CastInfo& record = g_castinfo[cast];
            record.cast_number = static_cast<std::int32_t>(cast);
            record.behaviour_kind = 1;
            record.script_set = ACTOR_TEST_SCRIPT_SET;
        }
        // Marks cast 40 as an enemy, so 110 of that cast takes a level and fixed values.
        g_castinfo[k_enemy_cast].spawn_type = ACTOR_SPAWN_ENEMY;
        // The enemy table is indexed by cast minus 14; a default level of 7 here is what the enemy
        // case expects.
        g_enemyinfo[k_enemy_cast - 14].default_level = k_enemy_level;
        // Sized to EFFECT_ID_COUNT with empty entries; only the three ids below get lasting
        // effects, which the Effects cases use.
        g_effect_list.assign(EFFECT_ID_COUNT, {});
        for (std::int32_t id : {k_effect, k_position_only_effect, 255})
            eft_fixture_put(id, lasting_effect());
        // The hero's looks are drawn, so their archives are there: 7 powerless, 16 its equipment set.
        for (int archive : {7, 16, 214, 215, 239, 240})
            add_file({aia_archive_path(archive), tiny_archive()});
        // Comes after the add_file calls, so the archives are among the files mounted.
        mount();
    }
    void TearDown() override
    {
        // Clears the last case's objects and script sets before the harness tears itself down.
        start_case();
        ScriptHarnessTest::TearDown();
        eft_free_list();
        // The 275 case builds the large font; resetting it keeps it from carrying into later
        // tests.
        g_font_large = {};
    }

    // A clear world; the script sets load afresh, since the hero's image set rewrites one.
    static void start_case()
    {
        // Destroys every object, which is why the player and camera focus pointers are cleared
        // next.
        obj_destroy_all();
        ani_dat_release_script_sets();
        g_player = g_camera_focus = nullptr;
        // Resets the play state, including max_hp, which 134 reads when reviving.
        g_play_state = {};
        // 289 adds a share of this heading, so it must start at 0.
        g_camera_heading = 0.0f;
    }

    // REG as the last case's script left it.
    static std::int32_t reg() { return s_reg; }

    void run_cases(std::span<const ActorCase> cases)
    {
        for (const ActorCase& c : cases) {
            // Failures inside the loop carry the case's name.
            SCOPED_TRACE(c.name);
            start_case();
            c.before();
            // Every case starts from a cleared world, and its setup runs before the script.
            const ScriptState state = run_script(c.body, c.ticks);
            // Stored before check runs, so checks such as reg(1) see this case's REG.
            s_reg = state.reg;
            // A script still waiting has not ended, so the two expectations always agree with each
            // other.
            EXPECT_EQ(state.waits, c.waits);
            EXPECT_EQ(state.ended, !c.waits);
            c.check();
        }
    }

private:
    // inline lets the static member be defined in the class.
    static inline std::int32_t s_reg = 0;
};

// A setup or check that does nothing.
auto nothing = [] {};

// ---- Creating, removing and placing ---------------------------------------------------------------------

TEST_F(ScriptCmdActorTest, CreatingRemovingAndPlacing)
{
    // The 110 arguments are cast, key, x, y, z and compass; the resulting facing is 90 minus the
    // compass truncated to an integer and taken modulo 360, in degrees: 90 gives 0 and 0 gives
    // pi/2.
    const ActorCase cases[] = {
        {"110 key 0 takes the cast's number", nothing, script_call(110, "30 0 1.0 0.0 3.0 90.0"),
         [] {
             GoActor& made = actor(30);
             EXPECT_EQ(made.cast, 30);
             EXPECT_EQ(made.cast_flags & ACTOR_CAST_WANDERS, 0u);
             EXPECT_EQ(made.ai.spawned, 1) << "made at run time";
             expect_angle(made.facing, 0.0f);
             EXPECT_FLOAT_EQ(made.world._41, 1.0f);
             EXPECT_FLOAT_EQ(made.world._43, 3.0f);
         }},
        {"110 key 0 with the cast's number taken: 177 up",
         [] {
             // With key 30 and ACTOR_KEY_FREE both taken, the made actor gets the next free key,
             // ACTOR_KEY_FREE + 1.
             put(30, 1);
             put(ACTOR_KEY_FREE, 1);
         },
         script_call(110, "30 0 0.0 0.0 0.0 0.0"),
         [] {
             EXPECT_EQ(actor(30).cast, 1);
             EXPECT_EQ(actor(ACTOR_KEY_FREE + 1).cast, 30);
         }},
        {"110 sets up the actor that bears the key again", [] { put(k_key, 1); },
         script_call(110, "50 300 0.0 0.0 0.0 0.0"),
         [] {
             // The pool still holds one actor: the command reuses the actor with that key instead
             // of making a second one.
             EXPECT_EQ(g_pool_actor.count, 1);
             EXPECT_EQ(actor(k_key).cast, 50);
         }},
        {"110 of the hero makes the player", nothing, script_call(110, "13 0 0.0 0.0 0.0 0.0"),
         [] {
             GoActor& made = actor(ACTOR_KEY_PLAYER);
             EXPECT_EQ(g_player, &made);
             EXPECT_EQ(g_camera_focus, &made);
             // All of the 0x75 bits must be set; other bits may be set as well.
             EXPECT_EQ(made.status_bits & 0x75, 0x75);
             EXPECT_EQ(g_hud_gauges[HUD_GAUGE_HP].owner, made.object_id);
             EXPECT_EQ(g_hud_gauges[HUD_GAUGE_MP].owner, made.object_id);
         }},
        {"110 of an enemy cast takes its level and keeps it", nothing,
         script_call(110, "40 0 0.0 0.0 0.0 0.0"),
         [] {
             GoActor& made = actor(k_enemy_cast);
             EXPECT_EQ(made.status.level, k_enemy_level);
             EXPECT_NE(made.extra_flags & ACTOR_EXTRA_FIXED_VALUES, 0u);
             EXPECT_EQ(g_player, nullptr);
         }},
        {"110 of a person sets no level", nothing, script_call(110, "90 0 0.0 0.0 0.0 0.0"),
         [] { EXPECT_EQ(actor(k_person_cast).extra_flags & ACTOR_EXTRA_FIXED_VALUES, 0u); }},
        {"110 with a full pool makes nothing",
         [] {
             // obj_create returns null once the pool is full, which ends the loop.
             while (obj_create<GoActor>(g_pool_actor)) {
             }
         },
         script_call(110, "30 0 0.0 0.0 0.0 0.0"), [] { EXPECT_EQ(scene_find_actor(30), nullptr); }},
        {"110 compass NaN counts as 0", nothing, script_call(110, "30 0 0.0 0.0 0.0 0x7FC00000"),
         [] { expect_angle(actor(30).facing, k_pi / 2.0f); }},
        {"110 compass 3e9 stops at the largest integer", nothing, script_call(110, "30 0 0.0 0.0 0.0 3e9"),
         [] { expect_angle(actor(30).facing, -37.0f * MATH_DEGREE); }},
        {"110 compass -3e9 stops at the smallest integer", nothing, script_call(110, "30 0 0.0 0.0 0.0 -3e9"),
         [] { expect_angle(actor(30).facing, -142.0f * MATH_DEGREE); }},
        {"220 key 0 gives key 1 from record 1", nothing, script_call(220, "0 4.0 0.0 5.0"),
         [] {
             // The 220 arguments are key, x, y and z; with key 0 the actor takes key 1 and the
             // cast of record 1, facing exactly 0.
             GoActor& made = actor(1);
             EXPECT_EQ(made.cast, 1);
             EXPECT_EQ(made.facing, 0.0f);
             EXPECT_FLOAT_EQ(made.world._41, 4.0f);
         }},
        {"220 key 0 with key 1 taken: 177", [] { put(1, 5); }, script_call(220, "0 0.0 0.0 0.0"),
         [] { EXPECT_EQ(actor(ACTOR_KEY_FREE).cast, 1); }},
        {"111 kills", [] { put(k_key, 1); }, script_call(111, "300"),
         [] { EXPECT_EQ(scene_find_actor(k_key), nullptr); }},
        {"130 places, keeping the facing", [] { put(k_key, 1).facing = 1.25f; },
         script_call(130, "300 7.0 0.0 -2.0"),
         [] {
             // 130 moves the actor and its home point together without touching its facing.
             GoActor& placed = actor(k_key);
             EXPECT_FLOAT_EQ(placed.world._41, 7.0f);
             EXPECT_FLOAT_EQ(placed.world._43, -2.0f);
             EXPECT_FLOAT_EQ(placed.home_point.x, 7.0f);
             EXPECT_FLOAT_EQ(placed.facing, 1.25f);
         }},
        {"123 copies the talk script", [] { put(k_key, 1); }, script_call(123, "300 \"s_talk\""),
         [] { EXPECT_STREQ(actor(k_key).talk_script, "s_talk"); }},
        {"123 cuts a long name before a split character", [] { put(k_key, 1); },
         script_call(123, "300 \"" + std::string(78, 'a') + "\x82\xa0" + "b\""),
         [] { EXPECT_EQ(std::string(actor(k_key).talk_script), std::string(78, 'a')); }},
        {"123 without a text changes nothing", [] { std::strcpy(put(k_key, 1).talk_script, "kept"); },
         script_call(123, "300 -1"), [] { EXPECT_STREQ(actor(k_key).talk_script, "kept"); }},
        {"265 of cast 80 loads archives 214 and 215", nothing, script_call(265, "80"),
         [] {
             // Loading cast 80's looks also loads the test's own image set.
             EXPECT_NE(g_ani_image_sets[ACTOR_TEST_IMAGES].header, nullptr);
             EXPECT_NE(g_ani_image_sets[214].header, nullptr);
             EXPECT_NE(g_ani_image_sets[215].header, nullptr);
             EXPECT_EQ(g_ani_image_sets[240].header, nullptr);
         }},
        {"265 of cast 78 loads archive 240", nothing, script_call(265, "78"),
         [] {
             EXPECT_NE(g_ani_image_sets[240].header, nullptr);
             EXPECT_EQ(g_ani_image_sets[239].header, nullptr);
         }},
        {"265 of cast 79 loads archive 239", nothing, script_call(265, "79"),
         [] { EXPECT_NE(g_ani_image_sets[239].header, nullptr); }},
    };
    run_cases(cases);
}

// A cast past the loaded table is the tables' one fatal error, and nothing is made first.
TEST_F(ScriptCmdActorTest, CastsPastTheTableAreFatal)
{
    // Two 110 calls and one 265 call; with -1, the key 5 shows that a given key does not get past
    // the cast check.
    for (const std::string& body : {script_call(110, "177 0 0.0 0.0 0.0 0.0"),
                                    script_call(110, "-1 5 0.0 0.0 0.0 0.0"), script_call(265, "177")}) {
        SCOPED_TRACE(body);
        start_case();
        // thrown_text returns the text of what the script throws.
        const std::string text = thrown_text([&] { run_script(body); });
        EXPECT_THAT(text, HasSubstr("Overflow.(80ff0004h)"));
        EXPECT_THAT(text, HasSubstr("data\\misc\\castinfo.dat.z"));
        // An empty pool shows the cast is checked before any actor is made.
        EXPECT_EQ(g_pool_actor.count, 0);
    }
}

// ---- Turning and moving
// ------------------------------------------------------------------------------------

TEST_F(ScriptCmdActorTest, TurningAndMoving)
{
    const ActorCase cases[] = {
        {"112 faces the compass angle, truncated", [] { put(k_key, 1).face_mode = ACTOR_FACE_ANGLE; },
         script_call(112, "300 90.9"),
         [] {
             // 90.9 truncates to 90, and 90 - 90 gives facing 0; the command also resets the face
             // mode to ACTOR_FACE_MOTION.
             expect_angle(actor(k_key).facing, 0.0f);
             EXPECT_EQ(actor(k_key).face_mode, ACTOR_FACE_MOTION);
         }},
        {"289 adds an eighth of the camera's yaw",
         [] {
             put(k_key, 1);
             // Compass 90 gives 0, and an eighth of 2.0 adds 0.25.
             g_camera_heading = 2.0f;
         },
         script_call(289, "300 90.0"), [] { expect_angle(actor(k_key).facing, 0.25f); }},
        {"113 faces the other actor",
         [] {
             // The other actor is 2 along z and 5 above; only the flat offset counts, giving pi/2.
             put(k_key, 1, {1.0f, 0.0f, 1.0f});
             put(k_other, 1, {1.0f, 5.0f, 3.0f});
         },
         script_call(113, "300 301"), [] { expect_angle(actor(k_key).facing, k_pi / 2.0f); }},
        {"113 without the other actor changes nothing", [] { put(k_key, 1).facing = 0.5f; },
         script_call(113, "300 999"), [] { EXPECT_EQ(actor(k_key).facing, 0.5f); }},
        {"114 tracks the other actor",
         [] {
             put(k_key, 1);
             put(k_other, 1);
         },
         script_call(114, "300 301"),
         [] {
             EXPECT_EQ(actor(k_key).face_mode, ACTOR_FACE_ACTOR);
             EXPECT_EQ(actor(k_key).face_target_actor.get(), &actor(k_other));
         }},
        {"114 with key 0 lets go",
         [] {
             GoActor& tracker = put(k_key, 1);
             tracker.face_mode = ACTOR_FACE_ACTOR;
             // A live track set by hand, so that key 0 has something to release.
             tracker.face_target_actor = ObjHandle<GoActor>(&put(k_other, 1));
         },
         script_call(114, "300 0"),
         [] {
             EXPECT_EQ(actor(k_key).face_mode, ACTOR_FACE_MOTION);
             EXPECT_FALSE(actor(k_key).face_target_actor);
         }},
        {"114 with a key of no actor changes nothing", [] { put(k_key, 1).face_mode = ACTOR_FACE_ANGLE; },
         script_call(114, "300 999"), [] { EXPECT_EQ(actor(k_key).face_mode, ACTOR_FACE_ANGLE); }},
        {"115 turns toward the point", [] { put(k_key, 1); }, script_call(115, "300 3.0 -4.0"),
         [] {
             EXPECT_EQ(actor(k_key).face_mode, ACTOR_FACE_POINT);
             // 115 stores the point's two values, x and then z.
             EXPECT_EQ(actor(k_key).face_target_point[0], 3.0f);
             EXPECT_EQ(actor(k_key).face_target_point[1], -4.0f);
         }},
        {"116 turns to the compass angle", [] { put(k_key, 1); }, script_call(116, "300 0.0"),
         [] {
             EXPECT_EQ(actor(k_key).face_mode, ACTOR_FACE_ANGLE);
             // Compass 0 gives pi/2, stored as the fixed angle with the mode set to
             // ACTOR_FACE_ANGLE.
             expect_angle(actor(k_key).fixed_face_angle, k_pi / 2.0f);
         }},
        {"116 NaN counts as 0", [] { put(k_key, 1); }, script_call(116, "300 0x7FC00000"),
         [] { expect_angle(actor(k_key).fixed_face_angle, k_pi / 2.0f); }},
        {"116 3e9 stops at the largest integer", [] { put(k_key, 1); }, script_call(116, "300 3e9"),
         [] { expect_angle(actor(k_key).fixed_face_angle, -37.0f * MATH_DEGREE); }},
        {"121 radius 0.01 arrives within 0.025", [] { put(k_key, 1); },
         script_call(121, "300 4.0 5.0 0.01 0.5"),
         [] {
             // The 121 arguments are key, x, z, radius and speed factor; 0.01 comes out as 0.025
             // squared, while a radius of 2 is kept, giving 4.
             GoActor& walker = actor(k_key);
             EXPECT_EQ(walker.turn_target_a_point[0], 4.0f);
             EXPECT_EQ(walker.turn_target_a_point[1], 5.0f);
             EXPECT_FLOAT_EQ(walker.turn_target_a_radius_sq, 0.000625f);
             EXPECT_EQ(walker.turn_target_speed_factor, 0.5f);
         }},
        {"121 radius 2 arrives within 2", [] { put(k_key, 1); }, script_call(121, "300 4.0 5.0 2.0 0.5"),
         [] { EXPECT_EQ(actor(k_key).turn_target_a_radius_sq, 4.0f); }},
        {"236 lifts the target by the actor's heights", [] { put(k_key, 1).hover_height = 0.25f; },
         script_call(236, "300 1.0 2.0 3.0 0.5 0.75"),
         [] {
             // The target's y is 2.0 plus the hover height 0.25 plus the foot offset; the radius
             // 0.5 is stored squared as 0.25.
             GoActor& mover = actor(k_key);
             ASSERT_GT(mover.foot_offset, 0.0f);
             expect_vec(mover.turn_target_b_point, {1.0f, 2.25f + mover.foot_offset, 3.0f});
             EXPECT_EQ(mover.turn_target_b_radius_sq, 0.25f);
             EXPECT_EQ(mover.turn_target_speed_factor, 0.75f);
         }},
        // The walker is inert, so that its patrol does not start in the command's tick.
        {"230 patrols between two waypoints",
         [] {
             // The 230 arguments are key, x1, z1, x2, z2 and speed factor; the flag and wander
             // mode start cleared and at 5 to show the command sets them afresh.
             GoActor& walker = put_still(k_key);
             walker.cast_flags &= ~ACTOR_CAST_WANDERS;
             walker.waypoints[0].y = 9.0f;
             walker.wander_mode = 5;
         },
         script_call(230, "300 1.0 2.0 3.0 4.0 0.125"),
         [] {
             GoActor& walker = actor(k_key);
             EXPECT_NE(walker.cast_flags & ACTOR_CAST_WANDERS, 0u);
             EXPECT_EQ(
                 (std::vector<std::int32_t>{walker.wander_mode, walker.wander_toggle, walker.wander_timer}),
                 (std::vector<std::int32_t>{0, 1, 0}));
             // The first waypoint keeps the y of 9 it had; only its x and z are set.
             expect_vec(walker.waypoints[0], {1.0f, 9.0f, 2.0f});
             expect_vec(walker.waypoints[1], {3.0f, 0.0f, 4.0f});
             EXPECT_EQ(walker.turn_target_speed_factor, 0.125f);
         }},
        // The jumpers are inert, so that no physics step follows the command in its tick.
        {"129 jumps from the ground", [] { put_still(k_key).on_ground = 1; }, script_call(129, "300 0.5"),
         [] {
             // The jump clears on_ground, takes the speed and lifts the actor by one step of it at
             // once.
             GoActor& jumper = actor(k_key);
             EXPECT_EQ(jumper.on_ground, 0);
             EXPECT_EQ(jumper.vertical_speed, 0.5f);
             EXPECT_FLOAT_EQ(jumper.world._42, k_at.y + 0.5f);
             EXPECT_EQ(jumper.script.switches[ANI_SWITCH_JUMPED], 1);
         }},
        {"129 in the air does nothing", [] { put_still(k_key).on_ground = 0; }, script_call(129, "300 0.5"),
         [] {
             EXPECT_EQ(actor(k_key).vertical_speed, 0.0f);
             EXPECT_EQ(actor(k_key).world._42, k_at.y);
         }},
        {"129 without a speed does nothing", [] { put_still(k_key).on_ground = 1; },
         script_call(129, "300 0.0"), [] { EXPECT_EQ(actor(k_key).on_ground, 1); }},
        {"234, 255 and 295 store their values", [] { put(k_key, 1); },
         script_call(234, "300 0.75") + script_call(255, "300 -1.5") +
             script_call(295, "300 1 2 3 4 5 6 2.5 8"),
         [] {
             // 295 stores eight words; the seventh, 2.5, lands as its float bit pattern in an
             // integer slot, and the ninth slot stays 0.
             GoActor& tuned = actor(k_key);
             EXPECT_EQ(tuned.second_speed, 0.75f);
             EXPECT_EQ(tuned.tuning_value, -1.5f);
             EXPECT_EQ(
                 std::vector<std::int32_t>(tuned.params, tuned.params + ACTOR_PARAMS),
                 (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, std::bit_cast<std::int32_t>(2.5f), 8, 0}));
         }},
    };
    run_cases(cases);
}

// The target is held by its id: once swept, neither it nor the actor that takes its slot is tracked.
TEST_F(ScriptCmdActorTest, ASweptTrackTargetIsNeverFollowed)
{
    // 114 sets up the track and 111 kills the target within a single script.
    start_case();
    put(k_key, 1);
    put(k_other, 1);
    run_script(script_call(114, "300 301") + script_call(111, "301"));
    // Killed but not yet swept, the target is still held.
    ASSERT_TRUE(actor(k_key).face_target_actor);
    obj_sweep_dead();
    // Made after the sweep, so this actor may take the freed slot; the handle must not resolve to
    // it.
    GoActor& successor = put(302, 1);
    EXPECT_FALSE(actor(k_key).face_target_actor);
    EXPECT_EQ(successor.key, 302);
}

// ---- Tests and waits
// ------------------------------------------------------------------------------------------

TEST_F(ScriptCmdActorTest, TestsAndWaits)
{
    // Every at_k case has the actor at k_at, (1, 2, 3).
    const auto at_k = [] { put(k_key, 1); };
    // A non-zero move radius counts as moving for 120 and 106.
    const auto moving = [] { put(k_key, 1).turn_target_b_radius_sq = 0.25f; };
    // Builds a check that compares REG with want.
    const auto reg = [](std::int32_t want) { return [want] { EXPECT_EQ(ScriptCmdActorTest::reg(), want); }; };
    const ActorCase cases[] = {
        {"117 on the sphere", at_k, script_call(117, "300 1.0 2.0 4.0 1.0"), reg(1)},
        {"117 past it", at_k, script_call(117, "300 1.0 2.0 4.01 1.0"), reg(0)},
        {"117 without the actor", nothing, script_call(117, "300 1.0 2.0 3.0 1.0"), reg(0)},
        {"101 waits while far", at_k, script_call(101, "300 9.0 2.0 3.0 1.0"), nothing, true, 3},
        {"101 goes on when near", at_k, script_call(101, "300 1.5 2.0 3.0 1.0"), nothing},
        {"101 waits for a missing actor", nothing, script_call(101, "300 1.0 2.0 3.0 1.0"), nothing, true, 3},
        {"118 inside the cylinder", at_k, script_call(118, "300 1.0 3.5 4.0 1.0 1.5"), reg(1)},
        {"118 above it", at_k, script_call(118, "300 1.0 3.5 4.0 1.0 1.4"), reg(0)},
        {"118 beside it", at_k, script_call(118, "300 1.0 2.0 4.5 1.0 1.5"), reg(0)},
        {"102 waits outside", at_k, script_call(102, "300 1.0 2.0 4.5 1.0 1.5"), nothing, true, 2},
        {"119 corners reversed, the point on a face", at_k, script_call(119, "300 2.0 3.0 4.0 1.0 0.0 3.0"),
         reg(1)},
        {"119 corners mixed", at_k, script_call(119, "300 0.0 3.0 2.0 2.0 1.0 4.0"), reg(1)},
        {"119 outside", at_k, script_call(119, "300 2.0 3.0 4.0 1.5 0.0 3.0"), reg(0)},
        {"103 waits outside", at_k, script_call(103, "300 2.0 3.0 4.0 1.5 0.0 3.0"), nothing, true, 2},
        {"103 goes on inside", at_k, script_call(103, "300 2.0 3.0 4.0 1.0 0.0 3.0"), nothing},
        {"120 a move target is moving", moving, script_call(120, "300"), reg(1)},
        {"120 a walk target is moving", [] { put(k_key, 1).turn_target_a_radius_sq = 1.0f; },
         script_call(120, "300"), reg(1)},
        {"120 no target", at_k, "SCRIPT_OP_SETINT 5\n" + script_call(120, "300"), reg(0)},
        {"120 without the actor", nothing, "SCRIPT_OP_SETINT 5\n" + script_call(120, "300"), reg(0)},
        {"106 waits while moving", moving, script_call(106, "300"), nothing, true, 2},
        {"106 goes on at rest", at_k, script_call(106, "300"), nothing},
        {"106 goes on without the actor", nothing, script_call(106, "300"), nothing},
        {"270 alive", at_k, script_call(270, "300"), reg(1)},
        {"270 below 1 hit point", [] { put(k_key, 1).status.hp = 0.5f; }, script_call(270, "300"), reg(0)},
        {"270 killed", at_k, script_call(111, "300") + script_call(270, "300"), reg(0)},
        {"270 without the actor", nothing, "SCRIPT_OP_SETINT 5\n" + script_call(270, "300"), reg(0)},
    };
    run_cases(cases);
}

// ---- Changing the actor
// ------------------------------------------------------------------------------------

struct FlagCase {
    // One row of a flag command: its id, the value passed, the word it changes, and that word
    // before and after.
    const char* name;
    std::int32_t id;
    std::int32_t on;
    // Null selects the hit shape's class bits in place of a GoActor member.
    std::uint32_t GoActor::*word;
    std::uint32_t before;
    std::uint32_t after;
};

TEST_F(ScriptCmdActorTest, FlagRows)
{
    // A bit no row touches, so each row shows it changes only its own bits.
    constexpr std::uint32_t k_other_bits = 0x100;
    const FlagCase cases[] = {
        {"51 on: not hittable", 51, 1, nullptr, HIT_ACTIVE | HIT_ENEMY, HIT_ENEMY},
        {"51 off: hittable", 51, 0, nullptr, HIT_ENEMY, HIT_ACTIVE | HIT_ENEMY},
        {"131 shows", 131, 1, &GoActor::cast_flags, k_other_bits | 0x1, k_other_bits},
        {"131 hides", 131, 0, &GoActor::cast_flags, k_other_bits, k_other_bits | 0x1},
        {"124 on", 124, 7, &GoActor::cast_flags, k_other_bits, k_other_bits | 0x10},
        {"124 off", 124, 0, &GoActor::cast_flags, k_other_bits | 0x10, k_other_bits},
        {"122 on", 122, 1, &GoActor::cast_flags, k_other_bits, k_other_bits | 0x20},
        {"122 off", 122, 0, &GoActor::cast_flags, k_other_bits | 0x20, k_other_bits},
        {"127 on clears", 127, 1, &GoActor::cast_flags, k_other_bits | 0x40, k_other_bits},
        {"127 off sets", 127, 0, &GoActor::cast_flags, k_other_bits, k_other_bits | 0x40},
        {"231 on clears both", 231, 1, &GoActor::cast_flags, k_other_bits | 0x2000040, k_other_bits},
        {"231 off sets both", 231, 0, &GoActor::cast_flags, k_other_bits, k_other_bits | 0x2000040},
        {"145 hostile", 145, 1, &GoActor::cast_flags, k_other_bits | 0x40, k_other_bits},
        {"145 not hostile", 145, 0, &GoActor::cast_flags, k_other_bits, k_other_bits | 0x40},
        {"254 on", 254, 1, &GoActor::extra_flags, k_other_bits, k_other_bits | 0x400},
        {"254 off", 254, 0, &GoActor::extra_flags, k_other_bits | 0x400, k_other_bits},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        start_case();
        GoActor& changed = put(k_key, 1);
        // A reference into whichever word the row names, so before and after refer to the same
        // storage.
        std::uint32_t& word = c.word ? changed.*c.word : changed.hit_shape.class_bits;
        word = c.before;
        run_script(script_call(c.id, "300 " + std::to_string(c.on)));
        EXPECT_EQ(word, c.after);
    }
}

TEST_F(ScriptCmdActorTest, HostilitySetsTheHitShape)
{
    const struct {
        std::int32_t hostile;
        std::uint32_t class_bits;
        std::uint32_t mask;
    } cases[] = {{1, 0x88, 0x2F}, {0, 0x84, 0x3F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hostile);
        start_case();
        put(k_key, 1);
        run_script(script_call(145, "300 " + std::to_string(c.hostile)));
        EXPECT_EQ(actor(k_key).hit_shape.class_bits, c.class_bits);
        EXPECT_EQ(actor(k_key).hit_shape.target_mask, c.mask);
    }
}

TEST_F(ScriptCmdActorTest, ChangingTheActor)
{
    // An action under way: words run, a wait counting, REG and locals set, a follow-up chosen.
    const auto busy = [] {
        AniScript& script = put(k_key, 1).script;
        script.current_action = 4;
        script.follow_up = 2;
        script.pc = 3;
        script.wait = 4;
        script.reg = 9;
        script.stop_mark = 6;
        std::fill(std::begin(script.locals), std::end(script.locals), 5);
    };
    const auto switched = [](std::int32_t action) {
        return [action] {
            const AniScript& script = actor(k_key).script;
            EXPECT_EQ(script.current_action, action);
            EXPECT_EQ(script.previous_action, 4);
            EXPECT_EQ(script.pc, 0u);
            EXPECT_EQ(script.wait, 0);
            EXPECT_EQ(script.reg, 0);
            // After a switch the previous action is 4, everything else is cleared, the stop mark
            // is -1, and local 14 is -1 while the other locals are 0.
            EXPECT_EQ(script.stop_mark, -1);
            EXPECT_EQ(std::vector<std::int32_t>(script.locals, script.locals + ANI_LOCAL_COUNT),
                      (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}));
        };
    };
    const auto hero_wearing = [](std::int32_t weapon, std::int32_t powerless) {
        return [weapon, powerless] {
            hero();
            // Equipment set 2, which goes with archive 16 in SetUp.
            play_flag(GF_EQUIP_SET) = 2;
            play_flag(GF_WEAPON) = weapon;
            play_flag(GF_POWERLESS) = powerless;
        };
    };
    const auto hero_images = [](std::int32_t images) {
        return [images] {
            // The test script set's header takes the chosen archive; this is why start_case
            // releases the script sets between cases.
            EXPECT_EQ(g_ani_script_sets[ACTOR_TEST_SCRIPT_SET].header->image_archive, std::uint32_t(images));
            EXPECT_EQ(g_player->script.image_archive, images);
            EXPECT_EQ(g_player->script.current_action, 1);
        };
    };
    const ActorCase cases[] = {
        {"132 keeps bit 0", [] { put(k_key, 1); }, script_call(132, "300 6"),
         [] { EXPECT_EQ(actor(k_key).script_byte, 0); }},
        {"132 of an odd value", [] { put(k_key, 1); }, script_call(132, "300 3"),
         [] { EXPECT_EQ(actor(k_key).script_byte, 1); }},
        {"269 disables", [] { put(k_key, 1); }, script_call(269, "300"),
         [] {
             EXPECT_EQ(actor(k_key).disable_byte, 1);
             EXPECT_EQ(actor(k_key).hit_shape.class_bits, 4u);
         }},
        {"125 switches to the action", busy, script_call(125, "300 7"), switched(7)},
        {"125 with -1 goes on to the follow-up", busy, script_call(125, "300 -1"), switched(2)},
        {"125 of the hero takes the image set of its equipment", hero_wearing(5, 0), script_call(125, "13 1"),
         hero_images(16)},
        {"125 of the hero without a weapon looks powerless", hero_wearing(-1, 0), script_call(125, "13 1"),
         hero_images(7)},
        {"125 of the powerless hero", hero_wearing(5, 1), script_call(125, "13 1"), hero_images(7)},
        {"128 sets locals 14 and 15", [] { put(k_key, 1); }, script_call(128, "300 -3 4"),
         [] {
             EXPECT_EQ(actor(k_key).script.locals[14], -3);
             EXPECT_EQ(actor(k_key).script.locals[15], 4);
         }},
        {"126 replaces the actor's earlier icon, not another's",
         [] {
             put(k_key, 1);
             put(k_other, 1);
         },
         script_call(126, "301 0 0.0") + script_call(126, "300 1 0.5") + script_call(126, "300 2 0.25"),
         [] {
             const std::vector<GoEmotion*> icons = live_emotions();
             ASSERT_EQ(icons.size(), 2u);
             EXPECT_EQ(icons[0]->owner.get(), &actor(k_other));
             EXPECT_EQ(icons[1]->owner.get(), &actor(k_key));
             EXPECT_EQ(icons[1]->kind, 2u);
             EXPECT_EQ(icons[1]->height_offset, 0.25f);
         }},
        {"223 from -1 keeps the current fade", [] { put_still(k_key).alpha = 0.5f; },
         script_call(223, "300 -1.0 1.0 4"),
         [] {
             EXPECT_EQ(actor(k_key).alpha, 0.5f);
             EXPECT_EQ(actor(k_key).alpha_target, 1.0f);
             EXPECT_EQ(actor(k_key).alpha_rate, 0.125f);
         }},
        {"223 with n 0 counts it as 1", [] { put_still(k_key).alpha = 0.5f; },
         script_call(223, "300 1.0 0.25 0"),
         [] {
             EXPECT_EQ(actor(k_key).alpha, 1.0f);
             EXPECT_EQ(actor(k_key).alpha_rate, -0.75f);
         }},
        {"274 tints", [] { put(k_key, 1); }, script_call(274, "300 2"),
         [] { EXPECT_EQ(actor(k_key).status.status_element, 2); }},
        {"275 floats a popup over the actor",
         [] {
             put(k_key, 1);
             text_build_large_font();
         },
         script_call(275, "300 0x00FF8040 \"Hey\""),
         [] {
             const std::vector<GoBase*> popups = pool_objects(g_pool_popup);
             ASSERT_EQ(popups.size(), 1u);
             const auto& popup = static_cast<const GoPopup&>(*popups[0]);
             EXPECT_STREQ(popup.text, "Hey");
             EXPECT_EQ(popup.colour, 0x00FF8040u);
             // The popup is placed 0.75 above the actor's position.
             expect_vec(matrix_position(popup.world), k_at + D3DXVECTOR3(0.0f, 0.75f, 0.0f));
         }},
        {"275 with a full popup pool",
         [] {
             put(k_key, 1);
             while (obj_create<GoPopup>(g_pool_popup)) {
             }
         },
         script_call(275, "300 0 \"Hey\""),
         [] {
             for (GoBase* popup : pool_objects(g_pool_popup))
                 EXPECT_STREQ(static_cast<GoPopup*>(popup)->text, "");
         }},
        // An inert hero: its control would take the request on the same tick.
        {"133 raises the hero's talk request", [] { hero().kind = ACTOR_KIND_INERT; }, script_call(133, "13"),
         [] { EXPECT_EQ(g_player->talk_request, 1); }},
        {"133 of another actor does nothing", [] { put(k_key, 1); }, script_call(133, "300"),
         [] { EXPECT_EQ(actor(k_key).talk_request, 0); }},
        {"134 revives the fallen hero",
         [] {
             hero().status.hp = 0.0f;
             g_play_state.status.max_hp = 50.0f;
         },
         script_call(134, "13 1"),
         [] {
             EXPECT_EQ(g_player->talk_state, 1);
             EXPECT_EQ(g_player->status.hp, 50.0f);
         }},
        {"134 with 0 only stores it",
         [] {
             hero().status.hp = 0.0f;
             g_player->talk_state = 3;
             g_play_state.status.max_hp = 50.0f;
         },
         script_call(134, "13 0"),
         [] {
             EXPECT_EQ(g_player->talk_state, 0);
             EXPECT_EQ(g_player->status.hp, 0.0f);
         }},
        {"237 hands the 21 words to the shot", [] { put(k_key, 1); },
         script_call(237,
                     "300 3 19 1.0 2.0 3.0 0.0 0.6 0.8 0.5 0.01 0.02 4.0 1.5 21 6 7 0.25 1.0 2.0 3.0 4.0"),
         [] {
             const std::vector<GoBase*> shots = pool_objects(g_pool_xx);
             ASSERT_EQ(shots.size(), 1u);
             const auto& object = static_cast<GoXx&>(*shots[0]);
             EXPECT_EQ(object.role, GOXX_SHOT);
             const ShotParams& shot = object.area<ShotParams>();
             EXPECT_EQ(shot.owner.get(), &actor(k_key));
             EXPECT_EQ(shot.motion, 3);
             EXPECT_EQ(shot.effect_id, 19); // no homing magic: its steering values stand
             expect_vec(shot.pos, {1.0f, 2.0f, 3.0f});
             expect_vec(shot.dir, {0.0f, 0.6f, 0.8f});
             EXPECT_EQ(shot.speed, 0.5f);
             EXPECT_EQ(shot.accel, 0.01f);
             EXPECT_EQ(shot.drop, 0.02f);
             EXPECT_EQ(shot.effect_time, 4.0f);
             EXPECT_EQ(shot.effect_speed, 1.5f);
             EXPECT_EQ(shot.trail_effect_id, 21);
             EXPECT_EQ(shot.trail_period, 6);
             EXPECT_EQ(shot.homing_period, 7);
             EXPECT_EQ(shot.turn_rate, 0.25f);
             EXPECT_EQ(shot.motion_a, 1.0f);
             EXPECT_EQ(shot.motion_b, 2.0f);
             EXPECT_EQ(shot.motion_c, 3.0f);
             EXPECT_EQ(shot.motion_d, 4.0f);
         }},
        {"rows on a key of no actor change nothing", nothing,
         script_call(126, "300 1 0.5") + script_call(275, "300 0 \"Hey\"") + script_call(237, "300 3 20") +
             script_call(125, "300 7") + script_call(134, "300 1"),
         [] {
             EXPECT_EQ(g_pool_emotion.count, 0);
             EXPECT_EQ(g_pool_popup.count, 0);
             EXPECT_EQ(g_pool_xx.count, 0);
         }},
    };
    run_cases(cases);
}

// ---- Effects
// ----------------------------------------------------------------------------------------------------

TEST_F(ScriptCmdActorTest, Effects)
{
    // The effect of 137 on the actor at k_at facing 0.5, distance 2, angle 90, height 1, scale 1.5.
    const auto on_actor = [](std::int32_t cast) { return [cast] { put(k_key, cast).facing = 0.5f; }; };
    const auto call_137 = [](std::int32_t effect, std::int32_t mode) {
        return script_call(137, std::to_string(effect) + " 300 2.0 90.0 1.0 1.5 " + std::to_string(mode));
    };
    const auto attached = [](EffectFollow follow) {
        return [follow] {
            GoEffect& effect = only_effect();
            EXPECT_EQ(effect.parent_matrix, &actor(k_key).world);
            EXPECT_EQ(effect.follow, follow);
            // The rotation carries the scale and the local offset from the parent matrix.
            EXPECT_FLOAT_EQ(scale_of(effect.rotation), 1.5f);
            // The offset (0, 1, -2) turned a quarter and scaled by 1.5.
            expect_vec(matrix_position(effect.rotation), {-3.0f, 1.5f, 0.0f});
            expect_angle(yaw_of(effect.rotation), k_pi / 2.0f);
        };
    };
    const ActorCase cases[] = {
        {"135 with n 1 stands at the first point", nothing,
         script_call(135, "40 2.0 1 1.0 2.0 3.0 4.0 5.0 6.0"),
         [] {
             GoEffect& effect = only_effect();
             EXPECT_EQ(effect.effect_id, k_effect);
             EXPECT_EQ(effect.motion_speed, 0.0f);
             expect_vec(matrix_position(effect.world), {1.0f, 2.0f, 3.0f});
             EXPECT_FLOAT_EQ(scale_of(effect.world), 2.0f);
         }},
        {"135 with n 30 moves to the second point", nothing,
         script_call(135, "40 2.0 30 1.0 2.0 3.0 4.0 5.0 6.0"),
         [] {
             GoEffect& effect = only_effect();
             // With n 30 the effect moves at 1/30 per step from the first point to the second.
             EXPECT_FLOAT_EQ(effect.motion_speed, 1.0f / 30.0f);
             expect_vec(effect.motion_start, {1.0f, 2.0f, 3.0f});
             expect_vec(effect.motion_end, {4.0f, 5.0f, 6.0f});
         }},
        {"136 turns by -(pi/2) - angle", nothing, script_call(136, "40 1.0 2.0 3.0 0.5 30.0"),
         [] {
             GoEffect& effect = only_effect();
             expect_vec(matrix_position(effect.world), {1.0f, 2.0f, 3.0f});
             expect_angle(yaw_of(effect.world), -k_pi / 2.0f - 30.0f * MATH_DEGREE);
             EXPECT_EQ(effect.side, COMBAT_SIDE_ENEMY);
         }},
        {"137 mode 0 beside the actor", on_actor(30), call_137(k_effect, 0),
         [] {
             GoEffect& effect = only_effect();
             // The heading is the facing 0.5 plus the angle of 90 degrees, pi/2; the effect stands
             // 2 out along it and 1 up, with a yaw of pi/2 minus that heading.
             const float heading = k_pi / 2.0f + 0.5f;
             expect_vec(matrix_position(effect.world),
                        k_at + D3DXVECTOR3(2.0f * std::cos(heading), 1.0f, 2.0f * std::sin(heading)));
             expect_angle(yaw_of(effect.world), k_pi / 2.0f - (0.5f + k_pi / 2.0f));
             EXPECT_EQ(effect.parent_matrix, nullptr);
             EXPECT_EQ(effect.owner.get(), &actor(k_key));
             // Cast 30 is no ally, so the effect is on the enemy side.
             EXPECT_EQ(effect.side, COMBAT_SIDE_ENEMY);
         }},
        {"137 mode 1 on the actor's matrix", on_actor(30), call_137(k_effect, 1),
         attached(EFFECT_FOLLOW_PARENT)},
        {"137 mode 2 at the actor's position", on_actor(30), call_137(k_effect, 2),
         attached(EFFECT_FOLLOW_PARENT_POSITION)},
        {"137 mode 3 at the player's position", on_actor(30), call_137(k_effect, 3),
         attached(EFFECT_FOLLOW_PLAYER_POSITION)},
        {"137 effect 99 follows the position whatever the mode", on_actor(30),
         call_137(k_position_only_effect, 0), attached(EFFECT_FOLLOW_PARENT_POSITION)},
        {"137 effect 255 too", on_actor(30), call_137(255, 1), attached(EFFECT_FOLLOW_PARENT_POSITION)},
        {"137 of a person is on the player's side", on_actor(k_person_cast), call_137(k_effect, 0),
         [] { EXPECT_EQ(only_effect().side, COMBAT_SIDE_PLAYER); }},
        {"137 of the hero is on the player's side", [] { hero(); },
         script_call(137, "40 13 2.0 90.0 1.0 1.5 0"),
         [] { EXPECT_EQ(only_effect().side, COMBAT_SIDE_PLAYER); }},
        {"137 without the actor", nothing, call_137(k_effect, 1), [] { EXPECT_TRUE(effects().empty()); }},
    };
    // With no actor at key 300, 137 makes no effect at all.
    run_cases(cases);
}

} // namespace
