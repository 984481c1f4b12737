// The cast table: the one place that names casts by number for combat and the defeat.
#include "object/actor/actor_local.h"

#include <algorithm>

namespace {

// Returned for any cast that no row covers, including negative casts, so every trait keeps its
// member initialiser.
constexpr CastTraits k_default{};

// Each row sets only the traits that differ from CastTraits' initialisers over an inclusive cast
// range. Rows are searched from first to last, so if two ranges ever overlapped, the earlier row
// would win. Casts with no row, such as 53, fall back to k_default.
constexpr CastTraits k_rows[] = {
    {.first_cast = 52, .last_cast = 52, .kill_count = CAST_COUNT_SHOWOFF_AND_MAIDS},
    {.first_cast = 54, .last_cast = 55, .needs_ring = true},
    {.first_cast = 60, .last_cast = 60, .blood = CAST_BLOOD_PALE},
    {.first_cast = 61, .last_cast = 61, .kill_count = CAST_COUNT_EXTERMINATOR},
    {.first_cast = 62, .last_cast = 62, .gives_exp = false},
    // The mid-bosses pay no gold and drop nothing.
    {.first_cast = 71,
     .last_cast = 73,
     .pays_gold = false,
     .gives_exp = false,
     .drops = false,
     .defeat_style = CAST_DEFEAT_GROUP_GAUGE},
    {.first_cast = 74,
     .last_cast = 74,
     .guard_degrees = {360.0f, 360.0f, 360.0f},
     .guard_always = true,
     .sealed = true,
     .pays_gold = false,
     .drops = false,
     .defeat_style = CAST_DEFEAT_STAYS},
    {.first_cast = 75,
     .last_cast = 75,
     .pays_gold = false,
     .drops = false,
     .defeat_style = CAST_DEFEAT_ENDS_BATTLE},
    {.first_cast = 76, .last_cast = 77, .pays_gold = false, .gives_exp = false, .drops = false},
    {.first_cast = 78,
     .last_cast = 78,
     .pays_gold = false,
     .drops = false,
     .defeat_style = CAST_DEFEAT_ENDS_BATTLE},
    {.first_cast = 79,
     .last_cast = 79,
     .guard_degrees = {228.0f, 234.0f, 240.0f},
     .guard_always = true,
     .pays_gold = false,
     .drops = false,
     .defeat_style = CAST_DEFEAT_ENDS_BATTLE},
    {.first_cast = 80,
     .last_cast = 80,
     .guard_degrees = {160.0f, 160.0f, 160.0f},
     .guard_always = true,
     .sealed = true,
     .pays_gold = false,
     .drops = false,
     .defeat_style = CAST_DEFEAT_STAYS_LIT,
     .blood = CAST_BLOOD_NO_DECALS_BELOW_2},
    {.first_cast = 81,
     .last_cast = 81,
     .pays_gold = false,
     .drops = false,
     .defeat_style = CAST_DEFEAT_ENDS_BATTLE},
    {.first_cast = 82,
     .last_cast = 82,
     .guard_degrees = {360.0f, 360.0f, 360.0f},
     .guard_always = true,
     .sealed = true,
     .pays_gold = false,
     .drops = false,
     .defeat_style = CAST_DEFEAT_STAYS},
    // The companions.
    {.first_cast = 86, .last_cast = 87, .drops = false, .companion = true},
    {.first_cast = 123, .last_cast = 123, .defeat_style = CAST_DEFEAT_GAUGE_ONLY},
    {.first_cast = 129, .last_cast = 129, .drops = false, .companion = true},
    {.first_cast = 176, .last_cast = 176, .defeat_style = CAST_DEFEAT_LINKED},
};

} // namespace

// A linear search over the rows. For example, cast 55 falls in 54..55 and gets needs_ring, while
// cast 56 matches no row and gets k_default. Both sources are static constants, so the returned
// reference stays valid for the whole program.
const CastTraits& cast_traits(std::int32_t cast)
{
    const auto found = std::ranges::find_if(
        k_rows, [cast](const CastTraits& row) { return cast >= row.first_cast && cast <= row.last_cast; });
    return found != std::end(k_rows) ? *found : k_default;
}
