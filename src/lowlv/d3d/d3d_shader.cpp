/*
 * Builds a table of 221 vertex-shader rows from name families and D3DVSD declarations, loads each
 * row's compiled file from the archive, creates it on the device, and uploads the constant
 * registers the shaders read. The table is a static built on first use: each family expands into
 * rows with a fixed name and declaration pointer, and a slot number addresses row slot - 1.
 * renderer_set_frame_constants packs the active point lights and stores their count in
 * g_active_point_lights. The two shader-choice calls add that count to a base slot, so the frame
 * constants must be set before shaders are chosen. Handles and code sit in two row-indexed arrays
 * that shader_release_all clears.
 */
#include "lowlv/d3d/d3d_shader.h"

#include "core/bytes.h"
#include "core/errors.h"
#include "core/vfs.h"
#include "lowlv/d3d/d3d_core.h"
#include "lowlv/d3d/d3d_state.h"
#include "lowlv/d3d/renderer_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// Set by set_point_light_constants each frame and added to base slots by the shader-choice calls.
int g_active_point_lights = 0;
std::uint32_t g_ambient_packed = 0;

namespace {

// Each skinned kind is a run of four values, one per blend-weight count: DECL_SKIN2 is 6-9 and
// DECL_SKIN3 is 10-13, so DECL_COUNT is 14.
enum DeclKind {
    DECL_D,
    DECL_DT1,
    DECL_NDT1,
    DECL_DST1,
    DECL_NDST1,
    DECL_NDST1_WIND,
    DECL_SKIN2,                  // + weights - 1: five FLOAT3 registers in stream 1
    DECL_SKIN3 = DECL_SKIN2 + 4, // + weights - 1: five more in stream 2
    DECL_COUNT = DECL_SKIN3 + 4
};

using Declaration = std::vector<DWORD>;

// Stream 0 gets one register per listed type, counting up from v0. With wind, stream 1 adds two
// FLOAT1 registers in v5 and v6, just past the five that NDST1 uses in stream 0.
Declaration rigid_declaration(std::initializer_list<DWORD> stream0, bool wind)
{
    Declaration tokens{D3DVSD_STREAM(0)};
    DWORD reg = 0;
    for (DWORD type : stream0)
        tokens.push_back(D3DVSD_REG(reg++, type));
    if (wind) {
        tokens.push_back(D3DVSD_STREAM(1));
        tokens.push_back(D3DVSD_REG(5, D3DVSDT_FLOAT1));
        tokens.push_back(D3DVSD_REG(6, D3DVSDT_FLOAT1));
    }
    tokens.push_back(D3DVSD_END());
    return tokens;
}

// Blend weights in v0 (none for one weight), colours and texture coordinates in v1-v3, then
// five FLOAT3 registers per extra stream.
Declaration skinned_declaration(int weights, int streams)
{
    // Indexed by weights - 2, so only 2-4 weights reach this array: 2 weights put FLOAT1 in v0 and
    // 4 put FLOAT3.
    static constexpr DWORD weight_types[] = {D3DVSDT_FLOAT1, D3DVSDT_FLOAT2, D3DVSDT_FLOAT3};
    Declaration tokens{D3DVSD_STREAM(0)};
    if (weights > 1) tokens.push_back(D3DVSD_REG(0, weight_types[weights - 2]));
    tokens.push_back(D3DVSD_REG(1, D3DVSDT_D3DCOLOR));
    tokens.push_back(D3DVSD_REG(2, D3DVSDT_D3DCOLOR));
    tokens.push_back(D3DVSD_REG(3, D3DVSDT_FLOAT2));
    DWORD reg = 4;
    // Extra streams continue the register count: three streams put stream 1 in v4-v8 and stream 2
    // in v9-v13.
    for (int stream = 1; stream < streams; ++stream) {
        tokens.push_back(D3DVSD_STREAM(stream));
        for (int i = 0; i < 5; ++i)
            tokens.push_back(D3DVSD_REG(reg++, D3DVSDT_FLOAT3));
    }
    tokens.push_back(D3DVSD_END());
    return tokens;
}

std::array<Declaration, DECL_COUNT> build_declarations()
{
    constexpr DWORD F2 = D3DVSDT_FLOAT2, F3 = D3DVSDT_FLOAT3, C = D3DVSDT_D3DCOLOR;
    std::array<Declaration, DECL_COUNT> table;
    table[DECL_D] = rigid_declaration({F3, C}, false);
    table[DECL_DT1] = rigid_declaration({F3, C, F2}, false);
    table[DECL_NDT1] = rigid_declaration({F3, F3, C, F2}, false);
    table[DECL_DST1] = rigid_declaration({F3, C, C, F2}, false);
    table[DECL_NDST1] = rigid_declaration({F3, F3, C, C, F2}, false);
    table[DECL_NDST1_WIND] = rigid_declaration({F3, F3, C, C, F2}, true);
    for (int w = 1; w <= 4; ++w) {
        table[DECL_SKIN2 + w - 1] = skinned_declaration(w, 2);
        table[DECL_SKIN3 + w - 1] = skinned_declaration(w, 3);
    }
    return table;
}

// A family of rows: the prefix followed by each suffix, where a '*' in a suffix stands for the
// four rows 1-4 (point lights, or blend weights for the skinned families).
struct ShaderFamily {
    const char* prefix;
    std::span<const char* const> suffixes;
    int decl; // DeclKind; the skinned kinds add the weight count - 1
};

constexpr const char* SINGLE[] = {""};
constexpr const char* LIT_SHADOW[] = {"", "_l*", "_s*"};
constexpr const char* STANDARD[] = {"", "_cover", "_cover_l*", "_l*", "_s*"};
constexpr const char* NDST1[] = {"",          "_cover",    "_cover_l*",     "_l*",
                                 "_s*",       "_sphere",   "_sphere_l*",    "_water",
                                 "_water_l*", "_water_s*", "_water_sphere", "_water_sphere_l*"};
constexpr const char* NDT1[] = {
    "",           "_cover",          "_cover_l*",          "_l*",      "_s*",        "_sphere",
    "_sphere_l*", "_sphere_stealth", "_sphere_stealth_l*", "_stealth", "_stealth_l*"};
constexpr const char* SKINNED[] = {
    "__base_*w",     "_base_*w",       "_base_l1_*w",        "_base_l2_*w",           "_sphere_*w",
    "_sphere_l1_*w", "_sphere_l2_*w",  "_sphere_stealth_*w", "_sphere_stealth_l1_*w", "_sphere_stealth_l2_*w",
    "_stealth_*w",   "_stealth_l1_*w", "_stealth_l2_*w"};
constexpr const char* SKINNED_BASIC[] = {"_base_*w", "_sphere_*w"};

// Expanded in order, these families give 221 rows: slots 1-2 are single rows, b_dst1 is 3-16,
// b_dt1 17-25, b_ndst1 26-58, the wind family 59-72, the second b_ndt1 family 73-101, s 102-153,
// sb 154-161, st 162-213 and stb 214-221. The SHADER_SLOT_ constants in the header rely on this
// layout.
constexpr ShaderFamily FAMILIES[] = {
    {"b__d", SINGLE, DECL_D},        {"b_ndt1", SINGLE, DECL_NDT1},
    {"b_dst1", STANDARD, DECL_DST1}, {"b_dt1", LIT_SHADOW, DECL_DT1},
    {"b_ndst1", NDST1, DECL_NDST1},  {"b_ndst1_wind", STANDARD, DECL_NDST1_WIND},
    {"b_ndt1", NDT1, DECL_NDT1}, // its first row repeats row 1's file
    {"s", SKINNED, DECL_SKIN2},      {"sb", SKINNED_BASIC, DECL_SKIN2},
    {"st", SKINNED, DECL_SKIN3},     {"stb", SKINNED_BASIC, DECL_SKIN3},
};

struct ShaderRow {
    std::string name;
    const Declaration* declaration;
};

struct ShaderTable {
    // Rows keep pointers into this array, so the pointers stay valid only while this table object
    // lives; the single static in shader_table holds it.
    std::array<Declaration, DECL_COUNT> declarations = build_declarations();
    std::vector<ShaderRow> rows;

    ShaderTable()
    {
        for (const ShaderFamily& family : FAMILIES)
            for (const char* suffix : family.suffixes)
                add_rows(family, suffix);
    }

    void add_rows(const ShaderFamily& family, const std::string& suffix)
    {
        std::size_t star = suffix.find('*');
        if (star == std::string::npos) {
            rows.push_back({family.prefix + suffix, &declarations[family.decl]});
            return;
        }
        bool skinned = family.decl >= DECL_SKIN2;
        for (int n = 1; n <= 4; ++n) {
            std::string name = family.prefix + suffix;
            // Replaces the star with a digit: "b_dst1" plus "_cover_l*" puts the star at 6 + 8 =
            // 14, giving b_dst1_cover_l1 to _l4. Skinned rows also step the declaration:
            // "s_base_l1_*w" with n = 2 uses DECL_SKIN2 + 1, which has two weights.
            name[std::string(family.prefix).size() + star] = static_cast<char>('0' + n);
            rows.push_back({name, &declarations[family.decl + (skinned ? n - 1 : 0)]});
        }
    }
};

const ShaderTable& shader_table()
{
    // Built on first use. The declarations member is initialised before the constructor body runs,
    // so the row pointers refer to filled vectors.
    static const ShaderTable table;
    return table;
}

// The code of each row, its file's size rounded down to whole words.
std::array<std::vector<DWORD>, SHADER_COUNT> g_shader_code;
std::array<DWORD, SHADER_COUNT> g_shader_handles{};

const ShaderRow& row_of(int slot)
{
    // Slot 0, or a slot above the row count, throws std::out_of_range from at().
    return shader_table().rows.at(static_cast<std::size_t>(slot - 1));
}

std::vector<DWORD> read_shader_code(const char* path)
{
    std::vector<std::uint8_t> bytes;
    HRESULT result = vfs_read_entry(path, bytes);
    if (FAILED(result)) err_raise_code(result, path, "d3d_shader", SHADER_LINE_MISSING);
    // An empty file still gives one word, a version token the device rejects.
    std::vector<DWORD> code(std::max<std::size_t>(bytes.size() / 4, 1), 0);
    // Only whole words are copied: a 10-byte file gives two words from its first 8 bytes, and the
    // last 2 bytes are dropped.
    ByteReader(bytes).Read(code.data(), bytes.size() / 4 * sizeof(DWORD));
    return code;
}

void load_row(std::size_t row)
{
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "data\\vs_dx8\\%s.vso", shader_table().rows[row].name.c_str());
    g_shader_code[row] = read_shader_code(path);
    DWORD usage = g_vs_software ? D3DUSAGE_SOFTWAREPROCESSING : 0;
    // The code is bounded by its file, so a file without an end token is rejected, not overrun.
    const std::vector<DWORD>& code = g_shader_code[row];
    HRESULT result =
        g_d3d_device->CreateVertexShader(shader_table().rows[row].declaration->data(), code.data(),
                                         &g_shader_handles[row], usage, code.size() * sizeof(DWORD));
    if (FAILED(result)) {
        // The handle is reset before raising so the failed row reads as not loaded. Rows created
        // before it keep their handles, and shader_release_all deletes them.
        g_shader_handles[row] = 0;
        err_raise_code(result, path, "d3d_shader", SHADER_LINE_REJECTED);
    }
}

void set_constant(DWORD reg, const void* data, DWORD count = 1)
{
    g_d3d_device->SetVertexShaderConstant(reg, data, count);
}

void set_matrix_constant(DWORD reg, const D3DXMATRIX& transposed)
{
    set_constant(reg, &transposed, 4);
}

std::uint32_t pack_channel(float c)
{
    if (c <= 0.0f) return 0;
    if (c >= 1.0f) return 255;
    // Scales by 256 and floors, so 0.5 becomes 128 and any value below 1 stays at most 255; the
    // two ends clamp to 0 and 255.
    return static_cast<std::uint32_t>(std::floor(c * 256.0f));
}

// Active lights are packed in slot order: lane k of c8/c9 and registers c10+2k, c11+2k.
void set_point_light_constants()
{
    float params[2][4] = {};
    D3DXVECTOR4 lights[RENDERER_POINT_LIGHTS * 2];
    int count = 0;
    for (const PointLight& light : g_frame_effects.point_lights) {
        // A light with both parameters zero takes no lane. With slots 0 and 2 on, slot 2 packs
        // into lane 1 and registers c12-c13.
        if (light.params[0] == 0.0f && light.params[1] == 0.0f) continue;
        params[0][count] = light.params[0];
        params[1][count] = light.params[1];
        D3DXVECTOR3 view_position;
        // The position is moved into view space as a point, with translation included, and w is
        // set to 1.
        D3DXVec3TransformCoord(&view_position, &light.position, &g_camera_state.view);
        lights[2 * count] = D3DXVECTOR4(view_position.x, view_position.y, view_position.z, 1.0f);
        lights[2 * count + 1] = light.color;
        ++count;
    }
    g_active_point_lights = count;
    // With no active light nothing is uploaded and the old registers keep their values, but the
    // shader-choice calls then pick unlit rows.
    if (count == 0) return;
    set_constant(VSC_LIGHT_PARAMS, params, 2);
    // Four lights fill c10-c17, ending just before the ambient at c18.
    set_constant(VSC_POINT_LIGHTS, lights, static_cast<DWORD>(2 * count));
}

// Transformed by the inverse world into object space and normalised; w is kept.
D3DXVECTOR4 to_object_space(const D3DXVECTOR4& v, const D3DXMATRIX& inverse_world, float w)
{
    D3DXVECTOR3 in(v.x, v.y, v.z), out;
    // TransformNormal drops the translation, so only the inverse world's rotation and scale reach
    // the vector before it is normalised.
    D3DXVec3TransformNormal(&out, &in, &inverse_world);
    D3DXVec3Normalize(&out, &out);
    return D3DXVECTOR4(out.x, out.y, out.z, w);
}

void select_slot(int slot)
{
    d3d_set_vertex_shader_cached(shader_handle(slot));
}

// The cover texture goes to stage 1 with its constant; the word becomes combine mode 2 with
// the cover's stage-1 addressing.
std::uint32_t apply_cover(std::uint32_t word)
{
    const FrameEffects& fx = g_frame_effects;
    d3d_set_texture_cached(1, fx.cover_texture);
    const float cover[4] = {fx.cover_scroll[0], fx.cover_scroll[1], fx.cover_mode, fx.cover_w};
    set_constant(VSC_COVER, cover);
    // Bits 0x1 and 0x4 and both stage-1 addressing bits are cleared; then the cover's quad bits
    // and 2 are ORed in.
    constexpr std::uint32_t replaced = 0x1 | 0x4 | MAT_ADDRESS1_MIRROR | MAT_ADDRESS1_CLAMP;
    return (word & ~replaced) | fx.cover_quad_bits | 2;
}

} // namespace

const char* shader_name(int slot)
{
    return row_of(slot).name.c_str();
}

std::vector<std::string> shader_file_names()
{
    std::vector<std::string> names;
    // The first occurrence of a name wins, which keeps table order. Slot 73 repeats slot 2's name,
    // so the 221 rows give 220 names.
    for (int slot = 1; slot <= SHADER_COUNT; ++slot)
        if (std::find(names.begin(), names.end(), shader_name(slot)) == names.end())
            names.push_back(shader_name(slot));
    return names;
}

const DWORD* shader_declaration(int slot)
{
    return row_of(slot).declaration->data();
}

DWORD shader_handle(int slot)
{
    return g_shader_handles.at(static_cast<std::size_t>(slot - 1));
}

void shader_load_all()
{
    for (std::size_t row = 0; row < shader_table().rows.size(); ++row)
        load_row(row);
    // Runs after every row is created; one call clears c0 through c95.
    static const float zeros[VSC_REGISTER_COUNT][4] = {};
    set_constant(0, zeros, VSC_REGISTER_COUNT);
}

void shader_release_all()
{
    for (std::size_t row = 0; row < SHADER_COUNT; ++row) {
        // The device check lets this run after the device is gone; handles and code are still
        // cleared.
        if (g_shader_handles[row] != 0 && g_d3d_device)
            g_d3d_device->DeleteVertexShader(g_shader_handles[row]);
        g_shader_handles[row] = 0;
        g_shader_code[row] = {};
    }
}

void renderer_set_frame_constants()
{
    set_matrix_constant(VSC_PROJECTION, g_camera_state.proj_t);
    const float fog[4] = {g_fog_vs_constants[0], g_fog_vs_constants[1], 0.004f, 765.01f};
    set_constant(VSC_FOG, fog);
    const float common[4] = {0.0f, 0.5f, 1.0f, 2.0f};
    set_constant(VSC_COMMON, common);

    const D3DXVECTOR4& ambient = g_scene_lighting.ambient;
    // Each channel goes through pack_channel into 0x00RRGGBB, so ambient (1.0, 0.5, 0.0) gives
    // 0x00FF8000.
    g_ambient_packed = pack_channel(ambient.x) << 16 | pack_channel(ambient.y) << 8 | pack_channel(ambient.z);

    set_constant(VSC_LIGHT_COLORS, g_scene_lighting.light_colors, 2);
    set_constant(VSC_AMBIENT, &ambient);
    // Called last, so g_active_point_lights is current before any shader is chosen this frame.
    set_point_light_constants();
}

void renderer_set_world_constants(const D3DXMATRIX& world)
{
    D3DXMATRIX product, transposed;
    // Row-vector order with the world first; each product is transposed before upload, as the
    // registers expect.
    D3DXMatrixMultiply(&product, &world, &g_camera_state.view_proj);
    set_matrix_constant(VSC_WORLD_VIEW_PROJ, *D3DXMatrixTranspose(&transposed, &product));
    D3DXMatrixMultiply(&product, &world, &g_camera_state.view);
    set_matrix_constant(VSC_WORLD_VIEW, *D3DXMatrixTranspose(&transposed, &product));
    // The world matrix alone is uploaded only in cover mode; otherwise c36-c39 keep their earlier
    // values.
    if (g_frame_effects.cover_mode != 0.0f)
        set_matrix_constant(VSC_WORLD, *D3DXMatrixTranspose(&transposed, &world));
}

void renderer_set_light_constants(const D3DXMATRIX& world)
{
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &world);
    // The direction's w is forced to 1, while the up vector keeps its own w through the transform.
    D3DXVECTOR4 direction = to_object_space(g_scene_lighting.light_direction, inverse, 1.0f);
    set_constant(VSC_LIGHT_DIRECTION, &direction);
    D3DXVECTOR4 up = to_object_space(g_scene_lighting.up, inverse, g_scene_lighting.up.w);
    set_constant(VSC_UP, &up);
}

void renderer_set_light_constants_identity()
{
    D3DXMATRIX identity;
    // Only the direction is refreshed; c22 keeps the up vector that was last set.
    D3DXMatrixIdentity(&identity);
    D3DXVECTOR4 direction = to_object_space(g_scene_lighting.light_direction, identity, 1.0f);
    set_constant(VSC_LIGHT_DIRECTION, &direction);
}

void renderer_set_vs_constant23(float intensity)
{
    // Intensities above 1 drop by 0.65, so 1.0 stays 1.0 but 1.5 becomes 0.85, giving (0.178,
    // 0.092, 0.032, 0.425); 0 gives all zeros.
    float v = intensity > 1.0f ? intensity - 0.65f : intensity;
    const float glow[4] = {0.20980392f * v, 0.10784314f * v, 0.037254903f * v, 0.5f * v};
    set_constant(VSC_GLOW, glow);
}

void renderer_set_vs_constant23_uniform(float value)
{
    const float glow[4] = {value, value, value, value};
    set_constant(VSC_GLOW, glow);
}

std::uint32_t renderer_select_vertex_shader(std::uint32_t word)
{
    int n = g_active_point_lights;
    // The cases are checked in priority order: additive ignores lights and cover, then shadow,
    // then cover, then plain lit. With two lights, shadow gives slot 14 (b_dst1_s2) and cover
    // gives slot 6 (b_dst1_cover_l2).
    if (word & MAT_ADDITIVE) {
        select_slot(SHADER_SLOT_B_DST1);
    } else if (g_frame_effects.shadow_lighting) {
        select_slot(n == 0 ? SHADER_SLOT_B_DST1 : SHADER_SLOT_B_DST1_SHADOW + n);
    } else if (g_frame_effects.cover_mode != 0.0f) {
        select_slot(SHADER_SLOT_B_DST1_COVER + n);
        word = apply_cover(word);
    } else {
        select_slot(n == 0 ? SHADER_SLOT_B_DST1 : SHADER_SLOT_B_DST1_LIT + n);
    }
    return word;
}

void renderer_select_batch_shader(bool lit)
{
    // Unlit batches ignore the light count. A lit batch with three lights gives slot 20
    // (b_dt1_l3), or slot 24 (b_dt1_s3) with shadow lighting.
    int n = lit ? g_active_point_lights : 0;
    if (n == 0)
        select_slot(SHADER_SLOT_B_DT1);
    else
        select_slot((g_frame_effects.shadow_lighting ? SHADER_SLOT_B_DT1_SHADOW : SHADER_SLOT_B_DT1) + n);
}
