// A model: parsed with every copy kept, then each animation range played (with and without a
// blend, with offsets), advanced, and the instance and its points updated, as objects use it.
#include "fuzz_common.h"
#include "fuzz_device.h"
#include "scenegraph/model.h"

#include <cstring>

namespace {

// Parse flags that ask the loader to keep the vertex and index copies and the centres, so every
// later step has every copy to read.
constexpr std::uint32_t k_keep_all = MODEL_LOAD_KEEP_VERTICES | MODEL_LOAD_KEEP_INDICES | MODEL_LOAD_CENTRES;
constexpr std::uint32_t k_instance_all = 0x1 | 0x2 | 0x4 | 0x8;
constexpr std::uint32_t k_ranges_played = 8;

D3DXMATRIX identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

void play_ranges(Model& model)
{
    ModelInstance instance{};
    model_instance_init(instance, model, k_instance_all);
    const D3DXMATRIX world = identity();
    // One index past the last range is played too: a model with 3 ranges plays ranges 0 to 3,
    // while one with 20 ranges stops at 8.
    const std::uint32_t ranges = std::min<std::uint32_t>(model.ranges.size() + 1, k_ranges_played);
    for (std::uint32_t range = 0; range < ranges; ++range) {
        // Odd ranges blend, ranges 0, 3 and 6 take MODEL_END_OFFSET_NONE and the others pass 2.
        model_anim_play(instance, range, range % 2 == 1, range, range % 3 == 0 ? MODEL_END_OFFSET_NONE : 2);
        // A fractional step, a short step and a very large one.
        for (float ticks : {0.5f, 3.0f, 1000.0f}) {
            model_anim_advance(instance, ticks);
            model_instance_update(instance, world, world);
        }
        // A negative time, then one more update over it.
        model_anim_set_time(instance, -1.0f);
        model_instance_update(instance, world, world);
    }
    model_instance_free(instance);
    model_apply_animation(model, 1, 0, 0.0f, 0.0f, world, world);
    model_update_points(model);
    // Each name is bounded by its array, since a parsed name need not end in a zero.
    for (const ModelNode& node : model.nodes)
        model_find_node_matrix(model, std::string_view(node.name, strnlen(node.name, sizeof node.name)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_device();
    Model model{};
    const HRESULT result = model_parse(model, FuzzBytes(data, size), 0, k_keep_all);
    if (FAILED(result)) {
        fuzz_check_failure(result);
        return 0;
    }
    play_ranges(model);
    model_free(model);
    return 0;
}
