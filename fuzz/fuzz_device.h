// A windowed device on a scripted machine (the one the texture tests use), made once per
// process and installed as g_d3d_device with the texture settings the loaders read, so image
// targets create real textures without a GL context.
#pragma once

#include "d3d8_machines.h"
#include "fuzz_common.h"
#include "lowlv/d3d/d3d_core.h"
#include "scenegraph/texture_device.h"

#include <cstdlib>

inline IDirect3DDevice8& fuzz_device()
{
    static IDirect3DDevice8* device = [] {
        d3d8_seam_set_machine(machine_of({standard_adapter()}));
        g_d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params = windowed_present_params(640, 480);
        if (!g_d3d ||
            g_d3d->CreateDevice(0, D3DDEVTYPE_HAL, fake_window(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &params, &g_d3d_device) != D3D_OK)
            std::abort();
        texture_device_settings(params);
        return g_d3d_device;
    }();
    return *device;
}
inline const FuzzSetUp g_fuzz_device_set_up{[] { fuzz_device(); }};

// Reads every level of the texture through LockRect, as the game's uploads do, and releases it.
inline void fuzz_read_and_release(IDirect3DTexture8* texture)
{
    if (!texture) return;
    volatile std::uint32_t sum = 0;
    for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        if (texture->GetLevelDesc(level, &desc) != D3D_OK ||
            texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
            std::abort();
        const auto* bytes = static_cast<const std::uint8_t*>(locked.pBits);
        sum = sum + bytes[0] + bytes[desc.Size - 1];
        texture->UnlockRect(level);
    }
    texture->Release();
}
