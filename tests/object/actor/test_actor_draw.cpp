#include "core/sys.h"
#include "doubles/work_block_scope.h"
#include "game/g_game_flags.h"
#include "game/g_image_table.h"
#include "game/g_play_state.h"
#include "game/g_pointer.h"
#include "game/g_tick.h"
#include "game/test_hit_fixture.h"
#include "gfx/ani_dat.h"
#include "gfx/g_gfx.h"
#include "gl_device_fixture.h"
#include "lib/aia_writer.h"
#include "lib/dds_writer.h"
#include "lib/demo_images.h"
#include "lib/packed_writer.h"
#include "lib/script_assembler.h"
#include "lowlv/d3d/d3d_core.h"
#include "object/actor/actor_local.h"
#include "object/actor/actor_play_reset.h"
#include "object/object_fixture.h"
#include "scenegraph/queued_items.h"
#include "scenegraph/renderer_fixture.h"
#include "scenegraph/resrc_mgr.h"
#include "scenegraph/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

// Two script sets over two image archives of one 8 x 8 frame in 8 directions, 2 units square with
// its hot spot at the bottom middle: the plain one, and one whose frame has a second layer.
constexpr int k_plain_set = 40;
constexpr int k_layered_set = 41;
constexpr int k_plain_images = 42;
constexpr int k_layered_images = 43;
constexpr std::uint16_t k_canvas = 8;
constexpr float k_images_scale = 8.0f; // 8 pixels x 8 / 32: 2 units
constexpr float k_frame_height = 1.0f;
constexpr D3DCOLOR k_ink = 0xFF30C060;
constexpr D3DCOLOR k_second_ink = 0xFFC03060;

constexpr float k_foot_offset = 0.5f;
constexpr MaterialFlags k_sprite_material = 0x24541;
constexpr std::uint8_t k_shadow_batch = 3;
constexpr D3DCOLOR k_shadow_colour = 0xFF404040;
constexpr float k_shadow_size = 1.0f;

std::string set_path(int number)
{
    char path[64];
    std::snprintf(path, sizeof path, "data\\ani\\c_%03d.aso.z", number);
    return path;
}

ArchiveSource script_set(int number, int images)
{
    return {set_path(number), packed_build(sasm_assemble_or_throw("images " + std::to_string(images) +
                                                                  "\naction 0 1\nloop: call FUNCID_WAIT 9\n"
                                                                  "SCRIPT_OP_JUMP @loop\n"))};
}

AiaLayer filled_layer(D3DCOLOR ink)
{
    AiaLayer layer;
    layer.pixels.assign(std::size_t{k_canvas} * k_canvas, ink);
    aia_set_hot_spot(layer, k_canvas / 2.0f, k_canvas);
    layer.height = k_frame_height;
    return layer;
}

ArchiveSource images(int number, bool second_layer)
{
    AiaEntry entry{0, 8, 1, {}};
    for (int direction = 0; direction < 8; ++direction) {
        AiaFrame frame;
        static_cast<AiaLayer&>(frame) = filled_layer(k_ink);
        if (second_layer) frame.second = filled_layer(k_second_ink);
        entry.frames.push_back(frame);
    }
    AiaArchive archive;
    archive.canvas_width = archive.canvas_height = k_canvas;
    archive.scale = k_images_scale;
    archive.paired_layers = second_layer;
    archive.entries = {entry};
    return {aia_archive_path(number), aia_packed(archive)};
}

void tint(GoActor& actor, std::int8_t r, std::int8_t g, std::int8_t b)
{
    actor.floor_tint[0] = r;
    actor.floor_tint[1] = g;
    actor.floor_tint[2] = b;
}

// A running blend from grey `from` to (to, 2 to, to / 2), at its progress.
ActorColourBlend blend(float from, float to, float progress)
{
    return {{from, from, from}, {to, to * 2.0f, to / 2.0f}, progress, 0.1f, 0};
}

void status(GoActor& actor, std::uint8_t element, std::uint8_t phase)
{
    actor.status.status_element = element;
    actor.tint_phase = phase;
}

// The actor as the hero wearing the green bracelet (magic type 1), at the charge level, with
// event locks held and the pulse at its phase.
void charged_hero(GoActor& actor, std::int32_t level, std::int32_t locks, std::uint8_t phase)
{
    constexpr std::int32_t k_green_bracelet = 73;
    g_player = &actor;
    g_play_state.charge_level = level;
    g_play_state.selected_magic = k_green_bracelet;
    g_event_lock_count[0] = locks;
    actor.pulse_phase = phase;
}

constexpr const char* k_white_image = "data\\image\\white_test.dds";

ArchiveSource white_image()
{
    const DdsPixels white = dds_pattern(2, 2, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; });
    return {k_white_image, dds_build(DdsFormat::A8R8G8B8, std::span(&white, 1))};
}

D3DCOLOR halved(D3DCOLOR colour)
{
    return (colour & 0xFF000000) | (colour >> 1 & 0x7F7F7F);
}

// Actors bound to the test's script sets, drawn on a renderer whose camera looks from 10 before
// the origin straight at it.
class ActorDrawTest : public RendererTest {
protected:
    static void SetUpTestSuite()
    {
        mount_with_shaders({script_set(k_plain_set, k_plain_images),
                            script_set(k_layered_set, k_layered_images), images(k_plain_images, false),
                            images(k_layered_images, true), demo_gauge_bar_image(), white_image()});
    }

    void SetUp() override
    {
        RendererTest::SetUp();
        m_work_block.emplace(m_block);
        m_saved_32bit = g_tex_a8r8g8b8_ok;
        g_tex_a8r8g8b8_ok = true;
        ASSERT_EQ(obj_create_pools(), S_OK);
        look_at(D3DXVECTOR3(0.0f, 0.0f, -10.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        reset_state();
    }
    void TearDown() override
    {
        obj_destroy_all();
        obj_destroy_pools();
        ani_dat_release_script_sets();
        ani_dat_release_all_images();
        reset_state();
        g_tex_a8r8g8b8_ok = m_saved_32bit;
        m_work_block.reset();
        RendererTest::TearDown();
    }

    static void reset_state()
    {
        actor_reset_play();
        clear_frame();
    }

    static void clear_frame()
    {
        rq_clear_rows();
        g_tri_batches[k_shadow_batch].count = 0;
    }

    static void look_at(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
    {
        renderer_set_camera(eye, target);
        renderer_update_camera();
    }

    // An actor as set-up leaves one, its feet at the point on its ground, bound to a script set.
    static GoActor& actor_at(const D3DXVECTOR3& feet, int set = k_plain_set)
    {
        GoActor* actor = obj_create<GoActor>(g_pool_actor);
        EXPECT_NE(actor, nullptr);
        actor->flags = 0;
        EXPECT_EQ(actor->script.Bind(set), S_OK);
        actor->foot_offset = k_foot_offset;
        actor->world._41 = feet.x;
        actor->world._42 = feet.y + k_foot_offset;
        actor->world._43 = feet.z;
        actor->ground_height = feet.y;
        actor->floor_normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        actor->view_radius = 2.0f;
        actor->alpha = 1.0f;
        actor->draw_scale = 1.0f;
        actor->material_flags = k_sprite_material;
        actor->shadow_style = k_shadow_batch;
        actor->shadow_colour = k_shadow_colour;
        actor->shadow_size = k_shadow_size;
        actor->status.status_element = STATUS_ELEMENT_NONE;
        return *actor;
    }

    static std::vector<const RqQuadItem*> quads(int row)
    {
        return queued_items<RqQuadItem>(row, RQ_TYPE_QUAD);
    }

    static std::int32_t depth_key_of(const GoActor& actor)
    {
        const D3DXVECTOR3 to_eye = actor_position(actor) - g_camera_state.eye;
        return rq_depth_key(D3DXVec3LengthSq(&to_eye));
    }

    std::vector<std::uint8_t> m_block = std::vector<std::uint8_t>(1 << 20);
    std::optional<WorkBlockScope> m_work_block;
    bool m_saved_32bit = false;
};

} // namespace

// Behind the eye an actor queues no quad and is out of view, so its steps make no sound; back in
// view it is drawn and heard again.
TEST_F(ActorDrawTest, AnActorOutOfViewQueuesNothingAndIsSilent)
{
    GoActor& actor = actor_at(D3DXVECTOR3(0.0f, 0.0f, -20.0f));
    actor.on_ground = 1;
    actor.standing_surface = 1;
    actor_draw(actor);
    EXPECT_EQ(actor.out_of_view, 1);
    for (int row : {6, 9, 11})
        EXPECT_TRUE(quads(row).empty()) << row;
    actor_play_footstep(0, actor);
    EXPECT_EQ(actor.footstep_repeat_counter, 0) << "no footstep";

    actor.world._43 = 0.0f;
    actor_draw(actor);
    EXPECT_EQ(actor.out_of_view, 0);
    EXPECT_EQ(quads(11).size(), 1u);
    actor_play_footstep(0, actor);
    EXPECT_NE(actor.footstep_repeat_counter, 0);
}

// Opaque sprites get a darkened copy in row 6 before the main quad in row 11; in water with a
// second layer also a reflection in row 6 one key nearer, and the second layer beside the main
// quad one key nearer, both then halved. A half-faded sprite goes to row 9 with no copies.
TEST_F(ActorDrawTest, SpritesAndTheirCopiesGoToTheirRows)
{
    enum Quad { MAIN, SECOND, SHADE, REFLECTION };
    enum Water { DRY, WADING, SUBMERGED };
    struct Queued {
        Quad quad;
        MaterialFlags material;
        std::int32_t key_less; // below the depth key
    };
    using Row = std::vector<Queued>;
    const Row none;
    const Row shade = {{SHADE, 0x24F51, 0}};
    const Row shade_reflection = {{SHADE, 0x24F51, 0}, {REFLECTION, 0x245C1, 1}};
    const Row main = {{MAIN, k_sprite_material | 0x200, 0}};
    const Row main_second = {{MAIN, k_sprite_material | 0x200, 0}, {SECOND, k_sprite_material | 0x80, 1}};
    const struct {
        const char* name;
        int set;
        float alpha;
        std::uint8_t no_shade;
        Water water;
        const Row &row6, &row9, &row11;
        bool halved; // the second layer and the reflection
    } cases[] = {
        {"opaque", k_plain_set, 1.0f, 0, DRY, shade, none, main, false},
        {"opaque beyond 1.0", k_plain_set, 1.5f, 0, DRY, shade, none, main, false},
        {"half faded", k_plain_set, 0.5f, 0, WADING, none, main, none, false},
        {"no shade copy", k_layered_set, 1.0f, 1, WADING, none, none, main_second, false},
        {"wading without a second layer", k_plain_set, 1.0f, 0, WADING, shade, none, main, false},
        {"a second layer on land", k_layered_set, 1.0f, 0, DRY, shade, none, main_second, false},
        {"wading with a second layer", k_layered_set, 1.0f, 0, WADING, shade_reflection, none, main_second,
         true},
        {"submerged, a second layer", k_layered_set, 1.0f, 0, SUBMERGED, shade_reflection, none, main_second,
         true},
        {"half faded in water", k_layered_set, 0.5f, 0, WADING, none, main_second, none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_frame();
        GoActor& actor = actor_at(D3DXVECTOR3(1.0f, -1.0f, 2.0f), c.set);
        actor.alpha = c.alpha;
        actor.no_shade_copy = c.no_shade;
        actor.wading = c.water == WADING;
        actor.submerged = c.water == SUBMERGED;
        actor.floor_tint[0] = 20; // an added colour for the copies to keep
        actor_draw(actor);

        const std::int32_t key = depth_key_of(actor);
        std::uint32_t serial = 0;
        const auto expect_row = [&](int row, const Row& expected) {
            SCOPED_TRACE(row);
            const std::vector<const RqQuadItem*> items = quads(row);
            ASSERT_EQ(items.size(), expected.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                const RqQuadItem& item = *items[i];
                const Queued& q = expected[i];
                EXPECT_EQ(item.vertices, actor.sprite_quads[q.quad]) << i;
                EXPECT_EQ(item.material, q.material) << i;
                EXPECT_EQ(item.header.key1, key - q.key_less) << i;
                EXPECT_EQ(item.world, &actor.billboard_matrix) << i;
                EXPECT_EQ(item.texture, actor.script.textures[q.quad == SECOND ? 1 : 0].texture) << i;
                EXPECT_GT(item.header.key0, serial) << "serials in queueing order";
                serial = item.header.key0;
            }
        };
        expect_row(6, c.row6);
        expect_row(9, c.row9);
        expect_row(11, c.row11);

        const QuadVertex(&quad)[4] = actor.sprite_quads[MAIN];
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(quad[v].diffuse, actor.colour);
            EXPECT_EQ(quad[v].specular, actor.added_colour);
            if (!c.row6.empty()) {
                EXPECT_EQ(actor.sprite_quads[SHADE][v].diffuse, halved(actor.colour));
                EXPECT_EQ(actor.sprite_quads[SHADE][v].x, quad[v].x);
            }
            if (c.row6.size() > 1) {
                EXPECT_EQ(actor.sprite_quads[REFLECTION][v].diffuse, halved(actor.colour));
                EXPECT_EQ(actor.sprite_quads[REFLECTION][v].y, quad[v].y)
                    << "the main quad's corners, unmirrored";
            }
            if (c.set == k_layered_set) {
                EXPECT_EQ(actor.sprite_quads[SECOND][v].diffuse,
                          c.halved ? halved(actor.colour) : actor.colour);
            }
        }
        obj_destroy_all();
    }
}

// The billboard turns the camera's way at the anchor pulled toward the eye by the frame's height;
// the script's direction follows the attack facing only when that changes.
TEST_F(ActorDrawTest, TheBillboardStandsAtThePulledAnchorAndTurnsWithTheFacing)
{
    look_at(D3DXVECTOR3(3.0f, 4.0f, -10.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    GoActor& actor = actor_at(D3DXVECTOR3(1.0f, 0.0f, 1.0f));
    actor.draw_height_offset = 0.25f;
    actor.script.direction = 5;
    actor_draw(actor);
    EXPECT_EQ(actor.script.direction, 5) << "the facing did not change";
    const D3DXVECTOR3 pulled = D3DXVECTOR3(1.0f, 0.25f, 1.0f) + g_camera_state.direction * k_frame_height;
    const D3DXMATRIX& m = actor.billboard_matrix;
    EXPECT_NEAR(m._41, pulled.x, 1e-5f);
    EXPECT_NEAR(m._42, pulled.y, 1e-5f);
    EXPECT_NEAR(m._43, pulled.z, 1e-5f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(m.m[row][column], g_camera_state.billboard.m[row][column]) << row << column;

    AniScript turned = actor.script;
    for (float facing : {1.5f, 3.0f, -2.0f}) {
        SCOPED_TRACE(facing);
        actor.attack_facing = facing;
        actor_draw(actor);
        EXPECT_EQ(actor.drawn_facing, facing);
        turned.SetFacing(facing);
        EXPECT_EQ(actor.script.direction, turned.direction);
    }
}

// The colours by channel: the floor tint (a negative one darkens, a positive one adds), blend A
// added, blend B as the modulate colour, the status element's colour and the hero's magic colour
// by their phases, a flash in place of every added colour, and the alpha byte saturated.
TEST_F(ActorDrawTest, ColoursMixTheTintBlendsStatusMagicAndFlash)
{
    using Setup = void (*)(GoActor&);
    const struct {
        const char* name;
        Setup setup;
        D3DCOLOR colour, added;
    } cases[] = {
        {"untinted", [](GoActor&) {}, 0xFFFFFFFF, 0},
        {"tints -1, -128 and 40", [](GoActor& a) { tint(a, -1, -128, 40); }, 0xFFFF01FF, 0x000050},
        {"blend A at 50 %", [](GoActor& a) { a.colour_blend_a = blend(0, 100, 0.5f); }, 0xFFFFFFFF, 0x326419},
        {"blend A over a tint, clamped",
         [](GoActor& a) {
             tint(a, 100, 0, 0);
             a.colour_blend_a = blend(0, 100, 1.0f);
         },
         0xFFFFFFFF, 0xFFC832},
        {"blend A idle",
         [](GoActor& a) {
             a.colour_blend_a = blend(50, 50, 1.0f);
             a.colour_blend_a.rate = 0.0f;
         },
         0xFFFFFFFF, 0},
        {"blend B over a darkening tint",
         [](GoActor& a) {
             tint(a, -10, 0, 0);
             a.colour_blend_b = blend(20, 100, 0.25f);
         },
         0xFF28411B, 0},
        {"blend A past the bytes", [](GoActor& a) { a.colour_blend_a = blend(-1e30f, 1e30f, 0.75f); },
         0xFFFFFFFF, 0xFFFFFF},
        {"blend B of no number",
         [](GoActor& a) {
             const float none = std::numeric_limits<float>::quiet_NaN();
             a.colour_blend_b = blend(none, none, 0.5f);
         },
         0xFF000000, 0},
        {"status element 0 at phase 64", [](GoActor& a) { status(a, 0, 64); }, 0xFFFFFFFF, 0x00B0E0},
        {"status element 1 at phase 0", [](GoActor& a) { status(a, 1, 0); }, 0xFFFFFFFF, 0x580018},
        {"status element 3 at phase 192", [](GoActor& a) { status(a, 3, 192); }, 0xFFFFFFFF, 0},
        {"an element past the table", [](GoActor& a) { status(a, 9, 64); }, 0xFFFFFFFF, 0},
        {"the hero charged", [](GoActor& a) { charged_hero(a, 2, 0, 64); }, 0xFFFFFFFF, 0x008050},
        {"the hero charged, a bright floor",
         [](GoActor& a) {
             tint(a, 0, 20, 0);
             charged_hero(a, 2, 0, 0);
         },
         0xFFFFFFFF, 0x006828},
        {"the hero charged in an event", [](GoActor& a) { charged_hero(a, 2, 1, 64); }, 0xFFFFFFFF, 0},
        {"the hero at charge level 1", [](GoActor& a) { charged_hero(a, 1, 0, 64); }, 0xFFFFFFFF, 0},
        {"another actor at charge level 2",
         [](GoActor& a) {
             charged_hero(a, 2, 0, 64);
             g_player = nullptr;
         },
         0xFFFFFFFF, 0},
        {"a flash over every added colour",
         [](GoActor& a) {
             tint(a, 30, 0, 0);
             a.colour_blend_a = blend(0, 100, 1.0f);
             status(a, 0, 64);
             charged_hero(a, 2, 0, 64);
             a.flash = 0.5f;
         },
         0xFFFFFFFF, 0x6B3713},
        {"half faded", [](GoActor& a) { a.alpha = 0.5f; }, 0x7FFFFFFF, 0},
        {"faded below 0", [](GoActor& a) { a.alpha = -0.5f; }, 0x00FFFFFF, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& actor = actor_at(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        c.setup(actor);
        actor_draw(actor);
        EXPECT_EQ(actor.colour, c.colour) << std::hex << actor.colour;
        EXPECT_EQ(actor.added_colour, c.added) << std::hex << actor.added_colour;
        EXPECT_EQ(actor.sprite_quads[0][0].diffuse, c.colour);
        EXPECT_EQ(actor.sprite_quads[0][0].specular, c.added);
        obj_destroy_all();
        reset_state();
    }
}

// The depth key is the squared eye distance x 10000; an actor so far that the key would pass the
// integers keeps the farthest key and sorts behind the nearer ones.
TEST_F(ActorDrawTest, AFarActorKeepsTheFarthestDepthKey)
{
    GoActor& near_actor = actor_at(D3DXVECTOR3(0.0f, 0.0f, 5.0f));
    GoActor& far_actor = actor_at(D3DXVECTOR3(0.0f, 0.0f, 470.0f)); // 480 from the eye
    actor_draw(near_actor);
    actor_draw(far_actor);
    const std::vector<const RqQuadItem*> items = quads(11);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->header.key1, depth_key_of(near_actor));
    EXPECT_GT(items[1]->header.key1, items[0]->header.key1);
    EXPECT_GE(items[1]->header.key1, std::numeric_limits<std::int32_t>::max() - 4096);
}

// The shadow under the feet in the actor's batch: projected onto the meshes below (here none, so
// no triangle) within 12 of the camera's focus, or 35 of the eye without one, or everywhere with
// cast flag 0x200; the simple quad elsewhere and with flag 0x2. Its alpha is scaled by the
// sprite's, and flag 0x4 chooses the slow fade with height. Flag 0x1: no shadow.
TEST_F(ActorDrawTest, TheShadowsFormNearTheViewerItsFadeAndItsAlpha)
{
    const D3DXVECTOR3 feet(0.0f, 0.0f, 0.0f);
    const struct {
        const char* name;
        float focus_distance; // along x; 0: no focus
        std::uint32_t cast_flags;
        D3DXVECTOR3 eye;
        std::uint32_t triangles;
    } cases[] = {
        {"11.9 from the focus", 11.9f, 0, {0, 0, -10}, 0},
        {"12.1 from the focus", 12.1f, 0, {0, 0, -10}, 2},
        {"12.1 from the focus, flag 0x200", 12.1f, 0x200, {0, 0, -10}, 0},
        {"11.9 from the focus, flag 0x2", 11.9f, 0x2, {0, 0, -10}, 2},
        {"flags 0x2 and 0x200", 11.9f, 0x202, {0, 0, -10}, 0},
        {"no focus, 34.9 from the eye", 0.0f, 0, {0, 0, -34.9f}, 0},
        {"no focus, 35.1 from the eye", 0.0f, 0, {0, 0, -35.1f}, 2},
        {"flag 0x1", 12.1f, 0x1, {0, 0, -10}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_frame();
        look_at(c.eye, feet);
        GoActor& actor = actor_at(feet);
        actor.cast_flags = c.cast_flags;
        GoActor& focus = actor_at(D3DXVECTOR3(c.focus_distance, -k_foot_offset, 0.0f));
        g_camera_focus = c.focus_distance != 0.0f ? &focus : nullptr;
        actor_draw(actor);
        EXPECT_EQ(g_tri_batches[k_shadow_batch].count, c.triangles);
        obj_destroy_all();
    }

    // The quad's grey level (the shadow batch darkens by an opaque grey), its feet 1 above their
    // ground.
    const auto shadow_level = [&](std::uint32_t flags, float alpha) {
        clear_frame();
        GoActor& actor = actor_at(feet);
        actor.world._42 += 1.0f;
        actor.cast_flags = flags | 0x2;
        actor.alpha = alpha;
        actor_draw(actor);
        EXPECT_EQ(g_tri_batches[k_shadow_batch].count, 2u);
        const D3DCOLOR colour = g_tri_batches[k_shadow_batch].vertices[0].diffuse;
        EXPECT_EQ(colour >> 24, 0xFFu);
        EXPECT_EQ(colour & 0xFFFFFF, (colour & 0xFF) * 0x010101u);
        obj_destroy_all();
        return colour & 0xFF;
    };
    look_at(D3DXVECTOR3(0.0f, 0.0f, -10.0f), feet);
    const std::uint32_t quick = shadow_level(0, 1.0f);
    EXPECT_GT(shadow_level(0x4, 1.0f), quick) << "flag 0x4 fades it less at the same height";
    // The grey batch takes the strength once: half the alpha leaves half.
    EXPECT_NEAR(static_cast<float>(shadow_level(0, 0.5f)), static_cast<float>(quick) * 0.5f, 2.0f);
}

namespace {

// A box 0.7 wide and high standing on the floor round (x, z): its top and its four sides.
void add_box(std::vector<QcoTriangle>& room, float x, float z)
{
    const float a = x - 0.35f, b = x + 0.35f, c = z - 0.35f, d = z + 0.35f, h = 0.7f;
    for (const auto& face : {qco_quad({a, h, c}, {a, h, d}, {b, h, d}, {b, h, c}),
                             qco_quad({a, 0, c}, {a, h, c}, {b, h, c}, {b, 0, c}),
                             qco_quad({b, 0, d}, {b, h, d}, {a, h, d}, {a, 0, d}),
                             qco_quad({a, 0, d}, {a, h, d}, {a, h, c}, {a, 0, c}),
                             qco_quad({b, 0, c}, {b, h, c}, {b, h, d}, {b, 0, d})})
        room.insert(room.end(), face.begin(), face.end());
}

} // namespace

// A crowded room: 80 actors on a grid 2.2 by 2.8 apart, a clump of four boxes at each cell's
// corner, on a floor of cells 2 wide. Each projects its shadow (1.5 round) onto the floor and
// the boxes about it, and every one of them gets its shadow in the frame.
TEST_F(ActorDrawTest, EveryActorOfACrowdedRoomGetsItsShadow)
{
    constexpr int k_columns = 10, k_actors = 80;
    std::vector<QcoTriangle> room = qco_quad({-14, 0, -14}, {-14, 0, 14}, {14, 0, 14}, {14, 0, -14}, 14);
    std::vector<D3DXVECTOR3> places;
    for (int i = 0; i < k_actors; ++i) {
        const D3DXVECTOR3 place(-9.9f + 2.2f * static_cast<float>(i % k_columns), 0.0f,
                                -9.8f + 2.8f * static_cast<float>(i / k_columns));
        places.push_back(place);
        for (const float dx : {-1.45f, -0.75f})
            for (const float dz : {-1.75f, -1.05f})
                add_box(room, place.x + dx, place.z + dz);
    }
    ASSERT_NE(hit_test_mesh(room, "A"), nullptr);
    look_at(D3DXVECTOR3(0.0f, 30.0f, -20.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    clear_frame();

    int shadowed = 0;
    std::uint32_t most = 0;
    for (const D3DXVECTOR3& place : places) {
        GoActor& actor = actor_at(place);
        actor.shadow_size = 1.5f;
        actor.cast_flags = 0x200; // projected wherever it stands
        const std::uint32_t before = g_tri_batches[k_shadow_batch].count;
        actor_draw(actor);
        const std::uint32_t added = g_tri_batches[k_shadow_batch].count - before;
        most = std::max(most, added);
        if (added > 0) ++shadowed;
    }
    EXPECT_EQ(shadowed, k_actors) << g_tri_batches[k_shadow_batch].count << " triangles";
    EXPECT_GT(most, 40u) << "each shadow lies over the boxes about it as well as the floor";
}

// Companions 1 and 2 queue their gauge in row 13 while their follow flags (277, 278) are set, at
// the point 2 above their anchor; companion 0, other actors and unflagged companions queue none.
TEST_F(ActorDrawTest, FollowingCompanionsQueueTheirGauges)
{
    const struct {
        int slot;
        bool flagged;
        bool queued;
    } cases[] = {{0, true, false}, {1, true, true}, {1, false, false}, {2, true, true}, {2, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        clear_frame();
        GoActor& actor = actor_at(D3DXVECTOR3(0.0f, -2.0f, 0.0f));
        g_ally_actors[c.slot] = &actor;
        play_flag(GF_ALLY_FOLLOWS + c.slot) = c.flagged ? 1 : 0;
        actor_draw(actor);

        const std::vector<const RqCallbackItem*> items = queued_items<RqCallbackItem>(13, RQ_TYPE_CALLBACK);
        ASSERT_EQ(items.size(), c.queued ? 1u : 0u);
        if (c.queued) {
            EXPECT_EQ(items[0]->header.key0, 0x0D000001u);
            EXPECT_EQ(items[0]->header.key1, 0);
            EXPECT_EQ(items[0]->callback, &actor_draw_hp_gauge);
            EXPECT_EQ(items[0]->user, &actor);
            EXPECT_NEAR(actor.gauge_point[0], 320.0f, 1e-3f);
            EXPECT_NEAR(actor.gauge_point[1], 240.0f, 1e-3f) << "2 above the feet at -2";
        }
        g_ally_actors[c.slot] = nullptr;
        play_flag(GF_ALLY_FOLLOWS + c.slot) = 0;
        obj_destroy_all();
    }
}

// The bar: 40 pixels of the 640x480 screen at full HP and the share of it at less, left of the
// gauge point by 20.5 and 4 high, the gauge image's bar by the same share. No bar without a
// maximum.
TEST_F(ActorDrawTest, TheGaugeBarShowsTheShareOfHp)
{
    const struct {
        float hp, max_hp;
        float width; // pixels of the 640x480 screen; < 0: no bar
    } cases[] = {{50.0f, 100.0f, 20.0f}, {100.0f, 100.0f, 40.0f}, {150.0f, 100.0f, 40.0f},
                 {-5.0f, 100.0f, 0.0f},  {10.0f, 0.0f, -1.0f},    {10.0f, -4.0f, -1.0f}};
    for (UINT scale : {1u, 2u}) {
        start(640 * scale, 480 * scale);
        IDirect3DTexture8* bar = nullptr;
        ASSERT_EQ(g_d3d_device->CreateTexture(64, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bar), D3D_OK);
        g_texture_handles[IMAGE_TABLE_GAUGE_BAR] = bar;
        GoActor& actor = *obj_create<GoActor>(g_pool_actor);
        actor.gauge_point[0] = 200.0f;
        actor.gauge_point[1] = 100.0f;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << scale << ": " << c.hp << " of " << c.max_hp);
            actor.status.hp = c.hp;
            actor.status.max_hp = c.max_hp;
            const std::size_t before = draws().size();
            actor_draw_hp_gauge(nullptr, &actor);
            if (c.width < 0.0f) {
                EXPECT_EQ(draws().size(), before);
                continue;
            }
            ASSERT_EQ(draws().size(), before + 1);
            const D3D8DrawRecord& draw = draws().back();
            EXPECT_EQ(draw.state.textures[0], bar);
            const std::vector<ScreenVertex> quad = drawn_screen_vertices(draw, 4);
            const float s = static_cast<float>(scale);
            EXPECT_NEAR(quad[0].x, 179.5f * s, 1e-3f);
            EXPECT_NEAR(quad[0].y, 99.5f * s, 1e-3f);
            EXPECT_NEAR(quad[3].x - quad[0].x, c.width * s, 1e-3f);
            EXPECT_NEAR(quad[3].y - quad[0].y, 4.0f * s, 1e-3f);
            EXPECT_EQ(quad[0].u, 0.0f);
            EXPECT_NEAR(quad[3].u, 0.625f * c.width / 40.0f, 1e-6f);
            EXPECT_NEAR(quad[3].v, 0.25f, 1e-6f);
        }
        obj_destroy_all();
        g_texture_handles[IMAGE_TABLE_GAUGE_BAR] = nullptr;
        bar->Release();
    }
}

namespace {

constexpr UINT k_width = 640, k_height = 480;
constexpr DWORD k_ground = 0xFF808080; // the frame's clear
// Half strength: the shadow batch darkens the ground by half the picture's white.
constexpr D3DCOLOR k_half_shadow = 0x80FFFFFF;
constexpr DWORD k_half_shadowed_ground = 0xFF404040;

// The same on a device that draws for real, with the game's hooks around the triangle batches: a
// white picture as the shadow batch's texture and the demo's HP bar loaded as the game's image
// table loads it.
class ActorDrawPixelTest : public ActorDrawTest {
protected:
    void SetUp() override
    {
        ActorDrawTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_gl(k_width, k_height));
        if (IsSkipped()) return;
        ASSERT_EQ(ResrcMgr::Initialize(RESRC_RESERVE[0], RESRC_RESERVE[1]), S_OK);
        gfx_install_renderer_hooks();
        g_tri_batches[k_shadow_batch].texture =
            tex_load_by_name(k_white_image, 1, D3DFMT_A8R8G8B8, 0, nullptr);
        ASSERT_NE(g_tri_batches[k_shadow_batch].texture, nullptr);
        g_texture_handles[IMAGE_TABLE_GAUGE_BAR] =
            tex_load_by_name("data\\image\\s_bar.dds", 1, D3DFMT_A4R4G4B4, 0, nullptr);
        ASSERT_NE(g_texture_handles[IMAGE_TABLE_GAUGE_BAR], nullptr);
        // Sprites are fogged; this fog lies far behind them.
        d3d_set_fog_range(1000.0f, 2000.0f);
        look_at(D3DXVECTOR3(0.0f, 4.0f, -8.0f), D3DXVECTOR3(0.0f, 0.5f, 0.0f));
    }
    void TearDown() override
    {
        obj_destroy_all();
        ResrcMgr::Shutdown();
        g_texture_handles[IMAGE_TABLE_GAUGE_BAR] = nullptr;
        g_tri_batches[k_shadow_batch].texture = nullptr;
        g_renderer_before_batches = g_renderer_after_batches = nullptr;
        g_fog_near = g_fog_far = 0.0f;
        g_fog_vs_constants[0] = g_fog_vs_constants[1] = 0.0f;
        ActorDrawTest::TearDown();
    }

    std::vector<DWORD> draw_frame(GoActor& actor)
    {
        renderer_reset_frame_state();
        renderer_set_frame_constants();
        renderer_begin_frame(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        g_d3d_device->Clear(0, nullptr, D3DCLEAR_TARGET, k_ground, 1.0f, 0);
        actor_draw(actor);
        renderer_draw_frame();
        return back_buffer_pixels(*g_d3d_device, k_width, k_height);
    }
};

DWORD rgb(DWORD pixel)
{
    return pixel & 0xFFFFFF;
}

} // namespace

// A companion at half HP, drawn: its sprite's ink where the billboard's middle projects, its
// half-strength shadow darkening the ground beside the sprite and nothing beyond the shadow; over
// it the left half of its HP bar in the bar's ink.
TEST_F(ActorDrawPixelTest, ASpriteItsShadowAndItsGaugeShow)
{
    if (IsSkipped()) return;
    GoActor& actor = actor_at(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    actor.shadow_colour = k_half_shadow;
    actor.shadow_size = 2.0f;
    actor.cast_flags = 0x2; // the simple form: there is no mesh to project it onto
    actor.status.max_hp = 100.0f;
    actor.status.hp = 50.0f;
    g_ally_actors[1] = &actor;
    play_flag(GF_ALLY_FOLLOWS + 1) = 1;
    const std::vector<DWORD> pixels = draw_frame(actor);

    D3DXVECTOR3 middle;
    const D3DXVECTOR3 local(0.0f, 1.0f, 0.0f);
    D3DXVec3TransformCoord(&middle, &local, &actor.billboard_matrix);
    EXPECT_EQ(rgb(projected_pixel(pixels, k_width, k_height, middle)), rgb(k_ink)) << "the sprite";
    EXPECT_TRUE(near_color(projected_pixel(pixels, k_width, k_height, D3DXVECTOR3(1.6f, 0.0f, 0.0f)),
                           k_half_shadowed_ground, 4))
        << "the shadow";
    EXPECT_EQ(projected_pixel(pixels, k_width, k_height, D3DXVECTOR3(3.5f, 0.0f, 0.0f)), k_ground);

    const float x = actor.gauge_point[0], y = actor.gauge_point[1];
    const DWORD bar = rgb(frame_pixel(pixels, k_width, k_height, x - 15.0f, y + 1.0f));
    EXPECT_EQ(bar & 0xF0F0F0, rgb(DEMO_GAUGE_BAR_INK) & 0xF0F0F0) << std::hex << bar;
    EXPECT_NE(rgb(frame_pixel(pixels, k_width, k_height, x + 10.0f, y + 1.0f)) & 0xF0F0F0,
              rgb(DEMO_GAUGE_BAR_INK) & 0xF0F0F0)
        << "the empty half";
}
