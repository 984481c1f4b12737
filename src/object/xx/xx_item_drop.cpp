/*
 * Spawns, moves, collects and draws thrown item drops (pick-ups and debris) and hovering icons,
 * each kept in the ItemDrop area of a pooled GoXx. goxx_spawn_item_drops and the throw helpers
 * build one DropParams per item with make_drop and pass it to goxx_init_item_drop. Each frame
 * goxx_update_item_drop counts down the start delay and ages the drop, expiring it at its
 * lifetime. It then either hovers the drop or moves it under gravity, while whole-tick probes
 * bounce it off meshes, detect water and find the shadow height. Pick-ups are tested against the
 * player and handed by id range to take functions. A drop that starts in flight adds one to the
 * counted event lock, and gives it back on landing or on release.
 */
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_play_status.h"
#include "game/g_rules.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "game/g_settings.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "gfx/g_ripple.h"
#include "gfx/go_effect.h"
#include "gfx/go_locus_sword.h"
#include "gfx/go_popup.h"
#include "lowlv/d3d/d3d_state.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/actor/player_hud.h"
#include "object/go_script.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <vector>

namespace {

// Lifetimes are compared with age, which grows by g_frame_step each unpaused frame; debris lives a
// little longer once the bloody effect level reaches k_bloody_level.
constexpr float k_pickup_lifetime = 690.0f;
constexpr float k_bloody_debris_lifetime = 105.0f;
constexpr float k_debris_lifetime = 90.0f;
constexpr std::uint8_t k_bloody_level = 2;
constexpr float k_drop_spin = 0.45f;
constexpr float k_half_extent_per_size = 0.315f;
constexpr float k_flutter_drift = 0.35f;

constexpr float k_gravity = 0.0075f; // per tick, per tick
constexpr float k_flutter_fall_max = -0.026f;
constexpr float k_flutter_sway = 0.015f;
constexpr std::int32_t k_thin_every_second = 12; // live drops above which debris probes thin out
constexpr std::int32_t k_thin_every_third = 20;
constexpr float k_shadow_ray_lift = 0.05f;
constexpr float k_shadow_ray_length = 510.0f;
constexpr float k_shadow_lift = 0.02f;
constexpr float k_water_ray_drop = 0.05f;
constexpr float k_water_ray_length = 50.0f;
constexpr float k_water_ring_size = 0.75f;
constexpr float k_water_ring_lift = 0.3f;
constexpr float k_water_sink = -0.03f;

constexpr float k_bounce_back = 0.995f;
constexpr float k_bounce_vertical = 0.55f;
constexpr float k_bounce_vertical_spread = 0.2f;
constexpr float k_floor_normal_y = 0.5f;
constexpr float k_landing_normal_y = 0.75f;
constexpr float k_landing_speed = 0.035f;
constexpr float k_decal_age = 8.0f;
constexpr std::uint8_t k_decals_max = 2;

constexpr float k_sparkle_speed = 0.016f;
constexpr float k_pickup_age = 50.0f;
// Squared reaches: 3.24 is 1.8 squared around the player, 0.2025 is 0.45 squared around a sword
// trail's tip.
constexpr float k_pickup_reach_sq = 3.24f;
constexpr float k_trail_reach_sq = 0.2025f;
// The vertical gap is multiplied by this before the distance test, so the player can reach 1.8 /
// 0.66667 = 2.7 up or down but only 1.8 sideways.
constexpr float k_pickup_height_scale = 0.66667f;
constexpr std::uint32_t k_glint_period = 85; // of 16-ms steps
// Only the last 10 steps of each 85-step cycle glint, and each step adds 7 to the grey level, so
// the peak is 70.
constexpr std::uint32_t k_glint_steps = 10;
constexpr std::uint32_t k_glint_grey_step = 7;

constexpr float k_hover_wait = 30.0f;
constexpr float k_hover_rise_max = 60.0f;
constexpr float k_hover_height = 0.55f;
constexpr float k_hover_sink = 5.0f;
constexpr float k_hover_life = 210.0f;
constexpr float k_hover_bob_after = 90.0f;

// Expiring drops fade out over their last 35 ticks of age.
constexpr float k_fade_ticks = 35.0f;
constexpr int k_row_drop = 11;
constexpr int k_row_drop_in_water = 6;
constexpr int k_row_shadow = 8;
constexpr std::uint32_t k_material_in_water = 0x4810;
constexpr MaterialFlags k_shadow_material = 0x4646;
constexpr float k_shadow_alpha_base = 0.4f;
constexpr float k_shadow_alpha_per_height = 0.14f;
// Caps the shadow's alpha at about 0.376, however close the drop is to the ground.
constexpr float k_shadow_alpha_max = 96.0f / 255.0f;
constexpr float k_sprite_lift = 0.1f;
constexpr float k_sprite_up = 0.075f;
constexpr float k_toward_camera = 0.15f;

constexpr std::int32_t k_pickup_effect = 164;
constexpr std::int32_t k_powerup_effect = 100;

// Keeps the drops of a row in the order they were queued.
std::uint32_t g_drop_draw_serial = 0;

// The debris pieces that flutter down instead of falling.
constexpr std::int32_t k_flutter_pieces[] = {
    18,  19,  82,  86,  87,  88,  96,  97,  99,  128, 129, 133, 134, 158, 159, 203, 206,
    208, 223, 236, 237, 261, 262, 269, 291, 293, 311, 329, 329, 340, 341, 342, 343, 344,
    348, 353, 355, 360, 361, 362, 363, 365, 366, 367, 368, 370, 371, 372, 373,
};
static_assert(std::size(k_flutter_pieces) == 49);

bool flutters(std::int32_t texture)
{
    // Subtracts the debris base, so the table holds indices within the debris block rather than
    // whole texture numbers.
    return std::ranges::find(k_flutter_pieces, texture - DROP_TEXTURES_DEBRIS) != std::end(k_flutter_pieces);
}

// The ids a texture base can show: those of the image-table block it starts.
bool id_has_image(std::int32_t texture_base, std::int32_t id)
{
    // For any other base the count stays zero, so every id is rejected.
    std::int32_t count = 0;
    if (texture_base == DROP_TEXTURES_PICKUP) count = IMAGE_TABLE_ITEM_ICON_COUNT;
    if (texture_base == DROP_TEXTURES_DEBRIS) count = IMAGE_TABLE_DEBRIS_COUNT;
    return id >= 0 && id < count;
}

float base_lifetime(std::uint8_t flags)
{
    if (flags & DROP_PICKUP) return k_pickup_lifetime;
    return g_bloody_effect_level >= k_bloody_level ? k_bloody_debris_lifetime : k_debris_lifetime;
}

// Every entry swaps with the first once per round, as many rounds as there are entries.
void shuffle(std::vector<std::int32_t>& list)
{
    // With an empty list the loop never runs, so the modulo never divides by zero.
    const auto count = static_cast<std::uint32_t>(list.size());
    for (std::uint32_t round = 0; round < count; ++round)
        std::swap(list[math_rand_u32() % count], list.front());
}

DropParams make_drop(std::int32_t item, std::uint8_t delay, const D3DXVECTOR3& point, const DropThrow& how)
{
    DropParams drop{};
    drop.item_id = item;
    drop.texture = how.texture_base + item;
    drop.motion = flutters(drop.texture) ? DROP_MOTION_FLUTTER : DROP_MOTION_BALLISTIC;
    // Adding 1 makes the spread inclusive: a spread of 30 adds between 0 and 30 to the base
    // lifetime.
    const std::uint32_t extra = math_rand_u32() % static_cast<std::uint32_t>(how.life_spread + 1);
    drop.lifetime = base_lifetime(how.flags) + static_cast<float>(extra);
    drop.position = point;
    drop.heading = math_rand_range(how.heading_min, how.heading_max);
    drop.speed = math_rand_range(how.speed_min, how.speed_max);
    drop.vertical_speed = math_rand_range(how.vertical_min, how.vertical_max);
    drop.spin_speed = how.spin;
    drop.size = how.size;
    drop.material = DROP_MATERIAL;
    drop.colour = DROP_COLOUR;
    drop.decal_colour = how.decal_colour;
    drop.flags = how.flags;
    drop.start_delay = delay;
    return drop;
}

void throw_drops(DropThrow how, const D3DXVECTOR3& point, std::span<const std::int32_t> list,
                 std::int32_t count, bool spin, bool no_expiry, bool at_rest)
{
    // The throw is taken by value, so these overrides stay local to this one spawn.
    if (spin) how.spin = k_drop_spin;
    if (no_expiry) how.flags |= DROP_NO_EXPIRY;
    if (at_rest) how.flags |= DROP_AT_REST;
    goxx_spawn_item_drops(list, count, point, how);
}

void give_back_flight()
{
    std::int32_t& count = g_event_lock_count[EVENT_LOCK_COUNTED];
    // Clamped at zero, so a release that finds nothing to give back cannot drive the count
    // negative.
    count = std::max(count - 1, 0);
}

bool keeps_decal(const DropParams& params)
{
    // Masking with 0xFFFFFF ignores the alpha byte, so a fully black colour leaves no decal
    // whatever its alpha.
    return params.motion != DROP_MOTION_FLUTTER && (params.decal_colour & 0xFFFFFF) != 0 &&
           g_bloody_effect_level >= k_bloody_level;
}

// ---- Probes --------------------------------------------------------------------------------------

bool probe(const D3DXVECTOR3& start, const D3DXVECTOR3& end, bool set_c, HitSegment& hit)
{
    // The query takes its direction from the segment's length.
    if (start == end) return false;
    hit_segment_init_simple(start, end, hit);
    // set_c selects hit_segment_meshes_c over hit_segment_meshes_a; the drop's DROP_GROUND_C flag
    // feeds it.
    return set_c ? hit_segment_meshes_c(hit) : hit_segment_meshes_a(hit);
}

void probe_shadow(GoXx& object, ItemDrop& drop, bool set_c)
{
    // The ray starts slightly above the drop, so it still finds the surface the drop rests on, and
    // reaches 510 units down.
    const D3DXVECTOR3 start = matrix_position(object.world) + D3DXVECTOR3(0.0f, k_shadow_ray_lift, 0.0f);
    HitSegment hit;
    if (!probe(start, start - D3DXVECTOR3(0.0f, k_shadow_ray_length, 0.0f), set_c, hit)) return;
    drop.shadow_hit = 1;
    // The recorded height sits k_shadow_lift above the hit, so the flat shadow quad lies just over
    // the surface.
    drop.shadow_height = hit.hit_point.y + k_shadow_lift;
}

void probe_water(GoXx& object, ItemDrop& drop)
{
    // Only in water mode 1, and only once per drop, so each drop spawns at most one ring.
    if (g_play_state.water_mode != 1 || drop.in_water) return;
    const D3DXVECTOR3 start = matrix_position(object.world) - D3DXVECTOR3(0.0f, k_water_ray_drop, 0.0f);
    HitSegment hit;
    // The segment runs upward from just below the drop; a hit on set b means a surface lies above
    // it.
    hit_segment_init_simple(start, start + D3DXVECTOR3(0.0f, k_water_ray_length, 0.0f), hit);
    if (!hit_segment_meshes_b(hit)) return;
    ripple_spawn_ring(hit.hit_point + D3DXVECTOR3(0.0f, k_water_ring_lift, 0.0f), k_water_ring_size);
    drop.in_water = 1;
    D3DXVECTOR3 velocity = go_velocity(object);
    // On entering water the drop keeps a fifth of its horizontal speed, sinks at a fixed rate and
    // spins at a quarter speed.
    velocity.x *= 0.2f;
    velocity.z *= 0.2f;
    velocity.y = k_water_sink;
    go_set_velocity(object, velocity);
    drop.spin_speed *= 0.25f;
}

// Nothing is left below a drop that has fallen further than its shadow ray reaches: one that never
// expires would fall for ever and hold the counted lock in flight.
bool fell_past_any_ground(const GoXx& object, const ItemDrop& drop)
{
    // A drop spawned at y 10 dies once it falls below y -500.
    return matrix_position(object.world).y < drop.params.position.y - k_shadow_ray_length;
}

void lay_decal(GoXx& object, ItemDrop& drop)
{
    // No decal until age 8, none once two have been laid, and none when keeps_decal zeroed the
    // colour at init.
    if (drop.decal_colour == 0 || drop.age <= k_decal_age || drop.decal_count >= k_decals_max) return;
    goxx_spawn_ground_decal(matrix_position(object.world), drop.decal_colour, 0.75f, 0.9f);
    ++drop.decal_count;
}

// Back to just short of the face, mirrored off it and slowed at random: a floor-like face takes
// more of the horizontal speed, water nearly all of it.
void bounce(GoXx& object, ItemDrop& drop, const HitSegment& hit, bool shadow_skipped)
{
    D3DXVECTOR3 velocity = go_velocity(object);
    const D3DXVECTOR3 normal(hit.triangle.normal.x, hit.triangle.normal.y, hit.triangle.normal.z);
    const float dot = D3DXVec3Dot(&velocity, &normal);
    // A drop moving along or away from the face is left alone.
    if (dot >= 0.0f) return;
    // Placed at 99.5% of the way from the last probed point to the hit, so the next probe starts
    // on the near side of the face.
    matrix_set_position(object.world, drop.previous + (hit.hit_point - drop.previous) * k_bounce_back);
    // Mirrors the velocity about the face: v minus twice its component along the normal.
    velocity -= normal * (2.0f * dot);
    float vertical = k_bounce_vertical + math_rand_float(k_bounce_vertical_spread);
    float horizontal = 0.8f;
    float spin = 0.8f;
    // On a face whose normal points mostly up, the horizontal speed takes the same random 0.55 to
    // 0.75 factor as the vertical, and the spin is halved; steeper faces keep 0.8 of both.
    if (normal.y >= k_floor_normal_y) {
        horizontal = vertical;
        spin = 0.5f;
    }
    // In water the bounce keeps an eighth of the horizontal speed and no vertical speed at all.
    if (drop.in_water) {
        horizontal *= 0.125f;
        spin *= 0.08125f;
        vertical = 0.0f;
    }
    // The top random bit flips the spin direction on half of all bounces.
    if (math_rand_u32() >> 31) spin = -spin;
    velocity.y *= vertical;
    velocity.x *= horizontal;
    velocity.z *= horizontal;
    drop.spin_speed *= spin;
    go_set_velocity(object, velocity);
    // Falling at -0.05 onto a flat floor gives +0.05 after mirroring, then 0.0275 to 0.0375 after
    // the vertical factor, so the drop either lands or takes one more bounce.
    if (normal.y >= k_landing_normal_y && velocity.y < k_landing_speed) {
        drop.landed = 1;
        give_back_flight();
        // A landed drop runs no more flight probes, so a shadow ray skipped this tick is cast now
        // to keep the shadow height current.
        if (shadow_skipped) probe_shadow(object, drop, drop.params.flags & DROP_GROUND_C);
    }
    lay_decal(object, drop);
}

// The probes of one whole tick in flight, thinned out while many drops live: debris skips ticks,
// and every drop stops casting its shadow ray above the higher count.
void probe_flight(GoXx& object, ItemDrop& drop)
{
    // A countdown set by an earlier tick skips this tick's probes entirely.
    if (drop.probe_countdown != 0) {
        --drop.probe_countdown;
        return;
    }
    const std::int32_t live = g_goxx_live_count[GOXX_ITEM_DROP];
    const bool pickup = drop.params.flags & DROP_PICKUP;
    bool skip_shadow = drop.params.flags & DROP_NO_SHADOW_PROBE;
    // With 25 live drops a debris drop sets a countdown of 2 and probes on one tick in three;
    // pick-ups still probe every tick.
    if (live > k_thin_every_third) {
        if (!pickup) drop.probe_countdown = 2;
        skip_shadow = true;
    } else if (live > k_thin_every_second && !pickup) {
        drop.probe_countdown = 1;
    }
    const bool set_c = drop.params.flags & DROP_GROUND_C;
    HitSegment motion;
    // The segment runs from the last probed position to the current one, so movement during
    // skipped ticks is still checked.
    const bool hit = probe(drop.previous, matrix_position(object.world), set_c, motion);
    // Water is checked before the bounce, so a drop entering water this tick already bounces with
    // water damping.
    probe_water(object, drop);
    if (!skip_shadow) probe_shadow(object, drop, set_c);
    if (hit) bounce(object, drop, motion, skip_shadow);
    // Taken after the bounce, so the next segment starts from the corrected position.
    drop.previous = matrix_position(object.world);
}

void sparkle(GoXx& object, ItemDrop& drop)
{
    // Sparkles spawn on every second call.
    if (drop.sparkle_counter++ % 2 != 0) return;
    const float heading =
        math_rand_float(2.0f * std::numbers::pi_v<float>) - std::numbers::pi_v<float> / 2.0f;
    goxx_spawn_item_sparkle(matrix_position(object.world), heading, k_sparkle_speed, drop.in_water,
                            drop.params.item_id);
}

// ---- Pick-ups ------------------------------------------------------------------------------------

struct PickupResult {
    bool taken;
    std::int32_t sound;
};

void show_amount(std::int32_t amount, D3DCOLOR colour, float size, const D3DXVECTOR3& at)
{
    // Sixteen characters hold any 32-bit value with its sign and terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", amount);
    popup_show_at(text, colour, size, at + D3DXVECTOR3(0.0f, 0.5f, 0.0f));
}

PickupResult take_gold(std::int32_t id, const D3DXVECTOR3& at)
{
    // The item's value times the gold rate, floored: a value of 10 at a rate of 1.5 gives 15.
    const float worth = static_cast<float>(scn_data_item(id).value) * g_play_state.equip_bonus.gold_rate;
    const std::int32_t amount = math_float_to_int(std::floor(worth));
    if (!player_add_gold(amount)) return {false, 0};
    show_amount(amount, 0xFFFF80, 0.75f, at);
    return {true, 69};
}

PickupResult take_restorative(std::int32_t id, const D3DXVECTOR3&)
{
    const StatusBlock& status = g_play_state.status;
    // Refused when the item's count flag is zero or when whole hit points already match whole max
    // hit points.
    if (play_flag(GF_ITEM_COUNT + id) == 0 || std::floor(status.hp) >= std::floor(status.max_hp))
        return {false, 0};
    game_use_item(id);
    return {true, 68};
}

PickupResult take_dusca(std::int32_t id, const D3DXVECTOR3& at)
{
    const std::int32_t amount = scn_data_item(id).value;
    if (!player_add_dusca(amount)) return {false, 0};
    show_amount(amount, 0xCDACD0, 0.9f, at);
    return {true, 69};
}

struct PowerUpRow {
    std::uint32_t bit;
    std::int32_t sound;
    const char* text;
    D3DCOLOR colour;
};
constexpr PowerUpRow k_powerups[] = {
    {0x01, 7, "str +", 0xFF6060},
    {0x08, 13, "def +", 0x6060FF},
    {0x10, 14, "mp +", 0xFFFF60},
};

// Ids 34-39 in pairs, the first of each pair granting 1.0, the second 2.0.
PickupResult take_powerup(std::int32_t id, const D3DXVECTOR3&)
{
    // Id 37 gives index 3, row 1, and an odd index, so that row is granted 2.0.
    const std::int32_t index = id - 34;
    const PowerUpRow& row = k_powerups[index / 2];
    player_powerup_grant(row.bit, index % 2 == 0 ? 1.0f : 2.0f);
    eft_start_attached(k_powerup_effect, g_player->world, eft_row_for(g_player->submerged));
    player_sync_hud_gauges();
    // Marks every status part for recomputing before the status is updated.
    g_play_state.recompute_bits |= PLAY_RECOMPUTE_ALL;
    play_update_status();
    const D3DXVECTOR3 over = matrix_position(g_player->world) + D3DXVECTOR3(0.0f, POPUP_TARGET_LIFT, 0.0f);
    // A popup that could not be shown is skipped; a shown one follows the player.
    if (GoPopup* popup = popup_show_at(row.text, row.colour, 1.0f, over))
        popup->target = ObjHandle<GoBase>(g_player);
    return {true, row.sound};
}

PickupResult take_into_inventory(std::int32_t id, const D3DXVECTOR3&)
{
    std::int32_t& count = play_flag(GF_ITEM_COUNT + id);
    // A negative count is read as zero, so taking the item sets it to 1.
    const std::int32_t held = std::max(count, 0);
    // Ids 60 and 61 hold at most three; every other id uses the scene's cap.
    const std::int32_t cap = (id == 60 || id == 61) ? 3 : scene_item_count_cap();
    if (held >= cap) return {false, 0};
    count = held + 1;
    return {true, 68};
}

struct PickupRow {
    std::int32_t first, last;
    PickupResult (*take)(std::int32_t id, const D3DXVECTOR3& at);
};
// Rows are tried in order; an id in no row goes to the inventory.
constexpr PickupRow k_pickups[] = {
    {78, 89, take_gold},
    {24, 29, take_restorative},
    {30, 33, take_dusca},
    {34, 39, take_powerup},
};

PickupResult take(std::int32_t id, const D3DXVECTOR3& at)
{
    // Ids outside the icon block are never taken.
    if (id < 0 || id >= IMAGE_TABLE_ITEM_ICON_COUNT) return {false, 0};
    for (const PickupRow& row : k_pickups)
        if (id >= row.first && id <= row.last) return row.take(id, at);
    return take_into_inventory(id, at);
}

void glint(ItemDrop& drop)
{
    // The phase shifts each drop by 0 to 3 steps of 16 ms; at h 80, left is 5 and grey is 35,
    // giving 0x232323.
    const std::uint32_t h = (drop.twinkle_phase + timer_frame_ms() / 16) % k_glint_period;
    const std::uint32_t left = k_glint_period - h;
    const std::uint32_t grey = left <= k_glint_steps ? left * k_glint_grey_step : 0;
    drop.glint_colour = grey << 16 | grey << 8 | grey;
}

bool touched(const D3DXVECTOR3& at)
{
    D3DXVECTOR3 d = matrix_position(g_player->world) - at;
    d.y *= k_pickup_height_scale;
    if (D3DXVec3LengthSq(&d) < k_pickup_reach_sq) return true;
    // A sword trail owned by the player can also collect the drop, measured from the centre of its
    // second hit shape; the first such trail decides the result.
    for (std::int32_t i = 0; i < g_pool_locus_sword.count; ++i) {
        const auto& trail = *static_cast<const GoLocusSword*>(g_pool_locus_sword.active[i]);
        if (trail.owner.get() != g_player) continue;
        const D3DVECTOR& tip = trail.hit_shapes[1].centre;
        const D3DXVECTOR3 to_tip = D3DXVECTOR3(tip.x, tip.y, tip.z) - at;
        return D3DXVec3LengthSq(&to_tip) < k_trail_reach_sq;
    }
    return false;
}

// True when the drop was collected and died.
bool try_pickup(GoXx& object, ItemDrop& drop)
{
    // Runs before any check, so the glint keeps cycling while no player exists.
    glint(drop);
    if (!g_player) return false;
    const D3DXVECTOR3 at = matrix_position(object.world);
    if (!touched(at)) return false;
    const PickupResult result = take(drop.params.item_id, at);
    if (!result.taken) return false;
    eft_spawn(k_pickup_effect, at, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, drop.in_water, 0, nullptr, 0.0f,
              1.0f, 0, 0, 0);
    sound_play_at(result.sound, at.x, at.y, at.z);
    go_kill(object);
    return true;
}

// ---- Motion --------------------------------------------------------------------------------------

void move(GoXx& object, ItemDrop& drop)
{
    const float s = g_frame_step;
    D3DXVECTOR3 velocity = go_velocity(object);
    // The position moves by the velocity from before this frame's gravity.
    D3DXVECTOR3 position = matrix_position(object.world) + velocity * s;
    drop.angle += drop.spin_speed * s;
    if (drop.params.motion == DROP_MOTION_FLUTTER) {
        if (drop.in_water) {
            velocity = {0.0f, 0.0f, 0.0f};
        } else {
            // A fluttering drop falls no faster than 0.026; in water it stops drifting and keeps
            // only the sway.
            velocity.y = std::max(velocity.y - k_gravity * s, k_flutter_fall_max);
        }
        // The sway runs over the first half of the table and back.
        int q = (math_heading_index(drop.angle) / 6) & 255;
        if (q > 128) q = 256 - q;
        const float sway = drop.spin_speed * k_flutter_sway;
        position.x += math_table_cos(q) * sway;
        position.z += math_table_sin(q) * sway;
    } else if (!drop.in_water) {
        velocity.y -= k_gravity * s;
    }
    matrix_set_position(object.world, position);
    go_set_velocity(object, velocity);
}

bool hover_ends(ItemDrop& drop)
{
    const float s = g_frame_step;
    drop.hover_timer += s;
    if (!drop.released) {
        // The rise starts after 30 ticks and follows the timer, so at a timer of 45 it is 15; it
        // stops once it reaches 60.
        if (drop.hover_timer >= k_hover_wait && drop.hover_rise < k_hover_rise_max)
            drop.hover_rise = drop.hover_timer - k_hover_wait;
        // An icon held for an event is released when no script event runs; any other icon ends at
        // 210 ticks without sinking.
        if (drop.params.flags & DROP_EVENT_HOLD) {
            drop.released = !script_event_running();
        } else if (drop.hover_timer > k_hover_life) {
            return true;
        }
    }
    if (drop.released) {
        // After release the icon sinks 5 per tick, so from a full rise of 60 it ends in about 12
        // ticks.
        if (drop.hover_rise > 0.0f) drop.hover_rise -= k_hover_sink * s;
        if (drop.hover_rise <= 0.0f) return true;
    }
    return false;
}

void place_hover(GoXx& object, const ItemDrop& drop)
{
    // A rise of 30 gives a lift of 30 / 60 * 0.55 = 0.275.
    float lift = drop.hover_rise < k_hover_rise_max ? drop.hover_rise / k_hover_rise_max * k_hover_height
                                                    : k_hover_height;
    // After 90 ticks the icon bobs 0.1 up and down, one cycle every 2 pi / 0.1, about 63 ticks.
    if (drop.hover_timer > k_hover_bob_after)
        lift += std::sin((drop.hover_timer - k_hover_bob_after) * 0.1f) * 0.1f;
    matrix_set_position(object.world, drop.hover_base + D3DXVECTOR3(0.0f, lift, 0.0f));
}

// True when the icon has sunk away and died.
bool hover(GoXx& object, ItemDrop& drop)
{
    // While paused the icon neither ages nor moves.
    if (!g_paused) {
        if (hover_ends(drop)) {
            go_kill(object);
            return true;
        }
        place_hover(object, drop);
    }
    if (g_whole_tick && !g_paused) {
        // Hovering icons always probe the ground on mesh set a, whatever their flags.
        probe_shadow(object, drop, false);
        drop.previous = matrix_position(object.world);
        if (!drop.released) sparkle(object, drop);
    }
    return false;
}

// ---- Drawing -------------------------------------------------------------------------------------

float fade_of(const ItemDrop& drop)
{
    const float left = drop.params.lifetime - drop.age;
    // Lifetime 690 at age 672 leaves 18, so the fade is 18 / 35, about 0.51.
    if ((drop.params.flags & DROP_NO_EXPIRY) || left >= k_fade_ticks) return 1.0f;
    return std::max(left, 0.0f) / k_fade_ticks;
}

std::uint32_t alpha_byte(float alpha)
{
    // Full alpha gives 256 after the multiply, which the clamp holds at 255.
    return static_cast<std::uint32_t>(std::clamp(std::floor(alpha * 256.0f), 0.0f, 255.0f));
}

void queue(GoXx& object, ItemDrop& drop)
{
    const float fade = fade_of(drop);
    int row = k_row_drop;
    // Ballistic drops in water go to another row with extra material bits; the bits are ORed into
    // the drop's material and stay set.
    if (drop.in_water && drop.params.motion != DROP_MOTION_FLUTTER) {
        row = k_row_drop_in_water;
        drop.material |= k_material_in_water;
    }
    // The serial's low 24 bits are the first sort key, keeping queue order within a row.
    const std::uint32_t key0 = g_drop_draw_serial & 0xFFFFFF;
    ++g_drop_draw_serial;
    const D3DXVECTOR3 position = matrix_position(object.world);
    const std::int32_t key1 = goxx_depth_key(position);
    drop.colour = alpha_byte(fade) << 24 | 0xFFFFFF;
    goxx_queue_draw(object, row, key0, key1, goxx_draw_item_drop);
    // No shadow is queued in water or before any shadow ray has hit.
    if (drop.in_water || !drop.shadow_hit) return;
    const float height = position.y - drop.shadow_height;
    // One unit above the ground gives 0.4 - 0.14 = 0.26 times the fade; at about 2.86 units the
    // alpha reaches zero and nothing is queued.
    const float alpha =
        std::min(fade * (k_shadow_alpha_base - height * k_shadow_alpha_per_height), k_shadow_alpha_max);
    // Written as a negation, so a NaN alpha is rejected too.
    if (!(alpha > 0.0f)) return;
    drop.shadow_colour = alpha_byte(alpha) << 24;
    goxx_queue_draw(object, k_row_shadow, key0, key1, goxx_draw_item_drop_shadow);
}

// The table step of the sprite's turn; a flutter piece rocks to and fro instead of turning.
int turn_step(const ItemDrop& drop)
{
    int a = math_heading_index(drop.angle);
    if (drop.params.motion != DROP_MOTION_FLUTTER) return a;
    // Folds the index into a triangle wave from 0 up to 64 and back, then centres it on 0: d of 70
    // gives 128 - 70 = 58 and a step of 26.
    const int d = a / 8;
    a = d & 0x7F;
    if (d & 0x40) a = 128 - a;
    return a - 32;
}

void turn_quad(ItemDrop& drop, D3DCOLOR colour)
{
    const int step = turn_step(drop);
    // The quad's corners are turned by this step and scaled by the half extent.
    goxx_turned_quad(drop.quad, math_table_cos(step) * drop.half_extent,
                     math_table_sin(step) * drop.half_extent, colour);
}

void draw_quad(const ItemDrop& drop, MaterialFlags material, const D3DXMATRIX& world)
{
    DynamicBuffer& buffer = rq_begin_world_quads(material, world);
    d3d_set_texture_cached(0, g_texture_handles[drop.params.texture]);
    UINT start = 0;
    // If the dynamic buffer cannot take the four vertices, nothing is drawn.
    if (!gfx_dynvb_write(4, buffer, drop.quad, start)) return;
    d3d_draw_primitive(D3DPT_TRIANGLESTRIP, start, 2);
}

} // namespace

void goxx_init_item_drop(GoXx& object, const DropParams& params)
{
    goxx_set_subtype(object, GOXX_ITEM_DROP);
    ItemDrop& drop = object.area<ItemDrop>();
    // Every field is reset first, so no state carries over from the pooled object's last use.
    drop = {};
    drop.params = params;
    const int step = math_heading_index(params.heading);
    float drift = params.speed;
    // A fluttering drop starts with 35% of the thrown horizontal speed.
    if (params.motion == DROP_MOTION_FLUTTER) drift *= k_flutter_drift;
    D3DXMatrixIdentity(&object.world);
    matrix_set_position(object.world, params.position);
    go_set_velocity(object,
                    {math_table_cos(step) * drift, params.vertical_speed, math_table_sin(step) * drift});
    // A drop placed at rest counts as landed, so it never holds the lock or runs flight probes.
    drop.landed = (params.flags & DROP_AT_REST) != 0;
    drop.material = params.material;
    drop.colour = params.colour;
    drop.start_delay = params.start_delay;
    const std::uint32_t word = math_rand_u32();
    // The top bit of one random word picks the spin direction; bits 25 and 26 give a twinkle phase
    // of 0 to 3.
    drop.spin_speed = (word >> 31) ? -params.spin_speed : params.spin_speed;
    drop.twinkle_phase = static_cast<std::uint8_t>(word >> 25 & 3);
    drop.previous = drop.hover_base = params.position;
    // A size of 0.9 gives a half extent of 0.2835.
    drop.half_extent = params.size * k_half_extent_per_size;
    // Corner order suits a two-triangle strip.
    const float uv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        drop.quad[i].diffuse = 0xFFFFFFFF;
        drop.quad[i].u = uv[i][0];
        drop.quad[i].v = uv[i][1];
    }
    drop.decal_colour = keeps_decal(params) ? params.decal_colour : 0;
    // Paired with give_back_flight on landing or in goxx_release_item_drop.
    if (!drop.landed) ++g_event_lock_count[EVENT_LOCK_COUNTED];
}

void goxx_release_item_drop(GoXx& object)
{
    // Gives the lock back only for a drop still in flight, since a landed one already returned it.
    if (!object.area<ItemDrop>().landed) give_back_flight();
}

void goxx_update_item_drop(GoXx& object)
{
    ItemDrop& drop = object.area<ItemDrop>();
    // A delayed drop counts down in whole, unpaused ticks and neither ages, moves nor draws until
    // the delay ends.
    if (drop.start_delay != 0) {
        if (g_whole_tick && !g_paused) --drop.start_delay;
        return;
    }
    if (!g_paused) {
        drop.age += g_frame_step;
        if (drop.age >= drop.params.lifetime && !(drop.params.flags & DROP_NO_EXPIRY)) {
            go_kill(object);
            return;
        }
    }
    if (drop.params.motion == DROP_MOTION_HOVER) {
        if (hover(object, drop)) return;
    } else {
        // Probes and pick-up tests run on whole ticks, while movement runs on every unpaused
        // frame.
        if (g_whole_tick && !g_paused) {
            if (!drop.landed) {
                probe_flight(object, drop);
                if (drop.params.flags & DROP_PICKUP) sparkle(object, drop);
            }
            // A pick-up cannot be collected until its age passes 50.
            if ((drop.params.flags & DROP_PICKUP) && drop.age > k_pickup_age && try_pickup(object, drop))
                return;
        }
        if (!g_paused && !drop.landed) {
            move(object, drop);
            if (fell_past_any_ground(object, drop)) {
                go_kill(object);
                return;
            }
        }
    }
    if (g_draw_frame) queue(object, drop);
}

void goxx_draw_item_drop(RenderQueueItem*, void* user)
{
    GoXx& object = *static_cast<GoXx*>(user);
    ItemDrop& drop = object.area<ItemDrop>();
    D3DCOLOR colour = drop.colour;
    D3DXVECTOR3 centre = matrix_position(object.world) + D3DXVECTOR3(0.0f, k_sprite_lift, 0.0f);
    const D3DXMATRIX& billboard = g_camera_state.billboard;
    // Lifted along the billboard's second row, its up axis, as well as straight up.
    centre += D3DXVECTOR3(billboard._21, billboard._22, billboard._23) * k_sprite_up;
    if (!drop.in_water) {
        // Out of water the sprite is pulled toward the camera; a ballistic drop in water instead
        // has its colour halved with alpha kept, so 0xFFFFFFFF becomes 0xFF7F7F7F.
        centre -= goxx_view_forward() * k_toward_camera;
    } else if (drop.params.motion != DROP_MOTION_FLUTTER) {
        colour = (colour & 0xFF000000) | (colour >> 1 & 0x7F7F7F);
    }
    turn_quad(drop, colour);
    for (QuadVertex& vertex : drop.quad)
        vertex.specular = drop.glint_colour;
    // The billboard gives the orientation and the lifted centre the position.
    D3DXMATRIX world = billboard;
    matrix_set_position(world, centre);
    draw_quad(drop, drop.material, world);
}

void goxx_draw_item_drop_shadow(RenderQueueItem*, void* user)
{
    GoXx& object = *static_cast<GoXx*>(user);
    ItemDrop& drop = object.area<ItemDrop>();
    turn_quad(drop, drop.shadow_colour);
    for (QuadVertex& vertex : drop.quad) {
        // Moves the quad's height into z, laying it flat, and clears the glint.
        vertex.z = vertex.y;
        vertex.y = 0.0f;
        vertex.specular = 0;
    }
    D3DXVECTOR3 position = matrix_position(object.world);
    position.y = drop.shadow_height;
    // Pulled toward the camera by the same amount as the sprite.
    position -= goxx_view_forward() * k_toward_camera;
    D3DXMATRIX world;
    // Translation only, so the shadow stays flat instead of facing the camera.
    D3DXMatrixTranslation(&world, position.x, position.y, position.z);
    draw_quad(drop, k_shadow_material, world);
}

void goxx_spawn_item_drops(std::span<const std::int32_t> list, std::int32_t count, const D3DXVECTOR3& point,
                           const DropThrow& how)
{
    // An empty list spawns nothing, whatever the count.
    if (list.empty()) return;
    std::vector<std::int32_t> shuffled;
    std::size_t cursor = 0;
    std::uint8_t delay = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // Reshuffled at the start of each pass: a list of 3 with a count of 5 gives one shuffled
        // pass of 3, then 2 items from a fresh shuffle.
        if (cursor == 0) {
            shuffled.assign(list.begin(), list.end());
            shuffle(shuffled);
        }
        const std::int32_t item = shuffled[cursor];
        cursor = (cursor + 1) % shuffled.size();
        // An id with no image uses up one of the count but adds no delay.
        if (!id_has_image(how.texture_base, item)) continue;
        GoXx* object = obj_create<GoXx>(g_pool_xx);
        // Stops at the first failure to get a pooled object.
        if (object == nullptr) return;
        goxx_init_item_drop(*object, make_drop(item, delay, point, how));
        delay += how.delay_step;
    }
}

void goxx_throw_pickup(std::int32_t item, const D3DXVECTOR3& point)
{
    goxx_spawn_item_drops(std::span(&item, 1), 1, point, DROP_PICKUP_THROW);
}

void goxx_drop_items_short(std::uint32_t decal_colour, const D3DXVECTOR3& point,
                           std::span<const std::int32_t> list, std::int32_t count, bool spin, bool no_expiry,
                           bool at_rest)
{
    DropThrow how = DROP_DEBRIS_THROW;
    how.decal_colour = decal_colour;
    throw_drops(how, point, list, count, spin, no_expiry, at_rest);
}

void goxx_drop_items_long(const D3DXVECTOR3& point, std::int32_t count, std::span<const std::int32_t> list,
                          bool spin, bool no_expiry, bool at_rest)
{
    throw_drops(DROP_PICKUP_THROW, point, list, count, spin, no_expiry, at_rest);
}

void goxx_drop_item_at(std::int32_t item, bool hold, const D3DXVECTOR3& point)
{
    constexpr float k_icon_rise = 0.3f;
    constexpr float k_icon_size = 0.9f;
    if (!id_has_image(DROP_TEXTURES_PICKUP, item)) return;
    GoXx* object = obj_create<GoXx>(g_pool_xx);
    if (object == nullptr) return;
    DropParams icon{};
    icon.texture = DROP_TEXTURES_PICKUP + item;
    icon.material = DROP_MATERIAL;
    icon.colour = DROP_COLOUR;
    icon.item_id = item;
    // A held icon never expires and waits for the event; any other lives 210 ticks, the same limit
    // hover_ends uses.
    icon.flags = hold ? DROP_NO_EXPIRY | DROP_EVENT_HOLD : 0;
    icon.motion = DROP_MOTION_HOVER;
    icon.position = point + D3DXVECTOR3(0.0f, k_icon_rise, 0.0f);
    icon.size = k_icon_size;
    icon.lifetime = k_hover_life;
    goxx_init_item_drop(*object, icon);
}
