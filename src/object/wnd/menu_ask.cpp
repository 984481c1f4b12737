// The shop's confirmations: a box with an accept and a decline button and the cursor frame on the
// chosen one. The purchase toggles with a horizontal step, the blacksmith with a vertical one.
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include "game/g_pointer.h"

namespace {

constexpr D3DCOLOR k_white = 0xFFFFFFFF;

void place_cursor(MenuAsk& ask)
{
    // The frame is the chosen button grown by MENU_ASK_CURSOR_MARGIN on every side, so it must be
    // placed again whenever the choice changes.
    const SpriteRect& button = ask.buttons[ask.choice];
    sprite_rect_set(ask.cursor, button.x - MENU_ASK_CURSOR_MARGIN, button.y - MENU_ASK_CURSOR_MARGIN,
                    button.w + 2.0f * MENU_ASK_CURSOR_MARGIN, button.h + 2.0f * MENU_ASK_CURSOR_MARGIN);
}

} // namespace

void menu_ask_open(MenuAsk& ask, const MenuAskLayout& layout, float x, float y)
{
    menu_place(ask.box, x, y, layout.w, layout.h, layout.image);
    // The box takes the image's top-left w by h area, and the buttons sit side by side just below
    // it, with button i starting at u = i × button_w / image_w. With a 64-wide button on a
    // 256-wide image, button 1 spans u 0.25 to 0.5.
    menu_set_uv(ask.box, 0.0f, 0.0f, layout.w / layout.image_w, layout.h / layout.image_h);
    for (int i = 0; i < 2; ++i) {
        menu_place(ask.buttons[i], x + layout.button_dx[i], y + layout.button_dy[i], layout.button_w,
                   layout.button_h, layout.image);
        const float u0 = layout.button_w * static_cast<float>(i) / layout.image_w;
        const float v0 = layout.h / layout.image_h;
        menu_set_uv(ask.buttons[i], u0, v0, u0 + layout.button_w / layout.image_w,
                    v0 + layout.button_h / layout.image_h);
    }
    menu_place(ask.cursor, 0.0f, 0.0f, 1.0f, 1.0f, MENU_SHOP_CURSOR_IMAGE);
    // Every open starts on accept, which is also where hide leaves the choice.
    ask.choice = MENU_ASK_ACCEPT;
    place_cursor(ask);
    for (SpriteRect* rect : {&ask.box, &ask.buttons[0], &ask.buttons[1], &ask.cursor})
        menu_fade(*rect, k_white, 0.0f, false);
}

void menu_ask_hide(MenuAsk& ask)
{
    for (SpriteRect* rect : {&ask.box, &ask.buttons[0], &ask.buttons[1], &ask.cursor})
        sprite_rect_init(*rect);
    ask.choice = MENU_ASK_ACCEPT;
}

MenuAskResult menu_ask_update(MenuAsk& ask, const MenuAskLayout& layout, const InputRecord& input)
{
    // Cancel is tested before any step or click, so it wins in a tick that has both.
    if (input.pressed & INPUT_CANCEL) {
        menu_sound(MENU_SOUND_CANCEL);
        return MENU_ASK_CANCELLED;
    }
    std::int32_t choice = ask.choice;
    // A step toggles between the two buttons with choice ^ 1, and a moved pointer over a button
    // then overrides the step.
    if ((layout.vertical ? input.step_y : input.step_x) != 0) choice ^= 1;
    if (g_pointer_moved)
        for (std::int32_t i = 0; i < 2; ++i)
            if (menu_pointer_in(ask.buttons[i], input)) choice = i;
    if (choice != ask.choice) {
        ask.choice = choice;
        place_cursor(ask);
        menu_sound(MENU_SOUND_CURSOR);
    }
    // Decide, or a click on the chosen button, ends the wait. Accept returns without a sound here,
    // while decline plays the decide sound.
    if (!(input.pressed & INPUT_DECIDE) && !menu_clicked_on(ask.buttons[ask.choice], input))
        return MENU_ASK_WAITING;
    if (ask.choice == MENU_ASK_ACCEPT) return MENU_ASK_ACCEPTED;
    menu_sound(MENU_SOUND_DECIDE);
    return MENU_ASK_DECLINED;
}

void menu_ask_draw(MenuAsk& ask)
{
    for (SpriteRect* rect : {&ask.box, &ask.buttons[0], &ask.buttons[1], &ask.cursor})
        sprite_rect_draw(*rect);
}

SpriteRect menu_ask_button_rect(const MenuAsk& ask)
{
    return ask.buttons[ask.choice];
}
