/*
 * Tests the script calls that act on map meshes named by string operands. Each case reloads the
 * map's two meshes: "Gate", a plain box at (1, 2, 3), and "Lift", a model with a "tip" node and
 * two key ranges. It runs a script for some ticks, then checks mesh fields, REG, the wait state or
 * the effect pool. start_case resets the objects, player, camera and play state before reloading,
 * and a case's before hook runs after that reset, so flags set in the hook survive. Other tests
 * cover waits on the mover, names that find nothing, node-following effects, distance and box
 * tests from the camera focus, and the call argument readers.
 */
#include "doubles/script_harness.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scene_map.h"
#include "gfx/effect_fixture.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t k_plain_scene = 0;
// Index 1 in SetUp's scene list, whose path starts with an upper-case S. Call 148 keeps its values
// there in Very Easy, while call 78 is still halved.
constexpr std::int32_t k_full_speed_scene = 1; // one of the scenes whose moves keep their speed
constexpr const char* k_lift_model = "data\\map\\world\\lift.qmo";
// Id that the 147 calls pass; SetUp installs lasting_effect under it.
constexpr std::int32_t k_node_effect = 40;
constexpr std::int32_t k_player_key = 13;
const D3DXVECTOR3 k_gate_at(1.0f, 2.0f, 3.0f);

// A box with the node "tip" one unit above it and two holding ranges: keys 0-3 and 4-9.
QmoImage lift_image()
{
    QmoImage image = qmo_box(0.5f);
    qmo_add_named_nodes(image, {{"tip", {0.0f, 1.0f, 0.0f}}});
    QmoTrack track{.node = "box"};
    for (int key = 0; key < 10; ++key)
        track.translation.push_back({{0.0f, 0.0f, 0.0f}, static_cast<float>(key)});
    image.tracks = {track};
    image.ranges = {{.start = 0, .length = 4}, {.start = 4, .length = 6}};
    return image;
}

EftFile lasting_effect()
{
    EftEmitter emitter;
    // A life of 100 for the single emitter, loaded as effect 40.
    emitter.state.life = 100;
    return eft_fixture_single(emitter);
}

// check receives the final ScriptState; before defaults to doing nothing and ticks to one.
struct RowCase {
    const char* name;
    std::string body;
    std::function<void(const ScriptState&)> check;
    std::function<void()> before = [] {};
    int ticks = 1;
};

// Two meshes of the scene's map: "Gate", a plain box, and "Lift", animated with a node.
class ScriptCmdMapTest : public ScriptHarnessTest {
protected:
    void SetUp() override
    {
        ScriptHarnessTest::SetUp();
        // Index 0 is the plain scene and index 1 the full-speed one.
        const SceneListRecord scenes[] = {{.path = "s_10\\s_1000\\"}, {.path = "S_54\\s_5402\\"}};
        set_scenes(scenes, k_plain_scene);
        // Fills the effect list with EFFECT_ID_COUNT empty entries, so effect 40 is the only one
        // defined.
        g_effect_list.assign(EFFECT_ID_COUNT, {});
        eft_fixture_put(k_node_effect, lasting_effect());
        // Gate uses no model file, and Lift loads the model built by lift_image.
        place_meshes({{.position = {k_gate_at.x, k_gate_at.y, k_gate_at.z}, .name = "Gate"},
                      {.model_path = k_lift_model, .name = "Lift"}},
                     {world_model_file(k_lift_model, lift_image())});
    }
    void TearDown() override
    {
        // The base harness is torn down before the effect list is freed.
        ScriptHarnessTest::TearDown();
        eft_free_list();
    }

    // The meshes as the map loads them, no actor, the plain scene current and the play state clear.
    static void start_case()
    {
        obj_destroy_all();
        g_player = g_camera_focus = nullptr;
        g_play_state = {};
        g_play_state.scene_id = k_plain_scene;
        scene_load_objects(WORLD_MAP_STEM);
    }

    // Finds a live mesh by name and records a failure carrying the name when none is found.
    static GoMesh& mesh(const char* name)
    {
        GoMesh* found = scene_find_mesh(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    // Each case on a fresh world: its own set-up, then its script for its ticks.
    void run_cases(std::span<const RowCase> cases)
    {
        for (const RowCase& c : cases) {
            SCOPED_TRACE(c.name);
            start_case();
            c.before();
            c.check(run_script(c.body, c.ticks));
        }
    }

    // The player, and so the camera's focus, standing at the point.
    static void focus_at(const D3DXVECTOR3& at)
    {
        add_actor({.key = k_player_key, .position = at, .player = true});
    }
};

void expect_vec(const D3DXVECTOR3& got, const D3DXVECTOR3& want)
{
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
}

// Ends the call with a newline so several calls can be joined into one script.
std::string call(std::int32_t id, const std::string& words)
{
    return script_call(id, words) + "\n";
}

} // namespace

// Each case runs on meshes fresh from the map for one whole tick, in which the script runs before
// the mover and the meshes' own update.
TEST_F(ScriptCmdMapTest, RowsChangeTheNamedMesh)
{
    // Runs as a before hook, after start_case has cleared the play state, so the flag survives
    // into the script.
    const auto very_easy = [] { play_flag(GF_VERY_EASY) = 1; };
    const RowCase cases[] = {
        {"remove: dead, not hittable, no longer found", call(141, R"("gATE")"),
         [](const ScriptState& s) {
             // "gATE" still finds Gate, so the name lookup ignores case.
             EXPECT_TRUE(s.ended);
             EXPECT_EQ(scene_find_mesh("Gate"), nullptr);
         }},
        {"active off", call(222, R"("Gate" 0)"),
         [](const ScriptState&) { EXPECT_EQ(mesh("Gate").enabled, 0); }},
        {"active on with any non-zero word", call(222, R"("Gate" 5)"),
         [](const ScriptState&) { EXPECT_EQ(mesh("Gate").enabled, 1); }, [] { mesh("Gate").enabled = 0; }},
        {"place moves the world matrix", call(244, R"("Gate" 4.0 5.0 6.0)"),
         [](const ScriptState&) {
             // The new position has to reach both the world and the combined matrix.
             expect_vec(matrix_position(mesh("Gate").world), {4.0f, 5.0f, 6.0f});
             expect_vec(matrix_position(mesh("Gate").combined), {4.0f, 5.0f, 6.0f});
         }},
        {"spin", call(78, R"("Gate" 2.0 4.0 -6.0)"),
         [](const ScriptState&) {
             expect_vec(mesh("Gate").spin_speeds, {2.0f, 4.0f, -6.0f});
         }},
        {"spin halved in Very Easy", call(78, R"("Gate" 2.0 4.0 -6.0)"),
         [](const ScriptState&) {
             expect_vec(mesh("Gate").spin_speeds, {1.0f, 2.0f, -3.0f});
         },
         very_easy},
        {"spin in Very Easy is halved in the listed scenes too", call(78, R"("Gate" 2.0 4.0 -6.0)"),
         [](const ScriptState&) {
             // The full-speed scene does not exempt spins: 2, 4, -6 still become 1, 2, -3.
             expect_vec(mesh("Gate").spin_speeds, {1.0f, 2.0f, -3.0f});
         },
         [&] {
             very_easy();
             g_play_state.scene_id = k_full_speed_scene;
         }},
        {"move", call(148, R"("Gate" 1.0 100.0 3.0 4.0 1.0)"),
         [](const ScriptState&) {
             // Gate started at y 2 and moved toward y 100 at speed 1, so after one tick it stands
             // at 3.
             expect_vec(mesh("Gate").move_target, {1.0f, 100.0f, 3.0f});
             EXPECT_FLOAT_EQ(mesh("Gate").arrival_distance, 4.0f);
             EXPECT_FLOAT_EQ(mesh("Gate").move_speed, 1.0f);
             EXPECT_FLOAT_EQ(matrix_position(mesh("Gate").world).y, 3.0f) << "the mover took one step";
         }},
        {"move halved in Very Easy", call(148, R"("Gate" 1.0 100.0 3.0 4.0 1.0)"),
         [](const ScriptState&) {
             expect_vec(mesh("Gate").move_target, {1.0f, 100.0f, 3.0f});
             // Very Easy halves the arrival distance from 4 to 2 and the speed from 1 to 0.5.
             EXPECT_FLOAT_EQ(mesh("Gate").arrival_distance, 2.0f);
             EXPECT_FLOAT_EQ(mesh("Gate").move_speed, 0.5f);
         },
         very_easy},
        {"move in Very Easy keeps its values in a listed scene, any case",
         call(148, R"("Gate" 1.0 100.0 3.0 4.0 1.0)"),
         [](const ScriptState&) {
             // In scene "S_54\s_5402\" Very Easy leaves both values as given.
             EXPECT_FLOAT_EQ(mesh("Gate").arrival_distance, 4.0f);
             EXPECT_FLOAT_EQ(mesh("Gate").move_speed, 1.0f);
         },
         [&] {
             very_easy();
             g_play_state.scene_id = k_full_speed_scene;
         }},
        {"wait for the move passes for a mesh never sent", call(221, R"("Gate")"),
         [](const ScriptState& s) { EXPECT_TRUE(s.ended); }},
        {"fade: 1/n a tick toward the target", call(142, R"("Gate" 0.25 4)"),
         [](const ScriptState&) {
             // Over 4 ticks the rate is 1/4; one tick takes alpha from its fresh 1.0 down by 0.25
             // to 0.75.
             EXPECT_FLOAT_EQ(mesh("Gate").alpha_target, 0.25f);
             EXPECT_FLOAT_EQ(mesh("Gate").alpha_rate, 0.25f);
             EXPECT_FLOAT_EQ(mesh("Gate").alpha, 0.75f);
         }},
        {"fade over 0 ticks is at once", call(142, R"("Gate" 0.0 0)"),
         [](const ScriptState&) { EXPECT_FLOAT_EQ(mesh("Gate").alpha, 0.0f); }},
        {"opacity now", call(143, R"("Gate" 0.5)"),
         [](const ScriptState&) { EXPECT_FLOAT_EQ(mesh("Gate").alpha, 0.5f); }},
        {"cull off with a radius", call(146, R"("Gate" 0 2.5)"),
         [](const ScriptState&) {
             // Operand 0 turns the frustum test off; the next row starts with it off and expects
             // any non-zero word, 3, to turn it back on.
             EXPECT_EQ(mesh("Gate").frustum_test, 0);
             EXPECT_FLOAT_EQ(mesh("Gate").cull_radius, 2.5f);
         }},
        {"cull on with any non-zero word", call(146, R"("Gate" 3 0.0)"),
         [](const ScriptState&) { EXPECT_EQ(mesh("Gate").frustum_test, 1); },
         [] { mesh("Gate").frustum_test = 0; }},
        {"hit points and their copy", call(286, R"("Gate" 12.5)"),
         [](const ScriptState&) {
             // Call 286 sets hp and hp_copy alike. The rows after it show call 280 passing at hp 0
             // and still waiting after three ticks at hp 0.5.
             EXPECT_FLOAT_EQ(mesh("Gate").status.hp, 12.5f);
             EXPECT_FLOAT_EQ(mesh("Gate").hp_copy, 12.5f);
         }},
        {"wait for the break passes at 0", call(286, R"("Gate" 0.0)") + call(280, R"("Gate")"),
         [](const ScriptState& s) { EXPECT_TRUE(s.ended); }},
        {"wait for the break holds above 0", call(286, R"("Gate" 0.5)") + call(280, R"("Gate")"),
         [](const ScriptState& s) { EXPECT_TRUE(s.waits); }, [] {}, 3},
        // ---- Animation: the script plays the range, the mesh's update then advances it a key
        {"anim2 plays the range from its first key", call(253, R"("Lift" 1 0 0)"),
         [](const ScriptState&) {
             // Range 1 starts at key 4 and the mesh's update then advances it a key, giving time
             // 5; a blend word of 0 sets no blending.
             EXPECT_EQ(mesh("Lift").anim_range, 1);
             EXPECT_EQ(mesh("Lift").anim_instance.range, 1u);
             EXPECT_FLOAT_EQ(mesh("Lift").anim_instance.time, 5.0f);
             EXPECT_EQ(mesh("Lift").anim_instance.state & MODEL_STATE_BLENDING, 0u);
         }},
        {"anim2 cross-fades with b", call(253, R"("Lift" 1 0 1)"),
         [](const ScriptState&) { EXPECT_NE(mesh("Lift").anim_instance.state & MODEL_STATE_BLENDING, 0u); }},
        {"anim2 with a < 0 shows the last frame", call(253, R"("Lift" 1 -1 0)"),
         [](const ScriptState&) { EXPECT_FLOAT_EQ(mesh("Lift").anim_instance.time, 9.0f); }},
        {"anim2 past the count keeps the running range", call(253, R"("Lift" 2 -1 1)"),
         [](const ScriptState&) {
             // Index 2 equals the range count, so range 0 keeps running: one tick from key 0 gives
             // time 1, and no blend starts even with b set.
             EXPECT_EQ(mesh("Lift").anim_range, 0);
             EXPECT_EQ(mesh("Lift").anim_instance.range, 0u);
             EXPECT_FLOAT_EQ(mesh("Lift").anim_instance.time, 1.0f);
             EXPECT_EQ(mesh("Lift").anim_instance.state & MODEL_STATE_BLENDING, 0u);
         }},
        {"anim2 of a negative index", call(253, R"("Lift" -1 -1 0)"),
         [](const ScriptState&) { EXPECT_EQ(mesh("Lift").anim_instance.range, 0u); }},
        {"anim is anim2 without the blend word", call(144, R"("Lift" 1 -1 1)"),
         [](const ScriptState&) {
             // Call 144 reads name, range and frame only, so the trailing 1 starts no blend; frame
             // -1 gives range 1's last key, 9.
             EXPECT_EQ(mesh("Lift").anim_instance.range, 1u);
             EXPECT_FLOAT_EQ(mesh("Lift").anim_instance.time, 9.0f);
             EXPECT_EQ(mesh("Lift").anim_instance.state & MODEL_STATE_BLENDING, 0u);
         }},
        {"anim2 on a model without ranges", call(253, R"("Gate" 0 -1 1)"),
         [](const ScriptState& s) { EXPECT_TRUE(s.ended); }},
    };
    // Each case starts from its own start_case, so no state carries from one row to the next.
    run_cases(cases);
}

TEST_F(ScriptCmdMapTest, WaitForTheMoveHoldsUntilTheMoverArrives)
{
    // The script runs before the mover within a tick, so call 221 only sees the arrival on the
    // tick after the mover stops.
    start_case();
    // Two units at half a unit a tick, stopping within a squared distance of 0.5.
    load_script(call(148, R"("Gate" 1.0 4.0 3.0 0.0 0.5)") + call(221, R"("Gate")"));
    // After four ticks Gate has stopped at y 3.5, short of the target at 4, while the wait still
    // holds; the fifth tick lets it pass.
    ScriptState state = run_ticks(4);
    EXPECT_TRUE(state.waits);
    EXPECT_FLOAT_EQ(matrix_position(mesh("Gate").world).y, 3.5f) << "arrived short of the target";
    EXPECT_EQ(mesh("Gate").arrival_distance, 0.0f);
    state = run_ticks(1);
    EXPECT_TRUE(state.ended);
}

// A name that finds no mesh: the waits hold, every other row does nothing and a test gives 0.
TEST_F(ScriptCmdMapTest, ANameFindingNothing)
{
    // Both waits keep waiting for an unknown name and for -1.
    for (std::int32_t id : {221, 280}) {
        SCOPED_TRACE(id);
        start_case();
        EXPECT_TRUE(run_script(call(id, R"("Nothing")"), 3).waits);
        EXPECT_TRUE(run_script(call(id, "-1"), 3).waits) << "no name operand";
    }
    const struct {
        const char* body;
        // True for the near and box tests, which set REG to 0 when the mesh is missing.
        bool test; // sets REG
    } cases[] = {
        {R"(call 141 "Nothing")", false},
        {"call 141 -1", false},
        {R"(call 222 "Nothing" 0)", false},
        {R"(call 244 "Nothing" 4.0 5.0 6.0)", false},
        {R"(call 78 "Nothing" 2.0 4.0 -6.0)", false},
        {R"(call 148 "Nothing" 1.0 100.0 3.0 4.0 1.0)", false},
        {R"(call 142 "Nothing" 0.0 0)", false},
        {R"(call 143 "Nothing" 0.0)", false},
        {R"(call 146 "Nothing" 0 2.5)", false},
        {R"(call 144 "Nothing" 1 -1)", false},
        {R"(call 253 "Nothing" 1 -1 1)", false},
        {R"(call 147 "Nothing" "tip" 40)", false},
        {R"(call 147 "Lift" "nowhere" 40)", false},
        {R"(call 147 "Lift" -1 40)", false},
        {R"(call 286 "Nothing" 0.0)", false},
        {R"(call 287 "Nothing" 0.0)", false},
        {R"(call 288 "Nothing" 100000.0)", true},
        {R"(call 262 "Nothing" -9.0 -9.0 -9.0 9.0 9.0 9.0)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        start_case();
        // REG is set to 1 first, so a row that leaves REG alone ends at 1 and a test row must
        // lower it to 0.
        const ScriptState state = run_script(std::string("SCRIPT_OP_SETINT 1\n") + c.body + "\n");
        EXPECT_TRUE(state.ended);
        EXPECT_EQ(state.reg, c.test ? 0 : 1);
        // Whatever the row, Gate keeps the state the map gave it, Lift keeps range 0, and no
        // effect is spawned.
        const GoMesh& gate = mesh("Gate");
        EXPECT_EQ(gate.enabled, 1);
        expect_vec(matrix_position(gate.world), k_gate_at);
        EXPECT_EQ(gate.spin_speeds, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(gate.arrival_distance, 0.0f);
        EXPECT_FLOAT_EQ(gate.alpha, 1.0f);
        EXPECT_EQ(mesh("Lift").anim_instance.range, 0u);
        EXPECT_EQ(g_pool_effect.count, 0);
    }
}

TEST_F(ScriptCmdMapTest, NodeEffectStartsAtUnitScaleAndFollowsTheNode)
{
    start_case();
    // Drawn wherever the camera looks, so its nodes are posed each frame.
    run_script(call(146, R"("Lift" 0 0.0)") + call(147, R"("LIFT" "tip" 40)"));
    ASSERT_EQ(g_pool_effect.count, 1);
    auto* effect = static_cast<GoEffect*>(g_pool_effect.active[0]);
    EXPECT_EQ(effect->effect_id, k_node_effect);
    // The effect holds a pointer to the node's matrix, not a copy, which is why it follows the
    // mesh.
    EXPECT_EQ(effect->parent_matrix, model_find_node_matrix(*mesh("Lift").model, "tip"));
    EXPECT_EQ(effect->follow, EFFECT_FOLLOW_PARENT);
    expect_vec(effect->scale, {1.0f, 1.0f, 1.0f});
    // Lift stands at the origin, so the effect sits at the tip, one unit up.
    expect_vec(matrix_position(effect->world), {0.0f, 1.0f, 0.0f});

    run_script(call(244, R"("Lift" 5.0 0.0 -2.0)"));
    // Moving Lift to (5, 0, -2) carries the effect to (5, 1, -2) on the same run.
    expect_vec(matrix_position(effect->world), {5.0f, 1.0f, -2.0f});
}

// The gate stands at (1, 2, 3); the player three units along x and four along z from it.
TEST_F(ScriptCmdMapTest, NearAndBoxTestsMeasureFromTheCameraFocus)
{
    // Offset (3, 0, 4) from Gate, a distance of 5: call 288 gives REG 1 for radius 5.5 but 0 for
    // exactly 5.0.
    const auto focus_beside = [] { focus_at(k_gate_at + D3DXVECTOR3(3.0f, 0.0f, 4.0f)); };
    // Offset (1, 0, 0.5) lies on the x = 1 face of a box from -1 to 1, so a face point counts as
    // inside, and a face at 0.99 leaves it out.
    const auto focus_on_face = [] { focus_at(k_gate_at + D3DXVECTOR3(1.0f, 0.0f, 0.5f)); };
    // With no focus, near tests measure a distance that 100000 exceeds and 99999 does not. Box
    // tests then use the world origin, which is (-1, -2, -3) from Gate, a corner of the box from
    // -1, -2, -3 to -2, -3, -4 and outside once x starts at -1.5.
    const RowCase cases[] = {
        {"near: within the radius", call(288, R"("Gate" 5.5)"),
         [](const ScriptState& s) { EXPECT_EQ(s.reg, 1); }, focus_beside},
        {"near: at the radius is not nearer", call(288, R"("Gate" 5.0)"),
         [](const ScriptState& s) { EXPECT_EQ(s.reg, 0); }, focus_beside},
        {"near without a focus: the far distance", call(288, R"("Gate" 100000.0)"),
         [](const ScriptState& s) { EXPECT_EQ(s.reg, 1); }},
        {"near without a focus: short of it", call(288, R"("Gate" 99999.0)"),
         [](const ScriptState& s) { EXPECT_EQ(s.reg, 0); }},
        {"near with a focus ignores the far distance", call(288, R"("Gate" 99999.0)"),
         [](const ScriptState& s) { EXPECT_EQ(s.reg, 1); }, focus_beside},
        {"wait near holds outside the radius", call(287, R"("Gate" 4.5)"),
         [](const ScriptState& s) { EXPECT_TRUE(s.waits); }, focus_beside, 3},
        {"wait near goes on inside it", call(287, R"("Gate" 5.5)"),
         [](const ScriptState& s) { EXPECT_TRUE(s.ended); }, focus_beside},
        {"wait near without a focus holds", call(287, R"("Gate" 99999.0)"),
         [](const ScriptState& s) { EXPECT_TRUE(s.waits); }, [] {}, 3},
        {"wait near without a focus, past the far distance", call(287, R"("Gate" 100000.0)"),
         [](const ScriptState& s) { EXPECT_TRUE(s.ended); }},
        {"box: a point on the x face", call(262, R"("Gate" -1.0 0.0 -1.0 1.0 1.0 1.0)"),
         [](const ScriptState& s) { EXPECT_EQ(s.reg, 1); }, focus_on_face},
        {"box: the corners in the other order", call(262, R"("Gate" 1.0 1.0 1.0 -1.0 0.0 -1.0)"),
         [](const ScriptState& s) { EXPECT_EQ(s.reg, 1); }, focus_on_face},
        {"box: the corners mixed", call(262, R"("Gate" 1.0 0.0 -1.0 -1.0 1.0 1.0)"),
         [](const ScriptState& s) { EXPECT_EQ(s.reg, 1); }, focus_on_face},
        {"box: just short of the face", call(262, R"("Gate" -1.0 0.0 -1.0 0.99 1.0 1.0)"),
         [](const ScriptState& s) { EXPECT_EQ(s.reg, 0); }, focus_on_face},
        {"box without a focus tests the origin", call(262, R"("Gate" -1.0 -2.0 -3.0 -2.0 -3.0 -4.0)"),
         [](const ScriptState& s) { EXPECT_EQ(s.reg, 1); }},
        {"box without a focus, the origin outside", call(262, R"("Gate" -1.5 -2.0 -3.0 -2.0 -3.0 -4.0)"),
         [](const ScriptState& s) { EXPECT_EQ(s.reg, 0); }},
    };
    // Corner order does not matter: the swapped and mixed boxes give the same result as the
    // ordered one.
    run_cases(cases);
}

// The interpreter's argument readers over one call's words: string operands name live map meshes
// (none for -1 or an unknown name), and an operand past the words names none, though its word
// reads as 0, the first string's index.
TEST_F(ScriptCmdMapTest, CallArgumentsReadPointsAndNamedMeshes)
{
    start_case();
    // Loaded only to own the string table, in which "Gate" is index 0 and "Nowhere" index 1.
    GoScript& script = load_script(call(141, R"("Gate" "Nowhere")"));
    // Words 0 to 2 are mesh operands; words 3 to 5 hold a point's floats bit for bit.
    const std::vector<ScriptWord> words = {0,
                                           1,
                                           static_cast<ScriptWord>(-1),
                                           std::bit_cast<ScriptWord>(1.5f),
                                           std::bit_cast<ScriptWord>(-2.0f),
                                           std::bit_cast<ScriptWord>(3.25f)};
    const ScriptCall args{script, words, static_cast<std::uint32_t>(words.size())};
    ASSERT_STREQ(args.text(0), "Gate");
    // Word 0 names "Gate" and finds the very mesh the map loaded.
    EXPECT_EQ(args.mesh(0), &mesh("Gate"));
    // "Nowhere" is a string in the table but names no mesh.
    EXPECT_EQ(args.mesh(1), nullptr);
    EXPECT_EQ(args.mesh(2), nullptr);
    // Index 6 lies past the six words, so it finds no mesh even though its word would read as 0.
    EXPECT_EQ(args.mesh(words.size()), nullptr);
    // point reads three floats from consecutive words starting at the index.
    EXPECT_EQ(args.point(3), D3DXVECTOR3(1.5f, -2.0f, 3.25f));
}
