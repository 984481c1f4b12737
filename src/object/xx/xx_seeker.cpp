/*
 * Drives seeker ribbons: trails that fly from a source toward actors or the player, drain the hit
 * points of actors they reach, and can hit the player with their trail. goxx_spawn_seekers ranks
 * candidates by distance, chooses targets and creates one GoXx per seeker through
 * goxx_init_seeker_ribbon, which allocates the trail's ring of points and its quad buffer. Each
 * update ages and moves the ribbon; on whole ticks it also shifts the trail ring, re-reads the
 * target, pulses the colour, steers, and tests the trail against the player, and draw_seeker turns
 * live trail points into quads. Difficulty picks a row of the size, speed and drain tables. The
 * tally from boss_seekers() counts seekers aimed at actors other than the player: it rises at
 * spawn and falls when such a seeker expires.
 */
#include "core/maths.h"
#include "core/timer.h"
#include "game/g_game_flags.h"
#include "game/g_hit.h"
#include "game/g_image_table.h"
#include "game/g_play_state.h"
#include "game/g_scene.h"
#include "game/g_sound.h"
#include "game/g_tick.h"
#include "gfx/ani_script.h"
#include "gfx/g_gfx.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/xx/xx_local.h"
#include "scenegraph/renderer_queue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int k_image = 42; // "fog_smoke.dds"
constexpr MaterialFlags k_material = 0x144C1;
constexpr D3DCOLOR k_colour = 0xFF3377FF;
constexpr float k_lifetime = 150.0f;
// Rows are picked by difficulty(): trail points, width, speed and per-strike drain as a share of
// max hit points.
constexpr std::uint32_t k_points[] = {48, 45, 42};
constexpr float k_widths[] = {0.5f, 0.55f, 0.6f};
constexpr float k_speeds[] = {0.18f, 0.23f, 0.28f};
constexpr float k_drains[] = {0.2f, 0.08333f, 0.04f};
constexpr std::uint32_t k_mode_toward_target = 1;
constexpr float k_point_spacing = 1.5f; // along z, before the first whole tick lays the trail

// Choosing targets.
constexpr std::int32_t k_key_cap = 65535;
// A key of 2000 is a distance of about 44.7 units.
constexpr std::int32_t k_near_key = 2000; // squared distance
constexpr int k_redraws = 20;

// Flight.
constexpr float k_first_turn = 0.075f;
// Turn is the share of the way the direction moves toward the desired one each whole tick; a value
// of 1 jumps there at once and marks the ribbon as spent.
constexpr float k_homing_turn = 0.8f;
constexpr float k_spent_turn = 1.0f; // no more homing
// A ribbon fades over the last 60 ticks of its lifetime.
constexpr float k_fade_ticks = 60.0f;
constexpr float k_aim_lift = 0.25f;
constexpr float k_reach_margin = 0.3f;
constexpr float k_reach_body = 0.4f;
constexpr int k_rearm_every = 10;
constexpr int k_pulse_ticks = 18;

// The strike.
constexpr std::int32_t k_strike_effect = 209;
constexpr std::int32_t k_strike_sound = 86;

// The player hit.
constexpr float k_player_body = 0.45f;
constexpr float k_hit_radius = -2.5f;
constexpr float k_hit_bonus = 5.0f;
constexpr int k_hit_every = 10;
constexpr float k_long_segment = 0.1f;

constexpr int k_row = 11;

struct Candidate {
    GoActor* actor;
    std::int32_t key; // squared distance to the source, capped
};

std::int32_t distance_key(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    // Example: actors 300 units apart give 90000 squared, which is capped to 65535.
    return static_cast<std::int32_t>(std::min(D3DXVec3LengthSq(&d), static_cast<float>(k_key_cap)));
}

// Every living actor but the source, and the player whatever its hit points, nearest first.
std::vector<Candidate> candidates_near(const GoBase* source, const D3DXVECTOR3& from)
{
    std::vector<Candidate> list;
    for (std::int32_t i = 0; i < g_pool_actor.count; ++i) {
        auto* actor = static_cast<GoActor*>(g_pool_actor.active[i]);
        if (actor == source || (actor->flags & GO_FLAG_DEAD)) continue;
        if (actor == g_player || actor->status.hp >= 1.0f)
            list.push_back({actor, distance_key(actor_position(*actor), from)});
    }
    // The player is appended even when it was skipped above as the source or as dead, so the list
    // is never empty.
    if (std::none_of(list.begin(), list.end(), [](const Candidate& c) { return c.actor == g_player; }))
        list.push_back({g_player, distance_key(actor_position(*g_player), from)});
    // The stable sort keeps pool order among equal keys, including every actor capped at 65535.
    std::stable_sort(list.begin(), list.end(),
                     [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
    return list;
}

std::size_t draw_index(std::size_t count)
{
    // Index 0, the nearest candidate, is never drawn; count must be at least 2, and a count of 5
    // gives 1 to 4.
    return 1 + math_rand_u32() % (count - 1);
}

// A far draw from a source that is no actor is redrawn up to 20 times for a near one, then taken
// whatever its distance; a large request takes it at once.
std::size_t draw_candidate(const std::vector<Candidate>& list, std::int32_t count)
{
    std::size_t k = draw_index(list.size());
    if (list[k].key <= k_near_key || count >= play_flag(GF_LIVE_ENEMIES)) return k;
    for (int i = 0; i < k_redraws; ++i) {
        k = draw_index(list.size());
        if (list[k].key <= k_near_key) return k;
    }
    return draw_index(list.size());
}

std::int32_t difficulty()
{
    return scene_difficulty_index();
}

SeekerParams seeker_params(const D3DXVECTOR3& from, GoActor& target)
{
    // The difficulty index picks the row of each table; difficulty 2 gives 42 points, width 0.6
    // and speed 0.28.
    const std::int32_t d = difficulty();
    SeekerParams params{};
    params.texture = g_texture_handles[k_image];
    params.material = k_material;
    params.points = k_points[d];
    // One extra quad between each pair of drawn points.
    params.segments = 1;
    params.colour = k_colour;
    params.lifetime = k_lifetime;
    params.width = k_widths[d];
    params.speed = k_speeds[d];
    params.position = from;
    params.target = ObjHandle<GoActor>(&target);
    params.mode = k_mode_toward_target;
    return params;
}

void make_seeker(const D3DXVECTOR3& from, GoActor& target, const GoBase* boss)
{
    // A full pool makes no seeker.
    GoXx* object = obj_create<GoXx>(g_pool_xx);
    if (object == nullptr) return;
    // The boss's status is copied so the strike effect is spawned with it.
    if (boss) object->status = boss->status;
    goxx_init_seeker_ribbon(*object, seeker_params(from, target));
}

D3DXVECTOR3 normalised(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out(0.0f, 0.0f, 0.0f);
    // A zero vector stays zero instead of being normalised.
    if (D3DXVec3LengthSq(&v) > 0.0f) D3DXVec3Normalize(&out, &v);
    return out;
}

D3DXVECTOR3 random_direction()
{
    const D3DXVECTOR3 v(math_rand_range(-1.0f, 1.0f), math_rand_range(-1.0f, 1.0f),
                        math_rand_range(-1.0f, 1.0f));
    return D3DXVec3LengthSq(&v) > 0.0f ? normalised(v) : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
}

void give_back_tally()
{
    // Returns the slot taken by a seeker aimed at an actor; without a tally there is nothing to
    // return.
    if (std::int32_t* tally = boss_seekers().tally) --*tally;
}

// ---- The tick -----------------------------------------------------------------------------------

void age_trail(SeekerRibbon& ribbon)
{
    const std::uint32_t n = ribbon.params.points;
    // Every point loses one life, down to zero; then the ring's oldest slot becomes the newest
    // with n - 1 life (47 for 48 points), so each point stays drawn for 47 whole ticks.
    for (std::uint32_t i = 0; i < n; ++i)
        ribbon.points[i].life = std::max(ribbon.points[i].life - 1, 0);
    ribbon.newest = (ribbon.newest + 1) % n;
    ribbon.points[ribbon.newest].life = static_cast<std::int32_t>(n) - 1;
}

// A target that fell (the player never does) is dropped.
GoActor* follow_target(SeekerRibbon& ribbon)
{
    GoActor* target = ribbon.params.target.get();
    // Only targets other than the player are dropped below 1 hit point.
    if (target && target != g_player && target->status.hp < 1.0f) {
        ribbon.params.target = ObjHandle<GoActor>();
        return nullptr;
    }
    // last_target keeps the final known position after the target is gone.
    if (target) ribbon.last_target = actor_position(*target);
    return target;
}

// An 18-tick triangle wave between two blues, blended with the record's colour.
D3DCOLOR pulse(float age, D3DCOLOR base)
{
    // w is 1 at ages 0, 18 and 36 and 0 at ages 9 and 27, so each channel runs from its first end
    // to its second and back.
    const float w = std::fabs(age - k_pulse_ticks * std::floor(age / k_pulse_ticks) - k_pulse_ticks / 2.0f) /
                    (k_pulse_ticks / 2.0f);
    const float ends[3][2] = {{61.0f, 95.0f}, {112.0f, 170.0f}, {231.0f, 255.0f}};
    // Alpha is forced to 0xFF; draw_seeker uses only the RGB.
    D3DCOLOR colour = 0xFF000000;
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const auto own = static_cast<float>(base >> shift & 0xFF);
        // Each channel is 60% wave and 40% base: with the base red of 0x33 (51), red goes from 57
        // at age 0 to 77 at age 9.
        const float value = 0.6f * (w * ends[c][0] + (1.0f - w) * ends[c][1]) + 0.4f * own;
        colour |= static_cast<D3DCOLOR>(value) << shift;
    }
    return colour;
}

// A wall ahead rests the ribbon where it is and lets it fade.
void fly(GoXx& object, SeekerRibbon& ribbon)
{
    const D3DXVECTOR3 from = matrix_position(object.world);
    const D3DXVECTOR3 step = go_velocity(object) * g_frame_step;
    // Zero velocity leaves the ribbon where it is, with no mesh test.
    if (step == D3DXVECTOR3(0.0f, 0.0f, 0.0f)) return;
    HitSegment segment;
    hit_segment_init_simple(from, from + step, segment);
    if (hit_segment_meshes_a(segment)) {
        // Age jumps to the start of the fade unless it is already past it, so the draw alpha
        // starts falling.
        ribbon.age = std::max(ribbon.age, ribbon.params.lifetime - k_fade_ticks);
        ribbon.params.speed = 0.0f;
        ribbon.turn = k_spent_turn;
        go_set_velocity(object, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    }
    // After a mesh hit the velocity is zero, so the position stays.
    matrix_set_position(object.world, from + go_velocity(object) * g_frame_step);
}

void steer(const GoXx& object, SeekerRibbon& ribbon, const D3DXVECTOR3& target)
{
    // Each steer replaces the first turn with the homing turn, unless the ribbon is spent.
    if (ribbon.turn != k_spent_turn) ribbon.turn = k_homing_turn;
    const D3DXVECTOR3 at = matrix_position(object.world);
    const D3DXVECTOR3 aim = target + D3DXVECTOR3(0.0f, k_aim_lift, 0.0f);
    D3DXVECTOR3 desired = normalised(aim - at);
    // If the next step would rise past the aim height, one unit is taken off y before
    // renormalising, which bends the path down.
    if (at.y + desired.y * ribbon.params.speed > aim.y)
        desired = normalised(desired - D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    // With a turn of 0.8, the direction covers 80% of the gap to the desired one per whole tick.
    ribbon.direction += (desired - ribbon.direction) * ribbon.turn;
}

void drain(GoActor& target)
{
    // Drain is a share of max hit points: 0.2 at difficulty 0 empties a full actor in five
    // strikes.
    target.status.hp -= target.status.max_hp * k_drains[difficulty()];
    if (target.status.hp >= 1.0f) return;
    target.status.hp = 0.0f;
    // Defeat is not requested again while it is already the current action.
    if (target.script.current_action != ACTOR_ACTION_DEFEAT)
        target.script.RequestAction(ACTOR_ACTION_DEFEAT, false);
}

// The strike on the reached actor: its light, two ribbons on from it, the drain and the sound.
void strike(GoXx& object, SeekerRibbon& ribbon, GoActor& target)
{
    const D3DXVECTOR3 at = actor_position(target);
    eft_spawn(k_strike_effect, at, D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0,
              COMBAT_SIDE_ENEMY, &object.status, 0.0f, 1.0f, 0, 0, ATTACK_ELEMENT_NONE);
    // Two more seekers start at the struck actor with it as source; from an actor the last one
    // always goes to the player, so at most one goes on to another actor.
    goxx_spawn_seekers(2, &target, at);
    ribbon.struck = 1;
    // The ribbon begins its 60-tick fade and turns spent, which rules out another strike.
    ribbon.age = ribbon.params.lifetime - k_fade_ticks;
    ribbon.turn = k_spent_turn;
    drain(target);
    sound_play_at(k_strike_sound, at.x, at.y, at.z);
}

void home(GoXx& object, SeekerRibbon& ribbon, GoActor* target)
{
    if (target && target != g_player) {
        // hold delays homing by that many whole ticks.
        if (ribbon.hold != 0) {
            --ribbon.hold;
        } else {
            steer(object, ribbon, ribbon.last_target);
            const D3DXVECTOR3 d = ribbon.last_target - matrix_position(object.world);
            // Example: a width of 0.5 and a target radius of 1 give a reach of 0.5 + 0.3 + 0.4 =
            // 1.2.
            const float reach =
                ribbon.params.width + k_reach_margin + target->hit_shape.radius * k_reach_body;
            // A strike sets both struck and the spent turn, so the same ribbon cannot strike
            // twice.
            const bool spent = ribbon.struck && ribbon.turn == k_spent_turn;
            if (!spent && D3DXVec3LengthSq(&d) < reach * reach) {
                strike(object, ribbon, *target);
            } else if (ribbon.struck && ribbon.turn != k_spent_turn &&
                       static_cast<std::int64_t>(ribbon.age) % k_rearm_every == 0) {
                // A struck flag set only by strike_player is cleared when the integral age is a
                // multiple of 10, so the trail can hit the player again.
                ribbon.struck = 0;
            }
        }
    }
    // This runs for every target, so ribbons aimed at the player or without a target keep their
    // current direction and speed.
    go_set_velocity(object, normalised(ribbon.direction) * ribbon.params.speed);
}

// The segment from `a` to `b` passes within r of the point: its start does, or a segment longer
// than 0.1 comes that near at its closest point (its end when the point lies past it).
bool segment_touches(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& point, float r)
{
    const D3DXVECTOR3 to_point = point - a;
    if (D3DXVec3LengthSq(&to_point) < r * r) return true;
    const D3DXVECTOR3 along = b - a;
    const float length_sq = D3DXVec3LengthSq(&along);
    // Segments of 0.1 or less count only through their start.
    if (length_sq <= k_long_segment * k_long_segment) return false;
    const float t = D3DXVec3Dot(&to_point, &along) / length_sq;
    // A t below zero puts the point behind the start, which was already found too far.
    if (t < 0.0f) return false;
    const D3DXVECTOR3 closest = a + along * std::min(t, 1.0f);
    const D3DXVECTOR3 gap = point - closest;
    return D3DXVec3LengthSq(&gap) < r * r;
}

// The trail point whose segment touches the player, if one does.
const SeekerPoint* trail_point_at_player(const SeekerRibbon& ribbon, const GoActor& player)
{
    const std::uint32_t n = ribbon.params.points;
    const D3DXVECTOR3 at = actor_position(player);
    // Reach is the player's radius times 0.45, plus the ribbon width.
    const float r = player.hit_shape.radius * k_player_body + ribbon.params.width;
    // Every tenth point back from the newest, over the newest six sevenths of the ring: with 48
    // points the steps back are 0, 10, 20, 30 and 40.
    for (std::uint32_t back = 0; back < 6 * n / 7; back += k_hit_every) {
        const std::uint32_t i = (ribbon.newest + n - back) % n;
        if (ribbon.points[i].life <= 0) continue;
        // The segment runs from the older neighbouring slot to this point.
        const std::uint32_t previous = (i + n - 1) % n;
        if (segment_touches(ribbon.points[previous].position, ribbon.points[i].position, at, r))
            return &ribbon.points[i];
    }
    return nullptr;
}

// The boss's own attack, moved onto the trail and widened for the one call, then put back.
void strike_player(SeekerRibbon& ribbon)
{
    GoActor* player = g_player;
    GoBase* boss = boss_seekers().boss;
    // A ribbon that has already struck, or a player below 1 hit point, is left alone.
    if (!player || !boss || ribbon.struck || player->status.hp < 1.0f) return;
    const SeekerPoint* touching = trail_point_at_player(ribbon, *player);
    if (!touching) return;
    // The boss's attack is saved whole and restored after the call, so the change lasts only for
    // this hit test.
    const AttackDesc kept = boss->attack;
    const auto d = static_cast<float>(difficulty());
    boss->attack.shape.centre = touching->position;
    boss->attack.shape.radius = k_hit_radius;
    // The bonus grows with difficulty squared: 0, 5 and 20 for difficulties 0, 1 and 2.
    boss->attack.attack_bonus = d * d * k_hit_bonus;
    combat_try_hit_player_side(*player, *boss, false);
    boss->attack = kept;
    // struck is set whether or not the hit landed, so each arming gets one try at the player.
    ribbon.struck = 1;
}

// ---- The draw -----------------------------------------------------------------------------------

void put_quad(QuadVertex* out, const D3DXVECTOR3& centre, const std::array<D3DXVECTOR3, 4>& corners,
              D3DCOLOR colour)
{
    // The UVs follow the same corner order as the corner vectors.
    constexpr float k_u[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    constexpr float k_v[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        const D3DXVECTOR3 p = centre + corners[i];
        out[i] = {p.x, p.y, p.z, colour, 0, k_u[i], k_v[i]};
    }
}

void draw_seeker(RenderQueueItem*, void* user)
{
    GoXx& object = *static_cast<GoXx*>(user);
    SeekerRibbon& ribbon = object.area<SeekerRibbon>();
    const SeekerParams& p = ribbon.params;
    const float left = p.lifetime - ribbon.age;
    // Example: a lifetime of 150 and an age of 120 leave 30 ticks, which gives alpha 0.5 and an
    // alpha byte of 127.
    const float alpha = left < k_fade_ticks ? std::max(left, 0.0f) / k_fade_ticks : 1.0f;
    const D3DCOLOR colour = static_cast<D3DCOLOR>(alpha * 255.0f) << 24 | (ribbon.colour & 0xFFFFFF);
    std::array<D3DXVECTOR3, 4> corners;
    // The corner vectors are scaled to twice the ribbon width.
    goxx_scale_shader_vectors(corners, 2.0f * p.width);
    std::size_t quads = 0;
    const SeekerPoint* drawn = nullptr;
    // Walks back from the newest point and skips dead ones; drawn is the last point drawn, which
    // is newer than this one.
    for (std::uint32_t back = 0; back < p.points; ++back) {
        const SeekerPoint& point = ribbon.points[(ribbon.newest + p.points - back) % p.points];
        if (point.life <= 0) continue;
        // Each point adds at most segments + 1 quads, which stays within the buffer sized in
        // goxx_init_seeker_ribbon.
        put_quad(ribbon.quads + 4 * quads++, point.position, corners, colour);
        for (std::uint32_t s = 1; drawn && s <= p.segments; ++s) {
            // With one segment, the extra quad sits halfway (t = 0.5) between this point and the
            // one drawn before it.
            const float t = static_cast<float>(s) / static_cast<float>(p.segments + 1);
            put_quad(ribbon.quads + 4 * quads++, point.position + (drawn->position - point.position) * t,
                     corners, colour);
        }
        drawn = &point;
    }
    gfx_set_common_vs_constants();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The quads hold world positions already, so the identity matrix is used.
    rq_draw_world_quads(p.material, identity, p.texture, std::span(ribbon.quads, 4 * quads));
}

} // namespace

void goxx_spawn_seekers(std::int32_t count, const GoBase* source, const D3DXVECTOR3& start)
{
    // Without a player nothing spawns, since the player is the fallback target.
    if (g_player == nullptr) return;
    // A zero start with a source given starts from the source's position.
    const D3DXVECTOR3 from =
        start == D3DXVECTOR3(0.0f, 0.0f, 0.0f) && source ? matrix_position(source->world) : start;
    std::vector<Candidate> list = candidates_near(source, from);
    const BossSeekers seekers = boss_seekers();
    const GoBase* boss = seekers.boss;
    std::int32_t* kept_tally = seekers.tally;
    // A local copy of the tally feeds the odds and is written back once at the end.
    std::int32_t tally = kept_tally ? *kept_tally : 0;
    const bool from_actor = source && source->GetClassCode() == GO_CLASS_ACTOR;
    for (std::int32_t i = 0; i < count; ++i) {
        // A pick needs two candidates, since index 0 is never drawn; the last seeker from an actor
        // always goes to the player.
        const bool drawn = list.size() > 1 && !(i == count - 1 && from_actor);
        // From an actor every index is equally likely; otherwise draw_candidate prefers near
        // candidates.
        const std::size_t k =
            drawn ? (from_actor ? draw_index(list.size()) : draw_candidate(list, count)) : 0;
        const std::int32_t d = difficulty();
        // t is the percent chance that an actor source sends this seeker at the player instead:
        // with 3 live enemies, difficulty 1 and a tally of 2, it is 6 × 4 − 4 + 4 = 24.
        const std::int32_t t = 6 * (7 - play_flag(GF_LIVE_ENEMIES)) - 4 * d * d + tally * tally;
        const bool to_player = !drawn || list[k].key > k_near_key || list[k].actor == source ||
                               (from_actor && static_cast<std::int32_t>((math_rand_u32() >> 17) % 100) < t);
        // A seeker aimed at the player ends the loop, so any further requested seekers are not
        // made.
        if (to_player) {
            make_seeker(from, *g_player, boss);
            break;
        }
        make_seeker(from, *list[k].actor, boss);
        // The chosen actor leaves the list so that no two seekers share a target, and the tally
        // rises.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
        ++tally;
    }
    if (kept_tally) *kept_tally = tally;
}

void goxx_init_seeker_ribbon(GoXx& object, const SeekerParams& params)
{
    goxx_set_subtype(object, GOXX_SEEKER_RIBBON);
    SeekerRibbon& ribbon = object.area<SeekerRibbon>();
    ribbon.params = params;
    // At least one point, so the ring's modulo never divides by zero.
    ribbon.params.points = std::max(params.points, 1u);
    const std::uint32_t n = ribbon.params.points;
    ribbon.points = new SeekerPoint[n]{};
    // Room for each point plus its in-between quads, which is the most draw_seeker writes.
    ribbon.quads = new QuadVertex[4 * std::size_t{n} * (params.segments + 1)]{};
    // Points start 1.5 apart along z with zero life, so none is drawn until age_trail brings it to
    // life.
    for (std::uint32_t i = 0; i < n; ++i)
        ribbon.points[i].position =
            params.position + D3DXVECTOR3(0.0f, 0.0f, k_point_spacing * static_cast<float>(i));
    ribbon.turn = k_first_turn;
    ribbon.colour = params.colour;
    matrix_set_position(object.world, params.position);
    GoActor* target = params.target.get();
    // Only seekers aimed at an actor other than the player hold a tally slot.
    ribbon.counted = target && target != g_player;
    if (target) ribbon.last_target = actor_position(*target);
    if (params.mode == k_mode_toward_target) {
        D3DXVECTOR3 level = ribbon.last_target - params.position;
        level.y = 0.0f;
        // Toward-target mode starts level toward the target; without a target it starts with no
        // direction and so no speed.
        ribbon.direction = target ? normalised(level) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    } else {
        // Every other mode starts in a random direction.
        ribbon.direction = random_direction();
    }
    go_set_velocity(object, ribbon.direction * params.speed);
}

void goxx_update_seeker_ribbon(GoXx& object)
{
    // While paused, nothing ages, moves or draws.
    if (g_paused) return;
    SeekerRibbon& ribbon = object.area<SeekerRibbon>();
    // Age advances by the frame step on every unpaused frame, not only on whole ticks.
    ribbon.age += g_frame_step;
    if (ribbon.age >= ribbon.params.lifetime) {
        // Only counted toward-target seekers give their tally slot back.
        if (ribbon.counted && ribbon.params.mode == k_mode_toward_target) give_back_tally();
        go_kill(object);
        return;
    }
    GoActor* target = nullptr;
    if (g_whole_tick) {
        age_trail(ribbon);
        target = follow_target(ribbon);
        if (ribbon.params.mode == k_mode_toward_target)
            ribbon.colour = pulse(ribbon.age, ribbon.params.colour);
    }
    // Flight runs on every frame, while trail shifting and steering run only on whole ticks.
    fly(object, ribbon);
    // The newest point takes the position before the player test walks the trail: the slot the
    // tick just took still holds a point of a lap ago.
    ribbon.points[ribbon.newest].position = matrix_position(object.world);
    if (g_whole_tick) {
        home(object, ribbon, target);
        if (ribbon.params.mode == k_mode_toward_target) strike_player(ribbon);
    }
    if (g_draw_frame)
        goxx_queue_draw(object, k_row, goxx_texture_key(ribbon.params.texture),
                        goxx_depth_key(matrix_position(object.world)), draw_seeker);
}

void goxx_release_seeker_ribbon(GoXx& object)
{
    SeekerRibbon& ribbon = object.area<SeekerRibbon>();
    delete[] ribbon.points;
    delete[] ribbon.quads;
    // Nulled so that a second release deletes nothing.
    ribbon.points = nullptr;
    ribbon.quads = nullptr;
}
