// GoBoss1's own header: its class, records, hooks and tables. Its files, the registry and its
// tests include it.
#pragma once

#include "object/boss/boss_local.h"

// ---- GoBoss1 (go_boss1.cpp) ------------------------------------------------------------------------
// The statue giant: model 2 is its stone form, drawn under the fading-in flesh.
class GoBoss1 : public GoBoss {
public:
    GoBoss1() : GoBoss(GO_CLASS_BOSS1, part_slots) {}
    ObjHandle<GoXx> part_slots[6];
    float head_target = 0.0f; // the heading its head turns toward
    float head_yaw = 0.0f;
};

constexpr std::int32_t BOSS1_STATE_DEFEAT = 10;

extern const char* const boss1_model_paths[3];
extern const BossPartRow boss1_parts[6];
extern const BossFrameEvent boss1_events[5];
void boss1_adjust_status(GoBoss& boss);
void boss1_init(GoBoss& boss);
void boss1_before_think(GoBoss& boss);
void boss1_think(GoBoss& boss);
void boss1_after_motion(GoBoss& boss);
void boss1_after_damage(GoBoss& boss);
void boss1_draw_models(GoBoss& boss, std::uint32_t flags);

extern MemPool<GoBoss1> g_pool_boss1;
