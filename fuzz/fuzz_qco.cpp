// A collision model: parsed, then walked by the swept, segment and sphere queries, with every
// triangle a query hands out read back, as the solver reads them.
#include "fuzz_common.h"
#include "scenegraph/coll_model.h"

namespace {

// Reads every listed triangle, so a list pointing outside the model shows.
void read_work_list()
{
    volatile float sum = 0.0f;
    for (const CollisionList& list : g_coll_work_list)
        for (std::uint32_t i = 0; i < list.count; ++i)
            sum = sum + list.triangles[i]->d + list.triangles[i]->normal.x;
    g_coll_work_list.clear();
}

// Moves through the model's box and across it, and a few that start outside it.
void query_model(const CollisionNode* root)
{
    const Box3& box = root->box;
    const Vec3 centre{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2};
    const Vec3 across{box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
    const Vec3 starts[] = {box.min, centre, {-1e6f, 0, 0}};
    const Vec3 motions[] = {across, {0, -1, 0}, {0, 0, 0}, {2e6f, 0, 0}};
    for (const Vec3& start : starts) {
        for (const Vec3& motion : motions) {
            SweepRecord sweep;
            coll_sweep_set(sweep, start, motion);
            coll_query_swept(root, sweep, 0.5f);
            read_work_list();
            coll_query_segment(root, sweep);
            read_work_list();
            const Vec3 end{start.x + motion.x, start.y + motion.y, start.z + motion.z};
            coll_query_sphere(root, start, end, 0.25f);
            read_work_list();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CollisionModel model;
    const HRESULT result = coll_model_parse(model, FuzzBytes(data, size));
    if (FAILED(result)) {
        fuzz_check_failure(result);
        if (model.tree.root || !model.triangles.empty()) std::abort(); // a failed load holds nothing
        return 0;
    }
    if (model.tree.root) query_model(model.tree.root);
    coll_model_free(model);
    return 0;
}
