/*
 * Runs event-script commands that show and change named pictures, bind a picture as texture 0, and
 * make glow sprites, lens flares and node sprites from the general-purpose pool. After a picture
 * is shown, later commands find it again by the name in word 0 and do nothing when none matches.
 * Bound pictures are held in eight kept slots, filled on first use, and in one other picture,
 * replaced by each successful load of another name. The release functions give these back to the
 * texture pool and null them.
 */
#include "object/go_script_cmd_picture.h"

#include "core/text.h"
#include "game/g_scene.h"
#include "lowlv/d3d/d3d_state.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// A null slot means it is not loaded yet; picture_to_bind fills it on the first bind of its name.
IDirect3DTexture8* g_script_pictures[SCRIPT_PICTURE_SLOTS] = {};

namespace {

// The picture last bound that is not one of the kept ones; replaced by the next.
IDirect3DTexture8* g_script_other_picture = nullptr;

// A first word equal to this gives glow variant 1; any other value gives 0.
constexpr std::int32_t k_sprite_variant_kind = 200;

GoXx* named_picture(const ScriptCall& call)
{
    return goxx_find_picture(call.text(0));
}

GoXx* new_xx()
{
    return obj_create<GoXx>(g_pool_xx);
}

// ---- Pictures -------------------------------------------------------------------------------------
ScriptFlow cmd_picture_show(ScriptCall& call)
{
    const char* name = call.text(0);
    // A missing name or one already shown does nothing, so each name is shown only once at a time.
    if (!name || goxx_find_picture(name)) return SCRIPT_NEXT;
    GoXx* object = new_xx();
    if (!object) return SCRIPT_NEXT;
    // Words 1 and 2 are read as floats, and the name buffer starts empty before the bounded copy.
    PictureParams params{call.arg_float(1), call.arg_float(2), {}};
    sys_copy_string(params.name, name, sizeof params.name);
    goxx_init_picture(params, *object);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_picture_close(ScriptCall& call)
{
    if (GoXx* picture = named_picture(call)) goxx_picture_close(*picture);
    return SCRIPT_NEXT;
}

// A count of 0 or below moves at once.
ScriptFlow cmd_picture_move(ScriptCall& call)
{
    if (GoXx* picture = named_picture(call))
        goxx_picture_slide(*picture, call.arg_float(1), call.arg_float(2), call.arg(3),
                           {call.arg(4), call.arg(5)});
    return SCRIPT_NEXT;
}

ScriptFlow cmd_picture_color(ScriptCall& call)
{
    if (GoXx* picture = named_picture(call)) {
        D3DCOLOR colours[4];
        // Words 1 to 4 become the four colours by reinterpreting the bits, so -1 gives 0xFFFFFFFF.
        for (std::size_t i = 0; i < 4; ++i)
            colours[i] = static_cast<D3DCOLOR>(call.arg(1 + i));
        goxx_picture_set_colours(*picture, colours);
    }
    return SCRIPT_NEXT;
}

ScriptFlow cmd_picture_mode(ScriptCall& call)
{
    if (GoXx* picture = named_picture(call))
        goxx_picture_set_layer(*picture, static_cast<std::uint32_t>(call.arg(1)));
    return SCRIPT_NEXT;
}

ScriptFlow cmd_picture_value(ScriptCall& call)
{
    if (GoXx* picture = named_picture(call)) goxx_picture_set_fade(*picture, call.arg_float(1));
    return SCRIPT_NEXT;
}

ScriptFlow cmd_picture_full(ScriptCall& call)
{
    const char* name = call.text(0);
    if (!name) return SCRIPT_NEXT;
    PictureOverlayParams params{};
    char path[PICTURE_PATH_SIZE];
    goxx_picture_path(path, name);
    // A cut path would load nothing and draw a white rectangle instead.
    if (std::strlen(path) >= sizeof params.path) return SCRIPT_NEXT;
    GoXx* object = new_xx();
    if (!object) return SCRIPT_NEXT;
    sys_copy_string(params.path, path, sizeof params.path);
    goxx_init_picture_overlay(params, *object);
    return SCRIPT_NEXT;
}

// The slot of "v200" to "v207", or -1.
int kept_slot(const char* name)
{
    char slot_name[8];
    for (int slot = 0; slot < SCRIPT_PICTURE_SLOTS; ++slot) {
        // At most four characters plus the terminator ("v207") fit the 8-byte buffer.
        std::snprintf(slot_name, sizeof slot_name, "v%d", 200 + slot);
        if (sys_names_equal(name, slot_name)) return slot;
    }
    return -1;
}

IDirect3DTexture8* load_picture(const char* name)
{
    char path[PICTURE_PATH_SIZE];
    goxx_picture_path(path, name);
    TextureInfo info{};
    return goxx_load_picture(path, info);
}

// A picture that cannot load leaves the texture bound before.
IDirect3DTexture8* picture_to_bind(const char* name)
{
    const int slot = kept_slot(name);
    if (slot >= 0) {
        // A failed load leaves the slot null and returns null, so the next bind of that name tries
        // again.
        if (!g_script_pictures[slot]) g_script_pictures[slot] = load_picture(name);
        return g_script_pictures[slot];
    }
    IDirect3DTexture8* picture = load_picture(name);
    // Only a successful load lets go of the previous other picture, so a bad name leaves the old
    // one held.
    if (!picture) return nullptr;
    if (g_script_other_picture) ResrcMgr::Release(RESRC_POOL_TEXTURE, g_script_other_picture);
    g_script_other_picture = picture;
    return picture;
}

ScriptFlow cmd_picture_bind(ScriptCall& call)
{
    const char* name = call.text(0);
    if (!name) return SCRIPT_NEXT;
    // When no texture is found or loaded, stage 0 keeps what it had.
    if (IDirect3DTexture8* picture = picture_to_bind(name)) d3d_set_texture_cached(0, picture);
    return SCRIPT_NEXT;
}

// ---- Sprites --------------------------------------------------------------------------------------
ScriptFlow cmd_sprite(ScriptCall& call)
{
    GoXx* object = new_xx();
    if (!object) return SCRIPT_NEXT;
    const std::uint32_t variant = call.arg(0) == k_sprite_variant_kind ? 1 : 0;
    goxx_init_glow_sprite(*object, GlowSpriteParams{call.point(1), variant});
    return SCRIPT_NEXT;
}

ScriptFlow cmd_follower(ScriptCall& call)
{
    GoXx* object = new_xx();
    if (!object) return SCRIPT_NEXT;
    LensFlareParams params{};
    params.start = call.point(0);
    params.velocity = call.point(3);
    params.lifetime = static_cast<std::uint32_t>(call.arg(6));
    // The start is words 0 to 2, the velocity words 3 to 5 and the lifetime word 6, and the
    // occlusion test is always on.
    params.occlusion_test = 1;
    goxx_init_lens_flare(*object, params);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_actor_attach_model(ScriptCall& call)
{
    const GoActor* actor = scene_find_actor(call.arg(0));
    const char* mesh = call.text(1);
    const char* node = call.text(2);
    // All three operands must exist before an object is taken; word 0 is the actor's key.
    if (!actor || !mesh || !node) return SCRIPT_NEXT;
    GoXx* object = new_xx();
    if (!object) return SCRIPT_NEXT;
    NodeSpriteParams params{};
    params.sprite = goxx_anim_sprite_params_of(*actor);
    sys_copy_string(params.mesh_name, mesh, sizeof params.mesh_name);
    sys_copy_string(params.node_name, node, sizeof params.node_name);
    goxx_init_node_sprite(*object, params);
    return SCRIPT_NEXT;
}

constexpr ScriptCommandRow k_rows[] = {
    {79, &cmd_picture_full},   {90, &cmd_picture_show},
    {91, &cmd_picture_close},  {92, &cmd_picture_move},
    {93, &cmd_picture_color},  {94, &cmd_picture_mode},
    {238, &cmd_picture_value}, {239, &cmd_actor_attach_model},
    {261, &cmd_follower},      {267, &cmd_picture_bind},
    {268, &cmd_sprite},
};

} // namespace

void script_release_picture_slots()
{
    // Each slot is nulled, so the next bind of a kept name loads it again.
    for (IDirect3DTexture8*& picture : g_script_pictures) {
        if (picture) ResrcMgr::Release(RESRC_POOL_TEXTURE, picture);
        picture = nullptr;
    }
}

void script_release_pictures()
{
    script_release_picture_slots();
    // Unlike the slot release, this also gives back the other picture.
    if (g_script_other_picture) ResrcMgr::Release(RESRC_POOL_TEXTURE, g_script_other_picture);
    g_script_other_picture = nullptr;
}

std::span<const ScriptCommandRow> script_cmd_picture_commands()
{
    return k_rows;
}
