// GoBoss8: a scripted figure that loops its range, shows its gauge and bursts when it falls. It has
// no parts, no frame events and no defeat of its own.
#include "object/boss/go_boss8_local.h"

#include "core/timer.h"
#include "game/g_play_state.h"
#include "game/g_tick.h"

const char* const boss8_model_paths[2] = {"data\\enemy\\boss8\\boss8.qmo",
                                          "data\\enemy\\boss8\\l\\boss8_l.qmo"};

namespace {

constexpr float k_moving_alpha = 0.8f; // fainter, the figure holds its pose

} // namespace

void GoBoss8::VisitSolidShapes(BossShapeVisit visit, void* user) const
{
    if (solid != 0) visit(hit_shape, user);
}

void boss8_adjust_status(GoBoss& boss)
{
    if (play_flag(GF_EASY) == 0) return;
    const float cut = boss_retry_cut();
    boss.status.atk -= cut;
    boss.status.def -= cut;
    boss.status.hp = boss.status.max_hp;
}

void boss8_advance(GoBoss& boss)
{
    if (boss.alpha > k_moving_alpha && boss.body.instance.model)
        model_anim_advance(boss.body.instance, g_frame_step);
}

void boss8_think(GoBoss& boss)
{
    if (!g_whole_tick) return;
    BossBody& body = boss.body;
    if (boss.status.hp >= 1.0f && boss_range_ended(body)) {
        boss_start_range(boss, body, body.state, false);
        body.prev_state = body.state;
    }
}

void boss8_after_pose(GoBoss&)
{
    g_play_state.prepass_request = 1;
}

// Its chain follows no point while it stands, so the bursts place it first.
void boss8_death(GoBoss& boss)
{
    if (boss.status.hp >= 1.0f) return;
    if (boss.models[0]) boss_follow_points(boss.body.shapes, *boss.models[0]);
    boss_death_explosions(boss, boss_class(boss.class_code)->explosions, boss.exploded);
}
