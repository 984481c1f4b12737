// GoBoss4's attack frame events: the one-shot rows the frame fires, and the counted series of its
// slams, its breath, its eruption and its swing that raise the legs.
#include "object/boss/go_boss4_local.h"

#include "core/maths.h"
#include "game/g_play_state.h"
#include "game/g_screen_fx.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Fires the boss's attack frame events. boss4_events lists one-shot rows that pair a state and a
// frame with an action or a sound. boss4_frame_events runs the counted series for the current
// state, keyed on the animation frame f and on event_count, which StartState resets to 0. Each
// series acts only when event_count matches the step it expects, so a frame that lasts over
// several updates does not repeat a step. Legs are spawned at floor height through SpawnMapObject,
// and clusters reuse cluster_anchor slots indexed by event_count.
constexpr float k_pi = std::numbers::pi_v<float>;
constexpr float k_leg_floor = 10.0f;
constexpr float k_degree = 0.0174533f;

// Returns a tenth of math_rand_mod(span).
float jitter(std::int32_t span)
{
    return static_cast<float>(math_rand_mod(span)) / 10.0f;
}

// Every leg is placed at floor height 10. fixed and delay are passed straight to SpawnMapObject.
void leg(GoBoss4& boss, float x, float z, float size, std::uint8_t fixed = 0, std::int32_t delay = 0)
{
    boss.SpawnMapObject(delay, x, k_leg_floor, z, size, fixed);
}

// ---- The one-shot rows ------------------------------------------------------------------------------

void puff_at(GoBoss& boss, const char* node)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    if (const auto at = boss4_node(self, node)) boss4_effect(self, 229, *at, 3.0f);
}

void step_left(GoBoss& boss, BossBody&)
{
    puff_at(boss, "f_0133");
}

void step_right(GoBoss& boss, BossBody&)
{
    puff_at(boss, "f_0148");
}

void reach(GoBoss& boss, BossBody&)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    if (!self.models[0]) return;
    // The effect attaches to the palm node's own matrix, so it follows the palm. It is skipped
    // without a model or that node.
    const D3DXMATRIX* palm = model_find_node_matrix(*self.models[0], "f_0037");
    if (!palm) return;
    D3DXMatrixIdentity(&self.effect_anchor);
    boss4_effect_on(self, 72, *palm, 0.2f);
    boss4_sound_at(158, matrix_position(*palm));
}

void erupted(GoBoss& boss, BossBody&)
{
    boss4_sound_at(125, boss4_position(boss_as<GoBoss4>(boss)));
}

void recovered(GoBoss& boss, BossBody&)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    const auto snout = boss4_node(self, "f_0017");
    if (!snout) return;
    boss4_sound_at(166, boss4_position(self));
    // The anchor sits under the snout's x and z at a fixed height of 11. The effect then follows
    // this member matrix.
    D3DXMatrixTranslation(&self.effect_anchor, snout->x, 11.0f, snout->z);
    boss4_effect_on(self, 71, self.effect_anchor, 1.0f);
    camera_set_shake(30, 0.0f, 0.4f, 0.0f);
}

// ---- The counted series -----------------------------------------------------------------------------

// A cluster of three legs round the centre under its dirt burst; without the burst there is no
// cluster. Past the anchors there is none either. True when it was raised.
bool cluster(GoBoss4& boss, float cx, float cz, std::uint8_t fixed)
{
    // Each step uses its own anchor slot, so live dirt bursts from earlier steps keep their
    // parents.
    const auto k = static_cast<std::size_t>(boss.event_count);
    if (k >= BOSS4_CLUSTER_ANCHORS) return false;
    D3DXMatrixTranslation(&boss.cluster_anchor[k], cx, k_leg_floor, cz);
    if (!boss4_effect_on(boss, 69, boss.cluster_anchor[k], 1.0f)) return false;
    for (int i = 0; i < 3; ++i) {
        // Each leg is 0.6 plus a tenth of math_rand_mod(5), is offset by up to a tenth of
        // math_rand_mod(10) on each axis, and is spawned with a delay of 22.
        const float size = 0.6f + jitter(5);
        const float jz = jitter(10);
        const float jx = jitter(10);
        leg(boss, cx + jx, cz + jz, size, fixed, 22);
    }
    return true;
}

void sounded_cluster(GoBoss4& boss, float cx, float cz, std::uint8_t fixed)
{
    // Sounds play only when the cluster was actually raised.
    if (!cluster(boss, cx, cz, fixed)) return;
    const D3DXVECTOR3 at(cx, k_leg_floor, cz);
    boss4_sound_at(167, at);
    boss4_sound_at(349, at);
}

// The fists: the slam's point and heading at F, then a fan of leg lines growing a step a tick.
struct Fist {
    std::int32_t state;
    const char* node;
    std::int32_t frame;
};
constexpr Fist k_fists[] = {{.state = BOSS4_STATE_FIST_RIGHT, .node = "f_0148", .frame = 93},
                            {.state = BOSS4_STATE_FIST_LEFT, .node = "f_0133", .frame = 124}};

// Step 0 fires at row.frame. It stores the slam point and a heading of the boss's yaw plus a
// random ±8 degrees. Each later step fires at frame + event_count, moving out by d = 1.9 ×
// (event_count - 1). For the right fist at frame 93: 94 gives d 0, 95 gives 1.9, and 96 gives 3.8.
// The series runs as long as the state keeps counting frames.
void fist(GoBoss4& boss, const Fist& row, std::int32_t f)
{
    if (f == row.frame && boss.event_count == 0) {
        const auto at = boss4_node(boss, row.node);
        // Without the node, event_count stays 0 and later frames spawn nothing.
        if (!at) return;
        boss.slam_point = *at;
        boss4_sound_at(157, *at);
        const float theta = math_rand_range(-8.0f, 8.0f) * k_degree + boss.yaw;
        boss.slam_heading = theta;
        boss4_effect(boss, 225, *at, 3.0f, {1.0f, 1.0f, 1.0f}, {0.0f, theta + k_pi, 0.0f});
        boss4_sound_at(167, *at);
        ++boss.event_count;
        return;
    }
    if (boss.event_count == 0 || f != row.frame + boss.event_count) return;
    const float d = 1.9f * static_cast<float>(boss.event_count - 1);
    const float theta = boss.slam_heading;
    const D3DXVECTOR3& p = boss.slam_point;
    // Three lines at -θ and ±0.5 rad from it, plus a backward line. Only difficulty 1 or more adds
    // the backward line, and its legs are spawned fixed.
    const float headings[] = {-theta, 0.5f - theta, -0.5f - theta, k_pi - theta};
    const std::size_t lines = boss.difficulty >= 1 ? 4 : 3;
    for (std::size_t i = 0; i < lines; ++i) {
        const float rz = jitter(5);
        const float rx = jitter(5);
        leg(boss, p.x + d * std::sin(headings[i]) + rx, p.z - d * std::cos(headings[i]) + rz, 1.0f,
            i == 3 ? 1 : 0);
    }
    ++boss.event_count;
}

// The claws: the slam at F, two rings of 32 legs round it at G.
struct Claw {
    std::int32_t state;
    std::int32_t frame, ring_frame;
    float knockback;
    float inner;
};
constexpr Claw k_claws[] = {
    {.state = BOSS4_STATE_CLAW, .frame = 160, .ring_frame = 168, .knockback = 3.0f, .inner = 6.3f},
    {.state = BOSS4_STATE_CLAW_WIDE, .frame = 206, .ring_frame = 214, .knockback = 1.0f, .inner = 6.0f}};

// 32 steps of 0.19625 rad span 6.28 rad, one full turn. Each leg is jittered by up to a tenth of
// math_rand_mod(10) on each axis.
void ring(GoBoss4& boss, const D3DXVECTOR3& p, float radius, float size)
{
    for (int i = 0; i < 32; ++i) {
        const float a = 0.19625f * static_cast<float>(i);
        const float rz = jitter(10);
        const float rx = jitter(10);
        leg(boss, p.x + radius * std::cos(a) + rx, p.z + radius * std::sin(a) + rz, size);
    }
}

// Step 0 stores the slam point from node f_0120. Step 1, at ring_frame, lays an outer ring of
// radius 7 with size-1 legs and an inner ring of the row's radius with size-0.5 legs.
void claw(GoBoss4& boss, const Claw& row, std::int32_t f)
{
    if (f == row.frame && boss.event_count == 0) {
        const auto at = boss4_node(boss, "f_0120");
        if (!at) return;
        boss.slam_point = *at;
        boss4_effect(boss, 224, *at, row.knockback);
        boss4_sound_at(167, *at);
        boss4_sound_at(134, *at);
        ++boss.event_count;
    } else if (f == row.ring_frame && boss.event_count == 1) {
        ring(boss, boss.slam_point, 7.0f, 1.0f);
        ring(boss, boss.slam_point, row.inner, 0.5f);
        ++boss.event_count;
    }
}

// The head strikes: the snout driven down at F, a ring of 12 legs round the arena point at G.
struct Strike {
    std::int32_t state;
    std::int32_t frame, ring_frame;
    float qx, qz;
};
constexpr Strike k_strikes[] = {
    {.state = BOSS4_STATE_STRIKE_NEAR, .frame = 228, .ring_frame = 248, .qx = 28.7f, .qz = 25.7f},
    {.state = BOSS4_STATE_STRIKE_MIDDLE, .frame = 279, .ring_frame = 299, .qx = 34.7f, .qz = 22.7f},
    {.state = BOSS4_STATE_STRIKE_FAR, .frame = 330, .ring_frame = 350, .qx = 41.8f, .qz = 25.9f}};

void strike(GoBoss4& boss, const Strike& row, std::int32_t f)
{
    if (f == row.frame && boss.event_count == 0) {
        const D3DXMATRIX* snout =
            boss.models[0] ? model_find_node_matrix(*boss.models[0], "f_0017") : nullptr;
        if (!snout) return;
        boss4_effect_on(boss, 226, *snout, 1.0f);
        boss4_sound_at(154, matrix_position(*snout));
        ++boss.event_count;
    } else if (f == row.ring_frame && boss.event_count == 1) {
        const auto snout = boss4_node(boss, "f_0017");
        if (!snout) return;
        boss4_sound_at(167, *snout);
        for (int i = 0; i < 12; ++i) {
            // 12 steps of 0.5233333 rad make one turn. The ring is centred on the row's fixed
            // arena point, not on the snout.
            const float a = 0.5233333f * static_cast<float>(i);
            const float size = 0.6f + jitter(5);
            const float rz = jitter(10);
            const float rx = jitter(10);
            leg(boss, row.qx + 2.2f * std::cos(a) + rx, row.qz + 2.2f * std::sin(a) + rz, size);
        }
    }
}

// The breath: the mist from the snout, clusters at five fixed points and then random ones, the
// standing legs swept and the hero blown back.
struct Centre {
    float x, z;
};
constexpr Centre k_breath_centres[] = {{.x = 43.0f, .z = 33.0f},
                                       {.x = 27.0f, .z = 33.0f},
                                       {.x = 35.0f, .z = 41.0f},
                                       {.x = 38.0f, .z = 41.0f},
                                       {.x = 32.0f, .z = 41.0f}};
constexpr std::int32_t k_breath_frame = 420;
constexpr std::int32_t k_breath_end = 480;
constexpr std::int32_t k_sweep_end = 470;
constexpr float k_push_base = 0.7f;
constexpr float k_push_near = 0.5f;
constexpr float k_push_reach = 15.0f;
constexpr float k_push_scale = 0.0245f;

void breath_mist(GoBoss4& boss)
{
    const auto q = boss4_node(boss, "f_0017");
    if (!q) return;
    // The anchor sits 5 below the snout. head_effect keeps a handle to the mist.
    D3DXMatrixTranslation(&boss.effect_anchor, q->x, q->y - 5.0f, q->z);
    boss.head_effect = ObjHandle<GoEffect>(boss4_effect_on(boss, 68, boss.effect_anchor, 1.0f));
    g_play_state.afterimage_alpha = 0.8f;
    g_play_state.afterimage_rate = -0.004f;
    boss4_sound_at(156, *q);
}

// A linear ramp: 0 at frame 420, 0.5 at 425, 1 from 430 through 470, 0.5 at 475 and 0 at 480.
float push_ramp(std::int32_t f)
{
    if (f < k_breath_frame + 10) return static_cast<float>(f - k_breath_frame) / 10.0f;
    if (f >= k_sweep_end) return static_cast<float>(k_breath_end - f) / 10.0f;
    return 1.0f;
}

void push_hero(const GoBoss4& boss, std::int32_t f)
{
    if (!g_player) return;
    const float dz = std::fabs(matrix_position(g_player->world).z - boss4_position(boss).z);
    // The push is stronger the closer the hero is in z. At dz 0 it is 1.2 × 0.0245 = 0.0294, and
    // from dz 15 on it is 0.7 × 0.0245 = 0.01715, both times the ramp. It is subtracted, so the
    // hero is pushed toward lower z.
    const float amount = (k_push_base + k_push_near * std::max(0.0f, k_push_reach - dz) / k_push_reach) *
                         k_push_scale * push_ramp(f);
    g_player->push_velocity.z -= amount;
}

void breath(GoBoss4& boss, std::int32_t f)
{
    // Runs before the cluster step, which raises event_count on this same frame. The mist fires
    // only while the count is still 0.
    if (f == k_breath_frame && boss.event_count == 0) breath_mist(boss);
    // One cluster per frame from 420. Steps 0–4 use the five fixed centres as fixed legs. Only
    // difficulty 2 runs to 427 and adds two random, unfixed clusters.
    const std::int32_t clusters_until = boss.difficulty == 2 ? 427 : 425;
    if (f >= k_breath_frame && f < clusters_until && boss.event_count == f - k_breath_frame) {
        const auto k = static_cast<std::size_t>(boss.event_count);
        if (k < std::size(k_breath_centres)) {
            cluster(boss, k_breath_centres[k].x, k_breath_centres[k].z, 1);
        } else {
            const D3DXVECTOR3 at = GoBoss4::RandomCentre();
            cluster(boss, at.x, at.z, 0);
        }
        ++boss.event_count;
    }
    if (f >= k_breath_frame && f <= k_breath_end) push_hero(boss, f);
    if (f >= k_breath_frame && f <= k_sweep_end) boss.SweepLegs();
}

// The eruption: clusters from frame 585 on, a few at fixed points by the difficulty.
struct FixedCluster {
    std::int32_t k;
    std::int32_t difficulty; // the least
    Centre at;
};
constexpr FixedCluster k_eruption_fixed[] = {{.k = 6, .difficulty = 2, .at = {35.0f, 41.0f}},
                                             {.k = 5, .difficulty = 1, .at = {36.0f, 40.0f}},
                                             {.k = 3, .difficulty = 1, .at = {34.0f, 40.0f}}};
constexpr std::int32_t k_eruption_frame = 585;

void eruption(GoBoss4& boss, std::int32_t f)
{
    // With rage at difficulty 0 there is no eruption at all.
    if (boss.rage && boss.difficulty == 0) return;
    // One step per frame from frame 585, and at most one per anchor slot.
    if (f < k_eruption_frame || boss.event_count != f - k_eruption_frame ||
        boss.event_count >= static_cast<std::int32_t>(BOSS4_CLUSTER_ANCHORS))
        return;
    // Steps 3 and 5 use fixed points from difficulty 1, and step 6 only at difficulty 2. Every
    // other step uses a random centre. event_count advances even when the cluster is not raised.
    const auto fixed =
        std::find_if(std::begin(k_eruption_fixed), std::end(k_eruption_fixed), [&](const FixedCluster& c) {
            return c.k == boss.event_count && boss.difficulty >= c.difficulty;
        });
    if (fixed != std::end(k_eruption_fixed)) {
        sounded_cluster(boss, fixed->at.x, fixed->at.z, 1);
    } else {
        const D3DXVECTOR3 at = GoBoss4::RandomCentre();
        sounded_cluster(boss, at.x, at.z, 0);
    }
    ++boss.event_count;
}

// Nightmare's swing raises clusters as the palm sweeps.
void swing(GoBoss4& boss, std::int32_t f)
{
    // Only at difficulty 2: one random cluster on each of frames 787 to 793, seven in all.
    if (boss.difficulty != 2 || f < 787 || f > 793 || boss.event_count != f - 787) return;
    const D3DXVECTOR3 at = GoBoss4::RandomCentre();
    sounded_cluster(boss, at.x, at.z, 0);
    ++boss.event_count;
}

} // namespace

// Each row pairs a state and an animation frame with either an action or a sound id.
const BossFrameEvent boss4_events[11] = {
    {.state = BOSS4_STATE_STEP, .frame = 34, .action = step_left},
    {.state = BOSS4_STATE_STEP, .frame = 49, .action = step_right},
    {.state = BOSS4_STATE_REACH, .frame = 388, .action = reach},
    {.state = BOSS4_STATE_BREATH, .frame = 420, .sound = 328},
    {.state = BOSS4_STATE_BREATH, .frame = 434, .sound = 328},
    {.state = BOSS4_STATE_BREATH, .frame = 449, .sound = 328},
    {.state = BOSS4_STATE_BREATH, .frame = 464, .sound = 328},
    {.state = BOSS4_STATE_RIGHT_STAGGER, .frame = 503, .sound = 134},
    {.state = BOSS4_STATE_LEFT_STAGGER, .frame = 736, .sound = 134},
    {.state = BOSS4_STATE_ERUPTION, .frame = 564, .action = erupted},
    {.state = BOSS4_STATE_RECOVERY, .frame = 610, .action = recovered},
};

// Draws up to BOSS4_CENTRE_DRAWS points in x and z, each 15 plus math_rand_mod(40), and keeps the
// first that on_floor accepts. If none passes, the last draw is returned anyway. y is always the
// floor height.
D3DXVECTOR3 GoBoss4::RandomCentre(bool (*on_floor)(float x, float z))
{
    D3DXVECTOR3 at(0.0f, k_leg_floor, 0.0f);
    for (std::int32_t draw = 0; draw < BOSS4_CENTRE_DRAWS; ++draw) {
        at.x = 15.0f + static_cast<float>(math_rand_mod(40));
        at.z = 15.0f + static_cast<float>(math_rand_mod(40));
        if (on_floor(at.x, at.z)) break;
    }
    return at;
}

void boss4_frame_events(GoBoss& boss)
{
    GoBoss4& self = boss_as<GoBoss4>(boss);
    const std::int32_t state = self.body.state;
    const std::int32_t f = boss_frame_of(self.body);
    // Every row that matches the current state is handled, so a state may drive more than one row.
    for (const Fist& row : k_fists)
        if (row.state == state) fist(self, row, f);
    for (const Claw& row : k_claws)
        if (row.state == state) claw(self, row, f);
    for (const Strike& row : k_strikes)
        if (row.state == state) strike(self, row, f);
    if (state == BOSS4_STATE_BREATH) breath(self, f);
    if (state == BOSS4_STATE_ERUPTION) eruption(self, f);
    if (state == BOSS4_STATE_GRAB) swing(self, f);
}
