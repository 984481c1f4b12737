#include "object/obj_manager.h"

#include "gfx/g_ripple.h"
#include "object/go_base.h"
#include "object/obj_pools.h"

namespace {

// The bosses come last, in their family's order.
constexpr std::uint8_t k_walk_before_bosses[] = {
    GO_CLASS_SCRIPT,      GO_CLASS_WNDZZZ,   GO_CLASS_WNDDIALOG, GO_CLASS_WNDTEXT,
    GO_CLASS_WNDMAIN2,    GO_CLASS_WNDSHOP2, GO_CLASS_WNDDEMO,   GO_CLASS_ACTOR,
    GO_CLASS_LOCUS_SWORD, GO_CLASS_POPUP,    GO_CLASS_EMOTION,   GO_CLASS_EFFECT,
    GO_CLASS_PARTICLE,    GO_CLASS_XX,       GO_CLASS_MESH,      GO_CLASS_SKYBOX,
};
static_assert(GO_CLASS_LIMIT <= 32);

// One bit per class code: its pool may hold a dead object.
std::uint32_t g_obj_dead_classes = 0;

GoBase* entry(const MemPoolDesc& pool, std::int32_t index)
{
    return static_cast<GoBase*>(pool.active[index]);
}

// One pass in list order: a destructor that lets go of a later dead object's last holder has it
// deleted in the same pass; the live objects close up behind the deleted ones in their order.
// A pool with no dead object since the last pass is not walked; one that keeps a held dead
// object stays marked for the next.
void delete_dead(std::uint8_t class_code, bool regardless)
{
    const std::uint32_t bit = 1u << class_code;
    if (!(g_obj_dead_classes & bit)) return;
    g_obj_dead_classes &= ~bit;
    bool kept_dead = false;
    mempool_free_where(obj_pool_of_class(class_code), [regardless, &kept_dead](void* slot) {
        GoBase& object = *static_cast<GoBase*>(slot);
        if (!(object.flags & GO_FLAG_DEAD)) return false;
        if (!regardless && object.ref_count != 0) {
            kept_dead = true;
            return false;
        }
        object.DestroyInSlot();
        return true;
    });
    if (kept_dead) g_obj_dead_classes |= bit;
}

template <typename Visit> void walk_classes(Visit visit)
{
    for (std::uint8_t class_code : k_walk_before_bosses)
        visit(class_code);
    for (const ObjPoolRow& row : boss_pool_rows())
        visit(row.class_code);
}

void kill_all(MemPoolDesc& pool)
{
    for (std::int32_t i = 0; i < pool.count; ++i) {
        go_kill(*entry(pool, i));
    }
}

} // namespace

void obj_note_dead(std::uint8_t class_code)
{
    if (class_code < GO_CLASS_LIMIT) g_obj_dead_classes |= 1u << class_code;
}

void obj_sweep_dead()
{
    walk_classes([](std::uint8_t class_code) { delete_dead(class_code, false); });
}

void obj_destroy_all()
{
    walk_classes([](std::uint8_t class_code) {
        kill_all(obj_pool_of_class(class_code));
        delete_dead(class_code, true);
    });
    while (g_pool_ripple.count > 0)
        g_pool_ripple.Free(static_cast<Ripple*>(g_pool_ripple.active[0]));
}
