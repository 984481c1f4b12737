/*
 * Helpers that the menu pages share: loading and releasing a picture, setting a rectangle to glide
 * onto another, testing for cancel, decide and pointer hover, and fading or animating a group of
 * rectangles. A failed picture load raises an error that carries the caller's source and line
 * instead of returning null.
 */
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include "core/errors.h"
#include "game/g_pointer.h"
#include "scenegraph/resrc_mgr.h"
#include "scenegraph/texture.h"

namespace {

constexpr std::uint32_t k_mip_levels = 1;
constexpr float k_glide_speed = 16.0f;

} // namespace

IDirect3DTexture8* menu_load_picture(const char* name, D3DFORMAT format, const char* source, unsigned line)
{
    IDirect3DTexture8* texture = tex_load_by_name(name, k_mip_levels, format, 0, nullptr);
    if (!texture) err_raise_code(E_FAIL, name, source, line);
    return texture;
}

void menu_release_picture(IDirect3DTexture8*& texture)
{
    if (texture) ResrcMgr::Release(RESRC_POOL_TEXTURE, texture);
    texture = nullptr;
}

void menu_glide_to(SpriteRect& rect, const SpriteRect& onto)
{
    rect.target_x = onto.x;
    rect.target_y = onto.y;
    rect.move_speed = k_glide_speed;
}

bool menu_cancelled(std::int32_t& page, const InputRecord& input, std::int32_t back)
{
    if (!(input.pressed & INPUT_CANCEL)) return false;
    menu_sound(MENU_SOUND_CANCEL);
    page = back;
    return true;
}

bool menu_decided(const SpriteRect& chosen, const InputRecord& input)
{
    return (input.pressed & INPUT_DECIDE) || menu_clicked_on(chosen, input);
}

std::int32_t menu_hovered(std::span<const SpriteRect> rects, std::int32_t current, const InputRecord& input)
{
    // Hover changes nothing unless the pointer moved this tick; when it did, the first rectangle
    // under it wins, in span order.
    if (!g_pointer_moved) return current;
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (menu_pointer_in(rects[i], input)) return static_cast<std::int32_t>(i);
    return current;
}

void menu_fade_all(std::span<SpriteRect> rects, D3DCOLOR colour, float speed)
{
    for (SpriteRect& rect : rects)
        menu_fade(rect, colour, speed, true);
}

bool menu_animate_all(std::span<SpriteRect> rects)
{
    bool moving = false;
    // The |= calls sprite_rect_animate on every rectangle, where a short-circuiting || would skip
    // the rest once one had moved.
    for (SpriteRect& rect : rects)
        moving |= sprite_rect_animate(rect);
    return moving;
}
