// The actor's drawing on drawn frames: the camera-facing sprite with its copies, its ground
// shadow, the hero's place for the mouse pointer and the companions' HP gauges.
#include "object/actor/actor_local.h"

#include "game/g_decal.h"
#include "game/g_game_flags.h"
#include "game/g_image_table.h"
#include "game/g_overlay.h"
#include "game/g_play_state.h"
#include "game/g_pointer.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/player_hud.h"
#include "object/go_script.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace {

// The four sprite quads of the actor.
constexpr int k_quad_main = 0;
constexpr int k_quad_second_layer = 1;
constexpr int k_quad_shade = 2;
constexpr int k_quad_reflection = 3;

constexpr int k_row_under_water = 6; // the darkened copy and the reflection
constexpr int k_row_translucent = 9;
constexpr int k_row_opaque = 11;
constexpr MaterialFlags k_shade_material = 0x24F51;
constexpr MaterialFlags k_reflection_material = 0x245C1;
constexpr MaterialFlags k_main_layer_bits = 0x200;
constexpr MaterialFlags k_second_layer_bits = 0x80;
constexpr std::uint8_t k_opaque = 0xFF;

// Cast flags read only by the drawing.
constexpr std::uint32_t k_cast_simple_shadow_near = 0x2; // the simple shadow even near the viewer
constexpr std::uint32_t k_cast_shadow_fades_far = 0x4;   // the shadow fades slowly with height
constexpr std::uint32_t k_cast_full_shadow = 0x200;      // the projected shadow everywhere
// Within these squared distances of the camera's focus, or of the eye without one, the shadow is
// projected onto the meshes below.
constexpr float k_full_shadow_focus_sq = 144.0f;
constexpr float k_full_shadow_eye_sq = 1225.0f;

// The queue's key conversion turns the squared distances past about 463 units into the key of
// the nearest item; a far actor keeps the farthest key instead.
constexpr float k_farthest_squared_distance = 214748.0f;

// The hero's screen point takes the ground under it down to this far below its feet.
constexpr float k_anchor_ground_reach = 2.75f;

// The companions' gauges: g_ally_actors entries 1 and 2 while their follow flags are set.
constexpr int k_gauge_allies[] = {1, 2};
constexpr float k_gauge_lift = 2.0f;
constexpr std::uint32_t k_gauge_layer = 0x0D000001;
constexpr MaterialFlags k_gauge_material = 0x4041;
constexpr float k_gauge_width = 40.0f;
constexpr float k_gauge_height = 4.0f;
constexpr float k_gauge_u = 0.625f; // the bar's 40 x 4 texels of the 64 x 16 image
constexpr float k_gauge_v = 0.25f;
constexpr D3DCOLOR k_white = 0xFFFFFFFF;

using Channels = std::array<int, 3>; // r, g, b

constexpr std::array<Channels, 4> k_status_colours = {
    {{0, 176, 224}, {176, 0, 48}, {144, 144, 0}, {208, 208, 208}}};
constexpr std::array<Channels, 4> k_magic_colours = {
    {{112, 0, 16}, {0, 128, 80}, {80, 80, 0}, {160, 160, 160}}};
constexpr Channels k_flash_colour = {107, 55, 19};
constexpr std::int32_t k_magic_charge_shown = 2;

struct SpriteColours {
    D3DCOLOR colour; // alpha and the modulate colour
    D3DCOLOR added;
};

int channel_byte(int value)
{
    return std::clamp(value, 0, 255);
}

D3DCOLOR pack(const Channels& c)
{
    return static_cast<D3DCOLOR>(channel_byte(c[0]) << 16 | channel_byte(c[1]) << 8 | channel_byte(c[2]));
}

std::uint8_t alpha_byte(float alpha)
{
    if (alpha >= 1.0f) return k_opaque;
    if (!(alpha > 0.0f)) return 0;
    return static_cast<std::uint8_t>(alpha * 255.0f);
}

// 0.5 + 0.5 sin of a 256-step phase.
float pulse(std::uint8_t phase)
{
    return 0.5f + 0.5f * math_table_sin(phase);
}

bool blend_running(const ActorColourBlend& blend)
{
    return blend.rate != 0.0f;
}

// Scripts give the blend colours as any floats; the channel saturates, and no number is 0.
int blend_channel(const ActorColourBlend& blend, std::size_t c)
{
    const float value = blend.from[c] + (blend.to[c] - blend.from[c]) * blend.progress;
    return value > 0.0f ? static_cast<int>(std::min(value, 255.0f)) : 0;
}

void add_pulsed(Channels& added, const Channels& colour, std::uint8_t phase)
{
    const float strength = pulse(phase);
    for (std::size_t c = 0; c < 3; ++c)
        added[c] = channel_byte(added[c] + static_cast<int>(static_cast<float>(colour[c]) * strength));
}

bool shows_magic_charge(const GoActor& actor)
{
    return g_player == &actor && !script_event_running() && g_play_state.charge_level == k_magic_charge_shown;
}

SpriteColours mix_colours(const GoActor& actor)
{
    Channels modulate{}, added{};
    for (std::size_t c = 0; c < 3; ++c) {
        // A darkening tint of -1 still leaves the full colour; -128 leaves almost none.
        const int m = actor.floor_tint[c] * 2;
        modulate[c] = m < 0 ? 257 + m : 255;
        added[c] = m < 0 ? 0 : m;
        if (blend_running(actor.colour_blend_a))
            added[c] = channel_byte(added[c] + blend_channel(actor.colour_blend_a, c));
        if (blend_running(actor.colour_blend_b))
            modulate[c] = channel_byte(blend_channel(actor.colour_blend_b, c));
    }
    // An element byte past the table is read as none.
    const std::uint8_t element = actor.status.status_element;
    if (element < k_status_colours.size()) add_pulsed(added, k_status_colours[element], actor.tint_phase);
    if (shows_magic_charge(actor)) {
        const std::int32_t magic = player_magic_type();
        if (magic >= 0 && magic < static_cast<std::int32_t>(k_magic_colours.size()))
            add_pulsed(added, k_magic_colours[static_cast<std::size_t>(magic)], actor.pulse_phase);
    }
    if (actor.flash != 0.0f) added = k_flash_colour;
    return {static_cast<D3DCOLOR>(alpha_byte(actor.alpha)) << 24 | pack(modulate), pack(added)};
}

// Feet plus the sprite's lift.
D3DXVECTOR3 sprite_anchor(const GoActor& actor)
{
    const D3DXVECTOR3 position = actor_position(actor);
    return {position.x, position.y - actor.foot_offset + actor.draw_height_offset, position.z};
}

std::int32_t depth_key(const GoActor& actor)
{
    const D3DXVECTOR3 to_eye = actor_position(actor) - g_camera_state.eye;
    const float squared = D3DXVec3LengthSq(&to_eye);
    return rq_depth_key(squared < k_farthest_squared_distance ? squared : k_farthest_squared_distance);
}

void halve_colours(QuadVertex (&quad)[4])
{
    for (QuadVertex& vertex : quad)
        vertex.diffuse = (vertex.diffuse & 0xFF000000) | (vertex.diffuse >> 1 & 0x7F7F7F);
}

void queue_quad(GoActor& actor, int row, MaterialFlags material, IDirect3DTexture8* texture, int quad,
                std::int32_t key)
{
    auto* item = reinterpret_cast<RqQuadItem*>(rq_alloc(row, RQ_TYPE_QUAD, RQ_SIZE_QUAD));
    if (!item) return;
    item->header.key0 = rq_next_serial();
    item->header.key1 = key;
    item->material = material;
    item->world = &actor.billboard_matrix;
    item->texture = texture;
    item->vertices = actor.sprite_quads[quad];
}

// Opaque sprites leave a darkened copy, and in water a reflection, under the water's surface;
// the second layer lies just in front of the main quad.
void queue_sprite(GoActor& actor, const SpriteColours& colours)
{
    AniScript& script = actor.script;
    IDirect3DTexture8* frame = script.textures[0].texture;
    const std::int32_t key = depth_key(actor);
    const bool opaque = colours.colour >> 24 == k_opaque;
    const bool second_layer = script.second_layer_shown != 0;
    bool reflected = false;
    if (opaque && !actor.no_shade_copy) {
        std::copy_n(actor.sprite_quads[k_quad_main], 4, actor.sprite_quads[k_quad_shade]);
        halve_colours(actor.sprite_quads[k_quad_shade]);
        queue_quad(actor, k_row_under_water, k_shade_material, frame, k_quad_shade, key);
        if ((actor.wading || actor.submerged) && second_layer) {
            std::copy_n(actor.sprite_quads[k_quad_main], 4, actor.sprite_quads[k_quad_reflection]);
            queue_quad(actor, k_row_under_water, k_reflection_material, frame, k_quad_reflection, key - 1);
            reflected = true;
        }
    }
    const int row = opaque ? k_row_opaque : k_row_translucent;
    queue_quad(actor, row, actor.material_flags | k_main_layer_bits, frame, k_quad_main, key);
    if (!second_layer) return;
    script.BuildQuad(actor.sprite_quads[k_quad_second_layer], 0.0f, colours.colour, colours.added, 1,
                     actor.draw_scale);
    queue_quad(actor, row, actor.material_flags | k_second_layer_bits, script.textures[1].texture,
               k_quad_second_layer, key - 1);
    if (!reflected) return;
    halve_colours(actor.sprite_quads[k_quad_second_layer]);
    halve_colours(actor.sprite_quads[k_quad_reflection]);
}

// The billboard stands at the anchor pulled toward the eye by the frame's height, so the ground
// the actor stands on does not cut the flat sprite.
void draw_sprite(GoActor& actor, const D3DXVECTOR3& anchor)
{
    AniScript& script = actor.script;
    actor.billboard_matrix = g_camera_state.billboard;
    matrix_set_position(actor.billboard_matrix, anchor + g_camera_state.direction * script.FrameOffsetY());
    if (actor.attack_facing != actor.drawn_facing) {
        actor.drawn_facing = actor.attack_facing;
        script.SetFacing(actor.drawn_facing);
    }
    script.UpdateTextures();
    const SpriteColours colours = mix_colours(actor);
    actor.colour = colours.colour;
    actor.added_colour = colours.added;
    script.BuildQuad(actor.sprite_quads[k_quad_main], 0.0f, colours.colour, colours.added, 0,
                     actor.draw_scale);
    queue_sprite(actor, colours);
}

float squared_distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 between = a - b;
    return D3DXVec3LengthSq(&between);
}

bool near_the_viewer(const D3DXVECTOR3& point)
{
    if (g_camera_focus)
        return squared_distance(point, actor_position(*g_camera_focus)) < k_full_shadow_focus_sq;
    return squared_distance(point, g_camera_state.eye) < k_full_shadow_eye_sq;
}

void cast_shadow(const GoActor& actor)
{
    const D3DXVECTOR3 position = actor_position(actor);
    const std::uint32_t flags = actor.cast_flags;
    const bool full = (flags & k_cast_full_shadow) ||
                      (!(flags & k_cast_simple_shadow_near) &&
                       near_the_viewer(D3DXVECTOR3(position.x, actor.ground_height, position.z)));
    const std::uint32_t alpha = (actor.shadow_colour >> 24) * alpha_byte(actor.alpha) / 255;
    const D3DXVECTOR3 feet(position.x, position.y - actor.foot_offset, position.z);
    // A full shadow batch leaves this frame's actor without its shadow.
    decal_draw(feet, (flags & k_cast_shadow_fades_far) ? 1 : 0, actor.shadow_style,
               alpha << 24 | (actor.shadow_colour & 0xFFFFFF), actor.shadow_size, actor.ground_height,
               actor.floor_normal, !full);
}

// A world point on the 640x480 screen. A point on the eye's plane has none.
bool screen_point(const D3DXVECTOR3& world, float (&out)[2])
{
    D3DXVECTOR3 pixel;
    D3DXVec3TransformCoord(&pixel, &world, &g_camera_state.screen);
    if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y)) return false;
    if (g_screen_scale.stretched) {
        pixel.x *= g_screen_scale.inv_sx;
        pixel.y *= g_screen_scale.inv_sy;
    }
    out[0] = pixel.x;
    out[1] = pixel.y;
    return true;
}

// The mouse pointer turns toward the hero's feet, or toward the ground a little below them while
// the hero jumps or steps down. Without a place on the screen the last one stays.
void write_pointer_anchor(const GoActor& hero)
{
    const D3DXVECTOR3 position = actor_position(hero);
    const float feet = position.y - hero.foot_offset;
    const float drop = feet - hero.ground_height;
    const float y = drop >= 0.0f && drop <= k_anchor_ground_reach ? hero.ground_height : feet;
    float pixel[2];
    if (!screen_point(D3DXVECTOR3(position.x, y, position.z), pixel)) return;
    g_mouse_pointer.anchor_x = pixel[0];
    g_mouse_pointer.anchor_y = pixel[1];
}

void queue_hp_gauge(GoActor& actor, const D3DXVECTOR3& anchor)
{
    for (int ally : k_gauge_allies) {
        if (g_ally_actors[ally] != &actor || !play_flag(GF_ALLY_FOLLOWS + ally)) continue;
        if (!screen_point(anchor + D3DXVECTOR3(0.0f, k_gauge_lift, 0.0f), actor.gauge_point)) continue;
        hud_queue_layer(k_gauge_layer, actor_draw_hp_gauge, &actor);
    }
}

} // namespace

void actor_draw(GoActor& actor)
{
    const D3DXVECTOR3 anchor = sprite_anchor(actor);
    actor.out_of_view = gfx_sphere_in_view(anchor, actor.view_radius) ? 0 : 1;
    // An actor set up without its animation has no frame to show.
    if (!actor.out_of_view && actor.script.set) draw_sprite(actor, anchor);
    if (!(actor.cast_flags & ACTOR_CAST_NO_SHADOW)) cast_shadow(actor);
    if (g_player == &actor) write_pointer_anchor(actor);
    queue_hp_gauge(actor, anchor);
}

void actor_draw_hp_gauge(RenderQueueItem*, void* user)
{
    const GoActor& actor = *static_cast<const GoActor*>(user);
    const StatusBlock& status = actor.status;
    // Without a maximum there is no share of it to show.
    if (!(status.max_hp > 0.0f)) return;
    const float share = std::clamp(status.hp / status.max_hp, 0.0f, 1.0f);
    const float left = actor.gauge_point[0] - 0.5f - k_gauge_width / 2.0f;
    const float top = actor.gauge_point[1] - 0.5f;
    const float right = left + k_gauge_width * share;
    const float bottom = top + k_gauge_height;
    const float u = k_gauge_u * share;
    ScreenVertex quad[4] = {
        {left, top, 0.0f, 1.0f, k_white, 0.0f, 0.0f},
        {right, top, 0.0f, 1.0f, k_white, u, 0.0f},
        {left, bottom, 0.0f, 1.0f, k_white, 0.0f, k_gauge_v},
        {right, bottom, 0.0f, 1.0f, k_white, u, k_gauge_v},
    };
    renderer_scale_2d(quad, sizeof(ScreenVertex), 4);
    hud_draw_screen_quad(quad, g_texture_handles[IMAGE_TABLE_GAUGE_BAR], k_gauge_material);
}
