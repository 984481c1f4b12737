// What the actor benchmarks share: the body of their casts, and the hero the actors run after,
// kept outside the actor pool, which the benchmarks' 80 actors fill.
#pragma once

#include "game/g_scn_data.h"
#include "lib/archive_writer.h"
#include "object/actor/go_actor.h"

#include <cstdint>
#include <string_view>
#include <vector>

// A body of the radius walking at 0.05 a tick, its hit cylinder 0.4 wide and 0.6 high, 100 hit
// points; it sees 2 units about it.
CastInfo bench_actor_record(float body_radius, float shadow_size);

// A script set of the actions over an image archive of one grey frame on a square canvas of the
// side, at the paths the game opens them by.
std::vector<ArchiveSource> bench_script_set_files(std::int32_t script_set, std::int32_t image_archive,
                                                  std::uint16_t canvas, std::string_view actions);

// The hero on the ground at the point as `g_player` while it lives (its position and hit points are
// all the actors read); an invulnerable hero is never hit.
class BenchHero : public GoActor {
public:
    BenchHero(const D3DXVECTOR3& at, bool invulnerable);
    ~BenchHero() override;
    BenchHero(const BenchHero&) = delete;
    BenchHero& operator=(const BenchHero&) = delete;

    // A knock-down gives the hero the game's short invulnerability in place of the bench's lasting
    // one; a long run re-arms it between frames, or the hero would be worn down and die mid-run.
    void keep_unharmed();

private:
    bool m_invulnerable;
};
