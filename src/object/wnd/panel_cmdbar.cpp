// The camp menu's command bar: five icons slide in from above the screen, the cursor picks one,
// and the bar collapses onto the chosen icon at the left while its screen opens. The save screen
// and the title's screens show only their own fixed icon.
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/wnd_local.h"

#include "game/g_pointer.h"

#include <iterator>

namespace {

// A command's resting place on the bar, its image index in g_menu_images, and the page that
// choosing it opens.
struct Command {
    float x, y;
    int image;
    std::int32_t start_page;
};
// The first five entries sit 96 apart, the icon width, from x 80 to x 464. The last three share
// the leftmost place and open page 0.
constexpr Command k_commands[MENU_COMMANDS] = {{80, 0, 1, 1},   {176, 0, 2, 2},   {272, 0, 3, 6},
                                               {368, 0, 6, 11}, {464, 0, 25, 18}, {80, 0, 4, 0},
                                               {80, 0, 5, 0},   {80, 0, 24, 0}};

// The screens that open on a fixed command instead of the bar.
struct FixedScreen {
    std::int32_t page;
    std::int32_t command;
};
// An opening whose start page is listed here shows only that command's icon. For example, start
// page 4 gives the save icon.
constexpr FixedScreen k_fixed_screens[] = {
    {4, MENU_CMD_SAVE}, {8, MENU_CMD_TITLE_LOAD}, {17, MENU_CMD_TITLE_OPTIONS}};

constexpr std::int32_t k_bar_page = 0;
constexpr float k_icon_w = 96.0f, k_icon_h = 32.0f;
// The negative icon height puts an icon fully above the screen, which is where place_icon starts
// every icon.
constexpr float k_icon_hidden_y = -32.0f;
constexpr float k_icon_u1 = 0.75f, k_icon_v1 = 0.5f;
constexpr float k_slide_speed = 16.0f;
constexpr int k_image_background = 0;
constexpr int k_image_cursor = 8;
constexpr D3DCOLOR k_clear_white = 0x00FFFFFF;
// The glow has no alpha bits; it is used only as a second colour.
constexpr D3DCOLOR k_glow = 0x808080;
constexpr float k_choose_fade_speed = 24.0f;
constexpr float k_leave_fade_speed = 32.0f;

enum State : std::int32_t {
    STATE_SLIDE_IN,
    STATE_SETTLE,
    STATE_CHOOSE,
    STATE_COLLAPSE,
    STATE_WAIT_RETURN,
    STATE_FADE_OUT,
    STATE_RESTART,
};

// All the bar's state lives in one global, so it persists between ticks. Static init and init are
// the only places that reset it.
struct CommandBar {
    SpriteRect background;
    SpriteRect icons[MENU_COMMANDS];
    SpriteRect cursor;
    SpriteRect highlight;
    std::int32_t state = STATE_SLIDE_IN;
    std::int32_t chosen = -1;
    std::int32_t fixed_command = -1; // this opening's fixed icon, -1 in the camp menu
};
CommandBar g_bar;

// The image is a separate parameter so the cursor can take a command's position but use the cursor
// image.
void place_icon(SpriteRect& rect, const Command& command, int image)
{
    sprite_rect_set(rect, command.x, k_icon_hidden_y, k_icon_w, k_icon_h);
    rect.u1 = k_icon_u1;
    rect.v1 = k_icon_v1;
    rect.texture = g_menu_images[image];
    rect.material = MENU_MAT_SPRITE;
}

// This only sets the target; the sprite moves there later, inside sprite_rect_animate.
void slide_to(SpriteRect& rect, float x, float y, float speed)
{
    rect.target_x = x;
    rect.target_y = y;
    rect.move_speed = speed;
}

void slide_home(SpriteRect& rect, std::int32_t command)
{
    slide_to(rect, k_commands[command].x, k_commands[command].y, k_slide_speed);
}

// This uses |= rather than || so that every rectangle is stepped each tick; short-circuiting would
// freeze the rectangles after the first one that is still moving.
bool animate_all()
{
    bool moving = sprite_rect_animate(g_bar.background);
    for (SpriteRect& icon : g_bar.icons)
        moving |= sprite_rect_animate(icon);
    moving |= sprite_rect_animate(g_bar.cursor);
    moving |= sprite_rect_animate(g_bar.highlight);
    return moving;
}

// Cancel closes the whole menu, not just the bar.
bool cancelled(std::int32_t& page, const InputRecord& input)
{
    if (!(input.pressed & INPUT_CANCEL)) return false;
    page = MENU_PAGE_CLOSE;
    menu_sound(MENU_SOUND_CANCEL);
    return true;
}

// Steps again and again until it lands on a choosable command, so the fixed icons at the end of
// the table are never selected. A step of 0 returns at once without moving.
std::int32_t stepped_command(std::int32_t command, std::int32_t step)
{
    if (step == 0) return command;
    do
        command = menu_wrap(command, step, MENU_COMMANDS);
    while (command >= MENU_CHOOSABLE_COMMANDS);
    return command;
}

// Only a pointer that moved this tick can take over the selection; a pointer resting on an icon
// does not override a keyboard step.
std::int32_t hovered_command(std::int32_t command, const InputRecord& input)
{
    if (!g_pointer_moved) return command;
    for (std::int32_t i = 0; i < MENU_CHOOSABLE_COMMANDS; ++i)
        if (menu_pointer_in(g_bar.icons[i], input)) return i;
    return command;
}

// Collapses every choosable icon to the leftmost place, opens the command's page, and brings up
// the highlight over the chosen icon.
void choose(std::int32_t& page)
{
    const std::int32_t command = g_menu_cmd;
    g_bar.state = STATE_COLLAPSE;
    menu_sound(MENU_SOUND_DECIDE);
    // The choice is remembered in g_menu_last_cmd, so the next init puts the cursor back on it.
    g_bar.chosen = g_menu_last_cmd = command;
    SpriteRect& highlight = g_bar.highlight;
    place_icon(highlight, k_commands[command], k_commands[command].image);
    sprite_rect_set(highlight, k_commands[command].x, k_commands[command].y, k_icon_w, k_icon_h);
    highlight.color = k_clear_white;
    highlight.second_color = 0;
    highlight.target_color = 0xFFFFFFFF;
    highlight.target_second_color = k_glow;
    highlight.color_speed = k_choose_fade_speed;
    SpriteRect& cursor = g_bar.cursor;
    cursor.pulse.on = 0;
    cursor.target_color = k_clear_white;
    cursor.target_second_color = 0;
    cursor.color_speed = k_choose_fade_speed;
    const float left = k_commands[0].x, top = k_commands[0].y;
    for (std::int32_t i = 0; i < MENU_CHOOSABLE_COMMANDS; ++i)
        slide_to(g_bar.icons[i], left, top, k_slide_speed * static_cast<float>(i + 1));
    // The highlight and cursor use the chosen icon's speed, so they travel together with it.
    const float speed = k_slide_speed * static_cast<float>(command + 1);
    slide_to(highlight, left, top, speed);
    slide_to(cursor, left, top, speed);
    page = k_commands[command].start_page;
}

void run_choosing(std::int32_t& page, const InputRecord& input)
{
    if (cancelled(page, input)) return;
    std::int32_t command = stepped_command(g_menu_cmd, input.step_x);
    // The pointer is checked after the key step, so a moving pointer wins when both happen on the
    // same tick.
    command = hovered_command(command, input);
    if (command != g_menu_cmd) {
        g_menu_cmd = command;
        menu_sound(MENU_SOUND_CURSOR);
        slide_home(g_bar.cursor, command);
    }
    // The click is tested against the icon after any change of command, so it is the icon now
    // under the cursor.
    const bool clicked = menu_clicked_on(g_bar.icons[g_menu_cmd], input);
    if ((input.pressed & INPUT_DECIDE) || clicked) choose(page);
}

// On the bar page, all choosable icons and the cursor slide down. On a fixed screen, only that
// icon slides. On any other page nothing moves and the state stays in slide-in.
void slide_in(std::int32_t page)
{
    if (page == k_bar_page) {
        for (std::int32_t i = 0; i < MENU_CHOOSABLE_COMMANDS; ++i)
            slide_home(g_bar.icons[i], i);
        slide_home(g_bar.cursor, g_menu_cmd);
        g_bar.state = STATE_SETTLE;
    } else if (g_bar.fixed_command >= 0) {
        g_menu_cmd = g_bar.fixed_command;
        slide_home(g_bar.icons[g_menu_cmd], g_menu_cmd);
        g_bar.state = STATE_SETTLE;
    }
}

// Cancel works even while the icons are still sliding. The next state waits until everything has
// stopped.
void settle(std::int32_t& page, const InputRecord& input, bool moving)
{
    if (cancelled(page, input) || moving) return;
    if (page != k_bar_page) {
        g_bar.state = STATE_WAIT_RETURN;
        return;
    }
    g_bar.state = STATE_CHOOSE;
    menu_start_pulse(g_bar.cursor);
}

// Rebuilds the bar in camp mode on the bar page, which also clears the fixed command because page
// 0 is not a fixed screen.
void restart()
{
    menu_cmdbar_init({MAIN2_MODE_CAMP, k_bar_page});
}

} // namespace

void menu_cmdbar_static_init()
{
    g_bar = CommandBar{};
    // The first opening after static init puts the cursor on equipment.
    g_menu_cmd = g_menu_last_cmd = MENU_CMD_EQUIP;
}

void menu_cmdbar_init(const MenuOpening& opening)
{
    // The cursor returns to the command chosen last time.
    g_menu_cmd = g_menu_last_cmd;
    sprite_rect_init(g_bar.background);
    sprite_rect_set(g_bar.background, 0.0f, 0.0f, 640.0f, 480.0f);
    g_bar.background.texture = g_menu_images[k_image_background];
    g_bar.background.material = MENU_MAT_OPAQUE;
    for (std::int32_t i = 0; i < MENU_COMMANDS; ++i) {
        sprite_rect_init(g_bar.icons[i]);
        place_icon(g_bar.icons[i], k_commands[i], k_commands[i].image);
    }
    sprite_rect_init(g_bar.cursor);
    // The cursor starts above the screen at the remembered command's column and slides down in
    // slide-in.
    place_icon(g_bar.cursor, k_commands[g_menu_cmd], k_image_cursor);
    sprite_rect_init(g_bar.highlight); // its image was the last window's

    g_bar.state = STATE_SLIDE_IN;
    g_bar.chosen = -1;
    g_bar.fixed_command = -1;
    // When several entries share a page, the last match wins; when none matches, the bar stays in
    // camp mode with -1.
    for (const FixedScreen& screen : k_fixed_screens)
        if (screen.page == opening.start_page) g_bar.fixed_command = screen.command;
}

void menu_cmdbar_update(std::int32_t& page, InputRecord input)
{
    // While another screen owns the page, the bar gets no input, except during settle so that
    // cancel still closes the menu.
    if (page != k_bar_page && g_bar.state != STATE_SETTLE) input = {};
    // Animation runs before the state switch, so every state sees this tick's moving flag.
    const bool moving = animate_all();
    switch (g_bar.state) {
    case STATE_SLIDE_IN:
        slide_in(page);
        break;
    case STATE_SETTLE:
        settle(page, input, moving);
        break;
    case STATE_CHOOSE:
        run_choosing(page, input);
        break;
    case STATE_COLLAPSE:
        // Once the collapse stops, the highlight's glow fades out but the highlight itself stays
        // lit over the chosen icon.
        if (moving) break;
        g_bar.state = STATE_WAIT_RETURN;
        g_bar.highlight.target_second_color = 0;
        g_bar.highlight.color_speed = k_choose_fade_speed;
        break;
    case STATE_WAIT_RETURN:
        // Waits for the opened screen to set the page back to the bar page.
        if (page == k_bar_page) g_bar.state = STATE_FADE_OUT;
        break;
    case STATE_FADE_OUT:
        g_bar.highlight.target_color = k_clear_white;
        g_bar.highlight.target_second_color = 0;
        g_bar.highlight.color_speed = k_leave_fade_speed;
        g_bar.state = STATE_RESTART;
        break;
    case STATE_RESTART:
        // The bar starts over only once the highlight fade and every other movement have finished.
        if (!moving) restart();
        break;
    default:
        break;
    }
}

void menu_cmdbar_draw()
{
    sprite_rect_draw(g_bar.background);
    for (std::int32_t i = 0; i < MENU_COMMANDS; ++i)
        if (i != g_menu_cmd) sprite_rect_draw(g_bar.icons[i]);
    // The current command's icon is drawn after the others, so it stays on top when the collapsed
    // icons overlap at the left.
    sprite_rect_draw(g_bar.icons[g_menu_cmd]);
    sprite_rect_draw(g_bar.cursor);
    sprite_rect_draw(g_bar.highlight);
}

SpriteRect menu_cmdbar_focus(std::int32_t)
{
    // Returns the cursor's target rather than its current place, so focus points where the cursor
    // is heading.
    return menu_target_rect(g_bar.cursor);
}
