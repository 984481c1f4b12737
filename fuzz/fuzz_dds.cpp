// A DDS texture: parsed, then made into textures of each requested format, whole and as one
// level, and every level read back.
#include "fuzz_common.h"
#include "fuzz_device.h"
#include "scenegraph/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_device();
    DdsImage image;
    const HRESULT parsed = dds_parse(image, FuzzBytes(data, size));
    if (FAILED(parsed)) {
        fuzz_check_failure(parsed);
        if (!image.levels.empty()) std::abort(); // a failed parse keeps nothing
        return 0;
    }
    for (D3DFORMAT requested : {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5}) {
        for (bool single_level : {false, true}) {
            IDirect3DTexture8* texture = nullptr;
            D3DXIMAGE_INFO info{};
            const HRESULT made =
                dds_create_texture(image, &texture, &info, single_level, D3DPOOL_MANAGED, requested);
            if (FAILED(made)) fuzz_check_failure(made);
            fuzz_read_and_release(texture);
        }
    }
    dds_free(image);
    return 0;
}
