/*
 * Holds two object subtypes. A hit chain is an enemy-side body of linked hit shapes: the object's
 * own shape heads a list that continues into a separately allocated node array, which the attack
 * shape also follows. Hits on the chain are tallied and reported to the caller, and while its
 * attack switch is 1 it keeps an attack armed on each whole tick. An emitter lives 85 whole ticks,
 * drifting under its velocity and growing a cylinder attack that it applies each tick. It also
 * queues a billboard callback whose texture frame advances and whose alpha fades as its life runs
 * out.
 */
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_scn_data.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer_camera.h"

#include <algorithm>
#include <cmath>

// ---- Hit chain -----------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t k_chain_body = HIT_ACTIVE | HIT_ENEMY;
constexpr std::uint32_t k_chain_targets = 3;
constexpr float k_node_radius = 0.5f;
constexpr std::int32_t k_chain_attack_ticks = 2;
constexpr std::int32_t k_chain_attack_hold = 30;
constexpr std::uint8_t k_chain_attack_strength = 2;

void chain_shape(HitShape& shape, float radius)
{
    shape.class_bits = k_chain_body;
    shape.target_mask = k_chain_targets;
    shape.radius = radius;
    shape.cylinder = 0;
}

} // namespace

void goxx_init_hit_chain(const HitChainParams& params, GoXx& object)
{
    goxx_set_subtype(object, GOXX_HIT_CHAIN);
    HitChain& chain = object.area<HitChain>();
    // Resetting first starts the nodes, damage and hit-once list from value-initialised state.
    chain = HitChain{};
    chain.owner_kind = params.owner_kind;
    chain.part_index = params.part_index;
    chain.notify = params.notify;
    // At least one node: the object's own shape.
    chain.node_count = std::max(params.node_count, 1u);
    // The hit-once list lives in the chain's area, so the object points at it and records its
    // length.
    object.hit_once = chain.hit_once;
    object.hit_once_count = HIT_CHAIN_HIT_ONCE_ENTRIES;
    chain_shape(object.hit_shape, params.radius);
    object.hit_shape.next = nullptr;
    if (chain.node_count > 1) {
        const std::uint32_t extra = chain.node_count - 1;
        // node_count 3 allocates 2 nodes: the loop links nodes[0] to nodes[1], and the last node
        // keeps the null next from value-initialisation, which ends the list.
        chain.nodes = new HitShape[extra]{};
        for (std::uint32_t i = 0; i + 1 < extra; ++i)
            chain.nodes[i].next = &chain.nodes[i + 1];
        object.hit_shape.next = chain.nodes;
        // Until the owner sizes its nodes, every one of them is a small ball.
        for (HitShape* shape = &object.hit_shape; shape != nullptr; shape = shape->next)
            chain_shape(*shape, k_node_radius);
    }
    // With one node, nodes is null and the attack shape stands alone; otherwise it shares the
    // extra nodes but not the head.
    object.attack.shape.next = chain.nodes;
}

std::optional<ChainHit> goxx_chain_take_hit(GoBase& target, std::int32_t damage)
{
    // Only hit-chain objects answer; any other target gives nullopt.
    if (target.GetClassCode() != GO_CLASS_XX || target.role != GOXX_HIT_CHAIN) return std::nullopt;
    HitChain& chain = static_cast<GoXx&>(target).area<HitChain>();
    // Damage accumulates as a float across hits, and nothing here resets it.
    chain.damage_taken += static_cast<float>(damage);
    return ChainHit{.owner_kind = chain.owner_kind,
                    .shows_number = chain.notify == 0,
                    .silenced = chain.owner_kind == HIT_CHAIN_OWNER_SHOT};
}

void goxx_update_hit_chain(GoXx& object)
{
    // Runs only on unpaused whole ticks, and the hit-once entries age first whatever the switch
    // says.
    if (g_paused || !g_whole_tick) return;
    combat_tick_hit_once_list(object);
    const HitChain& chain = object.area<HitChain>();
    AttackDesc& attack = object.attack;
    // Any value but 1 disarms by zeroing the active ticks.
    if (chain.attack_switch != 1) {
        attack.active_ticks = 0;
        return;
    }
    // Full setup happens only when the active ticks are 0, as on the first tick after switching
    // on. Later ticks just set the count back to 2, so the attack does not lapse while switched
    // on.
    if (attack.active_ticks == 0)
        combat_init_attack(object, k_chain_attack_ticks, COMBAT_SIDE_ENEMY, k_chain_attack_hold, 0.0f, 1.0f,
                           object.hit_shape.radius, chain.attack_id, k_chain_attack_strength, 0,
                           ATTACK_ELEMENT_NONE);
    attack.active_ticks = k_chain_attack_ticks;
    combat_apply_attack(nullptr, COMBAT_SIDE_ENEMY, object, 0.0f);
}

void goxx_release_hit_chain(GoXx& object)
{
    HitChain& chain = object.area<HitChain>();
    delete[] chain.nodes;
    chain.nodes = nullptr;
    // Clearing both next pointers keeps the shape lists from reaching freed nodes.
    object.hit_shape.next = nullptr;
    object.attack.shape.next = nullptr;
}

// ---- Emitter -------------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t k_emitter_life = 84;
// Life counts 84 down to 0 on whole ticks, and the tick that finds 0 kills, so 85 ticks in all.
constexpr std::uint32_t k_life_span = k_emitter_life + 1; // whole ticks from creation to death
constexpr std::uint32_t k_growth_until = 50;              // the radius grows while more life is left
constexpr float k_growth_rate = 0.05f;
constexpr float k_growth_limit = 1.4f;
constexpr float k_attack_drop = 0.75f; // the attack's centre below the emitter
constexpr float k_lowest_height = 2.5f;
constexpr std::int32_t k_emitter_attack_ticks = 54;
constexpr std::int32_t k_emitter_attack_hold = 7;
constexpr int k_emitter_status_row = 6;
constexpr MaterialFlags k_emitter_material = 0x44C1;
constexpr int k_emitter_row = 11;
constexpr std::uint32_t k_fade_ticks = 10;
constexpr float k_half_size = 3.0f;
constexpr std::uint32_t k_frames = 15; // of the boss's frame textures in use, entries 1-15

void place_attack(GoXx& object, float radius)
{
    HitShape& shape = object.attack.shape;
    shape.radius = radius;
    shape.half_height = radius * 0.5f;
    shape.centre = {object.world._41, object.world._42 - k_attack_drop, object.world._43};
}

IDirect3DTexture8* frame_texture(std::uint32_t life)
{
    const Boss7Shared* boss = boss7_shared();
    if (boss == nullptr) return nullptr;
    // Life 84 gives 15 − 1260/85 = 15 − 14, entry 1; life 0 gives entry 15.
    return boss->emitter_frames[k_frames - life * k_frames / k_life_span];
}

// The whole tick's part: false once the emitter has died.
bool live_tick(GoXx& object, Emitter& emitter)
{
    if (emitter.life == 0) {
        go_kill(object);
        return false;
    }
    --emitter.life;
    // Each step scales with ticks lived and the gap left to 1.4: from radius 1.0, the first tick
    // (life 83) adds 2 × 0.05 × 0.4 = 0.04.
    if (emitter.life > k_growth_until)
        emitter.radius += static_cast<float>(k_life_span - emitter.life) * k_growth_rate *
                          (k_growth_limit - emitter.radius);
    place_attack(object, emitter.radius);
    // Damage applies on every whole tick, with the shape at the current world position and radius.
    combat_apply_attack(nullptr, COMBAT_SIDE_ENEMY, object, 0.0f);
    return true;
}

void move(GoXx& object, Emitter& emitter)
{
    const D3DXVECTOR3 step = go_velocity(object) * g_frame_step;
    object.world._41 += step.x;
    // Height never drops below 2.5, while x and z move freely.
    object.world._42 = std::max(object.world._42 + step.y, k_lowest_height);
    object.world._43 += step.z;
    emitter.spin += emitter.spin_rate * g_frame_step;
}

void queue_draw(GoXx& object, Emitter& emitter)
{
    const D3DXVECTOR3 position = matrix_position(object.world);
    // Outside the renderer's depth range nothing is queued and the frame texture is not chosen.
    if (!renderer_point_in_depth_range(position)) return;
    emitter.frame_texture = frame_texture(emitter.life);
    auto* item =
        reinterpret_cast<RqCallbackItem*>(rq_alloc(k_emitter_row, RQ_TYPE_CALLBACK, RQ_SIZE_CALLBACK));
    if (item == nullptr) return;
    // key0 is the texture pointer's low 32 bits, so items with the same frame share a key. user
    // points at the object, which the callback reads at draw time.
    item->header.key0 = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(emitter.frame_texture));
    item->header.key1 = goxx_depth_key(position);
    item->callback = goxx_draw_emitter;
    item->user = &object;
}

D3DCOLOR emitter_colour(std::uint32_t life)
{
    if (life > k_fade_ticks) return 0xFFFFFFFF;
    // Over the last 10 ticks, life 5 gives 128, and life 10 gives 256, capped at 255.
    const auto alpha = std::min(255u, static_cast<std::uint32_t>(static_cast<float>(life) / 10.0f * 256.0f));
    return alpha << 24;
}

} // namespace

void goxx_init_emitter(const EmitterParams& params, GoXx& object)
{
    goxx_set_subtype(object, GOXX_EMITTER);
    Emitter& emitter = object.area<Emitter>();
    emitter = Emitter{};
    emitter.life = k_emitter_life;
    emitter.attack_id = params.attack_id;
    emitter.radius = params.radius;
    emitter.spin = params.spin;
    emitter.spin_rate = params.spin_rate;
    matrix_set_position(object.world, params.position);
    // The heading turns the speed in the x-z plane, and vertical_speed is used as given.
    go_set_velocity(object, D3DXVECTOR3(math_cosf(params.heading) * params.speed, params.vertical_speed,
                                        math_sinf(params.heading) * params.speed));
    // Status parameters are loaded only when the boss's shared data exists.
    if (boss7_shared() != nullptr) scn_data_eex_params(object.status, k_emitter_status_row);
    combat_init_attack(object, k_emitter_attack_ticks, COMBAT_SIDE_ENEMY, k_emitter_attack_hold, 0.0f, 1.0f,
                       params.radius, params.attack_id, 0, 0, ATTACK_ELEMENT_NONE);
    place_attack(object, params.radius);
    // A cylinder whose half height is half its radius, as place_attack sets it, dealing at least 1
    // damage.
    object.attack.shape.cylinder = 1;
    object.attack.damage_minimum = 1.0f;
    // Corner texture coordinates are fixed here; positions and colour are rewritten on each draw.
    const float uvs[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        emitter.corners[i].u = uvs[i][0];
        emitter.corners[i].v = uvs[i][1];
    }
}

void goxx_update_emitter(GoXx& object)
{
    Emitter& emitter = object.area<Emitter>();
    if (!g_paused) {
        // A death on the whole tick returns before moving or queueing, so a killed emitter is not
        // drawn.
        if (g_whole_tick && !live_tick(object, emitter)) return;
        move(object, emitter);
    }
    if (g_draw_frame) queue_draw(object, emitter);
}

void goxx_draw_emitter(RenderQueueItem*, void* user)
{
    GoXx& object = *static_cast<GoXx*>(user);
    Emitter& emitter = object.area<Emitter>();
    // The quad is turned by spin with half size 3 and coloured by emitter_colour; its corners
    // follow the order of a two-triangle strip.
    goxx_turned_quad(emitter.corners, math_cosf(emitter.spin) * k_half_size,
                     math_sinf(emitter.spin) * k_half_size, emitter_colour(emitter.life));
    D3DXMATRIX world = g_camera_state.billboard;
    matrix_set_position(world, matrix_position(object.world));
    DynamicBuffer& buffer = rq_begin_world_quads(k_emitter_material, world);
    d3d_set_texture_cached(0, emitter.frame_texture);
    UINT start = 0;
    // If the dynamic buffer cannot take four vertices, nothing is drawn this frame.
    if (!gfx_dynvb_write(4, buffer, emitter.corners, start)) return;
    d3d_draw_primitive(D3DPT_TRIANGLESTRIP, start, 2);
}
