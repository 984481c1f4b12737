// The shops and the blacksmith.
#pragma once

#include "object/go_base.h"
#include "scenegraph/renderer_queue.h"

#include <cstdint>

class IDirect3DTexture8;

enum ShopKind : std::int32_t {
    SHOP_KIND_FIRST = 0, // 0-3: the four shops
    SHOP_KIND_BLACKSMITH = 4,
};
constexpr std::int32_t SHOP_KINDS = 5;
constexpr std::int32_t SHOP_MUSIC = 5;

class GoWndShop2 : public GoBase {
public:
    GoWndShop2() : GoBase(go_next_object_id(GO_CLASS_WNDSHOP2), GO_CLASS_WNDSHOP2) {}

    // Opens the kind's shop on its start page, the blacksmith's upgrades or else the buy list,
    // with the shop's music, the shop's image set and the kind's pictures. Throws RuntimeError
    // when an image, the text surface or a picture cannot be made, or the music is not listed.
    void Open(std::int32_t kind);
    // As the camp menu's: a close request kills it; on whole ticks the panels run, and while the
    // shop stays open the status is recomputed and the input taken from the world.
    void Update() override;
    // The shop's panels on the camp menu's frame. False once the shop closed this tick: the
    // shop bit is cleared and it dies.
    bool RunPanels();
    // The row-13 callback; `user` is the window.
    static void Draw(RenderQueueItem* item, void* user);

    std::uint8_t close_request = 0;
    std::int32_t kind = SHOP_KIND_FIRST;
    std::int32_t saved_pointer_x = 0; // put back when the window ends
    std::int32_t saved_pointer_y = 0;
    std::int32_t page = 0;
    std::int32_t tick_count = 0; // whole ticks since opening, up to MENU_DEAF_TICKS
    IDirect3DTexture8* background = nullptr;
    IDirect3DTexture8* keeper = nullptr; // loaded with the shop, never drawn

protected:
    // The scene's music again, the pointer put back, the images given back when it holds them,
    // and the panels' and its own pictures released.
    ~GoWndShop2() override;
};
