// The three bitmap fonts drawn as blocks by the font image writer (every glyph's quad samples
// opaque white), in their image-table entries, and the fonts built over them; all given back
// when the holder ends. Needs a device.
#pragma once

#include "game/g_image_table.h"
#include "gfx/text_bitmap.h"
#include "lib/font_image_writer.h"
#include "lowlv/d3d/d3d_core.h"
#include "platform/d3dx8_tex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class BitmapFontImages {
public:
    static constexpr int k_first_image = 4; // the tiny, middle and large fonts' images

    BitmapFontImages()
    {
        const FontImage fonts[] = {FontImage::Tiny, FontImage::Middle, FontImage::Large};
        for (int i = 0; i < 3; ++i) {
            const std::vector<std::uint8_t> file = font_image_build(fonts[i], FontImageMode::Blocks);
            EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(g_d3d_device, file.data(),
                                                          static_cast<UINT>(file.size()), 0, 0, 1, 0,
                                                          D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                          D3DX_DEFAULT, 0, nullptr, nullptr, &m_textures[i]),
                      D3D_OK);
            g_texture_handles[k_first_image + i] = m_textures[i];
        }
        text_build_small_font();
        text_build_large_font();
    }
    ~BitmapFontImages()
    {
        for (int i = 0; i < 3; ++i) {
            g_texture_handles[k_first_image + i] = nullptr;
            if (m_textures[i]) m_textures[i]->Release();
        }
        g_font_middle = {};
        g_font_large = {};
    }
    BitmapFontImages(const BitmapFontImages&) = delete;
    BitmapFontImages& operator=(const BitmapFontImages&) = delete;

private:
    IDirect3DTexture8* m_textures[3] = {};
};
