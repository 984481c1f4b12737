// GoBoss4's own header: its class, records, hooks and tables. Its files, the registry and its
// tests include it.
#pragma once

#include "object/boss/boss_local.h"

// ---- GoBoss4 (go_boss4.cpp, go_boss4_legs.cpp, _think, _events, _grab) -----------------------------
// The sea-beast rising out of its arena's floor, and the field of legs it raises, sweeps and crushes.
constexpr std::size_t BOSS4_LEG_SLOTS = 512;
constexpr std::size_t BOSS4_CLUSTER_ANCHORS = 64;
constexpr std::size_t BOSS4_REGROW_SLOTS = 64;
constexpr std::size_t BOSS4_PLATFORMS = 12;
constexpr std::int32_t BOSS4_CENTRE_DRAWS = 100; // a random cluster centre's draws of a point
constexpr std::int32_t BOSS4_LEG_STANDING = 0;
constexpr std::int32_t BOSS4_LEG_SWEPT = 1;     // sliding off the arena, tipping over
constexpr std::int32_t BOSS4_LEG_BREAKING = 10; // fading out where it stood

// Body 0's states; each plays the range of its number.
constexpr std::int32_t BOSS4_STATE_IDLE = 0;
constexpr std::int32_t BOSS4_STATE_STEP = 2; // its hands step in turn, a puff under each
constexpr std::int32_t BOSS4_STATE_FIST_RIGHT = 4;
constexpr std::int32_t BOSS4_STATE_FIST_LEFT = 5;
constexpr std::int32_t BOSS4_STATE_CLAW = 6;
constexpr std::int32_t BOSS4_STATE_CLAW_WIDE = 7;
constexpr std::int32_t BOSS4_STATE_STRIKE_NEAR = 8;
constexpr std::int32_t BOSS4_STATE_STRIKE_MIDDLE = 9;
constexpr std::int32_t BOSS4_STATE_STRIKE_FAR = 10;
constexpr std::int32_t BOSS4_STATE_REACH = 11;
constexpr std::int32_t BOSS4_STATE_BREATH = 12; // the roar as it rises plays it too
constexpr std::int32_t BOSS4_STATE_RIGHT_STAGGER = 13;
constexpr std::int32_t BOSS4_STATE_RIGHT_STAGGER_MIDDLE = 14;
constexpr std::int32_t BOSS4_STATE_RIGHT_STAGGER_LAST = 15;
constexpr std::int32_t BOSS4_STATE_ERUPTION = 16;
constexpr std::int32_t BOSS4_STATE_RECOVERY = 17;
constexpr std::int32_t BOSS4_STATE_DEFEAT = 18;
constexpr std::int32_t BOSS4_STATE_WAIT = 19; // the grab's wait at the top
constexpr std::int32_t BOSS4_STATE_LEFT_STAGGER = 20;
constexpr std::int32_t BOSS4_STATE_LEFT_STAGGER_MIDDLE = 21;
constexpr std::int32_t BOSS4_STATE_LEFT_STAGGER_LAST = 22;
constexpr std::int32_t BOSS4_STATE_GRAB = 23; // the grab's swing

// A leg: its mesh's world is the spin (and, swept, the tilt) on `base`, the scaled placement.
struct Boss4Leg {
    ObjHandle<GoMesh> mesh;
    std::int32_t state = BOSS4_LEG_STANDING;
    std::uint8_t phase = 0; // staggers the standing legs' puffs over the boss ticks
    float tilt = 0.0f;
    std::uint8_t fixed = 0; // the boss's own body does not crush it
    D3DXMATRIX base{};
    D3DXMATRIX spin{};
};

// A leg to raise again at a boss tick; `due` 0 is an empty record.
struct Boss4Regrow {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float size = 0.0f;
    std::uint32_t due = 0;
};

// A stone platform of the sky fall that strikes a hero passing it on its side.
struct Boss4Platform {
    ObjHandle<GoEffect> effect;
    std::int32_t level = 0;
    float top = 0.0f;
    std::int32_t side = 0; // even: the -x half, odd: the +x half
};

class GoBoss4 : public GoBoss {
public:
    GoBoss4() : GoBoss(GO_CLASS_BOSS4, part_slots) {}
    // Its legs die with it, and no effect keeps following one of its matrices.
    ~GoBoss4() override;

    // The arena's floor, where legs may stand.
    static bool IsOnArenaFloor(float x, float z);
    // A cluster's centre on the floor's height, drawn over the arena's box until `on_floor` holds
    // for it; after BOSS4_CENTRE_DRAWS points off it the last is kept.
    static D3DXVECTOR3 RandomCentre(bool (*on_floor)(float x, float z) = IsOnArenaFloor);
    // A leg raised at the point; with a delay, a regrow record too, kept even when the leg is
    // refused. 1 when a leg was raised.
    std::int32_t SpawnMapObject(std::int32_t delay, float x, float y, float z, float size,
                                std::uint8_t fixed);
    // Every unpaused update: the regrowing legs, the swept legs' slide, the puffs, the breaking.
    void UpdateLegs();
    // Some standing legs start to slide.
    void SweepLegs();
    // In think mode the body crushes the loose standing legs round the point.
    void BreakLegsNear(const D3DXVECTOR3& at, float radius);
    std::int32_t CountLegs() const;
    void KillLegs();
    // Body 0 plays the state's range from its start without blend: a new attack id, the events'
    // count and place renewed.
    void StartState(std::int32_t state);
    // In think mode: the staggers, the flinch, the next state, the aim, the gauge, the defeat; the
    // sky fall while the hero falls.
    void Think();

    ObjHandle<GoXx> part_slots[9];
    std::int32_t event_count = 0;
    float neck_target = 0.0f;
    float neck_angle = 0.0f;
    float head_target = 0.0f;
    float head_angle = 0.0f;
    Boss4Leg legs[BOSS4_LEG_SLOTS];
    D3DXMATRIX effect_anchor{};
    std::int32_t flinch_request = 0;
    std::int32_t stagger_request = 0; // 1 or 2 asked (right or left sac), -1 or -2 started
    std::uint8_t rise_reset = 0;
    std::uint8_t burst_pending = 0;
    ObjHandle<GoEffect> head_effect;
    D3DXVECTOR3 slam_point{};
    float slam_heading = 0.0f;
    D3DXMATRIX cluster_anchor[BOSS4_CLUSTER_ANCHORS] = {};
    Boss4Regrow regrow[BOSS4_REGROW_SLOTS] = {};
    std::uint32_t regrow_next = 0;
    D3DXVECTOR3 look_target{};
    std::uint32_t boss_tick = 0;
    std::int32_t defeat_timer = 0;
    std::int32_t tick_now = 0; // this update ended a boss tick
    float tick_accum = 0.0f;
    float rise = 0.0f; // 0 under the floor, 1 risen
    std::uint8_t rising = 0;
    std::int32_t stagger_cooldown = 0;
    std::int32_t stagger_count = 0;
    std::int32_t rage_toggle = 0;
    std::int32_t difficulty = 0;
    std::int32_t rage = 0;
    ObjHandle<GoEffect> burst_effect;
    Boss4Platform platforms[BOSS4_PLATFORMS];
    std::int32_t grab_phase = 0;
    std::int32_t grab_count = 0;
    std::uint32_t grab_tick = 0;
    std::int32_t fall_level = 0;
    std::int32_t platform_count = 0;
};

extern const char* const boss4_model_paths[2];
extern const BossPartRow boss4_parts[9];
void boss4_adjust_status(GoBoss& boss);
void boss4_init(GoBoss& boss);
void boss4_advance(GoBoss& boss);
void boss4_scripted(GoBoss& boss);
void boss4_after_think(GoBoss& boss);
void boss4_after_motion(GoBoss& boss);
void boss4_part_step(GoBoss& boss, std::size_t index, GoXx& part, float damage);
void boss4_take_damage(GoBoss& boss, float total);
void boss4_after_damage(GoBoss& boss);
void boss4_death(GoBoss& boss);
void boss4_end_step(GoBoss& boss);
float boss4_shadow_alpha(GoBoss& boss, float factor);
void boss4_draw_models(GoBoss& boss, std::uint32_t flags);
void boss4_defeat_extras(GoBoss& boss);
void boss4_think(GoBoss& boss);
// The counted series of the attack frame events, after the rows of `boss4_events`.
void boss4_frame_events(GoBoss& boss);
extern const BossFrameEvent boss4_events[11];
// The breath's mist stopped and its anchor moved far away.
void boss4_stop_head_effect(GoBoss4& boss);
// The grab (go_boss4_grab.cpp): the first swing started, the palm following and holding the hero,
// the ends of the swing and of the wait at the top, and the sky fall.
void boss4_start_grab(GoBoss4& boss);
void boss4_carry_hero(GoBoss4& boss);
void boss4_swing_ended(GoBoss4& boss);
void boss4_wait_ended(GoBoss4& boss);
void boss4_sky_fall(GoBoss4& boss);
// An effect of the boss at the point: the enemies' side, its status, power 0; null when a pool is
// full.
GoEffect* boss4_effect(GoBoss4& boss, std::int32_t id, const D3DXVECTOR3& at, float knockback,
                       const D3DXVECTOR3& scale = {1.0f, 1.0f, 1.0f}, const D3DXVECTOR3& rotation = {});
// The same effect started at the origin and following the matrix.
GoEffect* boss4_effect_on(GoBoss4& boss, std::int32_t id, const D3DXMATRIX& parent, float knockback,
                          float scale = 1.0f);
// Where a named node of model 0 stands; none without the model or the node.
std::optional<D3DXVECTOR3> boss4_node(const GoBoss4& boss, std::string_view name);
void boss4_sound_at(std::int32_t sound, const D3DXVECTOR3& at);
D3DXVECTOR3 boss4_position(const GoBoss4& boss);

extern MemPool<GoBoss4> g_pool_boss4;
