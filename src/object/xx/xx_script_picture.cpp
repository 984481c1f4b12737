/*
 * Shows named pictures as screen-space HUD quads that can slide, fade in and out, be tinted per
 * corner and be layered. A picture's name becomes a data\\image path: the file name picks the
 * texture format, and the full path picks whether the resource manager keeps the texture cached.
 * goxx_init_picture loads the texture into the object's Picture area, and the setters then change
 * that state. goxx_update_picture advances slide and fade and queues goxx_draw_picture on draw
 * frames, and goxx_release_picture returns the texture. goxx_picture_close starts a fade-out that
 * ends in the object's kill.
 */
#include "core/text.h"
#include "core/timer.h"
#include "game/g_overlay.h"
#include "game/g_region.h"
#include "game/g_tick.h"
#include "gfx/g_gfx.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer.h"
#include "scenegraph/resrc_mgr.h"
#include "scenegraph/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Pictures of other formats than A1R5G5B5, which every other name loads as.
constexpr const char* k_r5g6b5_names[] = {"v_110.dds", "v_111.dds", "v_500.dds"};
constexpr const char* k_a4r4g4b4_names[] = {
    "v_100.dds", "v_101.dds", "v_120.dds", "v_200.dds", "v_201.dds", "v_202.dds", "v_203.dds", "v_204.dds",
    "v_205.dds", "v_300.dds", "v_301.dds", "v_302.dds", "v_303.dds", "v_304.dds", "v_305.dds", "v_306.dds",
    "v_307.dds", "v_308.dds", "v_309.dds", "v_310.dds", "v_400.dds", "v_401.dds", "v_402.dds", "v_403.dds",
    "v_404.dds", "v_405.dds", "v_406.dds", "v_407.dds", "v_408.dds", "fin.dds",
};

// The event pictures that scenes show again and again are freed with their last picture; every
// other picture stays cached until the scene's purge.
constexpr const char* k_released_paths[] = {
    "data\\image\\v200.dds", "data\\image\\v201.dds", "data\\image\\v202.dds", "data\\image\\v203.dds",
    "data\\image\\v204.dds", "data\\image\\v205.dds", "data\\image\\v206.dds", "data\\image\\v207.dds",
};

constexpr float k_fade_rate = 0.02f;
constexpr std::uint32_t k_layer_mask = 0xFFFFFF;
constexpr D3DCOLOR k_white = 0xFFFFFFFF;
constexpr std::uint32_t k_mip_levels = 1;
constexpr float k_slide_at_once = 1.0f;

// True when any entry matches the name by sys_names_equal.
template <std::size_t N> bool listed(const char* const (&names)[N], const char* name)
{
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* n) { return sys_names_equal(n, name); });
}

std::uint8_t keep_mode(const char* path)
{
    // Listed paths get mode 0 instead of RESRC_KEEP_CACHED; the name v200 builds
    // data\\image\\v200.dds and so matches.
    return listed(k_released_paths, path) ? 0 : RESRC_KEEP_CACHED;
}

void slide(Picture& picture)
{
    // A slide_speed of zero means no slide is under way, which leaves the position to the setters.
    if (picture.slide_speed == 0.0f) return;
    float f = 1.0f;
    // Once the fraction reaches 1, the picture lands exactly on the target and the slide ends.
    if (picture.slide_fraction >= 1.0f) {
        picture.slide_speed = picture.slide_fraction = 0.0f;
    } else {
        // The position uses the fraction from before this step: with 4 ticks and a frame step of
        // 1, updates use 0, 0.25, 0.5 and 0.75, and the fifth lands on the target.
        f = picture.linear ? picture.slide_fraction : math_smooth01(picture.slide_fraction);
        picture.slide_fraction += picture.slide_speed * g_frame_step;
    }
    picture.params.x = std::lerp(picture.slide_start.x, picture.slide_target.x, f);
    picture.params.y = std::lerp(picture.slide_start.y, picture.slide_target.y, f);
}

// False once a closing picture has faded out.
bool fade(Picture& picture)
{
    // With fade_speed 1 and a frame step of 1, alpha moves 0.02 a frame, so it takes 50 frames
    // from 0 to 1.
    const float step = picture.fade_speed * k_fade_rate * g_frame_step;
    if (picture.closing) {
        picture.alpha -= step;
        return picture.alpha > 0.0f;
    }
    // Opening pictures stop at full alpha; closing ones are not clamped and end at or below zero.
    picture.alpha = std::min(picture.alpha + step, 1.0f);
    return true;
}

D3DCOLOR faded(D3DCOLOR colour, float alpha)
{
    // Only the top (alpha) byte of the ARGB colour is scaled, and RGB pass through; 0xFF times 0.5
    // gives 127.5, truncated to 0x7F.
    const float a = std::clamp(static_cast<float>(colour >> 24) * alpha, 0.0f, 255.0f);
    return static_cast<D3DCOLOR>(a) << 24 | (colour & 0xFFFFFF);
}

} // namespace

D3DFORMAT goxx_picture_kind(const char* path)
{
    // Only the file name part is compared, so the folder does not matter.
    const char* name = path_file_name(path);
    if (listed(k_r5g6b5_names, name)) return D3DFMT_R5G6B5;
    if (listed(k_a4r4g4b4_names, name)) return D3DFMT_A4R4G4B4;
    return D3DFMT_A1R5G5B5;
}

void goxx_picture_path(char (&path)[PICTURE_PATH_SIZE], const char* name)
{
    char bounded[PICTURE_NAME_SIZE];
    // The name is cut to PICTURE_NAME_SIZE first, and snprintf truncates the whole path to the
    // output array if it is still too long.
    sys_copy_string(bounded, name, sizeof bounded);
    std::snprintf(path, sizeof path, "data\\image\\%s.dds", bounded);
}

IDirect3DTexture8* goxx_load_picture(const char* path, TextureInfo& info)
{
    // One mip level, with the format and keep mode both read from the path.
    return tex_load_by_name(path, k_mip_levels, goxx_picture_kind(path), keep_mode(path), &info);
}

void goxx_init_picture(const PictureParams& params, GoXx& object)
{
    goxx_set_subtype(object, GOXX_PICTURE);
    Picture& picture = object.area<Picture>();
    picture.params.x = params.x;
    picture.params.y = params.y;
    sys_copy_string(picture.params.name, params.name, sizeof picture.params.name);
    // Full fade speed and white corners are the defaults until the setters change them.
    picture.fade_speed = 1.0f;
    std::fill(std::begin(picture.colours), std::end(picture.colours), k_white);
    char path[PICTURE_PATH_SIZE];
    goxx_picture_path(path, picture.params.name);
    TextureInfo info{};
    picture.texture = goxx_load_picture(path, info);
    // On a failed load the size is left as it was; goxx_draw_picture draws nothing without a
    // texture.
    if (!picture.texture) return;
    picture.width = info.width;
    picture.height = info.height;
}

GoXx* goxx_find_picture(const char* name)
{
    if (!name) return nullptr;
    // Bounding the query the way names are stored lets a long name still match its stored,
    // shortened form.
    char bounded[PICTURE_NAME_SIZE];
    sys_copy_string(bounded, name, sizeof bounded);
    GoXx* found = nullptr;
    // The first live picture with a matching name wins; objects flagged dead are skipped.
    goxx_for_each_live(GOXX_PICTURE, [&](GoXx& object) {
        if (!found && !(object.flags & GO_FLAG_DEAD) &&
            sys_names_equal(object.area<Picture>().params.name, bounded))
            found = &object;
    });
    return found;
}

void goxx_picture_close(GoXx& object)
{
    object.area<Picture>().closing = 1;
}

void goxx_picture_slide(GoXx& object, float x, float y, std::int32_t ticks, const std::int32_t (&motion)[2])
{
    Picture& picture = object.area<Picture>();
    // The slide starts from wherever the picture is now, even in the middle of another slide.
    picture.slide_start = D3DXVECTOR2(picture.params.x, picture.params.y);
    picture.slide_target = D3DXVECTOR2(x, y);
    picture.slide_fraction = 0.0f;
    // Zero or negative ticks take k_slide_at_once: the first update uses the start, and the next
    // one (with a frame step of at least 1) lands on the target.
    picture.slide_speed = ticks > 0 ? 1.0f / static_cast<float>(ticks) : k_slide_at_once;
    picture.motion[0] = motion[0];
    picture.motion[1] = motion[1];
    // A nonzero first motion value moves at constant speed; zero eases through math_smooth01.
    picture.linear = picture.motion[0] != 0 ? 1 : 0;
}

void goxx_picture_set_colours(GoXx& object, const D3DCOLOR (&colours)[4])
{
    // Corners go in quad order: 0 top left, 1 bottom left, 2 top right, 3 bottom right.
    std::copy(std::begin(colours), std::end(colours), object.area<Picture>().colours);
}

void goxx_picture_set_layer(GoXx& object, std::uint32_t layer)
{
    object.area<Picture>().layer = layer;
}

void goxx_picture_set_fade(GoXx& object, float speed)
{
    object.area<Picture>().fade_speed = speed;
}

void goxx_update_picture(GoXx& object)
{
    Picture& picture = object.area<Picture>();
    // While paused, the picture neither moves nor fades but is still queued for drawing.
    if (!g_paused) {
        slide(picture);
        // A picture that has faded out is killed before queueing, so it draws no extra frame.
        if (!fade(picture)) {
            go_kill(object);
            return;
        }
    }
    // Only the low 24 bits of the layer are used, below the PICTURE_LAYER_BASE bits.
    if (g_draw_frame)
        hud_queue_layer(PICTURE_LAYER_BASE | (picture.layer & k_layer_mask), goxx_draw_picture, &object);
}

void goxx_draw_picture(RenderQueueItem*, void* object)
{
    const Picture& picture = static_cast<GoXx*>(object)->area<Picture>();
    if (!picture.texture) return;
    gfx_set_common_vs_constants();
    // params.x is the left edge and params.y the bottom edge, each moved by half a pixel; the quad
    // extends width toward larger x and height toward smaller y.
    const float left = picture.params.x - 0.5f, bottom = picture.params.y - 0.5f;
    const float right = left + static_cast<float>(picture.width);
    const float top = bottom - static_cast<float>(picture.height);
    // The fade alpha scales each corner colour's own alpha.
    const float a = picture.alpha;
    ScreenVertex quad[4] = {
        {left, top, 0.0f, 1.0f, faded(picture.colours[0], a), 0.0f, 0.0f},
        {left, bottom, 0.0f, 1.0f, faded(picture.colours[1], a), 0.0f, 1.0f},
        {right, top, 0.0f, 1.0f, faded(picture.colours[2], a), 1.0f, 0.0f},
        {right, bottom, 0.0f, 1.0f, faded(picture.colours[3], a), 1.0f, 1.0f},
    };
    renderer_scale_2d(quad, sizeof(ScreenVertex), 4);
    hud_draw_screen_quad(quad, picture.texture, PICTURE_MATERIAL);
}

void goxx_release_picture(GoXx& object)
{
    Picture& picture = object.area<Picture>();
    if (!picture.texture) return;
    ResrcMgr::Release(RESRC_POOL_TEXTURE, picture.texture);
    // Cleared so that a second release, or a draw after release, does nothing.
    picture.texture = nullptr;
}
