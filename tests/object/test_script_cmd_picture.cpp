/*
 * Drives the script rows for pictures, full-screen overlays, kept bound pictures, glow sprites,
 * flares and node sprites through the harness. It then inspects what they leave in the
 * multi-purpose object pool, the resource manager and the renderer's texture stage. The fixture
 * fills the archive with solid 16x16 DDS pictures, makes one scene current and places a box mesh
 * named "Lift" with a node above it. Helpers collect live objects of a subtype in pool order and
 * read a texture's reference count by its path. TearDown gives back bound pictures and zeroes the
 * live counts, so every test starts with empty slots and counts of 0.
 */
#include "object/go_script_cmd_picture.h"

#include "core/text.h"
#include "doubles/script_harness.h"
#include "game/g_region.h"
#include "lib/dds_writer.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/actor_local.h"
#include "object/go_mesh.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The same path is given to place_meshes as the mesh's model and to world_model_file as the
// archive entry, so the placed mesh loads the box built in SetUp.
constexpr const char* k_lift_model = "data\\map\\world\\lift.qmo";
// Matches the "40" in the attach-model rows; "41" in those rows names no actor.
constexpr std::int32_t k_actor_key = 40;
// Every archive picture has this side, so a shown picture's width can be checked against it.
constexpr std::uint32_t k_picture_size = 16;

// Builds one script row for the function id with its argument words as text; tests join several
// rows into one script body.
std::string call(std::int32_t id, const std::string& words = {})
{
    return script_call(id, words);
}

// Makes an archive entry at data\image\<name>.dds holding one solid-colour A8R8G8B8 surface, the
// path form the picture rows load from.
ArchiveSource picture_file(const std::string& name)
{
    const DdsPixels pixels = dds_solid(k_picture_size, k_picture_size, 0xFF808080);
    return {"data\\image\\" + name + ".dds", dds_build(DdsFormat::A8R8G8B8, std::span(&pixels, 1))};
}

// Its path, 75 characters, just fits the overlay's path field.
const std::string k_long_name(60, 'p');

// Pictures "scene1", "scene2" and "v200" to "v207" in the archive, a mesh "Lift" with a node "tip"
// one unit above it, and an actor of key 40.
class ScriptCmdPictureTest : public ScriptHarnessTest {
protected:
    // The harness is set up first, and the files are added before the scenes and meshes are set;
    // set_scenes with index 0 makes the single listed scene current.
    void SetUp() override
    {
        ScriptHarnessTest::SetUp();
        for (const char* name : {"scene1", "scene2"})
            add_file(picture_file(name));
        // Eight names v200 to v207; the bind row keeps these in g_script_pictures, v203 in slot 3
        // and v207 in slot 7.
        for (int i = 200; i <= 207; ++i)
            add_file(picture_file("v" + std::to_string(i)));
        // Lets the overlay row load a 75-character path, the longest case that still fits its
        // field.
        add_file(picture_file(k_long_name));
        const SceneListRecord scenes[] = {{.path = "s_10\\s_1000\\"}};
        set_scenes(scenes, 0);
        QmoImage lift = qmo_box(0.5f);
        // The box is placed at (2, 0, 3), so with the node one unit up the node stands at (2, 1,
        // 3) in the world, the position the attach test expects.
        qmo_add_named_nodes(lift, {{"tip", {0.0f, 1.0f, 0.0f}}});
        place_meshes({{.model_path = k_lift_model, .position = {2.0f, 0.0f, 3.0f}, .name = "Lift"}},
                     {world_model_file(k_lift_model, lift)});
    }
    // Pictures are released first so a binding test never leaves g_script_pictures filled for the
    // next one; the live counts are zeroed after the harness teardown so each test's count checks
    // start at 0.
    void TearDown() override
    {
        script_release_pictures();
        ScriptHarnessTest::TearDown();
        std::fill(std::begin(g_goxx_live_count), std::end(g_goxx_live_count), 0);
    }

    // The multi-purpose objects of the subtype, oldest first.
    static std::vector<GoXx*> objects_of(GoXxSubtype subtype)
    {
        // Objects flagged dead but not yet swept are skipped, so a closed picture drops out before
        // the pool reclaims it.
        std::vector<GoXx*> found;
        for (GoBase* object : pool_objects(g_pool_xx))
            if (object->role == subtype && !(object->flags & GO_FLAG_DEAD))
                found.push_back(static_cast<GoXx*>(object));
        return found;
    }
    static Picture& only_picture()
    {
        // EXPECT rather than ASSERT lets a wrong count be reported; at(0) then throws on an empty
        // list instead of reading past it.
        const std::vector<GoXx*> pictures = objects_of(GOXX_PICTURE);
        EXPECT_EQ(pictures.size(), 1u);
        return pictures.at(0)->area<Picture>();
    }

    static std::int32_t texture_references(const char* path)
    {
        // Scans a fixed handle range for a record whose name matches the path under
        // sys_names_equal; 0 means no record, that is, the texture is fully given back.
        for (ResourceHandle handle = 0x40000000; handle < 0x40001000; ++handle)
            if (const ResourceRecord* record = ResrcMgr::Get(handle);
                record && sys_names_equal(record->name.c_str(), path))
                return record->refcount;
        return 0;
    }

    // Stage 0 of the renderer state, where the bind row sets its texture.
    static IDirect3DBaseTexture8* bound_texture() { return state().textures[0]; }
};

} // namespace

// ---- Pictures -------------------------------------------------------------------------------------

TEST_F(ScriptCmdPictureTest, ShowMakesOnePictureOfANameWhateverItsCase)
{
    // The second row differs from the first only in case, so it finds scene1 and makes nothing;
    // scene1 keeps its first position (10, 20).
    const ScriptState s = run_script(call(90, R"("scene1" 10.0 20.0)") + call(90, R"("SCENE1" 30.0 40.0)") +
                                     call(90, R"("scene2" 1.0 2.0)"));
    EXPECT_TRUE(s.ended);
    const std::vector<GoXx*> pictures = objects_of(GOXX_PICTURE);
    ASSERT_EQ(pictures.size(), 2u);
    const Picture& first = pictures[0]->area<Picture>();
    EXPECT_STREQ(first.params.name, "scene1");
    EXPECT_EQ(first.params.x, 10.0f);
    EXPECT_EQ(first.params.y, 20.0f);
    EXPECT_EQ(first.width, k_picture_size);
    EXPECT_EQ(g_goxx_live_count[GOXX_PICTURE], 2);

    // Showing a name already shown, or -1 for no name, adds no picture.
    run_script(call(90, R"("scene2" 5.0 5.0)") + call(90, "-1 5.0 5.0"));
    EXPECT_EQ(objects_of(GOXX_PICTURE).size(), 2u) << "neither a shown name nor a missing one";
}

// A name longer than the field is cut at a character boundary; the cut name finds the picture.
TEST_F(ScriptCmdPictureTest, ALongNameIsCutToTheField)
{
    // PICTURE_NAME_SIZE - 2 'a's leave room for only one more byte plus the terminator, so the
    // two-byte character after them cannot fit and the name is cut before it.
    const std::string name = std::string(PICTURE_NAME_SIZE - 2, 'a') + "\x82\xA0" + "tail";
    // The second show uses the same long name; it finds the first picture through its cut name, so
    // only one exists.
    run_script(call(90, "\"" + name + "\" 0.0 0.0") + call(90, "\"" + name + "\" 0.0 0.0"));
    const Picture& picture = only_picture();
    EXPECT_EQ(std::string(picture.params.name), std::string(PICTURE_NAME_SIZE - 2, 'a'));
    // No archive file has the cut name, so the picture has no texture.
    EXPECT_EQ(picture.texture, nullptr);
}

TEST_F(ScriptCmdPictureTest, CloseFadesThePictureOutUntilItDies)
{
    run_script(call(90, R"("scene1" 0.0 0.0)"));
    // Ten steps let the picture fade in, giving a nonzero alpha to compare the close against.
    for (int i = 0; i < 10; ++i)
        step();
    const float alpha = only_picture().alpha;
    EXPECT_GT(alpha, 0.0f);
    // The close name differs from the shown one only in case; "nothing" matches no picture and
    // changes nothing.
    run_script(call(91, R"("Scene1")") + call(91, R"("nothing")"));
    EXPECT_EQ(only_picture().closing, 1);
    EXPECT_LT(only_picture().alpha, alpha);
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_TRUE(objects_of(GOXX_PICTURE).empty());
}

// From where it stands to the point at 1/n a tick; n 0 goes in one step. The first motion word
// makes the slide even.
TEST_F(ScriptCmdPictureTest, MoveSlidesThePictureOverNTicks)
{
    const struct {
        std::int32_t n;
        std::int32_t a, b;
        float speed;
    } cases[] = {{30, 0, 7, 1.0f / 30.0f}, {30, 1, 0, 1.0f / 30.0f}, {0, 1, 0, 1.0f}, {-5, 0, 0, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        obj_destroy_all();
        run_script(call(90, R"("scene1" 10.0 20.0)"));
        load_script(call(92, "\"scene1\" 110.0 220.0 " + std::to_string(c.n) + " " + std::to_string(c.a) +
                                 " " + std::to_string(c.b)));
        // With the world frozen the row runs but the picture does not step, so the slide is read
        // at fraction 0.
        g_world_frozen = 1; // the row alone, the picture standing still
        run_ticks(1);
        g_world_frozen = 0;
        Picture& picture = only_picture();
        EXPECT_EQ(picture.slide_start.x, 10.0f);
        EXPECT_EQ(picture.slide_start.y, 20.0f);
        EXPECT_EQ(picture.slide_target.x, 110.0f);
        EXPECT_EQ(picture.slide_target.y, 220.0f);
        EXPECT_FLOAT_EQ(picture.slide_speed, c.speed);
        EXPECT_EQ(picture.slide_fraction, 0.0f);
        EXPECT_EQ(picture.motion[0], c.a);
        EXPECT_EQ(picture.motion[1], c.b);
        EXPECT_EQ(picture.linear, c.a != 0 ? 1 : 0);
        if (c.n > 0) {
            for (int i = 0; i < 15; ++i)
                step();
            // With a = 1, x = 10 + 100 * 14/30 ≈ 56.667; with a = 0 the fraction goes through
            // math_smooth01 first.
            const float f = 14.0f / 30.0f; // the fraction before the 15th step
            EXPECT_NEAR(picture.params.x, 10.0f + 100.0f * (c.a ? f : math_smooth01(f)), 1e-3f);
            for (int i = 0; i < 20; ++i)
                step();
        } else {
            // With speed 1 the first step reaches the target but the slide is still set; only the
            // second step clears the speed.
            step();
            EXPECT_NE(picture.slide_speed, 0.0f) << "one tick short";
            step();
        }
        EXPECT_EQ(picture.slide_speed, 0.0f);
        EXPECT_EQ(picture.params.x, 110.0f);
        EXPECT_EQ(picture.params.y, 220.0f);
    }
}

TEST_F(ScriptCmdPictureTest, ColourModeAndValueSetThePicturesWords)
{
    run_script(call(90, R"("scene1" 0.0 0.0)") + call(93, R"("scene1" 0x80FF0000 0xFF00FF00 -1 0)") +
               call(94, R"("scene1" 0x1234567)") + call(238, R"("scene1" 2.5)") +
               call(93, R"("other" 1 2 3 4)"));
    const Picture& picture = only_picture();
    EXPECT_EQ(picture.colours[0], 0x80FF0000u);
    EXPECT_EQ(picture.colours[1], 0xFF00FF00u);
    EXPECT_EQ(picture.colours[2], 0xFFFFFFFFu);
    EXPECT_EQ(picture.colours[3], 0u);
    EXPECT_EQ(picture.layer, 0x1234567u);
    EXPECT_EQ(picture.fade_speed, 2.5f);
}

// The full picture: subtype 14 with 150 ticks of life, counted, its texture loaded.
TEST_F(ScriptCmdPictureTest, FullMakesAPictureOverlay)
{
    // Freezing keeps the overlay's life from counting down before it is read as 150; "-1" makes no
    // second overlay.
    g_world_frozen = 1;
    run_script(call(79, R"("scene1")") + call(79, "-1"));
    g_world_frozen = 0;
    const std::vector<GoXx*> overlays = objects_of(GOXX_PICTURE_OVERLAY);
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(g_goxx_live_count[GOXX_PICTURE_OVERLAY], 1);
    const PictureOverlay& overlay = overlays[0]->area<PictureOverlay>();
    EXPECT_EQ(overlay.life, 150u);
    EXPECT_NE(overlay.texture, nullptr);
    EXPECT_EQ(texture_references("data\\image\\scene1.dds"), 2) << "the overlay's and the cache's";
}

// A name whose path the overlay's 80-byte field would cut makes no overlay; a long one that fits
// loads its whole path.
TEST_F(ScriptCmdPictureTest, FullMakesNoOverlayOfACutPath)
{
    const struct {
        std::string name;
        std::size_t overlays;
    } cases[] = {{std::string(70, 'q'), 0}, {k_long_name, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        g_world_frozen = 1;
        run_script(call(79, '"' + c.name + '"') + call(79, "-1"));
        g_world_frozen = 0;
        // The first case leaves no overlay, so after the second the pool holds exactly its one.
        ASSERT_EQ(objects_of(GOXX_PICTURE_OVERLAY).size(), c.overlays);
    }
    EXPECT_NE(objects_of(GOXX_PICTURE_OVERLAY)[0]->area<PictureOverlay>().texture, nullptr);
    EXPECT_EQ(texture_references(("data\\image\\" + k_long_name + ".dds").c_str()), 2);
}

// A kept picture loads once and stays bound; another name is loaded and bound in its place and
// given back when a third replaces it; a name that cannot load leaves the bound texture. The
// release at shutdown gives every picture back.
TEST_F(ScriptCmdPictureTest, BindLoadsTheKeptPicturesOnceAndReleasesThemAtShutdown)
{
    // v203 named twice, the second time in other case, loads once (one reference); v207 comes
    // last, so it is the bound texture.
    run_script(call(267, R"("v203")") + call(267, R"("V203")") + call(267, R"("v207")"));
    ASSERT_NE(g_script_pictures[3], nullptr);
    ASSERT_NE(g_script_pictures[7], nullptr);
    EXPECT_EQ(texture_references("data\\image\\v203.dds"), 1);
    EXPECT_EQ(bound_texture(), g_script_pictures[7]);
    for (int slot : {0, 1, 2, 4, 5, 6})
        EXPECT_EQ(g_script_pictures[slot], nullptr);

    // scene1 is not a kept name: it is loaded with a reference for the bind plus one for the
    // cache; "missing" fails to load and leaves scene1 bound.
    run_script(call(267, R"("scene1")") + call(267, R"("missing")"));
    EXPECT_EQ(texture_references("data\\image\\scene1.dds"), 2) << "the bind's and the cache's";
    EXPECT_NE(bound_texture(), g_script_pictures[7]);
    EXPECT_NE(bound_texture(), nullptr) << "the missing picture kept scene1 bound";
    run_script(call(267, R"("scene2")"));
    EXPECT_EQ(texture_references("data\\image\\scene1.dds"), 1) << "replaced, given back";
    EXPECT_EQ(texture_references("data\\image\\scene2.dds"), 2);

    // The release empties every slot and drops the kept pictures to 0 references; scene2 keeps
    // only the cache's.
    script_release_pictures();
    for (IDirect3DTexture8* picture : g_script_pictures)
        EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(texture_references("data\\image\\v203.dds"), 0);
    EXPECT_EQ(texture_references("data\\image\\v207.dds"), 0);
    EXPECT_EQ(texture_references("data\\image\\scene2.dds"), 1) << "the cache's, until the purge";
}

// ---- Sprites --------------------------------------------------------------------------------------

TEST_F(ScriptCmdPictureTest, SpriteMakesAGlowOfTheKindsVariant)
{
    g_world_frozen = 1;
    // Kind 200 gives variant 1, while kinds 5 and 0 give variant 0; the world is frozen so the
    // glows' counters are read as created.
    run_script(call(268, "200 1.0 2.0 3.0") + call(268, "5 4.0 5.0 6.0") + call(268, "0 7.0 8.0 9.0"));
    g_world_frozen = 0;
    const std::vector<GoXx*> glows = objects_of(GOXX_GLOW_SPRITE);
    ASSERT_EQ(glows.size(), 3u);
    const std::uint32_t variants[] = {1, 0, 0};
    const float xs[] = {1.0f, 4.0f, 7.0f};
    for (std::size_t i = 0; i < glows.size(); ++i) {
        const GlowSprite& glow = glows[i]->area<GlowSprite>();
        EXPECT_EQ(glow.params.variant, variants[i]) << i;
        EXPECT_EQ(glow.params.position.x, xs[i]) << i;
        // The counters run 1, 2, 3 in creation order, taken modulo 4.
        EXPECT_EQ(glow.counter, (i + 1) % 4) << i;
    }
}

TEST_F(ScriptCmdPictureTest, FollowerMakesAFlareOfTheSevenWords)
{
    g_world_frozen = 1;
    // Start (1, 2, 3), velocity (0.5, 0, -0.5) and a lifetime of 90 ticks; the flare tests
    // occlusion, is not followed, and its light starts at the start point.
    run_script(call(261, "1.0 2.0 3.0 0.5 0.0 -0.5 90"));
    g_world_frozen = 0;
    const std::vector<GoXx*> flares = objects_of(GOXX_LENS_FLARE);
    ASSERT_EQ(flares.size(), 1u);
    const LensFlare& flare = flares[0]->area<LensFlare>();
    EXPECT_EQ(flare.params.start, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(flare.params.velocity, D3DXVECTOR3(0.5f, 0.0f, -0.5f));
    EXPECT_EQ(flare.params.lifetime, 90u);
    EXPECT_EQ(flare.params.occlusion_test, 1);
    EXPECT_FALSE(flare.params.followed);
    EXPECT_EQ(flare.light, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
}

// The actor's pose rides on the mesh's node: the sprite takes the actor's script set, action and
// facing, stands on the node and follows it when the mesh moves.
TEST_F(ScriptCmdPictureTest, AttachModelRidesTheActorsPoseOnTheNode)
{
    // The actor stands away from the node, so a sprite with no node is told apart by its position.
    GoActor& actor = add_actor({.key = k_actor_key, .position = {5.0f, 0.0f, 5.0f}});
    actor.facing = 1.25f;
    actor_init_animation(actor); // the fixture's cast is not animated by itself
    // "lift" in lower case still finds the mesh; actor 41 does not exist, and "nothing" names no
    // node, so the third sprite has a null node.
    run_script(call(239, "40 \"lift\" \"tip\"") + call(239, "41 \"Lift\" \"tip\"") +
               call(239, "40 \"Lift\" \"nothing\""));
    const std::vector<GoXx*> sprites = objects_of(GOXX_NODE_SPRITE);
    ASSERT_EQ(sprites.size(), 2u) << "the missing actor makes none";
    const NodeSprite& sprite = sprites[0]->area<NodeSprite>();
    EXPECT_EQ(g_goxx_live_count[GOXX_NODE_SPRITE], 2);
    EXPECT_EQ(sprite.sprite.params.script_set, actor.script_set);
    EXPECT_EQ(sprite.sprite.params.facing, 1.25f);
    EXPECT_EQ(sprite.sprite.params.action, actor.script.current_action);
    EXPECT_EQ(sprite.sprite.script->set_number, actor.script_set);
    EXPECT_STREQ(sprite.node_name, "tip");
    EXPECT_EQ(sprite.sprite.params.position, D3DXVECTOR3(2.0f, 1.0f, 3.0f));
    const NodeSprite& lost = sprites[1]->area<NodeSprite>();
    EXPECT_EQ(lost.node, nullptr);
    EXPECT_EQ(lost.sprite.params.position, actor_position(actor)) << "no node: at the actor";

    // Row 244 moves Lift to (-4, 2, 1); the node one unit up is then at (-4, 3, 1).
    run_script(call(244, R"("Lift" -4.0 2.0 1.0)"));
    step(); // a drawn frame after the mesh posed its nodes
    EXPECT_EQ(sprite.sprite.params.position, D3DXVECTOR3(-4.0f, 3.0f, 1.0f));

    // Row 141 kills Lift and the sweep frees it; the step after that must not move the sprite.
    run_script(call(141, R"("Lift")"));
    obj_sweep_dead();
    step();
    EXPECT_EQ(sprite.sprite.params.position, D3DXVECTOR3(-4.0f, 3.0f, 1.0f)) << "stays where the node was";
}

// A mesh poses its model's nodes where it draws, which it does not while out of view: the sprite
// still rides the lift's node when the camera looks away.
TEST_F(ScriptCmdPictureTest, TheNodeSpriteFollowsItsMeshOutOfView)
{
    GoActor& actor = add_actor({.key = k_actor_key});
    actor_init_animation(actor);
    run_script(call(239, R"(40 "Lift" "tip")"));
    const std::vector<GoXx*> sprites = objects_of(GOXX_NODE_SPRITE);
    ASSERT_EQ(sprites.size(), 1u);
    // The camera at z -50 looks toward z -100, away from the lift, so the mesh is culled each
    // frame.
    renderer_set_camera({0.0f, 0.0f, -50.0f}, {0.0f, 0.0f, -100.0f});
    renderer_update_camera();

    run_script(call(244, R"("Lift" -4.0 2.0 1.0)"));
    for (int i = 0; i < 3; ++i) {
        step();
        ASSERT_EQ(scene_find_mesh("Lift")->culled, 1) << "frame " << i;
        EXPECT_EQ(sprites[0]->area<NodeSprite>().sprite.params.position, D3DXVECTOR3(-4.0f, 3.0f, 1.0f))
            << "frame " << i;
    }
}

// With the pool full no row makes anything and nothing is counted.
TEST_F(ScriptCmdPictureTest, AFullPoolCreatesNothing)
{
    add_actor({.key = k_actor_key});
    // Creates objects until the pool refuses, leaving no free entry for the rows.
    while (obj_create<GoXx>(g_pool_xx)) {
    }
    const std::int32_t full = g_pool_xx.count;
    g_world_frozen = 1; // the bare objects stand still
    // One row of each creating kind, the attach row with an existing actor, so only the full pool
    // stops them.
    run_script(call(90, R"("scene1" 0.0 0.0)") + call(79, R"("scene1")") + call(268, "200 0.0 0.0 0.0") +
               call(261, "0.0 0.0 0.0 0.0 0.0 0.0 9") + call(239, "40 \"Lift\" \"tip\""));
    EXPECT_EQ(g_pool_xx.count, full);
    for (GoXxSubtype subtype :
         {GOXX_PICTURE, GOXX_PICTURE_OVERLAY, GOXX_GLOW_SPRITE, GOXX_LENS_FLARE, GOXX_NODE_SPRITE})
        EXPECT_EQ(g_goxx_live_count[subtype], 0) << subtype;
    // No row loaded the picture either, so nothing was left behind by a failed creation.
    EXPECT_EQ(texture_references("data\\image\\scene1.dds"), 0);
}
