/*
 * Builds an actor from its scene cast record, places it in the world and manages its patrol
 * points. actor_setup checks the kind and may swap cast 166 for a rare variant. It then copies
 * body, side, status and motion from the record, writes defaults, and applies the per-cast table
 * followed by the scene- and fight-dependent overrides; each later step overwrites the earlier
 * ones. After that it binds the animation unless the cast has none. actor_set_position snaps the
 * actor onto nearby ground and detects water, and the waypoint functions store a patrol and pick a
 * random point different from the current one.
 */
#include "core/errors.h"
#include "core/maths.h"
#include "core/text.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_scn_data.h"
#include "game/g_sound.h"
#include "gfx/ani_dat.h"
#include "object/actor/actor_local.h"
#include "object/actor/player_hud.h"
#include "object/go_script.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

namespace {

// Cast 166 becomes cast 174 with script set 173 when eight random bits are all zero, one chance in
// 256.
constexpr std::int32_t k_rare_cast = 166;
constexpr std::int32_t k_rare_variant_cast = 174;
constexpr std::int32_t k_rare_variant_script_set = 173;

constexpr float k_body_radius_factor = 0.9f;
constexpr float k_foot_clearance = 0.075f;
constexpr float k_atk_per_hp = 1.13f;
constexpr float k_def_per_hp = 0.615f;
// Level = (hp - 15) / 8 + 1 with integer division: 100 hit points give 85 / 8 = 10, so level 11.
constexpr std::int32_t k_level_hp_base = 15;
constexpr std::int32_t k_hp_per_level = 8;
constexpr std::uint32_t k_level_max = 60;
constexpr MaterialFlags k_sprite_material = 0x24541;
constexpr D3DCOLOR k_opaque_white = 0xFFFFFFFF;
constexpr std::uint8_t k_shadow_style = 3;
constexpr std::int32_t k_jump_phase_idle = 3;
constexpr std::uint8_t k_footprint_side_none = 2;
constexpr std::int32_t k_water_everywhere = 2; // the water mode of a scene wholly under water

// Each side's class is HIT_ACTIVE plus its side bit; the target mask selects which classes its
// shape can touch.
constexpr std::uint32_t k_friend_class = HIT_ACTIVE | HIT_PLAYER_BODY;
constexpr std::uint32_t k_friend_targets = 0x3C;
constexpr std::uint32_t k_neutral_class = HIT_ACTIVE | HIT_NEUTRAL;
constexpr std::uint32_t k_neutral_targets = 0x3F;
constexpr std::uint32_t k_enemy_class = HIT_ACTIVE | HIT_ENEMY;
constexpr std::uint32_t k_enemy_targets = 0x2F;

// The enemy casts and their rows of the enemy table.
constexpr std::int32_t k_enemy_casts_last = 83;
// Casts 166 to 176 read enemy rows 70 to 80 (cast minus 96); earlier enemy casts read row cast
// minus ACTOR_CAST_ENEMY_FIRST.
constexpr std::int32_t k_late_enemy_casts_first = 166;
constexpr std::int32_t k_late_enemy_casts_last = 176;
constexpr std::int32_t k_late_row_offset = 96;

// ---- The casts that differ from their record -----------------------------------------------------
enum CastTrait : std::uint8_t {
    TRAIT_NOT_HITTABLE = 0x1,
    TRAIT_LARGE = 0x2, // drawn and shadowed larger
    TRAIT_RANDOM_START = 0x4,
    TRAIT_FOOTSTEPS = 0x8,
    TRAIT_ONE_HP = 0x10,
};
constexpr float k_large_scale = 1.2f;

// A row covers casts first to last inclusive, and apply_cast_table applies every row whose range
// holds the cast.
struct CastSetupRow {
    std::int32_t first, last;
    std::uint32_t flags;
    std::uint32_t cleared; // taken off after the flags
    std::uint32_t extra;
    std::uint8_t traits;
    float animation_speed; // 0: the default pace
};

// The rows are listed in ascending cast order. flags and cleared are cast-flag masks, and extra is
// an extra-flag mask.
constexpr CastSetupRow k_cast_rows[] = {
    {1, 1, ACTOR_CAST_NO_ANIMATION, 0, 0, TRAIT_NOT_HITTABLE, 0.0f},
    {13, 13, 0x20000, 0, 0, 0, 0.0f},
    {14, 15, 0x4, ACTOR_CAST_IGNORES_LEDGES, 0, 0, 0.0f},
    {16, 16, 0x400000, ACTOR_CAST_IGNORES_LEDGES, 0, 0, 0.0f},
    {17, 17, 0x4, 0, 0, 0, 0.0f},
    {18, 18, 0x10200000, 0, 0, 0, 0.0f},
    {19, 19, 0x2204040, 0, 0, 0, 0.0f},
    {20, 20, 0x400000, ACTOR_CAST_IGNORES_LEDGES, 0, 0, 0.0f},
    {21, 21, 0x1200004, 0, 0, 0, 0.0f},
    {22, 22, 0, ACTOR_CAST_IGNORES_LEDGES, 0, 0, 0.0f},
    {23, 23, 0x400040, 0, 0, 0, 0.0f},
    {28, 28, 0xC, 0, 0, 0, 0.0f},
    {34, 34, 0x100000C, 0, 0, 0, 0.0f},
    {35, 35, 0x220004E, 0, 0, 0, 0.0f},
    {36, 36, 0x1200004, 0, 0, 0, 0.0f},
    {37, 37, 0x10000004, 0, 0, 0, 0.0f},
    {40, 40, 0x200040, 0, 0, TRAIT_ONE_HP, 0.0f},
    {42, 42, 0x10000004, 0, 0, 0, 0.0f},
    {43, 43, 0x90000000, 0, 0, 0, 0.0f},
    {44, 44, 0x4, 0, 0, 0, 0.0f},
    {48, 48, 0x40, 0, 0x2, 0, 0.0f},
    {49, 49, 0x500040, 0, 0, 0, 0.0f},
    {53, 53, 0x2204040, 0, 0, 0, 0.0f},
    {56, 56, 0x1400000, 0, 0, 0, 0.0f},
    {60, 60, 0x10000000, 0, 0, 0, 0.0f},
    {61, 61, 0x90000000, 0, 0, 0, 0.0f},
    {62, 62, 0x4000000, 0, 0, 0, 0.0f},
    {64, 64, 0x2A1C41, 0, 0, 0, 0.0f},
    {69, 69, 0x20000000, 0, 0, 0, 0.0f},
    {71, 73, 0x80000, 0, 0, 0, 0.0f},
    {74, 74, 0x1080000, ACTOR_CAST_WANDERS, 0, 0, 0.0f},
    {75, 77, 0x308E040, 0, 0, 0, 0.0f},
    {78, 78, 0x9080000, 0, 0, TRAIT_LARGE, 0.0f},
    {79, 79, 0x43080040, 0, 0, TRAIT_NOT_HITTABLE | TRAIT_LARGE, 0.0f},
    {80, 80, 0x1080000, ACTOR_CAST_WANDERS, 0, 0, 0.0f},
    {81, 81, 0x1080000, 0, 0, TRAIT_NOT_HITTABLE, 0.0f},
    {82, 82, 0x1080000, ACTOR_CAST_WANDERS, 0, 0, 0.0f},
    {87, 87, 0, 0, 0, 0, 1.1f},
    {107, 107, 0, 0, 0, 0, 0.55f},
    {110, 110, 0, 0, 0, 0, 0.55f},
    {126, 126, 0, 0, 0, TRAIT_FOOTSTEPS, 0.0f},
    {128, 129, 0, 0, 0, 0, 0.55f},
    {146, 153, 0x10C01, 0, 0, TRAIT_RANDOM_START, 0.0f},
    {166, 166, 0x20000000, 0, 0, 0, 0.0f},
    {171, 171, 0x80000, 0, 0, 0, 0.0f},
    {174, 174, 0x20000000, 0, 0, 0, 0.0f},
    {176, 176, 0x1080000, ACTOR_CAST_WANDERS, 0, 0, 0.0f},
};

// Casts whose set-up depends on the scene or on the fight.
constexpr std::int32_t k_cast_no_drops_in_scene = 46;
constexpr const char* k_no_drops_scene = "s_02\\s_0200\\";
constexpr std::uint32_t k_extra_no_drops = 0x1;
constexpr std::int32_t k_cast_hard_battle = 62;
constexpr std::int32_t k_cast_enemy_class = 64;
constexpr std::int32_t k_casts_battle_first = 71;
constexpr std::int32_t k_casts_battle_last = 73;
constexpr std::int32_t k_cast_guardian = 87;
constexpr const char* k_guardian_scene = "s_45\\s_4505\\";
// In its scene, cast 87 gets these flags, every resistance set to 1, and 999 for hit points,
// attack and defence.
constexpr std::uint32_t k_guardian_flags = 0x2000040;
constexpr float k_guardian_stat = 999.0f;
// Cast 123 is exempt from the kind range check in actor_check_kind; make_boss_actor then gives it
// kind 84.
constexpr std::int32_t k_cast_boss_actor = 123;
constexpr std::int32_t k_boss_actor_kind = 84;
constexpr std::uint32_t k_extra_boss_actor = 0x4;
// Row 80 is also the enemy row of cast 176 (176 - 96).
constexpr std::int32_t k_boss_actor_row = 80;
constexpr std::uint32_t k_boss_actor_flags = 0x1080000; // and the enemy flag of every enemy
constexpr float k_boss_actor_hp = 10000.0f;
constexpr std::int32_t k_boss_actor_level = 60;
constexpr float k_boss_actor_atk = 285.0f;
constexpr float k_boss_actor_def = 210.0f;

// ---- Preloads ---------------------------------------------------------------------------------------
// Every enemy hits, is guarded against and is defeated.
constexpr std::int32_t k_enemy_effects[] = {72, 73, 110};

bool is_enemy_cast(std::int32_t cast)
{
    return (cast >= ACTOR_CAST_ENEMY_FIRST && cast <= k_enemy_casts_last) ||
           (cast >= k_late_enemy_casts_first && cast <= k_late_enemy_casts_last);
}

float row_speed(const EnemyInfo& row)
{
    return row.move.walk_speed * row.move.move_factor;
}

std::int32_t level_of_hp(std::int32_t hp)
{
    // In 64 bits: the lowest hit points less the base overflow 32. A negative level from a
    // negative record becomes the highest too.
    const std::int64_t level = (std::int64_t{hp} - k_level_hp_base) / k_hp_per_level + 1;
    // Hit points 8 to 22 give level 1 and 0 to 7 give level 0; anything that works out above 60
    // stays at 60.
    return level < 0 || level > k_level_max ? static_cast<std::int32_t>(k_level_max)
                                            : static_cast<std::int32_t>(level);
}

void set_hit_class(GoActor& actor, std::uint32_t class_bits, std::uint32_t targets)
{
    actor.hit_shape.class_bits = class_bits;
    actor.hit_shape.target_mask = targets;
}

// Each call increments GF_LIVE_ENEMIES and silences the actor's footsteps.
void make_enemy(GoActor& actor)
{
    set_hit_class(actor, k_enemy_class, k_enemy_targets);
    actor.footstep_sounds = 0;
    ++play_flag(GF_LIVE_ENEMIES);
    actor.cast_flags |= ACTOR_CAST_ENEMY;
}

void set_body(GoActor& actor, const CastInfo& record)
{
    const ActorBody body = actor_body_of(record);
    actor.body_radius = body.radius;
    actor.foot_offset = body.foot_offset;
    actor.shadow_size = record.shadow_size;
    actor.view_radius = record.view_radius;
    actor.hit_shape_height = record.hit_height;
    actor.draw_scale = 1.0f;
    HitShape& shape = actor.hit_shape;
    shape.radius = record.hit_radius;
    shape.half_height = record.hit_half_height;
    shape.cylinder = record.hit_cylinder;
    // The shape attacks under the actor's object id; actor_setup later gives the actor a separate,
    // fresh attack_id.
    shape.attack_id = actor.object_id;
    shape.hold = 1;
    actor.alpha = actor.alpha_target = 1.0f;
    actor.material_flags = k_sprite_material;
    actor.status.status_element = STATUS_ELEMENT_NONE;
}

void set_side(GoActor& actor, std::int32_t spawn_type)
{
    // Spawn types other than these three leave the hit class and target mask untouched.
    switch (spawn_type) {
    case ACTOR_SPAWN_FRIEND:
        set_hit_class(actor, k_friend_class, k_friend_targets);
        actor.footstep_sounds = 1;
        break;
    case ACTOR_SPAWN_NEUTRAL:
        actor.cast_flags |= ACTOR_CAST_NEUTRAL;
        set_hit_class(actor, k_neutral_class, k_neutral_targets);
        break;
    case ACTOR_SPAWN_ENEMY:
        make_enemy(actor);
        break;
    default:
        break;
    }
}

void set_status(GoActor& actor, std::int32_t hp)
{
    StatusBlock& status = actor.status;
    // These values can be overwritten later by TRAIT_ONE_HP, the guardian or the boss actor.
    status.max_hp = status.hp = static_cast<float>(hp);
    status.atk = static_cast<float>(hp) * k_atk_per_hp;
    status.def = static_cast<float>(hp) * k_def_per_hp;
    status.level = level_of_hp(hp);
}

void set_motion(GoActor& actor, const CastInfo& record)
{
    const EnemyInfo* row = actor_enemy_row(actor.cast);
    // An actor flies when its record hovers or its enemy row has a hover height, but only the
    // record's hover height is stored.
    actor.flying = record.hover_height > 0.0f || (row && row->hover.hover_height != 0.0f);
    actor.hover_height = record.hover_height;
    actor.walk_speed = actor.base_walk_speed = record.walk_speed;
    actor.second_speed = record.second_speed;
    actor.jump_speed = record.jump_speed;
}

void set_defaults(GoActor& actor)
{
    actor.colour = k_opaque_white;
    actor.shadow_colour = k_opaque_white;
    actor.shadow_style = k_shadow_style;
    actor.attack.attack_bonus = 0.0f;
    actor.attack.attack_factor = 1.0f;
    actor.turn_factor = 1.0f;
    D3DXMatrixIdentity(&actor.billboard_matrix);
    actor.control_input.last_slot = -1;
    // The actor starts standing, idle and on the ground.
    actor.jump_phase = k_jump_phase_idle;
    actor.fall_guard_counter = 0;
    actor.on_ground = 1;
    actor.animation_speed = 1.0f;
    actor.footprint_side = k_footprint_side_none;
}

void apply_row(GoActor& actor, const CastSetupRow& row)
{
    // Bits are added and then cleared, so cleared wins even over defaults set earlier: the rows
    // for casts 14 to 16, 20 and 22 remove the ACTOR_CAST_IGNORES_LEDGES that actor_setup set.
    actor.cast_flags = (actor.cast_flags | row.flags) & ~row.cleared;
    actor.extra_flags |= row.extra;
    if (row.traits & TRAIT_NOT_HITTABLE) actor.hit_shape.class_bits &= ~HIT_ACTIVE;
    if (row.traits & TRAIT_LARGE) {
        actor.draw_scale = k_large_scale;
        // The shadow scales from the record size that set_body stored.
        actor.shadow_size *= k_large_scale;
    }
    if (row.traits & TRAIT_RANDOM_START) actor.random_start = 1;
    if (row.traits & TRAIT_FOOTSTEPS) actor.footstep_sounds = 1;
    if (row.traits & TRAIT_ONE_HP) actor.status.max_hp = actor.status.hp = 1.0f;
    // A zero speed keeps the 1.0 written by set_defaults.
    if (row.animation_speed != 0.0f) actor.animation_speed = row.animation_speed;
}

// The actor of cast 123 stands in for the boss of its fight, with the boss's row and values.
void make_boss_actor(GoActor& actor)
{
    actor.kind = k_boss_actor_kind;
    actor.extra_flags |= k_extra_boss_actor;
    // An out-of-range row skips only the speed and flying values; the flags and status below are
    // still set.
    if (static_cast<std::size_t>(k_boss_actor_row) < g_enemyinfo.size()) {
        const EnemyInfo& row = g_enemyinfo[k_boss_actor_row];
        actor.walk_speed = row_speed(row);
        if (row.hover.hover_height != 0.0f) actor.flying = 1;
    }
    actor.cast_flags |= k_boss_actor_flags;
    make_enemy(actor);
    StatusBlock& status = actor.status;
    // These fixed values replace those derived from the record's hit points.
    status.max_hp = status.hp = k_boss_actor_hp;
    status.level = k_boss_actor_level;
    status.atk = k_boss_actor_atk;
    status.def = k_boss_actor_def;
}

void make_guardian(GoActor& actor)
{
    actor.cast_flags |= k_guardian_flags;
    StatusBlock& status = actor.status;
    for (float& resistance : status.resist)
        resistance = 1.0f;
    status.max_hp = status.hp = status.atk = status.def = k_guardian_stat;
}

// This runs after the cast table, so its changes override the table's rows.
void apply_conditions(GoActor& actor)
{
    const std::int32_t cast = actor.cast;
    const bool battle = play_flag(GF_BATTLE) != 0;
    if (cast == k_cast_no_drops_in_scene && scn_data_in_scene(k_no_drops_scene))
        actor.extra_flags |= k_extra_no_drops;
    // Cast 62 stays always active in a fight only when the difficulty flag is at least 1.
    if (cast == k_cast_hard_battle && play_flag(GF_DIFFICULTY) >= 1 && battle)
        actor.cast_flags |= ACTOR_CAST_ALWAYS_ACTIVE;
    // Cast 64 gets HIT_ENEMY without HIT_ACTIVE, so its shape fails the active checks of the body
    // push-out.
    if (cast == k_cast_enemy_class) set_hit_class(actor, HIT_ENEMY, k_enemy_targets);
    if (cast >= k_casts_battle_first && cast <= k_casts_battle_last && battle)
        actor.cast_flags |= ACTOR_CAST_ALWAYS_ACTIVE;
    if (cast == k_cast_guardian && scn_data_in_scene(k_guardian_scene)) make_guardian(actor);
    if (cast == k_cast_boss_actor) make_boss_actor(actor);
}

void apply_cast_table(GoActor& actor)
{
    for (const CastSetupRow& row : k_cast_rows)
        if (actor.cast >= row.first && actor.cast <= row.last) apply_row(actor, row);
    apply_conditions(actor);
}

// Non-enemy casts get an empty span, so actor_preload_cast reloads nothing for them.
std::span<const std::int32_t> preload_effects(std::int32_t cast)
{
    if (is_enemy_cast(cast)) return k_enemy_effects;
    return {};
}

// ---- Placement ----------------------------------------------------------------------------------
constexpr float k_ground_probe_depth = 510.0f;
// Ground found within 1.5 of the given height is taken; an enemy takes it only within 0.25.
constexpr float k_ground_snap = 1.5f;
constexpr float k_enemy_ground_snap = 0.25f; // an enemy keeps its given height unless just above ground
constexpr float k_water_probe_below = 0.05f;
constexpr float k_water_probe_above = 50.0f;
// The start point is appended only to a patrol of fewer than 7 given points.
constexpr std::uint32_t k_waypoints_with_start = 7;

D3DXVECTOR3 point_at_height(const D3DXVECTOR3& point, float y)
{
    return D3DXVECTOR3(point.x, y, point.z);
}

// The ground of collision set C below the point when it lies near the given height.
void snap_to_ground(const D3DXVECTOR3& position, GoActor& actor)
{
    // The probe starts at body height above the given point and runs 510 down against collision
    // set C.
    const D3DXVECTOR3 start = point_at_height(position, position.y + actor.hover_height + actor.foot_offset);
    HitSegment segment;
    hit_segment_init_simple(start, point_at_height(start, start.y - k_ground_probe_depth), segment);
    // With no hit, the ground stays at the given height.
    if (!hit_segment_meshes_c(segment)) return;
    const float reach = (actor.hit_shape.class_bits & HIT_ENEMY) ? k_enemy_ground_snap : k_ground_snap;
    // For a given height of 10 and a hit at 9.0, the difference of 1.0 snaps an ordinary actor but
    // leaves an enemy at 10.
    if (std::fabs(segment.hit_point.y - position.y) <= reach) actor.ground_height = segment.hit_point.y;
}

// A water surface (set B) between the position and the ground makes the actor wade; the water's
// height is then the highest surface up to 50 above the position, under which it is submerged.
void find_water(const D3DXVECTOR3& placed, GoActor& actor)
{
    // The shallow probe runs from the body position to just below the ground, so only water above
    // the ground counts.
    const D3DXVECTOR3 below = point_at_height(placed, actor.ground_height - k_water_probe_below);
    HitSegment shallow;
    hit_segment_init_simple(placed, below, shallow);
    if (!hit_segment_meshes_b(shallow)) return;
    actor.wading = 1;
    actor.water_height = shallow.hit_point.y;
    HitSegment deep;
    // The second probe starts 50 above the body; if it hits, its hit point replaces the shallow
    // one as the water height.
    hit_segment_init_simple(point_at_height(placed, placed.y + k_water_probe_above), below, deep);
    if (!hit_segment_meshes_b(deep)) return;
    actor.water_height = deep.hit_point.y;
    actor.submerged = 1;
}

} // namespace

// Returns null for a non-enemy cast or for a row past the end of the enemy table.
const EnemyInfo* actor_enemy_row(std::int32_t cast)
{
    if (!is_enemy_cast(cast)) return nullptr;
    const std::int32_t row =
        cast >= k_late_enemy_casts_first ? cast - k_late_row_offset : cast - ACTOR_CAST_ENEMY_FIRST;
    return static_cast<std::size_t>(row) < g_enemyinfo.size() ? &g_enemyinfo[static_cast<std::size_t>(row)]
                                                              : nullptr;
}

// The kind indexes the kind table: a record's kind outside it is refused before anything changes.
void actor_check_kind(std::int32_t kind, std::int32_t cast)
{
    // The error is raised before the actor is touched.
    if ((kind < 0 || kind >= ACTOR_KIND_COUNT) && cast != k_cast_boss_actor)
        err_raise_code(ERR_OVERFLOW, SCN_CASTINFO_PATH, ERR_HERE);
}

void actor_setup(GoActor& actor, std::int32_t key, std::int32_t kind, std::int32_t spawn_type,
                 std::int32_t script_set, std::int32_t cast)
{
    actor_check_kind(kind, cast);
    if (cast == k_rare_cast && ((math_rand_u32() >> 17) & 0xFF) == 0) {
        cast = k_rare_variant_cast;
        script_set = k_rare_variant_script_set;
    }
    const CastInfo& record = scn_data_cast(cast);
    actor.cast = cast;
    actor.key = key;
    actor.kind = kind;
    actor.script_set = script_set;
    // This is the per-cast count of live actors; it is incremented before the animation is set up.
    ++g_castinfo[static_cast<std::size_t>(cast)].live_count;

    set_body(actor, record);
    set_side(actor, spawn_type);
    // The hit-once list points at the actor's own entries, with their full count.
    actor.hit_once = actor.hit_once_entries;
    actor.hit_once_count = ACTOR_HIT_ONCE_ENTRIES;
    set_status(actor, record.hit_points);
    // An actor whose cast is an ally cast becomes that ally's slot, replacing any earlier actor.
    for (int i = 0; i < ACTOR_ALLY_COUNT; ++i)
        if (cast == ACTOR_ALLY_CASTS[i]) g_ally_actors[i] = &actor;
    set_motion(actor, record);
    set_defaults(actor);
    // In a scene wholly under water every actor starts wading and submerged; actor_set_position
    // can only set these again, never clear them.
    actor.wading = actor.submerged = g_play_state.water_mode == k_water_everywhere;
    // These defaults come before the cast table so that its cleared masks can remove them.
    actor.cast_flags |= ACTOR_CAST_WANDERS;
    actor.attack_id = go_next_object_id(GO_CLASS_ACTOR);
    // Enemies spawned outside a script event start at a random point; TRAIT_RANDOM_START sets this
    // afterwards for its casts regardless.
    actor.random_start = !script_event_running() && spawn_type == ACTOR_SPAWN_ENEMY;
    actor.cast_flags |= ACTOR_CAST_IGNORES_LEDGES;
    apply_cast_table(actor);

    // A cast without animation returns here, so it gets no binding, no preloads and no random
    // wait.
    if (actor.cast_flags & ACTOR_CAST_NO_ANIMATION) return;
    actor_init_animation(actor);
    // This adds 0 to 7 to the script's wait.
    if (actor.random_start) actor.script.wait += static_cast<std::int32_t>((math_rand_u32() >> 17) & 7);
}

ActorBody actor_body_of(const CastInfo& record)
{
    // A record radius of 10 gives a body radius of 9.
    return {.radius = record.body_radius * k_body_radius_factor,
            .foot_offset = record.foot_height + k_foot_clearance};
}

void actor_setup_from_cast(GoActor& actor, std::int32_t key, const CastInfo& record)
{
    actor_setup(actor, key, record.behaviour_kind, record.spawn_type, record.script_set, record.cast_number);
}

void actor_make_player(GoActor& actor)
{
    g_player = g_camera_focus = &actor;
    play_update_status();
    player_sync_hud_gauges();
}

void actor_set_position(const D3DXVECTOR3& position, GoActor& actor, float facing)
{
    // placement_ground keeps the requested height even when snap_to_ground moves ground_height.
    actor.ground_height = actor.placement_ground = position.y;
    snap_to_ground(position, actor);
    // The body sits at ground + hover + foot: ground 9, hover 0 and foot offset 0.575 place it at
    // 9.575.
    const D3DXVECTOR3 placed(position.x, actor.ground_height + actor.hover_height + actor.foot_offset,
                             position.z);
    actor.world._41 = placed.x;
    actor.world._42 = placed.y;
    actor.world._43 = placed.z;
    actor.previous_position = placed;
    actor.hit_shape.centre = placed;
    actor.home_point = placed;
    // The fall guard returns the hero here until it stands on a found floor.
    actor.last_safe_position = placed;
    actor.facing = actor.attack_facing = actor.home_facing = facing;
    actor.camera_height = actor.camera_height_goal = actor.ground_height + actor.foot_offset;
    find_water(placed, actor);
}

void player_set_held(GoActor& actor, bool held)
{
    if (held)
        actor.cast_flags |= ACTOR_CAST_NO_COLLISION;
    else
        actor.cast_flags &= ~ACTOR_CAST_NO_COLLISION;
}

void actor_set_waypoints(std::int32_t count, const D3DXVECTOR3* points, GoActor& actor,
                         const D3DXVECTOR3* start)
{
    // A negative count stores nothing, and counts above ACTOR_WAYPOINTS are cut to it.
    const auto given = static_cast<std::uint32_t>(std::clamp(count, 0, ACTOR_WAYPOINTS));
    std::copy_n(points, given, actor.waypoints);
    actor.waypoint_count = given;
    // For example, 3 given points plus a start point give a patrol of 4; a patrol of 7 or more
    // gets no start point.
    if (start != nullptr && given < k_waypoints_with_start) actor.waypoints[actor.waypoint_count++] = *start;
}

const D3DXVECTOR3* actor_pick_random_waypoint(GoActor& actor)
{
    const std::uint32_t count = actor.waypoint_count;
    if (count == 0) return nullptr;
    std::uint32_t index = 0;
    // With two or more points, the draw repeats until it differs from the current waypoint; a
    // single point is always index 0.
    if (count > 1) {
        do
            index = (math_rand_u32() >> 17) % count;
        while (index == actor.current_waypoint);
    }
    actor.current_waypoint = static_cast<std::uint8_t>(index);
    return &actor.waypoints[index];
}

void actor_init_animation(GoActor& actor)
{
    AniScript& script = actor.script;
    // The script is bound only once, and the quad is built only if the binding succeeds.
    if (!script.set && SUCCEEDED(script.Bind(actor.script_set)))
        script.BuildQuad(actor.sprite_quads[0], 0.0f, actor.colour, 0, 0, 1.0f);
    ani_dat_get_images(static_cast<int>(ani_dat_get_script_set(actor.script_set).header->image_archive));
    actor_preload_cast(actor.cast);
}

void actor_preload_cast(std::int32_t cast)
{
    // Only the first live actor of a cast reloads its effects.
    if (scn_data_cast(cast).live_count > 1) return;
    for (std::int32_t effect : preload_effects(cast))
        sound_reload_effect(effect);
}
