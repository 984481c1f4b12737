/*
 * Loads a compiled event script, checks its string tables, and interprets action 0's words one run
 * at a time. Plain opcodes act on the accumulator. A call word looks up its command in a table of
 * 300 ids, and the command's ScriptFlow decides whether the run goes on, waits, stops or ends the
 * script. `script_install_command_rows` must fill that table before any script runs, or every call
 * is fatal. Scripts share per-mode event-lock counters: taking and dropping a lock stops the
 * player, detaches or reattaches auras, and rewrites the event-running game flag.
 */
#include "object/go_script.h"

#include "core/bytes.h"
#include "core/errors.h"
#include "core/text.h"
#include "game/g_fade.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_scene_map.h"
#include "game/g_settings.h"
#include "game/g_tick.h"
#include "gfx/ani_dat.h"
#include "gfx/ani_script.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/wnd/go_wnddialog.h"
#include "object/wnd/go_wndtext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

// Indexed by EventLock mode and shared by every script; `BeginEvent` and `EndEvent` are the only
// writers in this file.
std::int32_t g_event_lock_count[EVENT_LOCK_MODES] = {};

bool script_event_running()
{
    // Mode 2 is counted but deliberately left out, so it never makes the world an event.
    return g_event_lock_count[EVENT_LOCK_EVENT] > 0 || g_event_lock_count[EVENT_LOCK_EVENT_NO_AI] > 0;
}

namespace {

constexpr const char* k_source = "go_script";
constexpr unsigned k_line_load = 76;
constexpr unsigned k_line_arguments = 80;
constexpr unsigned k_line_command = 1758;
constexpr unsigned k_line_opcode = 1870;
// Passed to the shared ops through their context as the source lines for their division errors.
constexpr unsigned k_division_lines[SCRIPT_DIVISION_ERRORS] = {746, 755, 764, 773, 898, 907, 916, 925};
constexpr std::uint32_t k_op_end = 1; // the animation scripts' yield
// Action offsets are in bytes and code lengths in words, so this converts between the two.
constexpr std::size_t k_word = sizeof(ScriptWord);

// Indexed by command id; a null slot is an undefined command. Only `script_install_command_rows`
// fills it.
ScriptCommand g_script_commands[SCRIPT_COMMAND_COUNT] = {};

// ---- Errors ---------------------------------------------------------------------------------------
// "<what> <value> (script <name>)"
[[noreturn]] void fail(const GoScript& script, HRESULT code, unsigned line, const char* what,
                       std::int64_t value)
{
    char detail[ERR_DETAIL_SIZE];
    std::snprintf(detail, sizeof detail, "%s %lld (script %s)", what, static_cast<long long>(value),
                  script.name);
    err_raise_code(code, detail, k_source, line);
}

// The number of an opcode or command id, then the script's name without a separator.
[[noreturn]] void fail_undefined(const GoScript& script, HRESULT code, unsigned line, std::uint32_t number)
{
    char detail[ERR_DETAIL_SIZE];
    std::snprintf(detail, sizeof detail, "Undefined instruction [%d]%s", static_cast<int>(number),
                  script.name);
    err_raise_code(code, detail, k_source, line);
}

// ---- Loading ------------------------------------------------------------------------------------------
// The table of `count` offsets at byte `area` of the file, and every text it points at, lie inside
// the file, each text with its terminator.
bool string_table_fits(std::span<const std::uint8_t> file, std::uint64_t area, std::uint32_t count)
{
    // Computed in 64 bits so a huge count or offset cannot wrap. Example: area 100, count 3,
    // 4-byte words: texts start at 112, and an offset of 5 needs a 0 byte somewhere from 117 to
    // the end.
    const std::uint64_t texts = area + std::uint64_t{count} * k_word;
    if (texts > file.size()) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t offset = 0;
        bytes_get_u32(file, area + std::uint64_t{i} * k_word, offset);
        const std::uint64_t text = texts + offset;
        // Checking `text >= size` first keeps the memchr length positive; memchr then requires the
        // terminator inside the file.
        if (text >= file.size() || !std::memchr(file.data() + text, 0, file.size() - text)) return false;
    }
    return true;
}

// The loader has checked the actions' code; their string areas follow it.
HRESULT check_string_tables(const AniScriptSet& set)
{
    const std::span<const std::uint8_t> file{set.file.get(), set.file_size};
    // `set.code` points into the file buffer, so the difference is the code's byte offset in the
    // file.
    const auto code_start =
        static_cast<std::uint64_t>(reinterpret_cast<const std::uint8_t*>(set.code) - file.data());
    for (const AniAction& action : std::span(set.actions, set.header->action_count)) {
        // The string area starts right after the action's code words, which is the same place
        // `StringOperand` reads from.
        const std::uint64_t area = code_start + action.code_offset + std::uint64_t{action.length} * k_word;
        if (!string_table_fits(file, area, action.string_count)) return ERR_BROKEN_DATA;
    }
    return S_OK;
}

// ---- Words ------------------------------------------------------------------------------------------
// The counter moves past the argument words before the command runs; words past the code are
// left out of the call.
ScriptFlow run_command(GoScript& script, ScriptWord word, std::span<const ScriptWord> code)
{
    const std::uint32_t argc = script_word_argc(word);
    // The held words are clipped to what the code still has. Example: code of 10 words, pc 8, argc
    // 4: 2 words are held, and args 2 and 3 read as 0.
    const std::size_t held = std::min<std::size_t>(argc, code.size() - script.pc);
    ScriptCall call{script, code.subspan(script.pc, held), argc};
    // pc moves by the full argc even past the code's end, which makes Run's loop finish after this
    // call.
    script.pc += argc;
    const std::int32_t id = script_word_function(word);
    // Ids past the table and empty slots both end in the fatal error below.
    const ScriptCommand command = id < SCRIPT_COMMAND_COUNT ? g_script_commands[id] : nullptr;
    if (!command)
        fail_undefined(script, ERR_SYMBOL_NOT_FOUND, k_line_command, static_cast<std::uint32_t>(id));
    return command(call);
}

ScriptFlow run_word(GoScript& script, std::span<const ScriptWord> code)
{
    // pc is advanced before dispatch, so commands and plain opcodes find it at their first
    // operand.
    const ScriptWord word = code[script.pc++];
    const std::uint32_t opcode = script_word_opcode(word);
    if (opcode == SCRIPT_OP_NOP) return SCRIPT_NEXT;
    if (opcode == k_op_end) return SCRIPT_END;
    if (opcode == SCRIPT_OP_CALL) return run_command(script, word, code);
    if (opcode == SCRIPT_OP_CLEAR2 || opcode >= SCRIPT_OP_COUNT)
        fail_undefined(script, E_FAIL, k_line_opcode, opcode);
    // The plain opcode reads its operands at pc, moves pc past them and works on the accumulator.
    script_run_plain_opcode(opcode, code, script.pc, script.accumulator);
    return SCRIPT_NEXT;
}

// ---- Locks ------------------------------------------------------------------------------------------
void write_event_running()
{
    play_flag(GF_EVENT_RUNNING) = script_event_running();
}

void stop_player(GoActor& player)
{
    // Velocity, push and turning are all cleared, so the player stands still when an event starts.
    go_set_velocity(player, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    player.push_velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    player.target_facing = player.facing;
}

// ---- Commands -----------------------------------------------------------------------------------------
ScriptFlow wait_unless(bool condition)
{
    // SCRIPT_WAIT makes Run rewind to the call word, so the condition is tested again on the next
    // run.
    return condition ? SCRIPT_NEXT : SCRIPT_WAIT;
}

ScriptFlow cmd_event_begin(ScriptCall& call)
{
    call.script.BeginEvent(call.arg(0));
    return SCRIPT_NEXT;
}

ScriptFlow cmd_event_end(ScriptCall& call)
{
    call.script.EndEvent();
    return SCRIPT_NEXT;
}

ScriptFlow cmd_yield(ScriptCall&)
{
    return SCRIPT_STOP;
}

ScriptFlow cmd_wait_fade(ScriptCall&)
{
    return wait_unless(script_fade_done());
}

// n - 1 ticks are skipped, so 0, 1 and 2 all resume on the next whole tick.
ScriptFlow cmd_wait_ticks(ScriptCall& call)
{
    const std::int32_t n = call.arg(0);
    // Example: n = 3 gives wait 2. Run's decrement returns on the next tick (1 left) and runs on
    // the tick after that.
    call.script.wait = n < 1 ? 0 : n - 1;
    return SCRIPT_STOP;
}

ScriptFlow cmd_wait_script_end(ScriptCall& call)
{
    // A null text (operand -1) finds no script, so the wait passes at once.
    return wait_unless(!script_find_running(call.text(0)));
}

ScriptFlow cmd_wait_flag(ScriptCall& call)
{
    return wait_unless(call.var(0) == call.arg(1));
}

ScriptFlow cmd_none(ScriptCall&)
{
    return SCRIPT_NEXT;
}

std::int32_t* variable_of(std::int32_t index, void* script)
{
    // Adapter for the shared ops' context, whose opaque pointer is this GoScript.
    return script_var_address(*static_cast<GoScript*>(script), index);
}

// FUNCID_REG_TAFIRST: the title's time-attack choice is the first stage.
void reg_ta_first(std::span<const ScriptWord>, void* script)
{
    static_cast<GoScript*>(script)->accumulator = g_title_time_attack_index == 0 ? 1 : 0;
}

template <std::int32_t Id> ScriptFlow cmd_shared(ScriptCall& call)
{
    // Binds the shared op to this script's accumulator and variables, to the division-error lines
    // and to the title register callback.
    ScriptOpsContext context{call.script.accumulator, &variable_of, &call.script, k_source,
                             k_division_lines,        &reg_ta_first};
    script_ops_run(Id, call.args, context);
    return SCRIPT_NEXT;
}

// Ids 59, 140, 259, 273, 277 and 278 are accepted as defined commands that do nothing, so calls to
// them do not fail.
constexpr ScriptCommandRow k_own_rows[] = {
    {57, &cmd_event_begin}, {58, &cmd_event_end},  {95, &cmd_yield},
    {96, &cmd_wait_fade},   {97, &cmd_wait_ticks}, {105, &cmd_wait_script_end},
    {107, &cmd_wait_flag},  {59, &cmd_none},       {140, &cmd_none},
    {259, &cmd_none},       {273, &cmd_none},      {277, &cmd_none},
    {278, &cmd_none},
};

template <std::size_t... I>
constexpr std::array<ScriptCommandRow, std::size(k_own_rows) + sizeof...(I)>
flow_rows(std::index_sequence<I...>)
{
    // Built at compile time: the own rows first, then one row per shared id from SCRIPT_OPS_FIRST
    // to SCRIPT_OPS_LAST, each instantiating `cmd_shared` for that id.
    std::array<ScriptCommandRow, std::size(k_own_rows) + sizeof...(I)> rows{};
    const ScriptCommandRow shared[] = {{SCRIPT_OPS_FIRST + static_cast<std::int32_t>(I),
                                        &cmd_shared<SCRIPT_OPS_FIRST + static_cast<std::int32_t>(I)>}...};
    std::copy(std::begin(k_own_rows), std::end(k_own_rows), rows.begin());
    std::copy(std::begin(shared), std::end(shared), rows.begin() + std::size(k_own_rows));
    return rows;
}

constexpr auto k_flow_rows = flow_rows(std::make_index_sequence<SCRIPT_OPS_LAST - SCRIPT_OPS_FIRST + 1>{});

// Ids 1-37 and 50 are the animation scripts' own.
bool command_definable(std::int32_t id)
{
    // Id 0 is definable, while 1-37 and 50 are refused.
    return id >= 0 && id < SCRIPT_COMMAND_COUNT && (id == 0 || id > 37) && id != 50;
}

} // namespace

// ---- GoScript -----------------------------------------------------------------------------------------
GoScript::GoScript() : GoBase(go_next_object_id(GO_CLASS_SCRIPT), GO_CLASS_SCRIPT) {}

GoScript::~GoScript()
{
    EndEvent();
}

void GoScript::Load(const char* path, const char* script_name, std::span<const std::int32_t> args)
{
    // The length is checked before copying, so a stored name is never cut short.
    if (std::strlen(script_name) >= SCRIPT_NAME_SIZE) {
        char detail[ERR_DETAIL_SIZE];
        std::snprintf(detail, sizeof detail, "Script name of 80 bytes or more: %s", script_name);
        err_raise_code(E_FAIL, detail, k_source, __LINE__);
    }
    sys_copy_string(name, script_name, sizeof name);
    code_set = std::make_unique<AniScriptSet>();
    HRESULT hr = ani_dat_load_script_file(path, *code_set);
    // The string tables are checked only once the file itself has loaded.
    if (SUCCEEDED(hr)) hr = check_string_tables(*code_set);
    if (FAILED(hr)) err_raise_code(hr, path, k_source, k_line_load);
    if (args.size() > SCRIPT_LOCALS) err_raise_code(E_FAIL, path, k_source, k_line_arguments);
    // The locals are zeroed first, so the locals no argument covers start at 0.
    std::fill(std::begin(locals), std::end(locals), 0);
    std::copy(args.begin(), args.end(), locals);
}

void GoScript::Update()
{
    if (!g_paused && g_whole_tick) Run();
}

void GoScript::Run()
{
    // Returning here also skips the wait countdown, so a scene change does not use up wait ticks.
    if (g_scene_change_busy) return;
    if (wait != 0 && --wait != 0) return;
    const AniAction* action = code_set ? ani_find_action(*code_set, 0) : nullptr;
    if (!action) return;
    // Only action 0 is run. Its byte offset is turned into a word index into `code`.
    const std::span<const ScriptWord> code(code_set->code + action->code_offset / k_word, action->length);

    // `executed` counts words in this run only, so a script that yields regularly never reaches
    // the limit.
    for (std::uint32_t executed = 0; pc < code.size(); ++executed) {
        if (executed == SCRIPT_RUN_LIMIT)
            fail(*this, E_FAIL, __LINE__, "Words run without giving control back:", executed);
        const std::uint32_t call_pc = pc;
        const ScriptFlow flow = run_word(*this, code);
        // On WAIT the whole call word runs again next time; on STOP pc stays after the call, so
        // the run resumes at the next word.
        if (flow == SCRIPT_WAIT) pc = call_pc;
        if (flow == SCRIPT_WAIT || flow == SCRIPT_STOP) return;
        if (flow == SCRIPT_END) break;
    }
    // Reached both by SCRIPT_END and by running off the end of the code.
    End();
}

void GoScript::End()
{
    EndEvent();
    const GoBase* window = AwaitedWindow();
    // Only a dialog is asked to close; an awaited message window is left as it is.
    if (window && window->GetClassCode() == GO_CLASS_WNDDIALOG) ReleaseWindow();
    go_kill(*this);
}

// The loader has checked every offset and text of the table.
const char* GoScript::StringOperand(std::int32_t index) const
{
    if (index == -1) return nullptr;
    const AniAction* action = code_set ? ani_find_action(*code_set, 0) : nullptr;
    if (!action || index < 0 || static_cast<std::uint32_t>(index) >= action->string_count)
        fail(*this, ERR_BROKEN_DATA, __LINE__, "String operand past the table:", index);
    // The table's offsets follow the code words. Each text lies at its offset past the end of the
    // offset table. Example: with 2 strings, index 1 reads `area[1]` bytes after `area + 2` words.
    const std::uint32_t* area = code_set->code + action->code_offset / k_word + action->length;
    return reinterpret_cast<const char*>(area + action->string_count) + area[index];
}

void GoScript::BeginEvent(std::int32_t mode)
{
    if (mode < EVENT_LOCK_EVENT || mode >= EVENT_LOCK_MODES)
        fail(*this, E_FAIL, __LINE__, "Event lock mode", mode);
    // The held lock is dropped first, so taking a lock again never counts one script twice.
    EndEvent();
    event_lock = static_cast<EventLock>(mode);
    const std::int32_t count = ++g_event_lock_count[mode];
    if (g_player) {
        // Only the first holder of this mode stops the player, but every begin detaches the auras
        // and clears the magic charge.
        if (count == 1) stop_player(*g_player);
        player_ailment_auras_detach();
        player_powerup_auras_detach();
        g_play_state.magic_charge = 0.0f;
        g_play_state.charge_level = 0;
    }
    write_event_running();
}

// A counter already at 0 stays there: the drops share the mode-2 counter.
void GoScript::EndEvent()
{
    if (event_lock == EVENT_LOCK_NONE) return;
    std::int32_t& count = g_event_lock_count[event_lock];
    // The auras come back only when this mode's counter reaches 0.
    if (count >= 1 && --count == 0 && g_player) {
        player_ailment_auras_attach();
        player_powerup_auras_attach();
    }
    // The sound-pull flag is cleared on every end that held a lock.
    play_flag(GF_ACTOR_SOUND_PULL) = 0;
    write_event_running();
    event_lock = EVENT_LOCK_NONE;
}

void GoScript::ReleaseWindow()
{
    GoBase* window = AwaitedWindow();
    // Both window classes share the same close-request field. The handle is forgotten whether or
    // not a window was found.
    if (window && window->GetClassCode() == GO_CLASS_WNDDIALOG)
        static_cast<GoWndDialog*>(window)->close_request = 1;
    else if (window && window->GetClassCode() == GO_CLASS_WNDTEXT)
        static_cast<GoWndText*>(window)->close_request = 1;
    awaited_window = {};
}

GoBase* GoScript::AwaitedWindow()
{
    GoBase* window = awaited_window.get();
    // An empty get resets the handle, so later calls see it as cleared.
    if (!window) awaited_window = {};
    return window;
}

// ---- Variables and commands -----------------------------------------------------------------------
// The comparison is unsigned, so a negative index is out of range like one past the locals.
std::int32_t* script_var_address(GoScript& script, std::int32_t index)
{
    // Example: -1 becomes 0xFFFFFFFF and is fatal; 515 maps to `locals[3]`.
    const auto i = static_cast<std::uint32_t>(index);
    if (i < static_cast<std::uint32_t>(SCRIPT_VAR_LOCAL_FIRST)) return &play_flag(i);
    if (i < static_cast<std::uint32_t>(SCRIPT_VAR_COUNT)) return &script.locals[i - SCRIPT_VAR_LOCAL_FIRST];
    fail(script, E_FAIL, __LINE__, "Variable index out of range:", index);
}

GoScript* script_find_running(const char* name)
{
    if (!name) return nullptr;
    // The first live match in the pool's order is returned; killed scripts are skipped.
    for (std::int32_t i = 0; i < g_pool_script.count; ++i) {
        auto* script = static_cast<GoScript*>(g_pool_script.active[i]);
        if (!(script->flags & GO_FLAG_DEAD) && sys_names_equal(script->name, name)) return script;
    }
    return nullptr;
}

float ScriptCall::arg_float(std::size_t i) const
{
    // Reinterprets the word's bits as a float; there is no numeric conversion.
    return std::bit_cast<float>(arg(i));
}

std::int32_t& ScriptCall::var(std::size_t i) const
{
    return *script_var_address(script, arg(i));
}

const char* ScriptCall::text(std::size_t i) const
{
    return script.StringOperand(arg(i));
}

D3DXVECTOR3 ScriptCall::point(std::size_t i) const
{
    return {arg_float(i), arg_float(i + 1), arg_float(i + 2)};
}

// An operand past the call's words reads as 0, which is the first string: it names no mesh.
GoMesh* ScriptCall::mesh(std::size_t i) const
{
    // The check on `args` comes first, so a missing operand gives null here instead of string 0.
    if (i >= args.size()) return nullptr;
    const char* name = text(i);
    return name ? scene_find_mesh(name) : nullptr;
}

std::span<const ScriptCommandRow> script_flow_commands()
{
    return k_flow_rows;
}

void script_install_command_rows(std::span<const std::span<const ScriptCommandRow>> modules)
{
    // The table is cleared first, so installing again drops earlier rows. A later row for the same
    // id replaces an earlier one.
    std::fill(std::begin(g_script_commands), std::end(g_script_commands), nullptr);
    for (const std::span<const ScriptCommandRow> rows : modules)
        for (const ScriptCommandRow& row : rows) {
            if (!command_definable(row.id)) {
                char detail[ERR_DETAIL_SIZE];
                std::snprintf(detail, sizeof detail, "Script command id %d cannot be defined", row.id);
                err_raise_code(E_FAIL, detail, k_source, __LINE__);
            }
            g_script_commands[row.id] = row.command;
        }
}
