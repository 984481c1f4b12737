// A compiled animation script set (".aso", packed by the target as set 13) that an enemy placed in
// the fuzz room animates with: its first actions requested in turn, each run for some drawn ticks
// of the room with the enemy as the scripts' owner, so that the calls acting through their owner
// (the attack objects, shots, effects, jumps) meet the words that follow them, and what they make
// lives on among the room's hero and actors. A set the enemy's set-up refuses ends the input with
// its error.
#include "fuzz_world.h"
#include "lib/packed_writer.h"

#include <algorithm>

namespace {

constexpr std::int32_t k_set = 13;
constexpr std::int32_t k_key = 302;
const D3DXVECTOR3 k_placed(0.0f, 0.0f, 1.0f);
constexpr std::uint32_t k_actions_run = 8;
constexpr int k_ticks = 20;

class AsoActorWorld : public FuzzWorld {
public:
    void Run(FuzzBytes bytes)
    {
        Open({{actor_test_set_path(k_set), packed_build(bytes)}});
        fuzz_guard([&] {
            GoActor& actor = add_actor({.key = k_key,
                                        .cast = FUZZ_WORLD_ENEMY_CAST,
                                        .position = k_placed,
                                        .spawn_type = ACTOR_SPAWN_ENEMY,
                                        .script_set = k_set});
            run_actions(actor);
        });
        Close();
    }

private:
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    AsoActorWorld world;
    world.Run(FuzzBytes(data, size));
    return 0;
}
