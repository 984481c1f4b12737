/*
 * Defines the global pool of every object class, of the water ripples and of the two kinds of
 * attack record, plus one table of rows giving each pool's slot size, capacity, alignment and
 * class code. The table joins the rows before the bosses, the boss family's rows and the rows
 * after them. The creation order, the destruction order and the class-to-pool lookup are all
 * derived from it once, at static initialisation. obj_create_pools must run before any pool is
 * used, and obj_destroy_pools only after the objects are gone.
 */
#include "object/obj_pools.h"

#include "gfx/g_ripple.h"
#include "gfx/go_effect.h"
#include "gfx/go_emotion.h"
#include "gfx/go_locus_sword.h"
#include "gfx/go_particle.h"
#include "gfx/go_popup.h"
#include "object/actor/go_actor.h"
#include "object/go_mesh.h"
#include "object/go_script.h"
#include "object/go_skybox.h"
#include "object/wnd/go_wnddemo.h"
#include "object/wnd/go_wnddialog.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndshop2.h"
#include "object/wnd/go_wndtext.h"
#include "object/wnd/go_wndzzz.h"
#include "object/xx/go_xx.h"

#include <array>
#include <vector>

MemPool<GoActor> g_pool_actor;
MemPool<GoSkyBox> g_pool_skybox;
MemPool<GoEffect> g_pool_effect;
MemPool<GoEmotion> g_pool_emotion;
MemPool<GoLocusSword> g_pool_locus_sword;
MemPool<GoMesh> g_pool_mesh;
MemPool<GoParticle> g_pool_particle;
MemPool<GoPopup> g_pool_popup;
MemPool<GoScript> g_pool_script;
MemPool<GoXx> g_pool_xx;
MemPool<GoWndDemo> g_pool_wnddemo;
MemPool<GoWndDialog> g_pool_wnddialog;
MemPool<GoWndMain2> g_pool_wndmain2;
MemPool<GoWndShop2> g_pool_wndshop2;
MemPool<GoWndText> g_pool_wndtext;
MemPool<GoWndZzz> g_pool_wndzzz;
MemPool<Ripple> g_pool_ripple;
MemPool<ParticleAttack> g_pool_attack_player;
MemPool<ParticleAttack> g_pool_attack_enemy;

std::uint8_t g_pools_ready = 0;

namespace {

// Record pools get 8-byte alignment and class code 0, so they have no entry in the class lookup.
template <typename T> constexpr ObjPoolRow record_row(MemPool<T>& pool, std::int32_t capacity)
{
    return {&pool, sizeof(T), capacity, 8, 0};
}

// Rows created before the bosses' rows: 80 actors and 2 sky boxes.
const ObjPoolRow k_before_bosses[] = {
    obj_pool_row(g_pool_actor, 80, GO_CLASS_ACTOR),
    obj_pool_row(g_pool_skybox, 2, GO_CLASS_SKYBOX),
};

// After the bosses come the effects and the other object classes, then the ripple and
// attack-record pools with class code 0.
const ObjPoolRow k_after_bosses[] = {
    obj_pool_row(g_pool_effect, 256, GO_CLASS_EFFECT),
    obj_pool_row(g_pool_emotion, 32, GO_CLASS_EMOTION),
    obj_pool_row(g_pool_locus_sword, 8, GO_CLASS_LOCUS_SWORD),
    obj_pool_row(g_pool_mesh, 512, GO_CLASS_MESH),
    obj_pool_row(g_pool_particle, 2048, GO_CLASS_PARTICLE),
    obj_pool_row(g_pool_popup, 32, GO_CLASS_POPUP),
    obj_pool_row(g_pool_script, 256, GO_CLASS_SCRIPT),
    obj_pool_row(g_pool_xx, 512, GO_CLASS_XX),
    obj_pool_row(g_pool_wnddemo, 1, GO_CLASS_WNDDEMO),
    obj_pool_row(g_pool_wnddialog, 2, GO_CLASS_WNDDIALOG),
    obj_pool_row(g_pool_wndmain2, 1, GO_CLASS_WNDMAIN2),
    obj_pool_row(g_pool_wndshop2, 1, GO_CLASS_WNDSHOP2),
    obj_pool_row(g_pool_wndtext, 1, GO_CLASS_WNDTEXT),
    obj_pool_row(g_pool_wndzzz, 1, GO_CLASS_WNDZZZ),
    record_row(g_pool_ripple, 256),
    record_row(g_pool_attack_player, PARTICLE_ATTACK_PLAYER_RECORDS),
    record_row(g_pool_attack_enemy, PARTICLE_ATTACK_ENEMY_RECORDS),
};

// The bosses' rows come from their family, between the sky boxes and the effects.
const std::vector<ObjPoolRow> k_rows = [] {
    std::vector<ObjPoolRow> rows(std::begin(k_before_bosses), std::end(k_before_bosses));
    rows.insert(rows.end(), boss_pool_rows().begin(), boss_pool_rows().end());
    rows.insert(rows.end(), std::begin(k_after_bosses), std::end(k_after_bosses));
    return rows;
}();

// The actors go first: every object that refers to one has been deleted before. The pools go in
// their creation order, the bosses' spliced in as there.
const std::vector<MemPoolDesc*> k_destroy_order = [] {
    std::vector<MemPoolDesc*> pools;
    // Same order as k_rows, so the pools are destroyed in the order they were created.
    for (const ObjPoolRow& r : k_rows)
        pools.push_back(r.pool);
    return pools;
}();

// The pool of each class code, from the table.
const std::array<MemPoolDesc*, GO_CLASS_LIMIT> k_pools_by_class = [] {
    // Codes without a row stay null and code-0 rows are skipped; a second row with the same code
    // would replace the first.
    std::array<MemPoolDesc*, GO_CLASS_LIMIT> pools{};
    for (const ObjPoolRow& r : k_rows)
        if (r.class_code) pools[r.class_code] = r.pool;
    return pools;
}();

} // namespace

std::span<const ObjPoolRow> obj_pool_rows()
{
    return k_rows;
}

std::span<MemPoolDesc* const> obj_pool_destroy_order()
{
    return k_destroy_order;
}

HRESULT obj_create_pools()
{
    for (const ObjPoolRow& r : k_rows) {
        // The descriptor is filled from the row before mempool_create is called with the row's
        // slot size; its result is not checked.
        r.pool->capacity = r.capacity;
        r.pool->flags = 0;
        r.pool->alignment = r.alignment;
        // A pool that could not be made stays empty, and its class goes without objects.
        mempool_create(*r.pool, r.object_size);
    }
    g_pools_ready = 1;
    return S_OK;
}

void obj_destroy_pools()
{
    for (MemPoolDesc* pool : k_destroy_order)
        mempool_destroy(*pool);
    g_pools_ready = 0;
}

MemPoolDesc& obj_pool_of_class(std::uint8_t class_code)
{
    // No range check: class_code must be below GO_CLASS_LIMIT and have a row.
    return *k_pools_by_class[class_code];
}
