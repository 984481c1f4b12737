// The hero's look: the image archive of its equipment set.
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "gfx/ani_dat.h"
#include "object/actor/actor_local.h"

#include <cstdint>
#include <iterator>

namespace {

constexpr std::int32_t k_hero_script_set = 12;
constexpr std::int32_t k_image_sets[] = {14, 15, 16, 17, 11, 12};
constexpr std::int32_t k_powerless_image_sets[] = {13, 6, 7, 8, 9, 10};

} // namespace

void player_select_image_set(GoActor& hero)
{
    const std::int32_t index = play_flag(GF_EQUIP_SET);
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(k_image_sets))) return;
    const std::int32_t images = player_powerless() ? k_powerless_image_sets[index] : k_image_sets[index];
    // The header is the start of the set's own file block, which the game may rewrite.
    AniScriptSet& set = ani_dat_get_script_set(k_hero_script_set);
    reinterpret_cast<AniScriptHeader*>(set.file.get())->image_archive = static_cast<std::uint32_t>(images);
    AniScript& script = hero.script;
    if (script.image_archive != images && script.current_action < PLAYER_ACTION_FIRST)
        script.image_archive = images;
}
