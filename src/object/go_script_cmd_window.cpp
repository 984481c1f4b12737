#include "object/go_script_cmd_window.h"

#include "core/errors.h"
#include "core/text.h"
#include "game/g_rules.h"
#include "game/g_save.h"
#include "game/g_scene.h"
#include "game/g_scn_data.h"
#include "game/g_sound.h"
#include "lowlv/input/input_state.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddialog.h"
#include "object/wnd/go_wndmain2.h"
#include "object/wnd/go_wndtext.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr const char* k_source = "go_script_cmd_window";

constexpr std::int32_t k_speaker_casts = 165; // a speaker without an actor names a cast 1-165
constexpr std::int32_t k_face_set_offset = 86;
constexpr std::int32_t k_face_set_last = 59;
// The casts whose faces lie apart from the rest.
struct FaceSetCase {
    std::int32_t cast;
    std::int32_t face_set;
};
constexpr FaceSetCase k_face_set_cases[] = {{74, 50}, {80, 56}, {82, 58}};

constexpr std::int32_t k_choice_fixed_words = 3; // x, y, the title; then pairs of text and label
const D3DXVECTOR2 k_dialog_open_at(320.0f, 176.0f);
constexpr const char* k_dialog_open_title = "\\p";
constexpr float k_screen_centre_x = 320.0f;
constexpr float k_screen_height = 480.0f;

constexpr std::uint32_t k_wait_keys = INPUT_DECIDE | INPUT_CLICK;
constexpr std::int32_t k_quiet_local = 15; // -99 there: the wait without a window makes no sound
constexpr std::int32_t k_quiet_value = -99;
constexpr std::int32_t k_sound_decide = 0;
constexpr std::int32_t k_sound_level = 1024;

// A text the window could not take stops the game, naming the script.
void check_text(const GoScript& script, HRESULT hr)
{
    if (SUCCEEDED(hr)) return;
    char detail[ERR_DETAIL_SIZE];
    std::snprintf(detail, sizeof detail, "Text with a byte of no character (script %s)", script.name);
    err_raise_code(hr, detail, k_source, __LINE__);
}

// ---- Opening ---------------------------------------------------------------------------------------
// The one message window, taken again when it lives (and no longer let go), else made with its
// surface; null when its slot is still held by a dying one.
GoWndText* take_message_window()
{
    for (std::int32_t i = 0; i < g_pool_wndtext.count; ++i) {
        auto* window = static_cast<GoWndText*>(g_pool_wndtext.active[i]);
        if (window->flags & GO_FLAG_DEAD) continue;
        window->close_request = 0;
        return window;
    }
    GoWndText* window = obj_create<GoWndText>(g_pool_wndtext);
    if (!window) return nullptr;
    try {
        window->CreateSurface();
    } catch (...) {
        window->DeletingDestructor();
        throw;
    }
    return window;
}

// A window of the other kind (for a dialog: any window) is let go; the one awaited is reused or
// made, and the script holds a lock while it waits. Null when none can be had: then nothing is
// awaited and no lock is taken.
GoBase* open_window(GoScript& script, std::uint8_t class_code)
{
    GoBase* window = script.AwaitedWindow();
    if (window && (class_code == GO_CLASS_WNDDIALOG || window->GetClassCode() != class_code)) {
        script.ReleaseWindow();
        window = nullptr;
    }
    if (!window) {
        window = class_code == GO_CLASS_WNDTEXT ? static_cast<GoBase*>(take_message_window())
                                                : obj_create<GoWndDialog>(g_pool_wnddialog);
        if (!window) return nullptr;
        script.awaited_window = ObjHandle<GoBase>(window);
    }
    if (script.event_lock == EVENT_LOCK_NONE) script.BeginEvent(EVENT_LOCK_EVENT);
    script.window_started = 0;
    return window;
}

GoWndDialog* open_dialog(GoScript& script)
{
    return static_cast<GoWndDialog*>(open_window(script, GO_CLASS_WNDDIALOG));
}

GoWndDialog* awaited_dialog(GoScript& script)
{
    GoBase* window = script.AwaitedWindow();
    return window && window->GetClassCode() == GO_CLASS_WNDDIALOG ? static_cast<GoWndDialog*>(window)
                                                                  : nullptr;
}

// Casts 74, 80 and 82 have faces of their own; the others from 86 on take theirs in order, and
// every other cast has none.
std::int32_t face_set_of(std::int32_t cast)
{
    for (const FaceSetCase& c : k_face_set_cases)
        if (c.cast == cast) return c.face_set;
    const std::int32_t set = cast - k_face_set_offset;
    return set < 0 || set > k_face_set_last ? -1 : set;
}

// ---- Windows ----------------------------------------------------------------------------------------
// A speaker is an actor's key, else a cast 1-165; another speaker sets no page and leaves the
// window open. Without a name operand the cast's display name is the name.
ScriptFlow cmd_message(ScriptCall& call)
{
    auto* window = static_cast<GoWndText*>(open_window(call.script, GO_CLASS_WNDTEXT));
    if (!window) return SCRIPT_NEXT;
    const std::int32_t speaker = call.arg(0), face = call.arg(1);
    const char* name = call.text(2);
    char cast_name[sizeof CastInfo::display_name];
    if (speaker == 0) {
        window->face_set = window->face_index = -1;
    } else {
        const GoActor* actor = scene_find_actor(speaker);
        const std::int32_t cast = actor ? actor->cast : speaker;
        if (!actor && (cast < 1 || cast > k_speaker_casts)) return SCRIPT_NEXT;
        if (!name) {
            sys_copy_string(cast_name, scn_data_cast(cast).display_name, sizeof cast_name);
            name = cast_name;
        }
        window->face_set = face == -1 ? -1 : face_set_of(cast);
        window->face_index = face;
    }
    check_text(call.script, window->SetText(call.text(3), name));
    return SCRIPT_NEXT;
}

// The integer position, the title, then (count - 3) / 2 pairs of a text and a script label.
ScriptFlow cmd_choice(ScriptCall& call)
{
    GoWndDialog* dialog = open_dialog(call.script);
    if (!dialog) return SCRIPT_NEXT;
    const D3DXVECTOR2 at(static_cast<float>(call.arg(0)), static_cast<float>(call.arg(1)));
    dialog->Setup(call.text(2), at, true);
    const auto words = static_cast<std::int32_t>(call.args.size());
    for (std::int32_t pair = 0; pair < (words - k_choice_fixed_words) / 2; ++pair) {
        const std::size_t text = static_cast<std::size_t>(k_choice_fixed_words + 2 * pair);
        check_text(call.script, dialog->AddScriptItem(call.text(text), call.text(text + 1)));
    }
    dialog->Layout();
    return SCRIPT_NEXT;
}

ScriptFlow cmd_message_box(ScriptCall& call)
{
    GoWndDialog* dialog = open_dialog(call.script);
    if (!dialog) return SCRIPT_NEXT;
    const D3DXVECTOR2 at(call.arg_float(0), call.arg_float(1));
    check_text(call.script, dialog->SetupMessageBox(call.text(3), at, call.arg(2)));
    return SCRIPT_NEXT;
}

ScriptFlow cmd_dialog_open(ScriptCall& call)
{
    if (GoWndDialog* dialog = open_dialog(call.script))
        dialog->Setup(k_dialog_open_title, k_dialog_open_at, true);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_dialog_add(ScriptCall& call)
{
    GoWndDialog* dialog = awaited_dialog(call.script);
    const char* text = call.text(0);
    if (dialog && text) check_text(call.script, dialog->AddScriptItem(text, call.text(1)));
    return SCRIPT_NEXT;
}

// Centred on the screen and shown, stamped with this frame's time when it was not shown.
ScriptFlow cmd_dialog_layout(ScriptCall& call)
{
    GoWndDialog* dialog = awaited_dialog(call.script);
    if (!dialog) return SCRIPT_NEXT;
    if (const char* title = call.text(0))
        sys_copy_string(dialog->items[0].label, title, sizeof dialog->items[0].label);
    dialog->Layout();
    dialog->position = D3DXVECTOR2(k_screen_centre_x, (k_screen_height - dialog->box_size.y) / 2.0f);
    dialog->Activate();
    return SCRIPT_NEXT;
}

ScriptFlow cmd_dialog_cancel(ScriptCall& call)
{
    GoWndDialog* dialog = awaited_dialog(call.script);
    const char* label = call.text(0);
    if (dialog && label) dialog->SetCancelByLabel(label);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_dialog_select_last(ScriptCall& call)
{
    if (GoWndDialog* dialog = awaited_dialog(call.script)) dialog->SelectLastChoice();
    return SCRIPT_NEXT;
}

ScriptFlow cmd_dialog_last_label(ScriptCall& call)
{
    if (const char* label = call.text(0))
        sys_copy_string(g_last_dialog_label, label, sizeof g_last_dialog_label);
    return SCRIPT_NEXT;
}

ScriptFlow cmd_window_release(ScriptCall& call)
{
    call.script.ReleaseWindow();
    return SCRIPT_NEXT;
}

// ---- Waits ------------------------------------------------------------------------------------------
// Without a window, a press of decide or click; a dialog is shown on the first test and a message
// window told that the script waits; then until the player has finished it.
ScriptFlow cmd_wait_window(ScriptCall& call)
{
    GoScript& script = call.script;
    GoBase* window = script.AwaitedWindow();
    if (!window) {
        const InputRecord& input = input_current_record();
        if (!(input.pressed & k_wait_keys)) return SCRIPT_WAIT;
        if (script.locals[k_quiet_local] != k_quiet_value) sound_play(k_sound_decide, k_sound_level);
        return SCRIPT_NEXT;
    }
    const bool first_test = script.window_started == 0;
    script.window_started = 1;
    if (window->GetClassCode() == GO_CLASS_WNDDIALOG) {
        auto* dialog = static_cast<GoWndDialog*>(window);
        if (first_test) dialog->Activate();
        return dialog->decided ? SCRIPT_NEXT : SCRIPT_WAIT;
    }
    if (window->GetClassCode() == GO_CLASS_WNDTEXT) {
        auto* text = static_cast<GoWndText*>(window);
        if (first_test) text->show_request = 1;
        return text->done ? SCRIPT_NEXT : SCRIPT_WAIT;
    }
    return SCRIPT_NEXT;
}

// Waits while the message window is fully shown; a dialog does not hold the script.
ScriptFlow cmd_wait_window_open(ScriptCall& call)
{
    GoBase* window = call.script.AwaitedWindow();
    if (!window) return SCRIPT_WAIT;
    if (window->GetClassCode() != GO_CLASS_WNDTEXT) return SCRIPT_NEXT;
    return static_cast<GoWndText*>(window)->alpha >= 1.0f ? SCRIPT_WAIT : SCRIPT_NEXT;
}

ScriptFlow cmd_wait_no_windows(ScriptCall&)
{
    return g_pool_wndtext.count == 0 && g_pool_wnddialog.count == 0 ? SCRIPT_NEXT : SCRIPT_WAIT;
}

// ---- Menus ------------------------------------------------------------------------------------------
ScriptFlow cmd_shop(ScriptCall& call)
{
    game_toggle_shop(call.arg(0));
    return SCRIPT_NEXT;
}

ScriptFlow cmd_camp_menu(ScriptCall&)
{
    game_toggle_main_menu(MAIN2_MODE_CAMP);
    return SCRIPT_NEXT;
}

// The place goes into the next save's summary.
ScriptFlow cmd_save_menu(ScriptCall& call)
{
    const char* place = call.text(0);
    if (!place) return SCRIPT_NEXT;
    sys_copy_string(g_save_location, place, sizeof g_save_location);
    game_toggle_main_menu(MAIN2_MODE_SAVE);
    return SCRIPT_NEXT;
}

constexpr ScriptCommandRow k_rows[] = {
    {81, &cmd_message},
    {82, &cmd_choice},
    {83, &cmd_message_box},
    {84, &cmd_dialog_open},
    {85, &cmd_dialog_add},
    {86, &cmd_dialog_layout},
    {224, &cmd_dialog_cancel},
    {218, &cmd_dialog_select_last},
    {219, &cmd_dialog_last_label},
    {80, &cmd_window_release},
    {98, &cmd_wait_window},
    {99, &cmd_wait_window_open},
    {100, &cmd_wait_no_windows},
    {87, &cmd_shop},
    {88, &cmd_camp_menu},
    {89, &cmd_save_menu},
};

} // namespace

std::span<const ScriptCommandRow> script_cmd_window_commands()
{
    return k_rows;
}
