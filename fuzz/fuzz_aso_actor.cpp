// A compiled animation script set (".aso", packed by the target as set 13) that an enemy placed in
// the fuzz room animates with: its first actions requested in turn, each run for some drawn ticks
// of the room with the enemy as the scripts' owner, so that the calls acting through their owner
// (the attack objects, shots, effects, jumps) meet the words that follow them, and what they make
// lives on among the room's hero and actors. Beside it stands one enemy of each kind whose think
// reads what its script plays (its marks, frames or actions), animating with the same set, so that
// what the data says reaches those thinks; the room opens the sealed foes' fights, so that the
// arena duellist thinks rather than stands as a person. A set the enemy's set-up refuses ends the
// input with its error, as does an action that a think runs on to a mark it lacks (the script's
// loop error).
#include "fuzz_world.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "lib/packed_writer.h"
#include "object/enemy/enemy_local.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::int32_t k_set = 13;
constexpr std::int32_t k_key = 302;
const D3DXVECTOR3 k_placed(0.0f, 0.0f, 1.0f);
constexpr std::uint32_t k_actions_run = 8;
constexpr int k_ticks = 20;
// The kinds that think on what the script plays, each placed once per input a step along x.
constexpr std::int32_t k_reading_kinds[] = {4,  7,  8,  9,  12, 14, 16, 17, 19, 20, 22, 23, 24, 25, 26, 28,
                                            31, 32, 34, 35, 36, 37, 40, 42, 43, 44, 45, 46, 54, 56, 58, 59,
                                            60, 61, 62, 67, 68, 69, 70, 73, 74, 75, 76, 77, 78, 80, 82};
constexpr float k_reading_step = 1.5f;

class AsoActorWorld : public FuzzWorld {
public:
    void Run(FuzzBytes bytes)
    {
        Open({{actor_test_set_path(k_set), packed_build(bytes)}});
        g_play_state.game_flags[GF_SEALED_FOES_OPEN] = 1;
        fuzz_guard([&] {
            GoActor& actor = add_actor({.key = k_key,
                                        .cast = FUZZ_WORLD_ENEMY_CAST,
                                        .position = k_placed,
                                        .spawn_type = ACTOR_SPAWN_ENEMY,
                                        .script_set = k_set});
            place_reading_kinds();
            run_actions(actor);
        });
        Close();
    }

private:
    static void place_reading_kinds()
    {
        for (std::size_t i = 0; i < std::size(k_reading_kinds); ++i) {
            GoActor* enemy = obj_create<GoActor>(g_pool_actor);
            if (enemy == nullptr) return;
            const auto key = k_key + 1 + static_cast<std::int32_t>(i);
            actor_setup(*enemy, key, k_reading_kinds[i], ACTOR_SPAWN_ENEMY, k_set,
                        enemy_cast_of(k_reading_kinds[i]));
            actor_set_position(k_placed + D3DXVECTOR3(k_reading_step * static_cast<float>(i + 1), 0.0f, 0.0f),
                               *enemy, 0.0f);
        }
    }

    // Each action by its id; the set may send the actor elsewhere meanwhile, as a game's would.
    void run_actions(GoActor& actor)
    {
        const AniScriptSet* set = actor.script.set;
        if (set == nullptr) return;
        const std::uint32_t count = std::min(set->header->action_count, k_actions_run);
        for (std::uint32_t a = 0; a < count; ++a) {
            actor.script.RequestAction(set->actions[a].id, false);
            Ticks(k_ticks);
        }
    }
};

const FuzzSetUp g_set_up{fuzz_prepare_room<AsoActorWorld>};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_room<AsoActorWorld>().Run(FuzzBytes(data, size));
    return 0;
}
