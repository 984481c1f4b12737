/*
 * Turns event-script command words into objects from the general-purpose object pool, or into item
 * drops and ground hazards. Each handler reads its words through ScriptCall and hands a parameter
 * struct or values to a goxx_ function. Every handler returns SCRIPT_NEXT, so none of them holds
 * the script. Handlers that need an object ask the pool first and do nothing when it is full.
 * k_rows pairs command numbers with handlers, and script_cmd_object_commands exposes that static
 * table.
 */
#include "object/go_script_cmd_object.h"

#include "game/g_scene_map.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"

#include <cstdint>

namespace {

// The spawn values of the dropped pick-ups (235, 299) and of the shower of debris (247).
constexpr DropThrow k_item_drop = [] {
    // Starts from the stock pick-up throw, zeroes its delay step and life spread, and replaces its
    // flags outright, so any other flag the stock throw carried is lost.
    DropThrow how = DROP_PICKUP_THROW;
    how.delay_step = 0;
    how.life_spread = 0;
    how.flags = DROP_PICKUP | DROP_NO_EXPIRY | DROP_AT_REST;
    return how;
}();
constexpr DropThrow k_item_drop2 = [] {
    DropThrow how = DROP_PICKUP_THROW;
    // Unlike k_item_drop, this keeps the stock delay step, spread and flags, and only adds
    // no-expiry and at-rest.
    how.flags |= DROP_NO_EXPIRY | DROP_AT_REST;
    return how;
}();
constexpr DropThrow k_drop_shower = [] {
    DropThrow how = DROP_DEBRIS_THROW;
    // The stock debris throw with only its spin changed.
    how.spin = 0.45f;
    return how;
}();
// Each shower drops all ten of these at once; the count comes from std::size, so the list can
// change length without other edits.
constexpr std::int32_t k_shower_pieces[] = {200, 201, 202, 203, 204, 275, 276, 277, 278, 279};

// The ground hazards of 248: pools of a dark red that last.
constexpr std::int32_t k_hazard_count = 5;
constexpr D3DCOLOR k_hazard_colour = 0xFF550A00;
constexpr std::int32_t k_hazard_lifetime_spread = 24;
constexpr float k_hazard_size_min = 1.3f;
constexpr float k_hazard_size_max = 1.8f;
constexpr float k_hazard_radius = 1.25f;

// Lifts a long drop half a unit above the mesh's position.
constexpr float k_long_drop_rise = 0.5f;

// An object from the pool; null when it is full, and the row then makes nothing.
GoXx* new_object()
{
    return obj_create<GoXx>(g_pool_xx);
}

// ---- Lights -------------------------------------------------------------------------------------
// The byte channels of a 0xRRGGBB word as 0..1.
void set_colour_key(float (&key)[3], std::int32_t word)
{
    // The cast to unsigned makes the shifts logical, so even a negative word gives 0..255 per
    // channel and its top byte is ignored; 0x80FF00, for example, gives about 0.50, 1.0 and 0.0.
    const auto rgb = static_cast<std::uint32_t>(word);
    key[0] = static_cast<float>(rgb >> 16 & 0xFF) / 255.0f;
    key[1] = static_cast<float>(rgb >> 8 & 0xFF) / 255.0f;
    key[2] = static_cast<float>(rgb & 0xFF) / 255.0f;
}

// Words: slot, x, y, z, three colour keys, ranges, attenuations, two phase lengths, loop.
ScriptFlow cmd_light_point(ScriptCall& call)
{
    GoXx* object = new_object();
    // A full pool ends the command here without reading any word.
    if (object == nullptr) return SCRIPT_NEXT;
    // point(1) takes x, y, z from words 1 to 3, so the colour keys begin at word 4.
    matrix_set_position(object->world, call.point(1));
    LightParams light{};
    for (int key = 0; key < 3; ++key)
        set_colour_key(light.colour[key], call.arg(4 + static_cast<std::size_t>(key)));
    // Ranges sit in words 7-9 and attenuations in 10-12; the same index fills each matching pair.
    for (int i = 0; i < 3; ++i) {
        light.range[i] = call.arg_float(7 + static_cast<std::size_t>(i));
        light.attenuation[i] = call.arg_float(10 + static_cast<std::size_t>(i));
    }
    light.phase_ticks[0] = call.arg(13);
    light.phase_ticks[1] = call.arg(14);
    light.slot = call.arg(0);
    light.loop = call.arg(15);
    goxx_init_point_light(*object, light);
    return SCRIPT_NEXT;
}

// ---- Drops --------------------------------------------------------------------------------------
void drop_one_item(const ScriptCall& call, const DropThrow& how)
{
    // A local holds the item so its address can form a one-element span with a count of 1; the
    // drop point is words 1 to 3.
    const std::int32_t item = call.arg(0);
    goxx_spawn_item_drops({&item, 1}, 1, call.point(1), how);
}

ScriptFlow cmd_item_drop(ScriptCall& call)
{
    drop_one_item(call, k_item_drop);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_item_drop2(ScriptCall& call)
{
    // 235 and 299 differ only in the throw they use.
    drop_one_item(call, k_item_drop2);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_drop_shower(ScriptCall& call)
{
    // The shower point is words 0 to 2; no item words are read.
    goxx_spawn_item_drops(k_shower_pieces, static_cast<std::int32_t>(std::size(k_shower_pieces)),
                          call.point(0), k_drop_shower);
    return SCRIPT_NEXT;
}

// Words: item, hold, mesh name.
ScriptFlow cmd_mesh_drop(ScriptCall& call)
{
    // When no mesh matches the name in word 2, nothing drops; any non-zero word 1 counts as hold.
    if (const GoMesh* mesh = call.mesh(2))
        goxx_drop_item_at(call.arg(0), call.arg(1) != 0, matrix_position(mesh->world));
    return SCRIPT_NEXT;
}

// Words: mesh name, item, how many.
ScriptFlow cmd_mesh_drop_long(ScriptCall& call)
{
    const GoMesh* mesh = call.mesh(0);
    if (mesh == nullptr) return SCRIPT_NEXT;
    const std::int32_t item = call.arg(1);
    // The rise is added in world space after the mesh's position is taken, so the mesh's rotation
    // does not tilt it.
    const D3DXVECTOR3 point = matrix_position(mesh->world) + D3DXVECTOR3(0.0f, k_long_drop_rise, 0.0f);
    // Word 2 is the count for the single item, and the three trailing flags are all off.
    goxx_drop_items_long(point, call.arg(2), {&item, 1}, false, false, false);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_hazards(ScriptCall& call)
{
    goxx_spawn_blood_pools(k_hazard_count, k_hazard_colour, k_hazard_lifetime_spread, k_hazard_size_min,
                           k_hazard_size_max, call.point(0), k_hazard_radius, true, false);
    return SCRIPT_NEXT;
}

// ---- Paths, ripples and floors --------------------------------------------------------------------
ScriptFlow cmd_mover(ScriptCall& call)
{
    GoXx* object = new_object();
    if (object == nullptr) return SCRIPT_NEXT;
    // The points at words 0, 3 and 6 fill entry, start and end, and words 9 and 10 are read as
    // floats.
    const MoverParams params{.entry = call.point(0),
                             .start = call.point(3),
                             .end = call.point(6),
                             .facing = call.arg_float(9),
                             .direction = call.arg_float(10)};
    goxx_init_mover(*object, params);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_ripple_field(ScriptCall&)
{
    if (GoXx* object = new_object()) goxx_init_ripple_field(*object);
    return SCRIPT_NEXT;
}

// Words: slots, minimum delay, delay range, then the two ends (x, y, z, size).
ScriptFlow cmd_ripple_line(ScriptCall& call)
{
    GoXx* object = new_object();
    if (object == nullptr) return SCRIPT_NEXT;
    // The two ends come first in the words but last in the struct, because designated initialisers
    // must follow the struct's member order; a negative slot or delay word wraps when cast, so -1
    // becomes 4294967295.
    const RippleLineParams params{
        .a = {call.arg_float(3), call.arg_float(4), call.arg_float(5), call.arg_float(6)},
        .b = {call.arg_float(7), call.arg_float(8), call.arg_float(9), call.arg_float(10)},
        .slots = static_cast<std::uint32_t>(call.arg(0)),
        .min_delay = static_cast<std::uint32_t>(call.arg(1)),
        .delay_range = static_cast<std::uint32_t>(call.arg(2))};
    goxx_init_ripple_line(*object, params);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_floor_shadow(ScriptCall& call)
{
    // A missing name is checked before an object is taken, so a bad row uses no pool slot.
    const char* name = call.text(0);
    if (name == nullptr) return SCRIPT_NEXT;
    if (GoXx* object = new_object()) goxx_init_floor_shadow(*object, name);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_mirror_floor(ScriptCall&)
{
    if (GoXx* object = new_object()) goxx_init_mirror_floor(*object);
    return SCRIPT_NEXT;
}

// Words: x, y, z, mode, and two that the floor does not keep.
ScriptFlow cmd_ice_floor(ScriptCall& call)
{
    GoXx* object = new_object();
    if (object == nullptr) return SCRIPT_NEXT;
    goxx_init_ice_floor(*object,
                        {.position = call.point(0), .mode = static_cast<std::uint32_t>(call.arg(3))});
    return SCRIPT_NEXT;
}

// ---- Weather and event tasks ----------------------------------------------------------------------
// Words: duration, start delay, ripples per raindrop.
ScriptFlow cmd_script_effect(ScriptCall& call)
{
    GoXx* object = new_object();
    if (object == nullptr) return SCRIPT_NEXT;
    // The origin is the script's own world position, not a word; duration comes from word 0 and
    // start delay from word 1, although the struct lists the delay first.
    const ScriptEffectParams params{.origin = matrix_position(call.script.world),
                                    .start_delay = static_cast<std::uint32_t>(call.arg(1)),
                                    .duration = static_cast<std::uint32_t>(call.arg(0)),
                                    .ripples = static_cast<std::uint32_t>(call.arg(2))};
    goxx_init_script_effect(*object, params);
    return SCRIPT_NEXT;
}

// Fog, cloud, flakes or motes round the player (the origin without one) for the word's ticks.
template <GoXxSubtype Subtype> ScriptFlow cmd_script_weather(ScriptCall& call)
{
    GoXx* object = new_object();
    if (object == nullptr) return SCRIPT_NEXT;
    // Without a player the weather is centred on the world origin; word 0 is passed on as the tick
    // count.
    goxx_init_script_weather(*object, Subtype, g_player ? matrix_position(g_player->world) : D3DXVECTOR3(),
                             call.arg(0));
    return SCRIPT_NEXT;
}

ScriptFlow cmd_event_task(ScriptCall& call)
{
    // Word 0 picks the task, and the position is always the zero vector.
    if (GoXx* object = new_object()) goxx_init_event_task(*object, call.arg(0), D3DXVECTOR3());
    return SCRIPT_NEXT;
}

// Rows are kept in ascending command number.
constexpr ScriptCommandRow k_rows[] = {
    {227, &cmd_light_point},
    {229, &cmd_mesh_drop},
    {235, &cmd_item_drop},
    {247, &cmd_drop_shower},
    {248, &cmd_hazards},
    {250, &cmd_mover},
    {251, &cmd_ripple_field},
    {256, &cmd_ripple_line},
    {257, &cmd_floor_shadow},
    {258, &cmd_mirror_floor},
    {282, &cmd_script_weather<GOXX_SCRIPT_FOG>},
    {283, &cmd_script_effect},
    {284, &cmd_script_weather<GOXX_SCRIPT_CLOUD>},
    {291, &cmd_script_weather<GOXX_SCRIPT_FLAKES>},
    {292, &cmd_script_weather<GOXX_SCRIPT_MOTES>},
    {293, &cmd_ice_floor},
    {297, &cmd_mesh_drop_long},
    {298, &cmd_event_task},
    {299, &cmd_item_drop2},
};

} // namespace

std::span<const ScriptCommandRow> script_cmd_object_commands()
{
    // The span views static storage, so it stays valid for the whole run.
    return k_rows;
}
