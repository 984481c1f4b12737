// An image file of any kind the D3DX loader reads, made into a texture from memory with the
// file's size and with a forced smaller one, a colour key and a chosen format, every level read back.
#include "fuzz_common.h"
#include "fuzz_device.h"
#include "platform/d3dx8_tex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IDirect3DDevice8& device = fuzz_device();
    struct Request {
        UINT width, height, levels;
        D3DFORMAT format;
        D3DCOLOR key;
    };
    const Request requests[] = {{D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN, 0},
                                {3, 5, 1, D3DFMT_A8R8G8B8, 0xFF000000},
                                {0, 0, 2, D3DFMT_R5G6B5, 0}};
    for (const Request& r : requests) {
        IDirect3DTexture8* texture = nullptr;
        D3DXIMAGE_INFO info{};
        const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
            &device, data, static_cast<UINT>(size), r.width, r.height, r.levels, 0, r.format, D3DPOOL_MANAGED,
            D3DX_FILTER_BOX, D3DX_FILTER_BOX, r.key, &info, nullptr, &texture);
        if (FAILED(result)) fuzz_check_failure(result);
        fuzz_read_and_release(texture);
    }
    return 0;
}
