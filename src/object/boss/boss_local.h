// The boss family's own header: the classes, their rows and the family's helpers. Only the
// family and its tests include it.
#pragma once

#include "object/boss/go_boss.h"

#include <cstdint>
#include <span>

// ---- The class rows (boss_table.cpp) --------------------------------------------------------------
// One boss class: its public columns and its pool.
struct BossClass {
    BossInfo info;
    ObjPoolRow pool;
};

// The row of a boss class code; null for another code.
const BossClass* boss_class(std::uint8_t class_code);
// The rows in class order.
std::span<const BossClass> boss_classes();

// ---- GoBoss1 ---------------------------------------------------------------------------------------
class GoBoss1 : public GoBoss {
public:
    GoBoss1() : GoBoss(GO_CLASS_BOSS1, part_slots) {}
    ObjHandle<GoXx> part_slots[6];
};

// ---- GoBoss2 ---------------------------------------------------------------------------------------
class GoBoss2 : public GoBoss {
public:
    GoBoss2() : GoBoss(GO_CLASS_BOSS2, part_slots) {}
    ObjHandle<GoXx> part_slots[2];
};

// ---- GoBoss3 ---------------------------------------------------------------------------------------
class GoBoss3 : public GoBoss {
public:
    GoBoss3() : GoBoss(GO_CLASS_BOSS3, part_slots) {}
    BossControl second_control{}; // the second body's
    ObjHandle<GoXx> part_slots[6];
    // The seeker ribbons in flight toward actors; it only feeds their choice of target.
    std::int32_t seeker_tally = 0;
};

// ---- GoBoss4 ---------------------------------------------------------------------------------------
class GoBoss4 : public GoBoss {
public:
    GoBoss4() : GoBoss(GO_CLASS_BOSS4, part_slots) {}
    ObjHandle<GoXx> part_slots[9];
};

// ---- GoBoss5 (go_boss5.cpp) ------------------------------------------------------------------------
class GoBoss5 : public GoBoss {
public:
    GoBoss5() : GoBoss(GO_CLASS_BOSS5, part_slots) {}
    // Each live part makes the body solid once more to the actors' push-out.
    void VisitSolidShapes(BossShapeVisit visit, void* user) const override;

    BossCamera camera;
    ObjHandle<GoXx> part_slots[4];
};

// ---- GoBoss7 (go_boss7.cpp) ------------------------------------------------------------------------
// Three bodies: body 0 in the middle and the two sides, which share one alpha, heading and
// control block. Two render targets: the first is drawn by GFX_RENDER_TEXTURE_BATCH like every
// boss's, the second by GFX_SECOND_RENDER_TEXTURE_BATCH.
class GoBoss7 : public GoBoss {
public:
    GoBoss7();
    ~GoBoss7() override;
    // The three bodies' chains, not the object's own shape.
    void VisitSolidShapes(BossShapeVisit visit, void* user) const override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;
    // Makes both targets; each one made becomes its batch's texture. The second's result.
    HRESULT CreateRenderTargets();
    // The body's animation becomes the range; a body outside 0-2 is left alone, a body without
    // a model changes only its words.
    void SetPartAnimation(std::int32_t range, std::int32_t blend, std::int32_t body);

    BossBody sides[2];                 // bodies 1 and 2
    BossControl body_controls[2] = {}; // its other bodies'
    RenderTexture side_target{};
    Boss7Shared shared;
    ObjHandle<GoXx> part_slots[35];
};

// ---- GoBoss8 ---------------------------------------------------------------------------------------
class GoBoss8 : public GoBoss {
public:
    GoBoss8() : GoBoss(GO_CLASS_BOSS8, part_slots) {}
    // Its body only while it is solid.
    void VisitSolidShapes(BossShapeVisit visit, void* user) const override;

    std::int32_t solid = 0; // non-zero: its body pushes the actors out
    ObjHandle<GoXx> part_slots[1];
};
