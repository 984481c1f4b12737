/*
 * Runs an actor's animation script and draws its frames. Bind attaches a script set, picks a
 * starting action and creates one or two textures from the set's image archive. Each tick, Step
 * runs the current action's words until a yield, a wait, a hold or a missing follow-up. It sends
 * call words through a table built at compile time, which maps every id to an owner op, a local
 * handler, a shared script op or a no-op. Key, frame and direction, or an override, choose what
 * UpdateTextures decodes and what BuildQuad and ani_frame_point_to_world place.
 */
#include "gfx/ani_script.h"

#include "core/errors.h"
#include "game/g_play_state.h"
#include "gfx/ani_ops.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

constexpr const char* k_source = "ani_script";
// While override_key holds -1 the script's own key and frame are shown; while it holds anything
// else, Step and RunUntilMark do nothing.
constexpr std::int32_t k_no_override = -1;
// Handed to the shared ops as division_lines whenever Step runs them.
constexpr unsigned k_step_division_lines[SCRIPT_DIVISION_ERRORS] = {1019, 1028, 1037, 1046,
                                                                    1171, 1180, 1189, 1198};
// A dry run only ever sets its private accumulator, so only the REG forms can divide there.
constexpr unsigned k_eval_division_lines[SCRIPT_DIVISION_ERRORS] = {0, 0, 0, 0, 499, 508, 517, 526};

// ---- Errors ---------------------------------------------------------------------------------------
// "<what> <value> (script set <n>, action <id>)" with the text of E_FAIL.
[[noreturn]] void fail(const AniScript& script, std::int32_t action, unsigned line, const char* what,
                       std::int64_t value)
{
    char detail[ERR_DETAIL_SIZE];
    std::snprintf(detail, sizeof detail, "%s %lld (script set %d, action %d)", what,
                  static_cast<long long>(value), script.set_number, action);
    err_raise_code(E_FAIL, detail, k_source, line);
}

[[noreturn]] void fail_undefined_opcode(std::uint32_t opcode, unsigned line)
{
    char detail[ERR_DETAIL_SIZE];
    std::snprintf(detail, sizeof detail, "Undefined instruction [%d]", static_cast<int>(opcode));
    err_raise_code(E_FAIL, detail, k_source, line);
}

void check_run_limit(const AniScript& script, std::int32_t action, std::uint32_t executed)
{
    // executed counts every word since the run began, so a run that reaches ANI_SCRIPT_RUN_LIMIT
    // words without a yield or a wait is fatal.
    if (executed >= ANI_SCRIPT_RUN_LIMIT)
        fail(script, action, __LINE__, "Words run without giving control back:", executed);
}

// ---- Words ----------------------------------------------------------------------------------------
std::int32_t wrap_add(std::int32_t a, std::int32_t b)
{
    // The add is done unsigned so that it wraps instead of overflowing; INT32_MAX + 1 gives
    // INT32_MIN.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrap_mul(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The loader keeps every action's code inside the code area.
std::span<const ScriptWord> action_code(const AniScriptSet& set, const AniAction& action)
{
    // code_offset is in bytes and is divided by the word size; with four-byte words, an offset of
    // 16 starts at word 4.
    return {set.code + action.code_offset / sizeof(ScriptWord), action.length};
}

// Fetches the word at the counter and runs it when it is plain, giving back 0 (a NOP word); a
// yield or a call comes back for the interpreter to run. An undefined opcode is fatal from the
// interpreter's line.
ScriptWord run_word(std::span<const ScriptWord> code, std::uint32_t& pc, std::int32_t& reg, unsigned line)
{
    // The counter moves past the opcode word before a plain opcode runs, so the opcode reads any
    // operands from there.
    const ScriptWord word = code[pc++];
    const std::uint32_t opcode = script_word_opcode(word);
    if (opcode >= SCRIPT_OP_COUNT) fail_undefined_opcode(opcode, line);
    if (opcode == SCRIPT_OP_YIELD || opcode == SCRIPT_OP_CALL) return word;
    script_run_plain_opcode(opcode, code, pc, reg);
    return 0;
}

// The argument words of the call word before the counter, which moves past them; words past the
// code are left out (they read as 0).
std::span<const ScriptWord> take_args(std::span<const ScriptWord> code, std::uint32_t& pc, ScriptWord call)
{
    // The counter always moves by the full argument count, so it can pass the end of the code;
    // Step then treats the action as finished. With 3 arguments and 2 words left, the span holds 2
    // words and pc ends one past the size.
    const std::uint32_t argc = script_word_argc(call);
    const std::span<const ScriptWord> args = code.subspan(pc, std::min<std::size_t>(argc, code.size() - pc));
    pc += argc;
    return args;
}

// ---- Variables ----------------------------------------------------------------------------------
std::int32_t* variable_of(std::int32_t index, void* script)
{
    return ani_script_var_ptr(index, *static_cast<AniScript*>(script));
}

void run_shared(std::int32_t id, std::span<const ScriptWord> args, std::int32_t& reg, AniScript& script,
                const unsigned (&division_lines)[SCRIPT_DIVISION_ERRORS])
{
    // reg is passed by reference, so the shared ops write the caller's register, which in
    // EvalDuration is the dry-run one.
    ScriptOpsContext context{reg, &variable_of, &script, k_source, division_lines, nullptr};
    script_ops_run(id, args, context);
}

// Ids 31-34 name a local directly by its number.
std::int32_t& local(AniScript& script, std::int32_t number)
{
    // An out-of-range local is fatal and names the current action.
    if (number < 0 || number >= ANI_LOCAL_COUNT)
        fail(script, script.current_action, __LINE__, "Local number out of range:", number);
    return script.locals[number];
}

std::int32_t previous_action_is(const AniCall& call)
{
    // Yields 1 or 0, which goes straight into the register.
    return call.arg(0) == call.script.previous_action;
}

std::int32_t local_equals(const AniCall& call)
{
    return local(call.script, call.arg(0)) == call.arg(1);
}

// ---- Function handlers ------------------------------------------------------------------------------
// What the run does after a function.
enum class Flow {
    next,
    stop, // the tick's run ends
    hold, // the run ends on the call word, which runs again next tick
};
using Handler = Flow (*)(AniCall&);

Flow op_wait(AniCall& call)
{
    // Step counts this down on later ticks; a wait of 1 lets the very next tick run.
    call.script.wait = call.arg(0);
    return Flow::stop;
}

// A number outside the archive table is fatal where the script names it.
Flow op_set_images(AniCall& call)
{
    // The lookup runs first, so a bad number fails before image_archive changes.
    ani_dat_get_images(call.arg(0));
    call.script.image_archive = call.arg(0);
    return Flow::next;
}

Flow op_set_anim(AniCall& call)
{
    call.script.anim_key = call.arg(0);
    call.script.frame = call.arg(1);
    return Flow::next;
}

Flow op_mark(AniCall& call)
{
    call.script.mark = call.arg(0);
    // Reaching stop_mark holds the run on this call, so the mark is set again each tick until
    // stop_mark changes. RunUntilMark resets stop_mark to -1.
    return call.script.stop_mark == call.arg(0) ? Flow::hold : Flow::next;
}

Flow op_goto_action(AniCall& call)
{
    AniScript& script = call.script;
    // An unknown action id is ignored. A known one restarts at pc 0 with cleared state, and Step
    // sees the changed action and goes on in its code.
    if (ani_find_action(*script.set, call.arg(0))) {
        script.SetAction(call.arg(0));
        script.ClearActionState();
    }
    return Flow::next;
}

template <int... Switches> Flow op_switches(AniCall& call)
{
    ((call.script.switches[Switches] = call.arg(0) != 0), ...);
    return Flow::next;
}

Flow op_move_scale(AniCall& call)
{
    call.script.move_scale = call.arg_float(0);
    return Flow::next;
}

Flow op_offset_y(AniCall& call)
{
    call.script.height_offset = call.arg_float(0);
    return Flow::next;
}

Flow op_dir_offset(AniCall& call)
{
    // Added to the facing direction when UpdateTextures decodes a frame.
    call.script.direction_offset = call.arg(0);
    return Flow::next;
}

Flow op_reg_prev_action(AniCall& call)
{
    call.script.reg = previous_action_is(call);
    return Flow::next;
}

Flow op_local_eq_int(AniCall& call)
{
    call.script.reg = local_equals(call);
    return Flow::next;
}

Flow op_local_set_int(AniCall& call)
{
    local(call.script, call.arg(0)) = call.arg(1);
    return Flow::next;
}

Flow op_local_add_int(AniCall& call)
{
    std::int32_t& value = local(call.script, call.arg(0));
    // The local wraps on overflow.
    value = wrap_add(value, call.arg(1));
    return Flow::next;
}

Flow op_local_mul_int(AniCall& call)
{
    std::int32_t& value = local(call.script, call.arg(0));
    value = wrap_mul(value, call.arg(1));
    return Flow::next;
}

template <void (*Op)(AniCall&)> Flow owner_op(AniCall& call)
{
    // The owner ops return nothing, so the run always goes on after them.
    Op(call);
    return Flow::next;
}

template <std::int32_t Id> Flow shared_op(AniCall& call)
{
    // Shared ops always go on and use the division lines for step runs.
    run_shared(Id, call.args, call.script.reg, call.script, k_step_division_lines);
    return Flow::next;
}

Flow no_op(AniCall&)
{
    return Flow::next;
}

// ---- Dispatch: each id 1-217 maps to one of 105 handlers --------------------------------------------
constexpr int k_handler_count = 105;
// Equals the 38 own handlers, ids 1 to 37 and id 50, as the static_assert below checks.
constexpr int k_first_shared_handler = 38;
constexpr int k_no_op_handler = 104;

constexpr int handler_of(std::int32_t id)
{
    // Ids 1 to FUNCID_SHOT map to handlers 0 upward, one below their id.
    if (id <= FUNCID_SHOT) return id - 1;
    if (id == FUNCID_REG_AIBYTE) return 37;
    // Any id not caught by these ranges, such as 182, falls through to the no-op handler.
    if (id >= SCRIPT_OPS_FIRST && id <= 181) return k_first_shared_handler + (id - SCRIPT_OPS_FIRST);
    if (id == 183) return 70;
    if (id == 184 || id == 185) return 71;
    // Ids 186 to 217 fill handlers 72 to 103, one below the no-op slot.
    if (id >= 186) return 72 + (id - 186);
    return k_no_op_handler;
}

// The id a shared handler runs: 184 for handler 71, which 184 and 185 share.
constexpr std::int32_t shared_id_of(int handler)
{
    // Undoes handler_of for the shared slots; handler 71 runs 184.
    if (handler < 70) return SCRIPT_OPS_FIRST + (handler - k_first_shared_handler);
    if (handler < 72) return 183 + (handler - 70);
    return 186 + (handler - 72);
}

// Built at compile time with one entry per id, indexed by id - 1. Every value is at most 104, so
// it fits in a byte.
constexpr std::array<std::uint8_t, ANI_FUNCTION_ID_LAST> k_id_map = [] {
    std::array<std::uint8_t, ANI_FUNCTION_ID_LAST> map{};
    for (std::int32_t id = 1; id <= ANI_FUNCTION_ID_LAST; ++id)
        map[id - 1] = static_cast<std::uint8_t>(handler_of(id));
    return map;
}();

constexpr Handler k_own_handlers[] = {
    &owner_op<ani_op_color_b>,            // 1
    &op_wait,                             // 2
    &op_set_images,                       // 3
    &op_set_anim,                         // 4
    &op_mark,                             // 5
    &op_goto_action,                      // 6
    &owner_op<ani_op_color_a>,            // 7
    &owner_op<ani_op_jump>,               // 8
    &owner_op<ani_op_push>,               // 9
    &owner_op<ani_op_spawn_xx>,           // 10
    &op_switches<5>,                      // 11 FUNCID_SWITCH5
    &op_switches<4>,                      // 12 FUNCID_SWITCH4
    &op_switches<0, 1>,                   // 13 FUNCID_SWITCH01
    &op_switches<2>,                      // 14 FUNCID_SWITCH2
    &op_switches<ANI_SWITCH_NO_REACTION>, // 15
    &op_switches<1>,                      // 16 FUNCID_SWITCH1
    &op_move_scale,                       // 17
    &op_switches<3>,                      // 18 FUNCID_SWITCH3
    &op_switches<ANI_SWITCH_NO_HIT>,      // 19
    &op_offset_y,                         // 20
    &op_dir_offset,                       // 21
    &owner_op<ani_op_land_event>,         // 22
    &owner_op<ani_op_reg_on_ground>,      // 23
    &owner_op<ani_op_boost_add>,          // 24
    &owner_op<ani_op_set_attack>,         // 25
    &owner_op<ani_op_sword_trail>,        // 26
    &owner_op<ani_op_effect>,             // 27
    &owner_op<ani_op_drop_items>,         // 28
    &owner_op<ani_op_drop_items_long>,    // 29
    &op_reg_prev_action,                  // 30
    &op_local_eq_int,                     // 31
    &op_local_set_int,                    // 32
    &op_local_add_int,                    // 33
    &op_local_mul_int,                    // 34
    &owner_op<ani_op_sound>,              // 35
    &owner_op<ani_op_footstep>,           // 36
    &owner_op<ani_op_spawn_shot>,         // 37
    &owner_op<ani_op_reg_ai_byte>,        // 50
};
static_assert(std::size(k_own_handlers) == k_first_shared_handler);

template <std::size_t... I>
constexpr std::array<Handler, sizeof...(I)> shared_handlers(std::index_sequence<I...>)
{
    // Each slot gets its own instantiation of shared_op, with its id fixed at compile time.
    return {&shared_op<shared_id_of(k_first_shared_handler + static_cast<int>(I))>...};
}

// Every slot is filled: the own handlers by count, the shared ones one per slot, the last no-op.
constexpr std::array<Handler, k_handler_count> k_handlers = [] {
    std::array<Handler, k_handler_count> table{};
    // Slots 38 to 103 are the 66 shared handlers.
    const auto shared = shared_handlers(std::make_index_sequence<k_no_op_handler - k_first_shared_handler>{});
    std::copy(std::begin(k_own_handlers), std::end(k_own_handlers), table.begin());
    std::copy(shared.begin(), shared.end(), table.begin() + k_first_shared_handler);
    table[k_no_op_handler] = &no_op;
    return table;
}();

// ---- Frames -------------------------------------------------------------------------------------------
struct FrameChoice {
    std::int32_t key;
    std::int32_t frame;
};

// An override replaces the script's key and frame.
FrameChoice chosen_frame(const AniScript& script)
{
    if (script.override_key != k_no_override) return {script.override_key, script.override_frame};
    return {script.anim_key, script.frame};
}

// The loader keeps every entry's records, and the second layers, inside the archive.
const AniFrame& shown_record(const AniScript& script, const AniImageSet& images)
{
    const FrameChoice choice = chosen_frame(script);
    // The direction is read here without direction_offset, while UpdateTextures adds it.
    return images.frames[ani_dat_frame_index(images, static_cast<std::uint32_t>(choice.key),
                                             static_cast<std::uint32_t>(script.direction),
                                             static_cast<std::uint32_t>(choice.frame))];
}

void upload(AniFrameTexture& texture, const AniImageSet& images, std::uint32_t index)
{
    const AniFrame& record = images.frames[index];
    ani_texture_upload_frame(texture, ani_dat_palette(images, record.palette),
                             ani_dat_frame_rle(images, record), record);
}

std::int32_t truncate_saturated(float value)
{
    // NaN gives 0, values out of range clamp to the int32 limits, and the rest truncate toward
    // zero, so -1.7 gives -1.
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace

float AniCall::arg_float(std::size_t i) const
{
    // The word's bits are taken as a float, not converted, so 0x3F800000 reads as 1.0f.
    return std::bit_cast<float>(arg(i));
}

// ---- Binding and actions ------------------------------------------------------------------------------
HRESULT AniScript::Bind(std::int32_t set_number_)
{
    // Any old textures are released first, so a rebind starts from none.
    ReleaseTextures();
    set_number = set_number_;
    set = &ani_dat_get_script_set(set_number_);
    // Walk is tried only when the set has no stand action; a set with neither is fatal.
    current_action = follow_up = follow_up_after_3 = ACTOR_ACTION_STAND;
    override_key = k_no_override;
    override_frame = 0;
    if (ani_find_action(*set, ACTOR_ACTION_STAND)) {
        RequestAction(ACTOR_ACTION_STAND, false);
    } else if (ani_find_action(*set, ACTOR_ACTION_WALK)) {
        current_action = follow_up = follow_up_after_3 = ACTOR_ACTION_WALK;
        RequestAction(ACTOR_ACTION_WALK, false);
    } else {
        err_raise_code(E_FAIL, ani_script_name(set_number_), k_source, ANI_SCRIPT_LINE_BIND);
    }

    image_archive = static_cast<std::int32_t>(set->header->image_archive);
    const AniImageSet& images = ani_dat_get_images(image_archive);
    const AniImageHeader& header = *images.header;
    const D3DFORMAT format = ani_texture_format();
    // Only with paired layers is a second texture created; otherwise textures[1] stays released
    // from above.
    const int layers = header.flags & ANI_IMAGE_PAIRED_LAYERS ? 2 : 1;
    for (int layer = 0; layer < layers; ++layer) {
        const HRESULT hr = ani_texture_create(textures[layer], header.canvas_width, header.canvas_height,
                                              header.scale, format);
        // On failure the HRESULT goes back with the shown state and refresh untouched.
        if (FAILED(hr)) return hr;
    }

    // A new texture's last rectangle is its whole canvas, so the first decode clears it all.
    shown_archive = shown_key = shown_direction = shown_frame = -1;
    // The flag forces the next UpdateTextures call to decode.
    refresh = 1;
    return S_OK;
}

void AniScript::ReleaseTextures()
{
    for (AniFrameTexture& texture : textures)
        ani_texture_release(texture);
}

std::uint8_t AniScript::RequestAction(std::int32_t id, bool keep)
{
    // Returns 1 only when the requested action itself starts. Falling back to action 0 may start
    // it but returns 0.
    if (!set) return 0;
    std::uint8_t started = 1;
    const AniAction* wanted = ani_find_action(*set, id);
    if (!wanted) {
        wanted = ani_find_action(*set, 0);
        if (!wanted) return 0;
        id = 0;
        started = 0;
    }
    // With keep set, asking for the running action changes nothing.
    if (keep && current_action == id) return 0;
    const AniAction* running = ani_find_action(*set, current_action);
    if (!running) return 0;
    // The override is cleared before the priority check, so even a refused request drops it.
    override_key = k_no_override;
    override_frame = 0;
    // Only a strictly higher running priority blocks a request; equal priorities give way.
    if (running->priority > wanted->priority) return 0;
    SetAction(id);
    return started;
}

void AniScript::SetAction(std::int32_t id)
{
    // previous_action is what FUNCID_REG_PREVACTION compares against.
    previous_action = current_action;
    current_action = id;
    pc = 0;
    wait = 0;
    reg = 0;
    // The image archive goes back to the set's default, undoing any FUNCID_SET_IMAGES.
    if (set && set->header) image_archive = static_cast<std::int32_t>(set->header->image_archive);
    override_key = k_no_override;
    override_frame = 0;
}

void AniScript::ClearActionState()
{
    mark = 0;
    stop_mark = -1;
    direction_offset = 0;
    height_offset = 0.0f;
    move_scale = 0.0f;
    std::fill(std::begin(switches), std::end(switches), std::uint8_t{0});
    // Only the first ANI_ACTION_LOCALS locals are cleared.
    std::fill(locals, locals + ANI_ACTION_LOCALS, 0);
}

// ---- Running --------------------------------------------------------------------------------------------
void AniScript::Step(GoActor* owner)
{
    if (wait != 0) {
        // The countdown is done unsigned so it cannot overflow. A wait of 3 returns on two ticks
        // and runs on the third.
        wait = static_cast<std::int32_t>(static_cast<std::uint32_t>(wait) - 1u);
        if (wait != 0) return;
    }
    if (override_key != k_no_override) return;
    // A counter of 0 means the action has just started, so its switches, marks and locals are
    // reset.
    if (pc == 0) ClearActionState();
    const AniAction* action = set ? ani_find_action(*set, current_action) : nullptr;
    if (!action) return;
    std::span<const ScriptWord> code = action_code(*set, *action);

    for (std::uint32_t executed = 0;; ++executed) {
        check_run_limit(*this, current_action, executed);
        if (pc >= code.size()) {
            // The jump action goes on to follow_up_after_3 and every other action to follow_up; if
            // that action is missing, the tick ends.
            const std::int32_t next = current_action == ACTOR_ACTION_JUMP ? follow_up_after_3 : follow_up;
            action = ani_find_action(*set, next);
            if (!action) return;
            SetAction(next);
            ClearActionState();
            code = action_code(*set, *action);
            continue;
        }

        // The call word's position is kept so that a hold can rewind to it.
        const std::uint32_t word_pc = pc;
        const ScriptWord word = run_word(code, pc, reg, ANI_SCRIPT_LINE_STEP_OPCODE);
        if (script_word_opcode(word) == SCRIPT_OP_YIELD) return;
        if (script_word_opcode(word) != SCRIPT_OP_CALL) continue;
        AniCall call{*this, owner, take_args(code, pc, word)};
        const std::int32_t id = script_word_function(word);
        // Ids out of range are skipped, after their arguments have already been consumed.
        if (id < 1 || id > ANI_FUNCTION_ID_LAST) continue;
        const std::int32_t running = current_action;
        const Flow flow = k_handlers[k_id_map[id - 1]](call);
        if (flow == Flow::stop) return;
        if (flow == Flow::hold) {
            pc = word_pc;
            return;
        }
        // FUNCID_GOTO_ACTION, or an owner's request, started another action: go on in it.
        if (current_action != running) {
            action = ani_find_action(*set, current_action);
            if (!action) return;
            code = action_code(*set, *action);
        }
    }
}

std::int32_t AniScript::RunUntilMark(GoActor* owner, std::int32_t wanted)
{
    // Returns 0 at once under an override or when the mark has already been reached.
    if (override_key != k_no_override || mark == wanted) return 0;
    const AniAction* action = set ? ani_find_action(*set, current_action) : nullptr;
    if (!action) return 0;
    const std::int32_t id = current_action;
    const std::uint32_t length = action->length;
    stop_mark = -1;

    std::int32_t skipped = 0;
    // Steps until the code ends, the mark is reached or the action changes. Each pass adds the
    // pending wait to skipped and clears it, so Step runs at once; the result is the total of
    // ticks skipped. A pass past the 101st is fatal.
    for (int count = 0; pc < length && mark != wanted && current_action == id; ++count) {
        skipped = wrap_add(skipped, wait);
        wait = 0;
        Step(owner);
        if (count > 100) {
            char message[ERR_DETAIL_SIZE];
            std::snprintf(message, sizeof message,
                          "AniScript infinite loop? Cast:%d StopMark:%d, CurMark%d, Mark:%d ActionID%d\r\n",
                          owner ? owner->cast : -1, stop_mark, mark, wanted, current_action);
            err_raise(message, k_source, ANI_SCRIPT_LINE_RUN_UNTIL_MARK);
        }
    }
    return skipped;
}

std::int32_t AniScript::EvalDuration()
{
    const AniAction* action = set ? ani_find_action(*set, ACTOR_ACTION_JUMP) : nullptr;
    if (!action) return 0;
    const std::span<const ScriptWord> code = action_code(*set, *action);
    std::int32_t dry_reg = 0;
    std::int32_t total = 0;
    bool counting = true;
    std::uint32_t at = 0;

    // A dry run over the jump action with its own counter and register; the script's pc and reg
    // are untouched, and calls get a null owner. Waits count only while the latest mark is 0, so
    // WAIT 4, MARK 1, WAIT 6, MARK 0, WAIT 2 totals 6, and a yield stops the run.
    for (std::uint32_t executed = 0; at < code.size(); ++executed) {
        check_run_limit(*this, ACTOR_ACTION_JUMP, executed);
        const ScriptWord word = run_word(code, at, dry_reg, ANI_SCRIPT_LINE_EVAL_OPCODE);
        if (script_word_opcode(word) == SCRIPT_OP_YIELD) break;
        if (script_word_opcode(word) != SCRIPT_OP_CALL) continue;
        const AniCall call{*this, nullptr, take_args(code, at, word)};
        const std::int32_t id = script_word_function(word);
        if (id == FUNCID_WAIT) {
            if (counting) total = wrap_add(total, call.arg(0));
        } else if (id == FUNCID_MARK) {
            counting = call.arg(0) == 0;
        } else if (id == FUNCID_REG_PREVACTION) {
            dry_reg = previous_action_is(call);
        } else if (id == FUNCID_LOCAL_EQINT) {
            dry_reg = local_equals(call);
        } else if (script_ops_sets_reg_only(id)) {
            run_shared(id, call.args, dry_reg, *this, k_eval_division_lines);
        }
    }
    return total;
}

// ---- Frames and drawing -----------------------------------------------------------------------------
void AniScript::UpdateTextures()
{
    const FrameChoice choice = chosen_frame(*this);
    // The offset is added with wraparound, and the sum is what gets compared and decoded.
    const std::int32_t decoded_direction = wrap_add(direction, direction_offset);
    // Decoding is skipped unless refresh is set or the archive, key, direction or frame has
    // changed.
    if (!refresh && shown_archive == image_archive && shown_key == choice.key &&
        shown_direction == decoded_direction && shown_frame == choice.frame)
        return;
    refresh = 0;
    second_layer_shown = 0;
    shown_archive = image_archive;
    shown_key = choice.key;
    shown_direction = decoded_direction;
    shown_frame = choice.frame;
    // Without a texture the shown state is still recorded, so later calls skip until something
    // changes.
    if (!textures[0].texture) return;

    const AniImageSet& images = ani_dat_get_images(image_archive);
    const std::uint32_t index = ani_dat_frame_index(images, static_cast<std::uint32_t>(choice.key),
                                                    static_cast<std::uint32_t>(decoded_direction),
                                                    static_cast<std::uint32_t>(choice.frame));
    upload(textures[0], images, index);
    // A second layer uses the next record, index + 1, and only when textures[1] exists and the
    // frame carries the flag.
    if (textures[1].texture && (images.frames[index].flags & ANI_FRAME_SECOND_LAYER)) {
        second_layer_shown = 1;
        upload(textures[1], images, index + 1);
    }
}

void AniScript::BuildQuad(QuadVertex (&out)[4], float tilt, D3DCOLOR diffuse, D3DCOLOR specular, int layer,
                          float size) const
{
    const AniImageSet& images = ani_dat_get_images(image_archive);
    const AniFrame& record = shown_record(*this, images);
    const AniFrameTexture& texture = textures[layer == 1 ? 1 : 0];
    // g turns canvas units into world units; a scale of 2 and a size of 1 give 2 × 1 × 0.03125 =
    // 0.0625.
    const float g = images.header->scale * size * 0.03125f;
    const auto width = static_cast<float>(texture.width);
    const auto height = static_cast<float>(texture.height);
    const float left = record.canvas_left * g;
    const float right = left + width * g;
    const float top = record.canvas_top * g;
    const float bottom = top - height * g;
    // Tilt pushes the top edge's depth one way by tilt × height and the bottom edge's the other
    // way by its distance below canvas_top.
    const float z_top = (record.depth + tilt * height) * g;
    const float z_bottom = (record.depth - (height - record.canvas_top) * tilt) * g;
    out[0] = {left, top, z_top, diffuse, specular, 0.0f, 0.0f};
    out[1] = {right, top, z_top, diffuse, specular, 1.0f, 0.0f};
    out[2] = {left, bottom, z_bottom, diffuse, specular, 0.0f, 1.0f};
    out[3] = {right, bottom, z_bottom, diffuse, specular, 1.0f, 1.0f};
}

// One turn is 4096 units; the added angle is half a direction step, so each direction is
// centred on its heading.
void AniScript::SetFacing(float angle)
{
    const AniImageSet& images = ani_dat_get_images(image_archive);
    const FrameChoice choice = chosen_frame(*this);
    const float a = g_camera_heading + 6.2831855f + angle;
    // A key with more than 8 directions gets 16 sectors of 256 units; otherwise 8 sectors of 512
    // units. The mask keeps the result in range.
    if (ani_dat_entry(images, static_cast<std::uint32_t>(choice.key)).direction_count > 8)
        direction = (truncate_saturated((a + 0.19634955f) * 651.8986f) / 256) & 15;
    else
        direction = (truncate_saturated((a + 0.3926991f) * 651.8986f) / 512) & 7;
}

float AniScript::FrameOffsetY() const
{
    // The shown record's height plus the script's own height offset.
    return shown_record(*this, ani_dat_get_images(image_archive)).height + height_offset;
}

// ---- Free functions -----------------------------------------------------------------------------------
const AniAction* ani_find_action(const AniScriptSet& set, std::int32_t id)
{
    if (!set.header) return nullptr;
    // A linear search in which the first entry with a matching id wins.
    for (const AniAction& action : std::span(set.actions, set.header->action_count))
        if (action.id == id) return &action;
    return nullptr;
}

// The comparison is unsigned, so a negative index is out of range like one past the locals.
std::int32_t* ani_script_var_ptr(std::int32_t index, AniScript& script)
{
    const auto i = static_cast<std::uint32_t>(index);
    // Indices below ANI_VAR_LOCAL_FIRST are play flags; indices from there up to ANI_VAR_COUNT are
    // the script's locals.
    if (i < static_cast<std::uint32_t>(ANI_VAR_LOCAL_FIRST)) return &play_flag(i);
    if (i < static_cast<std::uint32_t>(ANI_VAR_COUNT)) return &script.locals[i - ANI_VAR_LOCAL_FIRST];
    fail(script, script.current_action, __LINE__, "Variable index out of range:", index);
}

bool ani_frame_point_to_world(const GoActor* actor, D3DXVECTOR3& out, float x, float y, float depth,
                              const D3DXMATRIX& transform)
{
    if (!actor) return false;
    const AniScript& script = actor->script;
    QuadVertex quad[4];
    // The quad uses no tilt, layer 0 and a size of 1.
    script.BuildQuad(quad, 0.0f, 0, 0, 0, 1.0f);
    const D3DXVECTOR3 push = g_camera_state.direction * depth; // toward the eye
    D3DXVECTOR3 corners[4];
    for (int i = 0; i < 4; ++i) {
        const D3DXVECTOR3 local_corner(quad[i].x, quad[i].y, quad[i].z);
        D3DXVec3TransformCoord(&corners[i], &local_corner, &actor->billboard_matrix);
        corners[i] += push;
    }

    const AniImageHeader& header = *ani_dat_get_images(script.image_archive).header;
    // x and y become fractions of the canvas; a zero canvas dimension gives 0.
    const float u = header.canvas_width ? x / header.canvas_width : 0.0f;
    const float v = header.canvas_height ? y / header.canvas_height : 0.0f;
    D3DXVECTOR3 upper, lower, point;
    // Corners 0 and 1 form the top edge and corners 2 and 3 the bottom; u is applied along each
    // edge, then v between the two.
    D3DXVec3Lerp(&upper, &corners[0], &corners[1], u);
    D3DXVec3Lerp(&lower, &corners[2], &corners[3], u);
    D3DXVec3Lerp(&point, &upper, &lower, v);

    D3DXVECTOR4 projected;
    D3DXVec3Transform(&projected, &point, &transform);
    // Only a degenerate transform gives w = 0; the point is then left undivided.
    const float w = projected.w != 0.0f ? projected.w : 1.0f;
    out = D3DXVECTOR3(projected.x / w, projected.y / w, projected.z / w);
    return true;
}
