// A sword-trail curve: loaded from the archive, then sampled across and past its frames.
#include "fuzz_archive.h"
#include "scenegraph/locus_curve.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr const char* path = "data\\effect\\sword0.sl2";
    const ArchiveSource file{path, std::vector<std::uint8_t>(data, data + size)};
    if (!fuzz_mount_archive(std::span(&file, 1))) std::abort();
    TrailCurve curve;
    const HRESULT result = renderer_trail_load(curve, path);
    if (FAILED(result)) {
        fuzz_check_failure(result);
        if (!curve.points.empty() || !curve.frames.empty()) std::abort(); // a failed load leaves it empty
    }
    const float frames = static_cast<float>(curve.frames.size());
    volatile float sum = 0.0f;
    for (float t : {-1.0f, 0.0f, 0.5f, frames / 2, frames - 1, frames - 0.5f, frames, frames + 3, 1e9f}) {
        for (float s : {0.0f, 1.0f, -2.0f}) {
            Vec3 point;
            renderer_trail_sample(point, curve, t, s);
            sum = sum + point.x + point.y + point.z;
        }
    }
    vfs_close_all();
    return 0;
}
