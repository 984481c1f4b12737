#include "common/bench_actor_world.h"

#include "game/g_play_state.h"

#include <climits>

CastInfo bench_actor_record(float body_radius, float shadow_size)
{
    CastInfo record{};
    record.body_radius = body_radius;
    record.foot_height = 0.425f;
    record.walk_speed = 0.05f;
    record.hit_radius = 0.4f;
    record.hit_height = 0.6f;
    record.hit_half_height = 0.3f;
    record.hit_cylinder = 1;
    record.hit_points = 100;
    record.shadow_size = shadow_size;
    record.view_radius = 2.0f;
    return record;
}

BenchHero::BenchHero(const D3DXVECTOR3& at, bool invulnerable)
{
    actor_set_position(at, *this, 0.0f);
    on_ground = 1;
    status.hp = 100.0f;
    if (invulnerable) invulnerability_ticks = INT_MAX;
    g_player = this;
}

BenchHero::~BenchHero()
{
    if (g_player == this) g_player = nullptr;
}
