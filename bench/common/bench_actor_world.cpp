#include "common/bench_actor_world.h"

#include "game/g_play_state.h"
#include "gfx/ani_dat.h"
#include "lib/aia_writer.h"
#include "lib/packed_writer.h"
#include "lib/script_assembler.h"

#include <climits>
#include <string>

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

std::vector<ArchiveSource> bench_script_set_files(std::int32_t script_set, std::int32_t image_archive,
                                                  std::uint16_t canvas, std::string_view actions)
{
    AiaFrame frame;
    frame.pixels.assign(std::size_t{canvas} * canvas, 0xFF808080);
    AiaArchive images;
    images.canvas_width = images.canvas_height = canvas;
    images.entries = {AiaEntry{0, 1, 1, {frame}}};
    const std::string script = "images " + std::to_string(image_archive) + "\n" + std::string(actions);
    return {{std::string("data\\ani\\") + ani_script_name(script_set) + ".aso.z",
             packed_build(sasm_assemble_or_throw(script))},
            {aia_archive_path(image_archive), aia_packed(images)}};
}

BenchHero::BenchHero(const D3DXVECTOR3& at, bool invulnerable) : m_invulnerable(invulnerable)
{
    actor_set_position(at, *this, 0.0f);
    on_ground = 1;
    // Whole: a maximum left at the constructed 1 under 100 hit points is cut to by every clamp the
    // game makes (a heal, a recovery), which reads as the hero losing its hit points.
    status.hp = status.max_hp = 100.0f;
    // The hero's cast: the game reads the invulnerability of the hero alone, and another cast
    // standing in for it takes every hit that reaches it.
    cast = ACTOR_CAST_HERO;
    if (invulnerable) invulnerability_ticks = INT_MAX;
    g_player = this;
}

void BenchHero::keep_unharmed()
{
    if (!m_invulnerable) return;
    invulnerability_ticks = INT_MAX;
    status.hp = status.max_hp;
}

BenchHero::~BenchHero()
{
    if (g_player == this) g_player = nullptr;
}
