// An event script (".xso", packed by the target) loaded into a GoScript in the fuzz room, with
// two start arguments, and run on the world's whole ticks for a bounded number of ticks, so every
// command row meets the words that follow its call. Bit 0 of the first byte chooses the form of
// the rest: clear, the file as stored; set, only action 0's code (little-endian words), which
// the target writes into a file with an end word and the texts of string operands 0-4, so
// mutations reach the commands rather than the file's checks. A script that never ends is no
// finding: its waits yield to the tick, and a run that never gives control back ends in the
// interpreter's error.
#include "fuzz_world.h"
#include "lib/packed_writer.h"

namespace {

constexpr int k_ticks = 40;
constexpr std::int32_t k_args[] = {1, FUZZ_WORLD_ACTOR_KEYS[0]};

std::vector<std::uint8_t> script_file(FuzzBytes bytes)
{
    if (!(bytes[0] & 1)) return {bytes.begin() + 1, bytes.end()};
    return fuzz_world_code_script(bytes.subspan(1));
}

class XsoWorld : public FuzzWorld {
public:
    void Run(FuzzBytes bytes)
    {
        Open({{std::string(HARNESS_SCRIPT_PATH) + ".z", packed_build(script_file(bytes))}});
        fuzz_guard([&] {
            GoScript* script = obj_create<GoScript>(g_pool_script);
            if (!script) std::abort();
            script->Load(HARNESS_SCRIPT_PATH, HARNESS_SCRIPT_NAME, k_args);
            for (int tick = 0; tick < k_ticks && script_find_running(HARNESS_SCRIPT_NAME); ++tick)
                Ticks(1);
        });
        Close();
    }
};

const FuzzSetUp g_set_up{fuzz_prepare_room<XsoWorld>};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    fuzz_room<XsoWorld>().Run(FuzzBytes(data, size));
    return 0;
}
