// The one list of the boss classes, and the pools they live in.
#include "object/boss/boss_classes_local.h"

#include "game/g_game_flags.h"
#include "object/xx/go_xx.h"

#include <array>

// One pool per class. Each row's pool column and its maker's template argument name the same pool,
// so a row's boss is made in the pool that its row lists.
MemPool<GoBoss1> g_pool_boss1;
MemPool<GoBoss2> g_pool_boss2;
MemPool<GoBoss3> g_pool_boss3;
MemPool<GoBoss4> g_pool_boss4;
MemPool<GoBoss5> g_pool_boss5;
MemPool<GoBoss7> g_pool_boss7;
MemPool<GoBoss8> g_pool_boss8;

namespace {

// The bump colour shared by the rows of bosses 5, 7 and 8.
constexpr std::array<float, 4> k_warm_bump = {1.0f, 0.7843137f, 0.7529412f, 1.0f};

// The follow-up for a range that ended is found by its `from` value. For example, when range 6
// ends, range 7 follows, and that row carries sound 264. Rows without `.sound` keep -1, which
// means no sound.
constexpr BossChainStep k_boss1_chain[] = {{.from = 1, .next = 2},
                                           {.from = 5, .next = 6},
                                           {.from = 6, .next = 7, .sound = 264},
                                           {.from = 7, .next = 8}};
// Sounds loaded ahead with the class. Sound 264, used by the chain step, is one of them.
constexpr std::int32_t k_boss1_sounds[] = {292, 113, 116, 115, 117, 120, 118, 264, 114, 119};

// Fields left out keep their defaults: a shape radius factor of 1, body tracking on,
// `min_draw_alpha` 0, and bursts that give each of shapes 0-35 a 1 in 32 chance per call, at most
// once each, with dust rings. Alpha bytes 136 are scaled because `alpha_scaled` keeps its default
// of true. The blob is drawn only as the quad.
constexpr BossClass k_boss1 = {
    .info = {.class_code = GO_CLASS_BOSS1,
             .owner_kind = HIT_CHAIN_OWNER_BOSS1,
             .homing_parts = 4,
             .blood_colour = 0xFF300038,
             .blood_height = 2.5f},
    .pool = obj_pool_row(g_pool_boss1, 1, GO_CLASS_BOSS1),
    .make = &boss_make<GoBoss1, g_pool_boss1>,
    .eex_type = 0,
    .source = "go_boss1",
    .line = 117,
    .model_paths = boss1_model_paths,
    .shadow_model = 1,
    .first_range = 0,
    .parts = boss1_parts,
    .zero_parts_at_death = true,
    .events = boss1_events,
    .chain = k_boss1_chain,
    .story_flag = GF_BOSS1_DEFEATED,
    .topic = 7,
    .sounds = k_boss1_sounds,
    .bump_colour = {0.8705882f, 0.8705882f, 0.8705882f, 1.0f},
    .draw_flags_bump = 0x200,
    .draw_flags_plain = 0,
    .shadow = {.view_distance = 20.0f,
               .size = 12.0f,
               .height = 2.0f,
               .alpha_think = 136,
               .alpha_script = 136,
               .blob_size = 2.2f,
               .blob_lift = 0.5f,
               .blob_quad_only = true},
    .explosions = {.effect = 280},
    .hooks = {.adjust_status = boss1_adjust_status,
              .init = boss1_init,
              .before_think = boss1_before_think,
              .think = boss1_think,
              .after_motion = boss1_after_motion,
              .after_damage = boss1_after_damage,
              .draw_models = boss1_draw_models},
};

// Ranges 8 and 10 both return to range 0. The rows are not sorted by `from`, so only the `from`
// value decides which row matches.
constexpr BossChainStep k_boss2_chain[] = {
    {.from = 3, .next = 7}, {.from = 8, .next = 0}, {.from = 10, .next = 0}, {.from = 9, .next = 1}};
// Each row lists its own sounds, so 118 appears here and in boss 1's list.
constexpr std::int32_t k_boss2_sounds[] = {123, 124, 125, 126, 127, 140, 239, 247, 118};

// The body starts on range 1. Each sphere gets 0.66 of its point's radius. With `alpha_scaled`
// false, 0x60 and 0x80 are used as the shadow's alpha bytes directly. `place_y` puts the decal at
// (x, 3, z) and not under the position. The model is drawn only above alpha 0.12. On each death
// call, each shape below 90 that has not yet burst 3 times has a 1 in 50 chance to burst.
constexpr BossClass k_boss2 = {
    .info = {.class_code = GO_CLASS_BOSS2,
             .owner_kind = HIT_CHAIN_OWNER_BOSS2,
             .homing_parts = 2,
             .blood_colour = 0xFF481C28,
             .blood_height = 0.5f},
    .pool = obj_pool_row(g_pool_boss2, 1, GO_CLASS_BOSS2),
    .make = &boss_make<GoBoss2, g_pool_boss2>,
    .eex_type = 1,
    .source = "go_boss2",
    .line = 470,
    .model_paths = boss2_model_paths,
    .shadow_model = 1,
    .first_range = 1,
    .shape_radius_factor = 0.66f,
    .parts = boss2_parts,
    .zero_parts_at_death = true,
    .events = boss2_events,
    .chain = k_boss2_chain,
    .story_flag = GF_BOSS2_DEFEATED,
    .topic = 8,
    .sounds = k_boss2_sounds,
    .bump_colour = {1.0f, 1.0f, 1.0f, 1.0f},
    .draw_flags_bump = 0x300,
    .draw_flags_plain = 0x100,
    .min_draw_alpha = 0.12f,
    .shadow = {.view_distance = 20.0f,
               .size = 8.0f,
               .height = 3.0f,
               .alpha_think = 0x60,
               .alpha_script = 0x80,
               .alpha_scaled = false,
               .place_y = 3.0f,
               .blob_size = 2.1f},
    .explosions = {.effect = 64, .chance = 50, .limit = 90, .cap = 3},
    .hooks = {.adjust_status = boss2_adjust_status,
              .init = boss2_init,
              .script_command = boss2_script_command,
              .think = boss2_think,
              .scripted = boss2_scripted,
              .after_think = boss2_after_think,
              .shows_gauge = boss2_shows_gauge,
              .move = boss2_move,
              .part_step = boss2_part_step,
              .frame_events = boss2_frame_events,
              .death = boss2_death,
              .end_step = boss2_end_step,
              .defeat_extras = boss2_defeat_extras},
};

constexpr std::int32_t k_boss3_sounds[] = {128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 86,
                                           140, 141, 142, 143, 144, 145, 146, 147, 148, 449, 150, 151, 152};

// The object's shape heads the chains, and body 0's chain lives in its own buffer. Among the
// game's rows, only this one has a seeker tally, so `boss_seekers` finds only a live boss 3. With
// no explosion effect given, `effect` stays -1 and there are no bursts. The row has no events or
// chain rows either.
constexpr BossClass k_boss3 = {
    .info = {.class_code = GO_CLASS_BOSS3, .owner_kind = HIT_CHAIN_OWNER_BOSS3, .homing_parts = 6},
    .pool = obj_pool_row(g_pool_boss3, 1, GO_CLASS_BOSS3),
    .make = &boss_make<GoBoss3, g_pool_boss3>,
    .eex_type = 2,
    .source = "go_boss3",
    .line = 164,
    .model_paths = boss3_model_paths,
    .shadow_model = 2,
    .first_range = 0,
    .shape_head = true,
    .parts = boss3_parts,
    .seeker_tally = boss3_seeker_tally,
    .story_flag = GF_BOSS3_DEFEATED,
    .topic = 9,
    .sounds = k_boss3_sounds,
    .bump_colour = {0.50196f, 0.50196f, 0.50196f, 1.0f},
    .draw_flags_bump = 0x300,
    .draw_flags_plain = 0x100,
    .shadow = {.view_distance = 40.0f,
               .size = 14.0f,
               .height = 0.0f,
               .alpha_think = 96,
               .alpha_script = 128,
               .place_y = 0.0f,
               .blob_size = 2.1f},
    .hooks = {.adjust_status = boss3_adjust_status,
              .init = boss3_init,
              .script_command = boss3_script_command,
              .advance = boss3_advance,
              .before_think = boss3_before_think,
              .think = boss3_think,
              .scripted = boss3_scripted,
              .shows_gauge = boss3_shows_gauge,
              .move = boss3_move,
              .turn = boss3_turn,
              .after_motion = boss3_after_motion,
              .after_pose = boss3_after_pose,
              .follow_points = boss3_follow_points,
              .part_step = boss3_part_step,
              .take_damage = boss3_take_damage,
              .after_damage = boss3_after_damage,
              .frame_events = boss3_frame_events,
              .end_step = boss3_end_step,
              .queue_draw = boss3_queue_draw,
              .draw_models = boss3_draw_models,
              .defeat_extras = boss3_defeat_extras},
};

// Sound 134 is listed twice.
constexpr std::int32_t k_boss4_sounds[] = {167, 154, 156, 157, 158, 159, 160, 161, 162,
                                           163, 164, 166, 134, 328, 125, 349, 134};

// No chain rows, so an ended range has no fixed follow-up. The shadow has no `place_y` and lies
// under the position. The bursts use a 1 in 32 chance over shapes below 90, once each, with no
// dust rings and a base scale of 0.5. The `shadow_alpha` hook is the only one given among the
// game's rows.
constexpr BossClass k_boss4 = {
    .info = {.class_code = GO_CLASS_BOSS4, .owner_kind = HIT_CHAIN_OWNER_BOSS4, .homing_parts = 4},
    .pool = obj_pool_row(g_pool_boss4, 1, GO_CLASS_BOSS4),
    .make = &boss_make<GoBoss4, g_pool_boss4>,
    .eex_type = 3,
    .source = "go_boss4",
    .line = 140,
    .model_paths = boss4_model_paths,
    .shadow_model = 1,
    .first_range = 0,
    .parts = boss4_parts,
    .events = boss4_events,
    .story_flag = GF_BOSS4_DEFEATED,
    .topic = 10,
    .sounds = k_boss4_sounds,
    .bump_colour = {0.7529412f, 0.7529412f, 1.0f, 1.0f},
    .draw_flags_bump = 0x300,
    .draw_flags_plain = 0x100,
    .shadow = {.view_distance = 40.0f,
               .size = 18.0f,
               .height = 10.0f,
               .alpha_think = 64,
               .alpha_script = 96,
               .blob_size = 2.1f},
    .explosions = {.effect = 66, .chance = 32, .limit = 90, .cap = 1, .ring = false, .scale_base = 0.5f},
    .hooks = {.adjust_status = boss4_adjust_status,
              .init = boss4_init,
              .advance = boss4_advance,
              .think = boss4_think,
              .scripted = boss4_scripted,
              .after_think = boss4_after_think,
              .after_motion = boss4_after_motion,
              .part_step = boss4_part_step,
              .take_damage = boss4_take_damage,
              .after_damage = boss4_after_damage,
              .frame_events = boss4_frame_events,
              .death = boss4_death,
              .end_step = boss4_end_step,
              .shadow_alpha = boss4_shadow_alpha,
              .draw_models = boss4_draw_models,
              .defeat_extras = boss4_defeat_extras},
};

// Sounds 177 and 194 are each listed twice.
constexpr std::int32_t k_boss5_sounds[] = {170, 171, 172, 173, 174, 176, 177, 178, 194, 180, 185,
                                           186, 187, 188, 189, 177, 191, 192, 193, 194, 195, 196};

// No explosion effect, so this class has no bursts. The `every_call` hook, given only here among
// the game's rows, runs on every call.
constexpr BossClass k_boss5 = {
    .info = {.class_code = GO_CLASS_BOSS5,
             .owner_kind = HIT_CHAIN_OWNER_BOSS5,
             .homing_parts = 4,
             .blood_colour = 0xFF2C0038,
             .blood_height = 0.5f},
    .pool = obj_pool_row(g_pool_boss5, 1, GO_CLASS_BOSS5),
    .make = &boss_make<GoBoss5, g_pool_boss5>,
    .eex_type = 4,
    .source = "go_boss5",
    .line = 292,
    .model_paths = boss5_model_paths,
    .shadow_model = 1,
    .first_range = 0,
    .parts = boss5_parts,
    .story_flag = GF_BOSS5_DEFEATED,
    .topic = 11,
    .sounds = k_boss5_sounds,
    .bump_colour = k_warm_bump,
    .draw_flags_bump = 0x300,
    .draw_flags_plain = 0x100,
    .shadow = {.view_distance = 18.0f,
               .size = 8.0f,
               .height = 0.0f,
               .alpha_think = 144,
               .alpha_script = 144,
               .place_y = 0.0f,
               .blob_size = 2.1f},
    .hooks = {.adjust_status = boss5_adjust_status,
              .init = boss5_init,
              .every_call = boss5_every_call,
              .advance = boss5_advance,
              .think = boss5_think,
              .move = boss5_move,
              .part_step = boss5_part_step,
              .after_damage = boss5_after_damage,
              .frame_events = boss5_frame_events,
              .queue_draw = boss5_queue_draw},
};

// 28 sound ids, with 210, 211, 216 and 217 listed after the others.
constexpr std::int32_t k_boss7_sounds[] = {200, 201, 202, 203, 204, 205, 206, 207, 208, 209,
                                           212, 213, 214, 215, 218, 219, 220, 221, 222, 223,
                                           224, 210, 211, 216, 217, 225, 226, 227};

// Body 0's chain is its own, so the object's shape heads none of the three.
constexpr BossClass k_boss7 = {
    .info = {.class_code = GO_CLASS_BOSS7,
             .owner_kind = HIT_CHAIN_OWNER_BOSS7,
             .homing_parts = 35,
             .blood_colour = 0xFF2C0038,
             .blood_height = 0.5f,
             .hit_flag = BOSS7_PART_HIT},
    .pool = obj_pool_row(g_pool_boss7, 1, GO_CLASS_BOSS7),
    .make = &boss_make<GoBoss7, g_pool_boss7>,
    .eex_type = 6,
    .source = "go_boss7",
    .line = 314,
    .model_paths = boss7_model_paths,
    .shadow_model = 3,
    .first_range = 0,
    .shape_head = true,
    .parts = boss7_parts,
    .story_flag = GF_BOSS7_DEFEATED,
    .topic = 12,
    .sounds = k_boss7_sounds,
    .bump_colour = k_warm_bump,
    .draw_flags_bump = 0x300,
    .draw_flags_plain = 0x100,
    .shadow = {.view_distance = 30.0f,
               .size = 18.0f,
               .height = 0.0f,
               .alpha_think = 88,
               .alpha_script = 88,
               .place_y = 0.0f},
    .explosions = {.effect = 280},
    .hooks = {.adjust_status = boss7_adjust_status,
              .init = boss7_init,
              .placed = boss7_placed,
              .advance = boss7_advance,
              .think = boss7_think,
              .after_think = boss7_after_think,
              .after_motion = boss7_after_motion,
              .after_pose = boss7_after_pose,
              .follow_points = boss7_follow_points,
              .take_damage = boss7_take_damage,
              .after_damage = boss7_after_damage,
              .frame_events = boss7_frame_events,
              .death = boss7_death,
              .end_step = boss7_end_step,
              .queue_draw = boss7_queue_draw,
              .draw_models = boss7_draw_models,
              .defeat_extras = boss7_defeat_extras},
};

// With `body_tracked` false, the body has no hit-once countdown, points, shapes or parts. No
// `parts`, events, chain or sounds are given, and the story flag and topic stay -1. The homing
// count of 1 is capped in `boss_visit_homing_parts` by the boss's slot count.
constexpr BossClass k_boss8 = {
    .info = {.class_code = GO_CLASS_BOSS8, .owner_kind = HIT_CHAIN_OWNER_BOSS8, .homing_parts = 1},
    .pool = obj_pool_row(g_pool_boss8, 1, GO_CLASS_BOSS8),
    .make = &boss_make<GoBoss8, g_pool_boss8>,
    .eex_type = 7,
    .source = "go_boss8",
    .line = 80,
    .model_paths = boss8_model_paths,
    .shadow_model = 1,
    .body_tracked = false,
    .bump_colour = k_warm_bump,
    .draw_flags_bump = 0x300,
    .draw_flags_plain = 0x100,
    .shadow = {.view_distance = 18.0f,
               .size = 8.0f,
               .height = 0.0f,
               .alpha_think = 144,
               .alpha_script = 160,
               .blob_size = 2.1f},
    .explosions = {.effect = 64},
    .hooks = {.adjust_status = boss8_adjust_status,
              .advance = boss8_advance,
              .think = boss8_think,
              .after_pose = boss8_after_pose,
              .death = boss8_death},
};

// In the class order every walk over the bosses keeps.
constexpr BossClass k_boss_classes[] = {
    k_boss1, k_boss2, k_boss3, k_boss4, k_boss5, k_boss7, k_boss8,
};
// 7 classes. The sequence skips 6, but the count and order are what the lookups use.
constexpr std::size_t k_class_count = std::size(k_boss_classes);

// A compile-time check that the boss types list as many pools as the table, in the same order. A
// new class must go into both at the same position, or the build fails.
static_assert(
    [] {
        if (BossTypes::size != k_class_count) return false;
        for (std::size_t i = 0; i < k_class_count; ++i)
            if (BossTypes::pools[i] != k_boss_classes[i].pool.pool) return false;
        return true;
    }(),
    "the boss types list the table's classes in its order");

// The pool columns copied out in class order at compile time, for `boss_pool_rows`.
constexpr std::array<ObjPoolRow, k_class_count> k_pool_rows = [] {
    std::array<ObjPoolRow, k_class_count> rows{};
    for (std::size_t i = 0; i < k_class_count; ++i)
        rows[i] = k_boss_classes[i].pool;
    return rows;
}();

// The bare pool pointers in class order, for `boss_pools`.
constexpr std::array<MemPoolDesc*, k_class_count> k_pools = [] {
    std::array<MemPoolDesc*, k_class_count> pools{};
    for (std::size_t i = 0; i < k_class_count; ++i)
        pools[i] = k_boss_classes[i].pool.pool;
    return pools;
}();

// Starts as the game's table. `boss_install_classes` repoints it, but the pool arrays above stay
// built from the game's table.
std::span<const BossClass> g_boss_classes = k_boss_classes;

} // namespace

// A linear scan that returns the first row with the code, or null. If installed rows repeat a
// code, the first one wins.
const BossClass* boss_class(std::uint8_t class_code)
{
    for (const BossClass& row : g_boss_classes)
        if (row.info.class_code == class_code) return &row;
    return nullptr;
}

std::span<const BossClass> boss_classes()
{
    return g_boss_classes;
}

// Returns the game's table even after a test installs its own rows, so a test can copy rows from
// it.
std::span<const BossClass> boss_game_classes()
{
    return k_boss_classes;
}

// Keeps only the span and makes no copy, and nothing checks the count or order. The rows must
// therefore outlive every lookup.
void boss_install_classes(std::span<const BossClass> rows)
{
    g_boss_classes = rows;
}

// Built from the game's table, not from any installed rows.
std::span<MemPoolDesc* const> boss_pools()
{
    return k_pools;
}

std::span<const ObjPoolRow> boss_pool_rows()
{
    return k_pool_rows;
}
