/*
 * Exercises a Direct3D 8 device that renders through OpenGL by driving it only through the D3D8
 * interfaces and checking pixels read back from the back buffer, the front buffer or the window.
 * D3D8GlTest extends the shared GlDeviceTest device with a dynamic vertex buffer on stream 0 in a
 * screen-space, diffuse, one-texture-set layout. Its helpers fill that buffer, make textures and
 * submit draws. Each test sets device state, draws, reads pixels() and compares chosen coordinates
 * with near_color. Device state persists from one draw to the next within a test, so case loops
 * set everything they rely on again each round. Tests that bind their own buffer or shader either
 * restore the fixture's buffer and FVF code or release m_vertices and null it, which TearDown
 * allows for.
 */
#include "gl_device_fixture.h"

#include "platform/impl/d3d8_gl.h"
#include "platform/impl/d3d8_gl_pass_stats.h"

#include "lib/vso_writer.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Side of the square back buffer in pixels. at() indexes rows of this width, and the vertex-shader
// test's asserts only hold when it is 64.
constexpr UINT k_size = GlDeviceTest::k_size;
// Screen-space position with reciprocal w, one packed diffuse colour and one 2D coordinate set, in
// the same order as Vertex: 16 + 4 + 8 = 28 bytes a vertex, the stride the pass statistics report.
constexpr DWORD k_fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Field order and sizes must match k_fvf, since the bytes are copied into the buffer as they are.
struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};

// The shared device with a dynamic buffer of pre-transformed, textured vertices on stream 0.
class D3D8GlTest : public GlDeviceTest {
protected:
    // The base fixture runs first. If it skipped or failed, m_device may be unusable, so nothing
    // more is set up. The buffer holds 64 vertices, which bounds every draw() and write() call;
    // being dynamic and in the default pool lets every draw() lock it with a discard.
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(m_device->CreateVertexBuffer(64 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                               k_fvf, D3DPOOL_DEFAULT, &m_vertices),
                  D3D_OK);
        // Passing an FVF code rather than a shader handle selects the fixed-function pipeline for
        // that layout.
        m_device->SetStreamSource(0, m_vertices, sizeof(Vertex));
        m_device->SetVertexShader(k_fvf);
    }

    // Stream 0 is unbound before the buffer is released, so the device no longer refers to it.
    // Tests that released m_vertices themselves set it to null, which this skips.
    void TearDown() override
    {
        if (m_device) m_device->SetStreamSource(0, nullptr, 0);
        if (m_vertices) m_vertices->Release();
        GlDeviceTest::TearDown();
    }

    // Locks the whole buffer (offset and size 0) with a discard, copies the vertices in from
    // vertex 0, then submits one draw in a scene of its own. primitives counts triangles, so a
    // four-vertex strip is 2. At most 64 vertices fit.
    void draw(D3DPRIMITIVETYPE type, const std::vector<Vertex>& vertices, UINT primitives)
    {
        BYTE* data = nullptr;
        ASSERT_EQ(m_vertices->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
        m_vertices->Unlock();
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        ASSERT_EQ(m_device->DrawPrimitive(type, 0, primitives), D3D_OK);
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
    }

    // A screen rectangle as a strip, the texture's whole extent across it.
    void quad(float left, float top, float right, float bottom, D3DCOLOR color, float z = 0.5f)
    {
        // Top-left, top-right, bottom-left, bottom-right makes a strip of two triangles, and u and
        // v run from 0 to 1 across it, so a quad placed on pixel edges shows each texel once.
        draw(D3DPT_TRIANGLESTRIP,
             {{left, top, z, 1, color, 0, 0},
              {right, top, z, 1, color, 1, 0},
              {left, bottom, z, 1, color, 0, 1},
              {right, bottom, z, 1, color, 1, 1}},
             2);
    }

    // Clears only the colour target; depth and stencil keep their values.
    void clear(D3DCOLOR color)
    {
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
    }

    // One mip level in the managed pool. Uncompressed data is split into height equal rows and
    // each row is copied to its place at the lock's Pitch, so a Pitch wider than the data still
    // works. Compressed data is copied as one row of blocks. EXPECT rather than ASSERT is used
    // because gtest's fatal asserts only compile in functions returning void.
    IDirect3DTexture8* texture(D3DFORMAT format, UINT width, UINT height, const std::vector<BYTE>& bytes)
    {
        IDirect3DTexture8* made = nullptr;
        EXPECT_EQ(m_device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &made), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(made->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Example: a 2x2 A8R8G8B8 texture from 16 bytes gives 2 rows of 8 bytes; a 4x4 DXT1
        // texture from 8 bytes gives one 8-byte row holding its only block.
        UINT rows = d3d8_format_is_compressed(format) ? 1 : height;
        UINT row_bytes = UINT(bytes.size()) / rows;
        for (UINT y = 0; y < rows; ++y)
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &bytes[y * row_bytes],
                        row_bytes);
        made->UnlockRect(0);
        return made;
    }

    // Writes the vertices from vertex `first` on with one lock of the fixture's buffer.
    void write(UINT first, const std::vector<Vertex>& vertices, DWORD flags)
    {
        // The lock starts at first * 28 bytes and spans just the new vertices. flags goes straight
        // to the lock, so a caller can append with D3DLOCK_NOOVERWRITE, refresh with
        // D3DLOCK_DISCARD or use a plain lock.
        BYTE* data = nullptr;
        const UINT bytes = UINT(vertices.size() * sizeof(Vertex));
        ASSERT_EQ(m_vertices->Lock(first * sizeof(Vertex), bytes, &data, flags), D3D_OK);
        std::memcpy(data, vertices.data(), bytes);
        m_vertices->Unlock();
    }

    // Owned by the fixture and released in TearDown; a test that replaces or releases it must
    // leave either a live buffer or null here.
    IDirect3DVertexBuffer8* m_vertices = nullptr;
};

// An 8-pixel square from (left, top) as a strip (or two triangles through the indices 0 1 2 2 1 3).
std::vector<Vertex> square(float left, float top, D3DCOLOR color)
{
    // All texture coordinates are 0, so the square is a flat colour whenever the stage selects the
    // diffuse colour.
    return {{left, top, 0.5f, 1, color, 0, 0},
            {left + 8, top, 0.5f, 1, color, 0, 0},
            {left, top + 8, 0.5f, 1, color, 0, 0},
            {left + 8, top + 8, 0.5f, 1, color, 0, 0}};
}

// The image is row-major with k_size pixels a row.
DWORD at(const std::vector<DWORD>& image, UINT x, UINT y)
{
    return image[y * k_size + x];
}

// The first of the quads side by side red, the second green.
void expect_red_left_green_middle(const std::vector<DWORD>& image, const char* green)
{
    // On the middle row, x = k_size / 8 falls inside a quad spanning clip x -1 to -0.5, and x =
    // k_size / 2 inside one spanning -0.25 to 0.25.
    const UINT middle = k_size / 2;
    EXPECT_TRUE(near_color(at(image, k_size / 8, middle), 0xFFFF0000, 2));
    EXPECT_TRUE(near_color(at(image, k_size / 2, middle), 0xFF00FF00, 2)) << green;
}

} // namespace

// The first clear fills the whole target red. The viewport then covers x 16..47 and y 8..23, so
// the green clear fills only that. The blue rectangle is cut to the viewport. Each pair of checks
// lies just inside and just outside one edge.
TEST_F(D3D8GlTest, ClearFillsTheViewportAndTheRectanglesWithinIt)
{
    clear(0xFFFF0000);
    // Fields are X, Y, Width, Height, MinZ, MaxZ.
    D3DVIEWPORT8 viewport{16, 8, 32, 16, 0.0f, 1.0f};
    ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
    clear(0xFF00FF00);
    D3DRECT rect{0, 0, 20, 12}; // clipped to the viewport: 16..19 x 8..11
    ASSERT_EQ(m_device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    std::vector<DWORD> image = pixels();
    EXPECT_TRUE(near_color(at(image, 0, 0), 0xFFFF0000, 0));
    EXPECT_TRUE(near_color(at(image, 15, 8), 0xFFFF0000, 0));
    EXPECT_TRUE(near_color(at(image, 16, 8), 0xFF0000FF, 0));
    EXPECT_TRUE(near_color(at(image, 19, 11), 0xFF0000FF, 0));
    EXPECT_TRUE(near_color(at(image, 20, 11), 0xFF00FF00, 0));
    EXPECT_TRUE(near_color(at(image, 47, 23), 0xFF00FF00, 0));
    EXPECT_TRUE(near_color(at(image, 48, 23), 0xFFFF0000, 0));
    EXPECT_TRUE(near_color(at(image, 47, 24), 0xFFFF0000, 0));
}

TEST_F(D3D8GlTest, PreTransformedQuadCoversThePixelCentresInsideIt)
{
    // SELECTARG2 with the default second argument takes the vertex colour on stage 0, so the quad
    // is plain white and no texture is needed.
    clear(0xFF000000);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // Centres lie on integers: x 8.5..10.5 holds the centres 9 and 10, y 3..5 the rows 3 and 4.
    quad(8.5f, 3.0f, 10.5f, 5.0f, 0xFFFFFFFF);
    std::vector<DWORD> image = pixels();
    // A one-pixel margin on every side checks that no centre outside the quad is filled and that
    // every centre inside is.
    for (UINT x = 7; x <= 11; ++x)
        for (UINT y = 2; y <= 5; ++y) {
            bool inside = x >= 9 && x <= 10 && y >= 3 && y <= 4;
            EXPECT_TRUE(near_color(at(image, x, y), inside ? 0xFFFFFFFF : 0xFF000000, 0)) << x << "," << y;
        }
}

// With D3DCULL_CCW, triangles that run counter-clockwise on screen are dropped. Screen y grows
// downward, so the winding is judged as the window shows it.
TEST_F(D3D8GlTest, CullingFollowsTheWindingOnScreen)
{
    clear(0xFF000000);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // Clockwise as the window shows it (rows run down): kept.
    draw(D3DPT_TRIANGLELIST,
         {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
          {20, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
          {0, 20, 0.5f, 1, 0xFFFFFFFF, 0, 0}},
         1);
    // Counter-clockwise: culled.
    draw(D3DPT_TRIANGLELIST,
         {{40, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
          {40, 20, 0.5f, 1, 0xFFFFFFFF, 0, 0},
          {60, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0}},
         1);
    // (3, 3) lies inside the first triangle and (43, 3) inside the second, which starts at x 40.
    std::vector<DWORD> image = pixels();
    EXPECT_TRUE(near_color(at(image, 3, 3), 0xFFFFFFFF, 0));
    EXPECT_TRUE(near_color(at(image, 43, 3), 0xFF000000, 0));
}

namespace {

// bytes is the size of one texel, and encode packs an 8-bit-per-channel colour into the format's
// bit layout.
struct FormatCase {
    D3DFORMAT format;
    UINT bytes;
    // Encodes an exactly representable 0xAARRGGBB.
    DWORD (*encode)(DWORD argb);
};

// Takes the 8-bit channel at shift and keeps its top bits. Example: red 0xFF at shift 16 with 5
// bits gives 0xFF >> 3 = 0x1F. Only channels of 0x00 or 0xFF come back unchanged, which is why the
// test texels use nothing else.
DWORD channel(DWORD argb, int shift, int bits)
{
    return ((argb >> shift) & 0xFF) >> (8 - bits);
}

// Each entry packs channels from the top bit down in the order the format names them; the X8
// format's lambda clears the unused top byte.
const FormatCase k_formats[] = {
    {D3DFMT_A8R8G8B8, 4, [](DWORD c) { return c; }},
    {D3DFMT_X8R8G8B8, 4, [](DWORD c) { return c & 0xFFFFFF; }},
    {D3DFMT_R5G6B5, 2,
     [](DWORD c) { return channel(c, 16, 5) << 11 | channel(c, 8, 6) << 5 | channel(c, 0, 5); }},
    {D3DFMT_X1R5G5B5, 2,
     [](DWORD c) { return channel(c, 16, 5) << 10 | channel(c, 8, 5) << 5 | channel(c, 0, 5); }},
    {D3DFMT_A1R5G5B5, 2,
     [](DWORD c) {
         // The single alpha bit is the top bit of the 16.
         return channel(c, 24, 1) << 15 | channel(c, 16, 5) << 10 | channel(c, 8, 5) << 5 | channel(c, 0, 5);
     }},
    {D3DFMT_A4R4G4B4, 2,
     [](DWORD c) {
         return channel(c, 24, 4) << 12 | channel(c, 16, 4) << 8 | channel(c, 8, 4) << 4 | channel(c, 0, 4);
     }},
};

} // namespace

// Each round writes the texels little-endian in the format's texel size, makes a 2x2 texture,
// draws it and checks all four texels, then unbinds and releases it before the next format.
TEST_F(D3D8GlTest, TexturesOfEachUncompressedFormatSampleTheirTexels)
{
    // Four texels of 2x2, each shown on one pixel: the quad spans pixel edges (-0.5 off the
    // centres) so texel centres fall on pixel centres.
    const DWORD texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    // Stage 0 passes the texture's colour and alpha through unchanged, so the pixels show the
    // decoded texels themselves.
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    for (const FormatCase& c : k_formats) {
        std::vector<BYTE> bytes;
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                // texels are listed row by row, top-left first.
                DWORD value = c.encode(texels[row * 2 + column]);
                for (UINT b = 0; b < c.bytes; ++b)
                    bytes.push_back(BYTE(value >> (8 * b)));
            }
            while (bytes.size() % 4) // rows start on 4-byte boundaries
                bytes.push_back(0);
        }
        IDirect3DTexture8* made = texture(c.format, 2, 2, bytes);
        m_device->SetTexture(0, made);
        clear(0xFF000000);
        // The quad spans 9.5..11.5 on both axes, so pixel centres 10 and 11 fall at u and v of
        // 0.25 and 0.75, the texel centres.
        quad(9.5f, 9.5f, 11.5f, 11.5f, 0xFFFFFFFF);
        std::vector<DWORD> image = pixels();
        // i % 2 selects the column and i / 2 the row, matching the order of texels.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(near_color(at(image, 10 + i % 2, 10 + i / 2), texels[i], 0))
                << "format " << c.format << " texel " << i;
        // The texture is unbound before its release, so the stage does not hold it into the next
        // round.
        m_device->SetTexture(0, nullptr);
        made->Release();
    }
}

// Blending by source alpha over a black clear turns each texel into its colour times its alpha. An
// opaque texel shows as decoded, and a texel with alpha 0 leaves black.
TEST_F(D3D8GlTest, CompressedTexturesDecodeTheirBlocks)
{
    // The texture's alpha blends it over black.
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // One 4x4 block: red as colour 0, blue as colour 1; the top two rows pick 0, the others 1.
    // DXT3 alphas are all 15; DXT5 alphas are its end points, 255 in the top two rows, 0 below.
    std::vector<BYTE> colour_block = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x55, 0x55};
    // The DXT3 alpha block comes first and the colour block follows it; the same holds for DXT5
    // below.
    std::vector<BYTE> dxt3 = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    dxt3.insert(dxt3.end(), colour_block.begin(), colour_block.end());
    std::vector<BYTE> dxt5 = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x92, 0x24};
    dxt5.insert(dxt5.end(), colour_block.begin(), colour_block.end());
    const struct {
        D3DFORMAT format;
        std::vector<BYTE> bytes;
        // bottom is what rows 2 and 3 must show: blue where the alpha is full, black for DXT5,
        // whose lower rows have alpha 0.
        DWORD bottom;
    } cases[] = {{D3DFMT_DXT1, colour_block, 0xFF0000FF},
                 {D3DFMT_DXT3, dxt3, 0xFF0000FF},
                 {D3DFMT_DXT5, dxt5, 0xFF000000}};
    for (const auto& c : cases) {
        // texture() copies compressed data as one row: 8 bytes for DXT1, 16 for DXT3 and DXT5.
        IDirect3DTexture8* made = texture(c.format, 4, 4, c.bytes);
        m_device->SetTexture(0, made);
        clear(0xFF000000);
        // Placed on pixel edges, the 4x4 block lands texel for texel on pixels 0..3.
        quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
        std::vector<DWORD> image = pixels();
        for (UINT y = 0; y < 4; ++y)
            for (UINT x = 0; x < 4; ++x)
                EXPECT_TRUE(near_color(at(image, x, y), y < 2 ? 0xFFFF0000 : c.bottom, 0))
                    << "format " << c.format << " at " << x << "," << y;
        m_device->SetTexture(0, nullptr);
        made->Release();
    }
}

TEST_F(D3D8GlTest, TextureStagesCombineTextureDiffuseAndFactor)
{
    // 0x80 reads as 128 / 255, about 0.502, in every channel.
    std::vector<BYTE> grey = {0x80, 0x80, 0x80, 0x80}; // one A8R8G8B8 texel, all channels 0x80
    IDirect3DTexture8* made = texture(D3DFMT_A8R8G8B8, 1, 1, grey);
    m_device->SetTexture(0, made);
    // The factor's channels are alpha 0x80, red 0x20, green 0x40 and blue 0x60.
    m_device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80204060);
    // Texture 0x80 everywhere, diffuse 0xFFFF8000, factor 0x80204060.
    struct Case {
        DWORD op, arg1, arg2, arg0;
        DWORD expected;
    };
    constexpr DWORD tex = D3DTA_TEXTURE, dif = D3DTA_DIFFUSE, tf = D3DTA_TFACTOR, cur = D3DTA_CURRENT;
    // Expected colours follow from 0x80 ≈ 0.502, with each channel worked on its own. MODULATE:
    // 0.502 × 1 → 0x80, 0.502 × 0.502 → 0x40, 0.502 × 0 → 0, giving 0xFF804000. ADD: 0x80 + 0x20 =
    // 0xA0, then 0xC0 and 0xE0. ADDSMOOTH is a + b − ab: 0.502 + 0.125 − 0.063 ≈ 0x90 for red.
    // BLENDFACTORALPHA is tex × 0.502 + diffuse × 0.498: 0.252 + 0.498 ≈ 0xBF for red.
    const Case cases[] = {
        {D3DTOP_MODULATE, tex, dif, cur, 0xFF804000},
        {D3DTOP_MODULATE2X, tex, dif, cur, 0xFFFF8000},
        {D3DTOP_MODULATE4X, tex, dif, cur, 0xFFFFFF00},
        {D3DTOP_ADD, tex, tf, cur, 0xFFA0C0E0},
        {D3DTOP_ADDSIGNED, tex, tf, cur, 0xFF214161},
        {D3DTOP_ADDSIGNED2X, tex, tf, cur, 0xFF4181C1},
        {D3DTOP_SUBTRACT, tex, tf, cur, 0xFF604020},
        {D3DTOP_ADDSMOOTH, tex, tf, cur, 0xFF90A0B0},
        {D3DTOP_SELECTARG2, tex, tf | D3DTA_COMPLEMENT, cur, 0xFFDFBF9F},
        {D3DTOP_SELECTARG1, tf | D3DTA_ALPHAREPLICATE, dif, cur, 0xFF808080},
        {D3DTOP_BLENDTEXTUREALPHA, tf, dif, cur, 0xFF8F6030},
        {D3DTOP_BLENDFACTORALPHA, tex, dif, cur, 0xFFBF8040},
        {D3DTOP_BLENDDIFFUSEALPHA, tex, tf, cur, 0xFF808080},
        {D3DTOP_MODULATEALPHA_ADDCOLOR, tf, tex, cur, 0xFF6080A0},
        {D3DTOP_MODULATECOLOR_ADDALPHA, tf, tex, cur, 0xFF90A0B0},
        {D3DTOP_MODULATEINVALPHA_ADDCOLOR, tf, tex, cur, 0xFF6080A0},
        {D3DTOP_MODULATEINVCOLOR_ADDALPHA, tf, tex, cur, 0xFFF0E0D0},
        {D3DTOP_DOTPRODUCT3, tf, dif | D3DTA_COMPLEMENT, cur, 0xFF808080},
        {D3DTOP_MULTIPLYADD, tex, dif, tf, 0xFFA08060},
        {D3DTOP_LERP, tex, dif, tf, 0xFFEF8030},
    };
    // Each case sets all three arguments and the operation, so nothing carries over from the case
    // before. The quad is redrawn over a fresh clear, and only its centre (4, 4) is checked.
    for (const Case& c : cases) {
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG0, c.arg0);
        clear(0xFF000000);
        quad(0, 0, 8, 8, 0xFFFF8000);
        EXPECT_TRUE(near_color(at(pixels(), 4, 4), c.expected)) << "operation " << c.op;
    }
    m_device->SetTexture(0, nullptr);
    made->Release();
}

// Each 8-pixel quad is drawn over the red clear under a different alpha state, then one pixel from
// each is checked.
TEST_F(D3D8GlTest, AlphaTestAndBlendingUseTheSourceAlpha)
{
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    clear(0xFFFF0000);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    m_device->SetRenderState(D3DRS_ALPHAREF, 0x90);
    // The test passes only when the source alpha exceeds the reference: 0x80 > 0x90 is false, so
    // the red stays.
    quad(0, 0, 8, 8, 0x8000FF00); // alpha 0x80 fails the test
    m_device->SetRenderState(D3DRS_ALPHAREF, 0x70);
    quad(8, 0, 16, 8, 0x8000FF00); // passes
    // The alpha test is turned off first, so the blended quads are not also filtered by the
    // reference 0x70.
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Source-alpha blending gives green × 0.5 + red × 0.5, about 0x7F and 0x80, hence the
    // tolerance of 2.
    quad(16, 0, 24, 8, 0x8000FF00);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // ONE/ONE adds blue to red, giving magenta.
    quad(24, 0, 32, 8, 0x800000FF);
    std::vector<DWORD> image = pixels();
    EXPECT_TRUE(near_color(at(image, 4, 4), 0xFFFF0000, 0));
    EXPECT_TRUE(near_color(at(image, 12, 4), 0xFF00FF00, 0));
    EXPECT_TRUE(near_color(at(image, 20, 4), 0xFF7F8000, 2));
    EXPECT_TRUE(near_color(at(image, 28, 4), 0xFFFF00FF, 0));
}

// Depth is cleared to 0.5 and the device's depth comparison passes nearer, lower z, so each quad's
// z decides whether it lands and what depth it leaves behind.
TEST_F(D3D8GlTest, DepthTestKeepsTheNearerSurface)
{
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000,
                              0.5f, 0),
              D3D_OK);
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    quad(0, 0, 8, 8, 0xFFFF0000, 0.7f);  // behind the cleared depth
    quad(8, 0, 16, 8, 0xFF00FF00, 0.3f); // in front, and now the depth there
    quad(8, 0, 16, 8, 0xFF0000FF, 0.4f); // behind the green one
    // With depth writes off, the white quad at 0.2 still passes and colours its pixels, but the
    // depth there stays 0.5. That is why the cyan quad at 0.4 still lands on top of it.
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    quad(16, 0, 24, 8, 0xFFFFFFFF, 0.2f);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    quad(16, 0, 24, 8, 0xFF00FFFF, 0.4f); // the white quad left the depth at 0.5
    std::vector<DWORD> image = pixels();
    EXPECT_TRUE(near_color(at(image, 4, 4), 0xFF000000, 0));
    EXPECT_TRUE(near_color(at(image, 12, 4), 0xFF00FF00, 0));
    EXPECT_TRUE(near_color(at(image, 20, 4), 0xFF00FFFF, 0));
}

// A clear of the depth alone keeps the stencil beside it once a stencil clear or a draw has
// written it: a quad tested for that stencil value still lands.
class D3D8GlStencilTest : public D3D8GlTest {
protected:
    // Clears only the depth; the stencil value passed is ignored because the flags leave stencil
    // out. The red quad then passes only where the stencil still holds 5, and KEEP leaves that
    // value as it is. Stenciling is switched off again before the read, so later draws are not
    // filtered.
    void expect_kept_by_depth_clear()
    {
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
        m_device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        m_device->SetRenderState(D3DRS_STENCILREF, 5);
        m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        quad(0, 0, 8, 8, 0xFFFF0000);
        m_device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        EXPECT_TRUE(near_color(at(pixels(), 4, 4), 0xFFFF0000, 0));
    }
};

TEST_F(D3D8GlStencilTest, ADepthClearKeepsAStencilAClearWrote)
{
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // Clears the stencil to 5 along with colour and depth.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000,
                              1.0f, 5),
              D3D_OK);
    expect_kept_by_depth_clear();
}

TEST_F(D3D8GlStencilTest, ADepthClearKeepsAStencilADrawWrote)
{
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // clear() touches only colour, so the stencil holds whatever the base fixture left.
    clear(0xFF000000);
    m_device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    m_device->SetRenderState(D3DRS_STENCILREF, 5);
    m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    // ALWAYS with REPLACE writes the reference 5 into the 8x8 square; the quad is black, so the
    // colour image does not change.
    quad(0, 0, 8, 8, 0xFF000000);
    m_device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    expect_kept_by_depth_clear();
}

// Present shows the cleared colour; the later clear draws into the next frame and must not reach
// the window.
TEST_F(D3D8GlTest, PresentShowsTheFrameThatGetFrontBufferReads)
{
    clear(0xFF336699);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    clear(0xFF000000); // the next frame does not touch the shown one
    // Reads an 8x8 block of the window's client area; index 5 × 8 + 5 is pixel (5, 5).
    std::vector<DWORD> shown = front_buffer_client_pixels(*m_device, m_window, 8, 8);
    EXPECT_TRUE(near_color(shown[5 * 8 + 5], 0xFF336699, 0));
}

// The shader's m4x4 takes position rows from c4..c7. The address register, loaded from c0.x = 2,
// selects c10, the tint that scales the vertex colour. The CPU repeats the matrix to predict the
// covered rectangle, and the pixels on both sides of each edge are compared with it.
TEST_F(D3D8GlTest, TranslatedVertexShaderMatchesTheSameTransformOnTheCpu)
{
    // m4x4 oPos, v0, c4; a0.x from c0.x picks c[a0.x + 8] = c10 to modulate the vertex colour.
    std::vector<std::uint32_t> code = vso_program({
        vso_instruction(VSO_OP_M4X4, {vso_dst(VsoRegister::RasterOut, 0), vso_src(VsoRegister::Input, 0),
                                      vso_src(VsoRegister::Const, 4)}),
        vso_instruction(VSO_OP_MOV, {vso_dst(VsoRegister::Address, 0, 0x1), vso_src(VsoRegister::Const, 0)}),
        vso_instruction(VSO_OP_MUL, {vso_dst(VsoRegister::ColorOut, 0),
                                     vso_src(VsoRegister::Const, 8, VSO_SWIZZLE_XYZW, false, true),
                                     vso_src(VsoRegister::Input, 1)}),
    });
    // v0 is read as three floats and v1 as a packed colour, both from stream 0, giving a 16-byte
    // Point.
    const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                 D3DVSD_REG(1, D3DVSDT_D3DCOLOR), D3DVSD_END()};
    DWORD handle = 0;
    ASSERT_EQ(
        m_device->CreateVertexShader(declaration, reinterpret_cast<const DWORD*>(code.data()), &handle, 0),
        D3D_OK);
    // Row 0 gives x' = 0.5x + 0.25 and row 1 gives y' = 0.5y − 0.25, so the full-screen square
    // shrinks to half size and moves right and up.
    const float matrix[4][4] = {{0.5f, 0, 0, 0.25f}, {0, 0.5f, 0, -0.25f}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float selector[4] = {2.0f, 0, 0, 0};
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    m_device->SetVertexShaderConstant(4, matrix, 4);
    m_device->SetVertexShaderConstant(0, selector, 1);
    m_device->SetVertexShaderConstant(10, tint, 1);

    struct Point {
        float x, y, z;
        D3DCOLOR color;
    };
    const Point corners[4] = {{-1, 1, 0.5f, 0xFF00FFFF},
                              {1, 1, 0.5f, 0xFF00FFFF},
                              {-1, -1, 0.5f, 0xFF00FFFF},
                              {1, -1, 0.5f, 0xFF00FFFF}};
    IDirect3DVertexBuffer8* buffer = gl_test_vertex_buffer(*m_device, corners, sizeof corners);
    ASSERT_NE(buffer, nullptr);
    m_device->SetStreamSource(0, buffer, sizeof(Point));
    m_device->SetVertexShader(handle);
    clear(0xFF000000);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);

    // The same transform on the CPU gives the covered rectangle in pixels.
    auto screen = [&](const Point& p, int axis) {
        float clip = matrix[axis][0] * p.x + matrix[axis][1] * p.y + matrix[axis][2] * p.z + matrix[axis][3];
        return axis == 0 ? (clip + 1) / 2 * k_size : (1 - clip) / 2 * k_size;
    };
    UINT left = UINT(screen(corners[0], 0)), right = UINT(screen(corners[3], 0));
    UINT top = UINT(screen(corners[0], 1)), bottom = UINT(screen(corners[3], 1));
    ASSERT_EQ(left, 24u);
    ASSERT_EQ(bottom, 56u);
    std::vector<DWORD> image = pixels();
    // The vertex colour (0, 1, 1) times the tint (0.25, 0.5, 0.75) gives red 0, green 0.5 → 0x80
    // and blue 0.75 → 0xBF.
    const DWORD expected = 0xFF0080BF; // (0, 1, 1) from the vertex times c10
    for (UINT x : {left - 1, left, right - 1, right})
        for (UINT y : {top - 1, top, bottom - 1, bottom}) {
            bool inside = x >= left && x < right && y >= top && y < bottom;
            EXPECT_TRUE(near_color(at(image, x, y), inside ? expected : 0xFF000000, 2)) << x << "," << y;
        }
    // Restores the fixture's stream and fixed-function layout before the shader is deleted, so no
    // later draw uses the deleted handle.
    m_device->SetStreamSource(0, m_vertices, sizeof(Vertex));
    m_device->SetVertexShader(k_fvf);
    buffer->Release();
    EXPECT_EQ(m_device->DeleteVertexShader(handle), D3D_OK);
}

// Each program holds its own copy of the constant registers: a register written while another
// program drew reaches the first one at its next draw, though nothing was written in between.
TEST_F(D3D8GlTest, ConstantsWrittenWhileAnotherProgramDrewReachEachProgram)
{
    // Every shader made below reads the same two inputs from stream 0.
    const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                 D3DVSD_REG(1, D3DVSDT_D3DCOLOR), D3DVSD_END()};
    // Position from v0; the colour c10 alone, or c10 times v1.
    const auto make = [&](const std::vector<std::uint32_t>& colour) {
        std::vector<std::uint32_t> code = vso_program({
            vso_instruction(VSO_OP_MOV, {vso_dst(VsoRegister::RasterOut, 0), vso_src(VsoRegister::Input, 0)}),
            colour,
        });
        DWORD handle = 0;
        EXPECT_EQ(m_device->CreateVertexShader(declaration, reinterpret_cast<const DWORD*>(code.data()),
                                               &handle, 0),
                  D3D_OK);
        return handle;
    };
    const std::uint32_t colour_out = vso_dst(VsoRegister::ColorOut, 0);
    // plain shows c10 alone; tinted multiplies c10 by the white vertex colour, which leaves it
    // unchanged.
    const DWORD plain = make(vso_instruction(VSO_OP_MOV, {colour_out, vso_src(VsoRegister::Const, 10)}));
    const DWORD tinted = make(vso_instruction(
        VSO_OP_MUL, {colour_out, vso_src(VsoRegister::Const, 10), vso_src(VsoRegister::Input, 1)}));

    struct Point {
        float x, y, z;
        D3DCOLOR color;
    };
    std::vector<Point> quads;
    // Three quads in clip space, each 0.5 wide and full height: x −1..−0.5, −0.25..0.25 and
    // 0.5..1, taking vertices 0..3, 4..7 and 8..11.
    for (float left : {-1.0f, -0.25f, 0.5f})
        for (const auto& [x, y] : {std::pair{0.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, -1.0f}, {0.5f, -1.0f}})
            quads.push_back({left + x, y, 0.5f, 0xFFFFFFFF});
    IDirect3DVertexBuffer8* buffer =
        gl_test_vertex_buffer(*m_device, quads.data(), UINT(quads.size() * sizeof(Point)));
    ASSERT_NE(buffer, nullptr);
    m_device->SetStreamSource(0, buffer, sizeof(Point));
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, other[4] = {0.5f, 0.5f, 0.5f, 1};
    // After the green write, writes elsewhere: none, enough that the green one is the oldest
    // the device remembers by range, and one more, so that the first program must look at all.
    const std::size_t log = D3D_VS_CONSTANT_WRITE_LOG;
    // Each round sets c10 red for plain's first draw, then green for tinted's draw. After that
    // come writes_after writes elsewhere before plain draws again, and that draw must see the
    // green c10 it did not draw with.
    for (std::size_t writes_after : {std::size_t{0}, log - 1, log}) {
        SCOPED_TRACE(writes_after);
        clear(0xFF000000);
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        m_device->SetVertexShaderConstant(10, red, 1);
        m_device->SetVertexShader(plain);
        m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        m_device->SetVertexShaderConstant(10, green, 1);
        m_device->SetVertexShader(tinted);
        m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
        // The writes alternate between c20 and c21, so they never touch c10 and they repeat
        // registers.
        for (std::size_t write = 0; write < writes_after; ++write)
            m_device->SetVertexShaderConstant(20 + DWORD(write % 2), other, 1);
        m_device->SetVertexShader(plain);
        m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 8, 2);
        ASSERT_EQ(m_device->EndScene(), D3D_OK);

        std::vector<DWORD> image = pixels();
        expect_red_left_green_middle(image, "the second program");
        const UINT middle = k_size / 2;
        // k_size × 7 / 8 lies inside the third quad, drawn by plain after c10 turned green.
        EXPECT_TRUE(near_color(at(image, k_size * 7 / 8, middle), 0xFF00FF00, 2))
            << "the first program, green";
    }
    m_device->SetStreamSource(0, m_vertices, sizeof(Vertex));
    m_device->SetVertexShader(k_fvf);
    buffer->Release();
    EXPECT_EQ(m_device->DeleteVertexShader(plain), D3D_OK);
    EXPECT_EQ(m_device->DeleteVertexShader(tinted), D3D_OK);
}

// A draw with the same shader and the same first stream still reads a second stream bound anew,
// and a draw with a flexible format on that first stream reads it as its own layout.
TEST_F(D3D8GlTest, EachDrawReadsTheStreamsBoundForIt)
{
    // Positions come from stream 0 and colours from stream 1, each at its own stride, so the
    // colour buffer can be swapped while the first stream stays bound.
    const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_STREAM(1),
                                 D3DVSD_REG(1, D3DVSDT_D3DCOLOR), D3DVSD_END()};
    std::vector<std::uint32_t> code = vso_program({
        vso_instruction(VSO_OP_MOV, {vso_dst(VsoRegister::RasterOut, 0), vso_src(VsoRegister::Input, 0)}),
        vso_instruction(VSO_OP_MOV, {vso_dst(VsoRegister::ColorOut, 0), vso_src(VsoRegister::Input, 1)}),
    });
    DWORD handle = 0;
    ASSERT_EQ(
        m_device->CreateVertexShader(declaration, reinterpret_cast<const DWORD*>(code.data()), &handle, 0),
        D3D_OK);
    std::vector<float> positions;
    // Two quads matching the first two in the constants test, so expect_red_left_green_middle can
    // check them.
    for (float left : {-1.0f, -0.25f})
        for (const auto& [x, y] : {std::pair{0.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, -1.0f}, {0.5f, -1.0f}})
            positions.insert(positions.end(), {left + x, y, 0.5f});
    IDirect3DVertexBuffer8* corners =
        gl_test_vertex_buffer(*m_device, positions.data(), UINT(positions.size() * sizeof(float)));
    const std::vector<D3DCOLOR> reds(8, 0xFFFF0000), greens(8, 0xFF00FF00);
    IDirect3DVertexBuffer8* red = gl_test_vertex_buffer(*m_device, reds.data(), UINT(reds.size() * 4));
    IDirect3DVertexBuffer8* green = gl_test_vertex_buffer(*m_device, greens.data(), UINT(greens.size() * 4));
    ASSERT_TRUE(corners && red && green);

    clear(0xFF000000);
    // A blue square at 48..56 × 8..16 in the fixture's buffer, written before the scene and drawn
    // last through the FVF layout.
    write(0, square(48, 8, 0xFF0000FF), D3DLOCK_DISCARD);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    m_device->SetVertexShader(handle);
    m_device->SetStreamSource(0, corners, 3 * sizeof(float));
    m_device->SetStreamSource(1, red, sizeof(D3DCOLOR));
    m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // Only stream 1 changes; the shader and stream 0 stay as they were for the previous draw.
    m_device->SetStreamSource(1, green, sizeof(D3DCOLOR));
    m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
    // Stream 0 now holds 28-byte Vertex records, and the draw must read them through k_fvf rather
    // than the shader's three-float layout.
    m_device->SetStreamSource(0, m_vertices, sizeof(Vertex));
    m_device->SetVertexShader(k_fvf);
    m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);

    std::vector<DWORD> image = pixels();
    expect_red_left_green_middle(image, "the second colour stream");
    // (52, 12) lies inside the blue square.
    EXPECT_TRUE(near_color(at(image, 52, 12), 0xFF0000FF, 2)) << "the flexible format's own layout";
    // Stream 1 is unbound before its buffers are released, as the shader that read it is going
    // away.
    m_device->SetStreamSource(1, nullptr, 0);
    for (IDirect3DVertexBuffer8* buffer : {corners, red, green})
        buffer->Release();
    EXPECT_EQ(m_device->DeleteVertexShader(handle), D3D_OK);
}

TEST_F(D3D8GlTest, RenderTargetTextureIsSampledByASecondPass)
{
    // A 4x4 X8R8G8B8 texture that can be drawn into; its level-0 surface is the target of the
    // first pass.
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(
        m_device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    // GetRenderTarget and GetDepthStencilSurface both return references that are released at the
    // end.
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(&back), D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), D3D_OK);

    // First pass: the top half of the texture green, the bottom half blue.
    ASSERT_EQ(m_device->SetRenderTarget(surface, nullptr), D3D_OK);
    clear(0xFF0000FF);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    quad(0, 0, 4, 2, 0xFF00FF00);
    // Second pass samples it upright onto the back buffer.
    ASSERT_EQ(m_device->SetRenderTarget(back, depth), D3D_OK);
    clear(0xFF000000);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTexture(0, target);
    // Sampled texel for texel onto pixels 0..3; rows 0–1 green and rows 2–3 blue show that the
    // texture is not upside down.
    quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
    std::vector<DWORD> image = pixels();
    EXPECT_TRUE(near_color(at(image, 1, 0), 0xFF00FF00, 0));
    EXPECT_TRUE(near_color(at(image, 1, 1), 0xFF00FF00, 0));
    EXPECT_TRUE(near_color(at(image, 1, 2), 0xFF0000FF, 0));
    EXPECT_TRUE(near_color(at(image, 1, 3), 0xFF0000FF, 0));
    m_device->SetTexture(0, nullptr);
    back->Release();
    depth->Release();
    surface->Release();
    target->Release();
}

// A target cleared transparent keeps its alpha where nothing was drawn: a second pass that
// alpha-tests the texture shows only what the first pass drew, over what the frame held.
TEST_F(D3D8GlTest, ATransparentTargetShowsOnlyWhatWasDrawnIntoItThroughTheAlphaTest)
{
    // undrawn is what pixel (12, 8) must show: the red frame where the target's alpha stayed 0 and
    // failed the test, or black from R5G6B5, which has no alpha and samples as opaque.
    const struct {
        D3DFORMAT format;
        DWORD undrawn; // what the second pass shows where the first drew nothing
    } cases[] = {{D3DFMT_A1R5G5B5, 0xFFFF0000}, {D3DFMT_A8R8G8B8, 0xFFFF0000}, {D3DFMT_R5G6B5, 0xFF000000}};
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(&back), D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), D3D_OK);
    for (const auto& c : cases) {
        IDirect3DTexture8* target = nullptr;
        ASSERT_EQ(
            m_device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, c.format, D3DPOOL_DEFAULT, &target),
            D3D_OK);
        IDirect3DSurface8* surface = nullptr;
        ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
        ASSERT_EQ(m_device->SetRenderTarget(surface, nullptr), D3D_OK);
        // Transparent black, so with an alpha channel every undrawn texel has alpha 0.
        clear(0x00000000);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        // Opaque green over the left half of the 64-texel-wide target.
        quad(0, 0, 32, 64, 0xFF00FF00);

        ASSERT_EQ(m_device->SetRenderTarget(back, depth), D3D_OK);
        clear(0xFFFF0000);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        // Texels pass only with alpha above 0x10, which the cleared alpha of 0 fails.
        m_device->SetRenderState(D3DRS_ALPHAREF, 0x10);
        m_device->SetTexture(0, target);
        // The 64-texel texture shrinks onto 16 pixels, so pixel 3 samples u ≈ 0.22, inside the
        // drawn half, and pixel 12 samples u ≈ 0.78, inside the undrawn half.
        quad(0, 0, 16, 16, 0xFFFFFFFF);
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        m_device->SetTexture(0, nullptr);
        const std::vector<DWORD> image = pixels();
        // Tolerance 8 allows for the 5-bit channels of the 16-bit formats.
        EXPECT_TRUE(near_color(at(image, 3, 8), 0xFF00FF00, 8)) << "format " << c.format;
        EXPECT_TRUE(near_color(at(image, 12, 8), c.undrawn, 8)) << "format " << c.format;
        surface->Release();
        target->Release();
    }
    back->Release();
    depth->Release();
}

TEST_F(D3D8GlTest, SpecularAddsAfterTheStagesAndFogComesFromTheSpecularAlpha)
{
    // Two packed colours follow the position, making 24 bytes a vertex.
    struct Lit {
        float x, y, z, rhw;
        D3DCOLOR diffuse, specular;
    };
    constexpr DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;
    auto strip = [](float left, float right, D3DCOLOR diffuse, D3DCOLOR specular) {
        return std::vector<Lit>{{left, 0, 0.5f, 1, diffuse, specular},
                                {right, 0, 0.5f, 1, diffuse, specular},
                                {left, 8, 0.5f, 1, diffuse, specular},
                                {right, 8, 0.5f, 1, diffuse, specular}};
    };
    std::vector<Lit> vertices = strip(0, 8, 0xFF400000, 0xFF004000);
    // The specular alpha carries the vertex fog factor: 0x40 / 255 ≈ 0.25 of the vertex colour and
    // 0.75 of the fog colour.
    std::vector<Lit> fogged = strip(8, 16, 0xFFFF0000, 0x40000000); // fog factor 0x40: mostly fog
    vertices.insert(vertices.end(), fogged.begin(), fogged.end());
    IDirect3DVertexBuffer8* buffer =
        gl_test_vertex_buffer(*m_device, vertices.data(), UINT(vertices.size() * sizeof(Lit)), fvf);
    ASSERT_NE(buffer, nullptr);
    m_device->SetStreamSource(0, buffer, sizeof(Lit));
    m_device->SetVertexShader(fvf);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    clear(0xFF000000);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // Specular is on only for the first strip, so its specular green adds to the diffuse red after
    // the stages: 0x40 red + 0x40 green = 0xFF404000.
    m_device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    m_device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    // Fog mixes 0.25 × red + 0.75 × blue: red 0x40, blue 0xBF.
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    std::vector<DWORD> image = pixels();
    EXPECT_TRUE(near_color(at(image, 4, 4), 0xFF404000, 1));
    EXPECT_TRUE(near_color(at(image, 12, 4), 0xFF4000BF, 2));
    m_device->SetStreamSource(0, m_vertices, sizeof(Vertex));
    m_device->SetVertexShader(k_fvf);
    buffer->Release();
}

TEST_F(D3D8GlTest, TheWindowShowsTheFrameThroughTheGammaRampOnlyInFullScreen)
{
    // i × 0x101 widens an 8-bit level to 16 bits: 0xFF becomes 0xFFFF. Red passes through
    // unchanged, green is inverted and blue is halved.
    D3DGAMMARAMP ramp{};
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = WORD(i * 0x101);
        ramp.green[i] = WORD((255 - i) * 0x101); // green inverted
        ramp.blue[i] = WORD((i / 2) * 0x101);    // blue halved
    }
    m_device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
    clear(0xFF20C080);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::optional<DWORD> shown = d3d8_gl_seam_window_pixel(*m_device, 5, 5);
    ASSERT_TRUE(shown.has_value());
    // Shown in a window, the frame keeps 0x20C080.
    EXPECT_TRUE(near_color(*shown, 0xFF20C080, 0)) << "a window shows the frame as it is";

    D3DPRESENT_PARAMETERS full = windowed_present_params(640, 480);
    full.Windowed = FALSE;
    full.hDeviceWindow = m_window;
    full.AutoDepthStencilFormat = D3DFMT_D24S8;
    full.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    full.FullScreen_RefreshRateInHz = 60;
    full.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // The buffer is released before Reset, since D3D8 requires default-pool resources to be
    // released before a reset. m_vertices is set to null so TearDown skips it.
    m_device->SetStreamSource(0, nullptr, 0);
    m_vertices->Release();
    m_vertices = nullptr;
    ASSERT_EQ(m_device->Reset(&full), D3D_OK);
    // The ramp is set again after the Reset, before the full-screen frame.
    m_device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF20C080, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    shown = d3d8_gl_seam_window_pixel(*m_device, 5, 5);
    ASSERT_TRUE(shown.has_value());
    // Through the ramp 0x20C080 becomes red 0x20, green 0xFF − 0xC0 = 0x3F and blue 0x80 / 2 =
    // 0x40.
    EXPECT_TRUE(near_color(*shown, 0xFF203F40, 1));
    std::vector<DWORD> image = pixels();
    EXPECT_TRUE(near_color(at(image, 5, 5), 0xFF20C080, 0)) << "read-back comes before the ramp";
}

TEST_F(D3D8GlTest, BumpEnvironmentMapOffsetsTheNextStagesCoordinates)
{
    // du = 0.5 (64 of 127), dv = 0: through the identity matrix the next stage reads half a
    // texture further right, where the second texel is green.
    IDirect3DTexture8* bump = texture(D3DFMT_V8U8, 1, 1, {64, 0, 0, 0});
    // Bytes are in blue, green, red, alpha order: the first texel is red and the second green.
    IDirect3DTexture8* image = texture(D3DFMT_A8R8G8B8, 2, 1, {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF});
    const float one = 1.0f;
    DWORD one_bits = 0;
    // The bump matrix entries are floats, but SetTextureStageState takes a DWORD, so 1.0f is
    // passed as its bit pattern.
    std::memcpy(&one_bits, &one, sizeof one);
    m_device->SetTexture(0, bump);
    m_device->SetTexture(1, image);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    m_device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, one_bits);
    m_device->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, one_bits);
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Stage 1 reads coordinate set 0, the only set the vertices carry.
    m_device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    // Clamping keeps an offset coordinate past 1 on the green texel instead of wrapping back to
    // red.
    m_device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    clear(0xFF000000);
    quad(0, 0, 8, 8, 0xFFFFFFFF);
    // Pixel 1 of the 8-pixel quad samples u ≈ 1.5 / 8 ≈ 0.19, on the red texel; the offset of
    // about 0.5 moves it to ≈ 0.69, on the green texel.
    EXPECT_TRUE(near_color(at(pixels(), 1, 4), 0xFF00FF00, 0));
    // Stage 0 now passes the vertex colour, so stage 1 samples with its own coordinates; the quad
    // is drawn again over the same pixels.
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    quad(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_TRUE(near_color(at(pixels(), 1, 4), 0xFFFF0000, 0))
        << "without the bump stage the first texel shows";
    m_device->SetTexture(1, nullptr);
    m_device->SetTexture(0, nullptr);
    image->Release();
    bump->Release();
}

TEST_F(D3D8GlTest, MultisampledBackBufferSmoothsEdgesWhileTheStateAsks)
{
    // A 4-sample back buffer at the usual size. The fixture's buffer is released before Reset, and
    // a new managed one is created after it.
    D3DPRESENT_PARAMETERS params = windowed_present_params(k_size, k_size);
    params.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    params.hDeviceWindow = m_window;
    // No depth buffer goes with it, because the triangle is drawn without a depth test.
    params.EnableAutoDepthStencil = FALSE; // the triangle is drawn without a depth test
    m_device->SetStreamSource(0, nullptr, 0);
    m_vertices->Release();
    m_vertices = nullptr;
    ASSERT_EQ(m_device->Reset(&params), D3D_OK);
    ASSERT_EQ(m_device->CreateVertexBuffer(64 * sizeof(Vertex), D3DUSAGE_WRITEONLY, k_fvf, D3DPOOL_MANAGED,
                                           &m_vertices),
              D3D_OK);
    m_device->SetStreamSource(0, m_vertices, sizeof(Vertex));
    m_device->SetVertexShader(k_fvf);
    // No culling, so the triangle's winding does not matter.
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);

    // A white triangle whose long edge crosses pixels at a slant; the front buffer holds the
    // resolved frame.
    auto edge_shades = [&](BOOL antialias) {
        m_device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, antialias);
        clear(0xFF000000);
        draw(D3DPT_TRIANGLELIST,
             {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
              {40, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
              {0, 13, 0.5f, 1, 0xFFFFFFFF, 0, 0}},
             1);
        EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        int partial = 0, white = 0;
        for (DWORD pixel : front_buffer_client_pixels(*m_device, m_window, 48, 16)) {
            const DWORD green = (pixel >> 8) & 0xFF;
            if (green == 0xFF) ++white;
            if (green != 0 && green != 0xFF) ++partial;
        }
        EXPECT_GT(white, 200) << "the triangle is drawn";
        return partial;
    };
    // With antialiasing on, more than 10 edge pixels get partial coverage; with it off, every
    // pixel is either black or white.
    EXPECT_GT(edge_shades(TRUE), 10);
    EXPECT_EQ(edge_shades(FALSE), 0);
}

TEST_F(D3D8GlTest, StagesChainThroughTheTempRegisterAndComputeAlphaApart)
{
    // A lockable A8R8G8B8 target keeps the alpha the stages make.
    IDirect3DSurface8* target = nullptr;
    // The back buffer is not relied on for alpha, so a lockable A8R8G8B8 surface receives the
    // stages' output and is read directly.
    ASSERT_EQ(m_device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &target),
              D3D_OK);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(&back), D3D_OK);
    ASSERT_EQ(m_device->SetRenderTarget(target, nullptr), D3D_OK);
    IDirect3DTexture8* grey = texture(D3DFMT_A8R8G8B8, 1, 1, {0x80, 0x80, 0x80, 0x80});
    m_device->SetTexture(1, grey);
    m_device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80204060);
    // Stage 0 puts the diffuse colour in temp; stage 1 adds the factor to it and multiplies the
    // alphas of its texture and the factor.
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // Stage 0's result goes to the temp register rather than current, so stage 1 must name TEMP to
    // reach it.
    m_device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEMP);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    m_device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    // Stage 1 samples with coordinate set 0, the only one the vertices have.
    m_device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    clear(0x00000000);
    quad(0, 0, 8, 8, 0xFFFF8000);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    DWORD pixel = 0;
    // Pixel (4, 4) lies four rows of Pitch down and 4 × 4 bytes in.
    std::memcpy(&pixel, static_cast<BYTE*>(locked.pBits) + 4 * locked.Pitch + 4 * 4, 4);
    target->UnlockRect();
    // Colour: 0xFF + 0x20 saturates at 0xFF, 0x80 + 0x40 = 0xC0 and 0x00 + 0x60 = 0x60. Alpha:
    // 0x80 × 0x80 ≈ 0.25 → 0x40.
    EXPECT_TRUE(near_color(pixel, 0x40FFC060, 2));
    // Restores the original back buffer with no depth surface before the lockable target is
    // released.
    ASSERT_EQ(m_device->SetRenderTarget(back, nullptr), D3D_OK);
    m_device->SetTexture(1, nullptr);
    grey->Release();
    back->Release();
    target->Release();
}

TEST_F(D3D8GlTest, AddressModesRepeatMirrorClampOrShowTheBorder)
{
    // Bytes are in blue, green, red, alpha order.
    IDirect3DTexture8* image =
        texture(D3DFMT_A8R8G8B8, 2, 1, {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF}); // red, green
    m_device->SetTexture(0, image);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, 0xFF0000FF);
    struct Case {
        DWORD mode;
        DWORD left, right; // pixels 4 and 7, where u runs past 1
    };
    // Pixel 4 samples u = 1.125 and pixel 7 samples u = 1.875. WRAP gives 0.125 (red) and 0.875
    // (green); CLAMP gives the last texel (green) for both. MIRROR gives 0.875 (green) and 0.125
    // (red); BORDER gives the border colour (blue). Pixel 1, at u = 0.375, is red in every mode.
    const Case cases[] = {
        {D3DTADDRESS_WRAP, 0xFFFF0000, 0xFF00FF00},   {D3DTADDRESS_CLAMP, 0xFF00FF00, 0xFF00FF00},
        {D3DTADDRESS_MIRROR, 0xFF00FF00, 0xFFFF0000}, {D3DTADDRESS_BORDER, 0xFF0000FF, 0xFF0000FF},
        {D3DTADDRESS_WRAP, 0xFFFF0000, 0xFF00FF00}, // a sampler made before, found again
    };
    for (const Case& c : cases) {
        m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, c.mode);
        clear(0xFF000000);
        // u from 0 to 2 over eight pixels: pixel i samples u = (i + 0.5) / 4.
        draw(D3DPT_TRIANGLESTRIP,
             {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
              {7.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 2, 0},
              {-0.5f, 3.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1},
              {7.5f, 3.5f, 0.5f, 1, 0xFFFFFFFF, 2, 1}},
             2);
        std::vector<DWORD> image_pixels = pixels();
        EXPECT_TRUE(near_color(at(image_pixels, 1, 1), 0xFFFF0000, 0)) << "mode " << c.mode;
        EXPECT_TRUE(near_color(at(image_pixels, 4, 1), c.left, 0)) << "mode " << c.mode;
        EXPECT_TRUE(near_color(at(image_pixels, 7, 1), c.right, 0)) << "mode " << c.mode;
    }
    m_device->SetTexture(0, nullptr);
    image->Release();
}

// Presentation, a read of the window and a texture's deletion change the context behind the
// device's states; a draw after each with the same device state must still blend, sample and
// land as the first did. The frame is read back once, at the end, since a read-back resets what
// the backend knows of the context.
TEST_F(D3D8GlTest, ADrawKeepsItsStateAcrossPresentReadBackAndDeletion)
{
    // Bytes are in blue, green, red, alpha order, so this is opaque blue.
    IDirect3DTexture8* image = texture(D3DFMT_A8R8G8B8, 1, 1, {0xFF, 0, 0, 0xFF}); // blue
    m_device->SetTexture(0, image);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // ONE/ONE adds the blue texel to the red clear, so each quad shows magenta only if blending
    // and sampling survive.
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    clear(0xFFFF0000);
    quad(0, 0, 8, 8, 0xFFFFFFFF);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    quad(8, 0, 16, 8, 0xFFFFFFFF);
    // The window read comes between the second and third quads; the frame itself is read back only
    // once, below.
    EXPECT_TRUE(d3d8_gl_seam_window_pixel(*m_device, 1, 1).has_value());
    quad(16, 0, 24, 8, 0xFFFFFFFF);
    // Making and releasing a second texture between draws is the deletion the comment above
    // describes.
    IDirect3DTexture8* other = texture(D3DFMT_A8R8G8B8, 1, 1, {0, 0xFF, 0, 0xFF}); // green, then gone
    other->Release();
    quad(24, 0, 32, 8, 0xFFFFFFFF);
    const std::vector<DWORD> image_pixels = pixels();
    for (UINT x : {4u, 12u, 20u, 28u})
        EXPECT_TRUE(near_color(at(image_pixels, x, 4), 0xFFFF00FF, 0)) << "blue added over red at " << x;
    // Pixel 36 lies past the last quad and keeps the red clear.
    EXPECT_TRUE(near_color(at(image_pixels, 36, 4), 0xFFFF0000, 0));
    m_device->SetTexture(0, nullptr);
    image->Release();
}

// Each draw reads what its locks wrote: vertices and indices appended without overwriting beside
// those already drawn, a discarding lock's fresh contents, a plain lock's together with what
// earlier locks left, and the same again once a buffer has been discarded more often than it
// keeps copies of its contents.
// A draw after one that changed nothing keeps that draw's pipeline; one device state changed in
// between must reach it, whichever kind of state it is.
TEST_F(D3D8GlTest, AStateChangedBetweenTwoDrawsReachesTheSecond)
{
    IDirect3DTexture8* blue = texture(D3DFMT_A8R8G8B8, 1, 1, {0xFF, 0, 0, 0xFF});
    IDirect3DTexture8* green = texture(D3DFMT_A8R8G8B8, 1, 1, {0, 0xFF, 0, 0xFF});
    struct Case {
        const char* change;
        std::function<void()> apply;
        D3DCOLOR second;
    };
    // Each case changes one kind of state after the first quad: the bound texture, a stage
    // operation or a render state. second is what the next quad must show as a result.
    const Case cases[] = {
        {"texture", [&] { m_device->SetTexture(0, green); }, 0xFF00FF00},
        {"stage state", [&] { m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2); },
         0xFFFF0000},
        {"render state", [&] { m_device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN); },
         0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Every round starts from the same state, so a case's change does not carry into the next
        // round.
        m_device->SetTexture(0, blue);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        clear(0xFF000000);
        quad(0, 0, 8, 8, 0xFFFF0000);
        c.apply();
        quad(8, 0, 16, 8, 0xFFFF0000);
        const std::vector<DWORD> image = pixels();
        EXPECT_TRUE(near_color(at(image, 4, 4), 0xFF0000FF, 0));
        EXPECT_TRUE(near_color(at(image, 12, 4), c.second, 0)) << std::hex << at(image, 12, 4);
    }
    // Puts the touched states back to D3D's defaults for stage 0.
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    m_device->SetTexture(0, nullptr);
    blue->Release();
    green->Release();
}

// Draws of one scene reach the driver together, yet each reads the buffer as it was when it was
// drawn: the first draw's square stays where the buffer put it before it was written again, and
// the write sent nothing of the scene ahead of its end.
TEST_F(D3D8GlTest, ABufferRewrittenBetweenTwoDrawsGivesEachDrawItsOwnContents)
{
    const struct {
        const char* name;
        DWORD usage;
        D3DPOOL pool;
        DWORD flags;
    } cases[] = {
        {"a managed buffer", D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, 0},
        {"a dynamic buffer locked without a promise", D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT,
         0},
        {"a dynamic buffer discarded", D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT,
         D3DLOCK_DISCARD},
    };
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DVertexBuffer8* buffer = nullptr;
        // Holds four vertices, so each write_square fills the whole buffer and both draws read
        // vertex 0 on.
        ASSERT_EQ(m_device->CreateVertexBuffer(4 * sizeof(Vertex), c.usage, k_fvf, c.pool, &buffer), D3D_OK);
        // Every round locks with the case's flags: none for the managed and plain dynamic buffers,
        // D3DLOCK_DISCARD for the third.
        const auto write_square = [&](float left, D3DCOLOR color) {
            BYTE* data = nullptr;
            ASSERT_EQ(buffer->Lock(0, 0, &data, c.flags), D3D_OK);
            const std::vector<Vertex> vertices = square(left, 8, color);
            std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
            buffer->Unlock();
        };
        m_device->SetStreamSource(0, buffer, sizeof(Vertex));
        clear(0xFF000000);
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        // The test expects nothing submitted before EndScene and at least one call after this is
        // switched off.
        d3d8_gl_seam_keep_submitted(true);
        write_square(8, 0xFFFF0000);
        m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        write_square(24, 0xFF00FF00);
        m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        EXPECT_EQ(d3d8_gl_seam_submitted().calls, 0u) << "sent before the scene's end";
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
        d3d8_gl_seam_keep_submitted(false);
        EXPECT_GT(d3d8_gl_seam_submitted().calls, 0u);
        m_device->SetStreamSource(0, m_vertices, sizeof(Vertex));
        buffer->Release();

        const std::vector<DWORD> image = pixels();
        // (12, 12) lies in the first square at 8..16 and (28, 12) in the second at 24..32; (44,
        // 12) is outside both.
        EXPECT_TRUE(near_color(at(image, 12, 12), 0xFFFF0000, 0)) << "the first draw";
        EXPECT_TRUE(near_color(at(image, 28, 12), 0xFF00FF00, 0)) << "the second draw";
        EXPECT_TRUE(near_color(at(image, 44, 12), 0xFF000000, 0));
    }
}

TEST_F(D3D8GlTest, DynamicBuffersDrawWhatEachLockWrote)
{
    IDirect3DIndexBuffer8* indices = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(12 * sizeof(WORD), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                          D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices),
              D3D_OK);
    const auto write_indices = [&](UINT first, std::vector<WORD> values, DWORD flags) {
        BYTE* data = nullptr;
        const UINT bytes = UINT(values.size() * sizeof(WORD));
        ASSERT_EQ(indices->Lock(first * sizeof(WORD), bytes, &data, flags), D3D_OK);
        std::memcpy(data, values.data(), bytes);
        indices->Unlock();
    };
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    clear(0xFF000000);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // Row 0 is drawn in order at x 0, 8, 16, 24 and 32: discards at vertex 0, appends without
    // overwrite at vertices 4 and 8, and one plain lock at 12.
    write(0, square(0, 0, 0xFFFF0000), D3DLOCK_DISCARD);
    m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    write(4, square(8, 0, 0xFF00FF00), D3DLOCK_NOOVERWRITE);
    m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
    write(0, square(16, 0, 0xFF0000FF), D3DLOCK_DISCARD);
    m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    write(8, square(24, 0, 0xFF808080), D3DLOCK_NOOVERWRITE); // drawn only after the next lock
    write(12, square(32, 0, 0xFFFFFFFF), 0);
    // Both draws come after the plain lock at vertex 12, yet the grey square written earlier at 8
    // must still be drawn.
    m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 8, 2);
    m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 12, 2);

    // Row 8 uses indices. Yellow: vertices 0..3 through indices 0..5 with base vertex 0.
    m_device->SetIndices(indices, 0);
    write(0, square(0, 8, 0xFFFFFF00), D3DLOCK_DISCARD);
    write_indices(0, {0, 1, 2, 2, 1, 3}, D3DLOCK_DISCARD);
    m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
    write(4, square(8, 8, 0xFF00FFFF), D3DLOCK_NOOVERWRITE);
    // Six more indices appended at 6..11; with base vertex 4 they reach vertices 7, 5, 6, 6, 5 and
    // 4, the cyan square.
    write_indices(6, {3, 1, 2, 2, 1, 0}, D3DLOCK_NOOVERWRITE);
    m_device->SetIndices(indices, 4);
    m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 6, 2);
    write(8, square(16, 8, 0xFFFF00FF), D3DLOCK_NOOVERWRITE);
    // The index buffer is discarded and refilled from 0 with absolute vertex numbers, so the base
    // vertex goes back to 0 and the draw's minimum index is 8.
    write_indices(0, {8, 9, 10, 10, 9, 11}, D3DLOCK_DISCARD);
    m_device->SetIndices(indices, 0);
    m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 8, 4, 0, 2);

    // Row 16 gets 1000 discarding writes and draws, each a square at x = 8 × (i % 8) with i in the
    // colour's low bits. Only the last eight, i = 992..999, stay visible: i = 999 lands at x 56 as
    // 0xFF0003E7.
    constexpr int k_discards = 1000;
    for (int i = 0; i < k_discards; ++i) {
        write(0, square(float(8 * (i % 8)), 16, 0xFF000000 | DWORD(i)), D3DLOCK_DISCARD);
        m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    m_device->SetIndices(nullptr, 0);
    indices->Release();

    const std::vector<DWORD> image = pixels();
    EXPECT_TRUE(near_color(at(image, 4, 4), 0xFFFF0000, 0));
    EXPECT_TRUE(near_color(at(image, 12, 4), 0xFF00FF00, 0));
    EXPECT_TRUE(near_color(at(image, 20, 4), 0xFF0000FF, 0));
    EXPECT_TRUE(near_color(at(image, 28, 4), 0xFF808080, 0));
    EXPECT_TRUE(near_color(at(image, 36, 4), 0xFFFFFFFF, 0));
    EXPECT_TRUE(near_color(at(image, 4, 12), 0xFFFFFF00, 0));
    EXPECT_TRUE(near_color(at(image, 12, 12), 0xFF00FFFF, 0));
    EXPECT_TRUE(near_color(at(image, 20, 12), 0xFFFF00FF, 0));
    for (int i = k_discards - 8; i < k_discards; ++i)
        EXPECT_TRUE(near_color(at(image, UINT(8 * (i % 8) + 4), 20), 0xFF000000 | DWORD(i), 0)) << i;
}

// A device made with the pass statistics on: the table is written when the device goes.
class D3D8GlPassStatsTest : public D3D8GlTest {
protected:
    // One row of the statistics table: group, draw, shaded and sample counts, and rasteriser time
    // in nanoseconds.
    struct Row {
        unsigned long long groups, draws, shaded, samples, rasteriser_ns;
    };

    // The table by kind, read once the device has gone; "presents" counts in its groups.
    std::map<std::string, Row> release_and_read()
    {
        // The stream is unbound and the buffer released, so the device holds nothing of the
        // fixture and its release below drops the count to 0.
        m_device->SetStreamSource(0, nullptr, 0);
        m_vertices->Release();
        m_vertices = nullptr;
        // The table is written when the device goes, so the count must reach 0. Nulling m_device
        // makes TearDown skip the stream reset.
        EXPECT_EQ(m_device->Release(), 0u);
        m_device = nullptr;
        std::map<std::string, Row> table;
        std::ifstream in(m_folder.host("passes.tsv"));
        for (std::string line; std::getline(in, line);) {
            // Each line is a kind, a tab, then five numbers. A line without a tab yields the whole
            // line as its key.
            const std::size_t tab = line.find('\t');
            Row row{};
            std::istringstream(line.substr(tab + 1)) >> row.groups >> row.draws >> row.shaded >>
                row.samples >> row.rasteriser_ns;
            table[line.substr(0, tab)] = row;
        }
        return table;
    }

    // Declared before m_stats so that it is constructed first; m_stats names a path inside it.
    TempFolder m_folder;
    // Set when the fixture is constructed, before SetUp makes the device, so the device sees the
    // variable.
    EnvOverride m_stats{D3D8_GL_PASS_STATS_VARIABLE, m_folder.host("passes.tsv")};
};

TEST_F(D3D8GlPassStatsTest, ChargesEachKindOfPassItsGroupsDrawsAndSamples)
{
    // Stride 28 is sizeof(Vertex); quad() draws strips with no depth test.
    const std::string opaque = "back buffer | screen-space stride 28 | opaque, no depth | strip";
    const std::string blended = "back buffer | screen-space stride 28 | blended, no depth | strip";
    clear(0xFF000000);
    quad(0, 0, 8, 8, 0xFFFFFFFF);
    quad(8, 0, 16, 8, 0xFFFFFFFF);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The blended 4x4 quad between the opaque ones splits the opaque draws into two groups: two
    // draws, then one.
    quad(0, 8, 4, 12, 0xFFFFFFFF);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    quad(16, 0, 24, 8, 0xFF00FF00);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const std::vector<DWORD> image = pixels();
    EXPECT_TRUE(near_color(at(image, 4, 4), 0xFFFFFFFF, 0)) << "the grouped draws still reach the target";
    EXPECT_TRUE(near_color(at(image, 20, 4), 0xFF00FF00, 0));

    const std::map<std::string, Row> table = release_and_read();
    std::string kinds;
    for (const auto& [kind, row] : table)
        kinds += kind + "\n";
    ASSERT_TRUE(table.contains(opaque) && table.contains(blended)) << kinds;
    EXPECT_EQ(table.at("presents").groups, 1u);
    EXPECT_EQ(table.at(opaque).groups, 2u) << "a kind met again after another starts a second group";
    EXPECT_EQ(table.at(opaque).draws, 3u);
    // Three 8x8 opaque quads cover 3 × 64 samples, and the 4x4 blended quad covers 16.
    EXPECT_EQ(table.at(opaque).samples, 3u * 64u);
    EXPECT_GE(table.at(opaque).shaded, table.at(opaque).samples);
    EXPECT_EQ(table.at(blended).draws, 1u);
    EXPECT_EQ(table.at(blended).samples, 16u);
    EXPECT_EQ(table.at("back buffer | clear").groups, 1u);
    EXPECT_EQ(table.at("present").groups, 1u);
}
