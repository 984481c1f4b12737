// GoBoss8's own header: its class, records, hooks and tables. Its files, the registry and its
// tests include it.
#pragma once

#include "object/boss/boss_local.h"

// ---- GoBoss8 (go_boss8.cpp) ------------------------------------------------------------------------
// The scripted last figure: it loops its range, shows its gauge and bursts when it falls.
class GoBoss8 : public GoBoss {
public:
    GoBoss8() : GoBoss(GO_CLASS_BOSS8, part_slots) {}
    // Its body only while it is solid.
    void VisitSolidShapes(BossShapeVisit visit, void* user) const override;

    std::int32_t solid = 0; // non-zero: its body pushes the actors out
    ObjHandle<GoXx> part_slots[1];
};

extern const char* const boss8_model_paths[2];
void boss8_adjust_status(GoBoss& boss);
void boss8_advance(GoBoss& boss);
void boss8_think(GoBoss& boss);
void boss8_after_pose(GoBoss& boss);
void boss8_death(GoBoss& boss);

extern MemPool<GoBoss8> g_pool_boss8;
