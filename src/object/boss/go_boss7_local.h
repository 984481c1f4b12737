// GoBoss7's own header: its class, records, hooks and tables. Its files, the registry and its
// tests include it.
#pragma once

#include "object/boss/boss_local.h"

// ---- GoBoss7 (go_boss7.cpp, _think, _events, _final) ----------------------------------------------
// Three bodies: body 0, the floating giant, and its two hands (bodies 1 and 2) on a frame of their
// own with one alpha, heading and mover. Two render targets: the first is drawn by
// GFX_RENDER_TEXTURE_BATCH like every boss's, the second, the hands', by
// GFX_SECOND_RENDER_TEXTURE_BATCH.
constexpr std::size_t BOSS7_CREST_SLOT = 1; // the "f_0031" glow
constexpr std::size_t BOSS7_TRAP_SLOT = 3;
constexpr std::size_t BOSS7_FLAMES = 6;
constexpr std::size_t BOSS7_FLAME_FRAMES = 16;
// The flame sequence's states.
constexpr std::uint32_t BOSS7_FLAMES_OFF = 0;
constexpr std::uint32_t BOSS7_FLAMES_STARTING = 1;
constexpr std::uint32_t BOSS7_FLAMES_RUNNING = 2;
constexpr std::uint32_t BOSS7_FLAMES_RETURNING = 3;
// The sounds and the effect that more than one of its files names.
constexpr std::int32_t BOSS7_SOUND_AWAKE = 210; // the opening, as it wakes
constexpr std::int32_t BOSS7_SOUND_ONSLAUGHT = 216;
constexpr std::int32_t BOSS7_EFFECT_CREST_GLOW = 345;

// The ranges body 0 plays; 13, its fall as the ball strikes the core, is BOSS7_BODY_BALL_STRUCK,
// beside the ball's call.
enum Boss7BodyRange : std::int32_t {
    BOSS7_BODY_DORMANT = 0,
    BOSS7_BODY_WAKING = 1,
    BOSS7_BODY_HOVER = 2,
    BOSS7_BODY_FLAME_WIND_UP = 3,
    BOSS7_BODY_SETTLE = 4,
    BOSS7_BODY_SLAM = 5,
    BOSS7_BODY_SLAM_REST = 6,
    BOSS7_BODY_RISE_BACK = 7,
    BOSS7_BODY_ARMS = 8,
    BOSS7_BODY_GLOW_HOVER = 9,
    BOSS7_BODY_VENTS = 10,
    BOSS7_BODY_DEFEAT = 11,
    BOSS7_BODY_FLAMES = 12,
    BOSS7_BODY_STRUCK = 14,
    BOSS7_BODY_SLAM_FLINCH = 15,
    BOSS7_BODY_FLINCH = 16,
};
// The ranges the hands play; the strikes, aimed by where the hero stands, run from the first to
// the last.
enum Boss7HandRange : std::int32_t {
    BOSS7_HANDS_REST = 0,
    BOSS7_HANDS_VOLLEY = 1,
    BOSS7_HANDS_THROW = 2,
    BOSS7_HANDS_RISE_TO_AIM = 3,
    BOSS7_HANDS_AIM = 4,
    BOSS7_HANDS_FIRST_STRIKE = 5,
    // The aimed strikes: right where the hero stands on body 0's +x side, far from 7 along x.
    BOSS7_HANDS_STRIKE_NEAR_RIGHT = 6,
    BOSS7_HANDS_STRIKE_NEAR_LEFT = 7,
    BOSS7_HANDS_STRIKE_FAR_RIGHT = 8,
    BOSS7_HANDS_STRIKE_FAR_LEFT = 9,
    BOSS7_HANDS_STRIKE_MIDDLE = 10,
    BOSS7_HANDS_LAST_STRIKE = BOSS7_HANDS_STRIKE_MIDDLE,
    BOSS7_HANDS_RETURN = 11,
    BOSS7_HANDS_DOUBLE_SLAM = 12,
    BOSS7_HANDS_FOLD = 13,
    BOSS7_HANDS_AIM_HOLD = 14,
    BOSS7_HANDS_OPEN_PALMS = 15,
    BOSS7_HANDS_POINT = 16,
    BOSS7_HANDS_WRIST_CHARGE = 17,
    BOSS7_HANDS_SINK = 18,
    BOSS7_HANDS_PALMS_UP = 23,
    BOSS7_HANDS_RECOIL = 24,
    BOSS7_HANDS_POUNDING = 25,
};

// The think's phases and each one's sub-states.
constexpr std::uint32_t BOSS7_PHASE_FIRST = 0; // the hover and the hands' volleys and strikes
constexpr std::uint32_t BOSS7_PHASE_SECOND = 1;
constexpr std::uint32_t BOSS7_PHASE_FINAL = 2;
constexpr std::uint32_t BOSS7_FIRST_HOVER = 0;
constexpr std::uint32_t BOSS7_FIRST_STRUCK = 1; // struck, sunk low while its hands strike
constexpr std::uint32_t BOSS7_SECOND_WITHDRAW = 0;
constexpr std::uint32_t BOSS7_SECOND_ONSLAUGHT = 1;
constexpr std::uint32_t BOSS7_SECOND_ATTACK = 2; // until it is hurt enough
constexpr std::uint32_t BOSS7_SECOND_APPROACH = 3;
constexpr std::uint32_t BOSS7_SECOND_SLAM = 4;
constexpr std::uint32_t BOSS7_SECOND_RISE_BACK = 5;
constexpr std::uint32_t BOSS7_FINAL_RETURN = 0;
constexpr std::uint32_t BOSS7_FINAL_ATTACKS = 1;
constexpr std::uint32_t BOSS7_FINAL_HELD = 2; // the hero grabbed and held in the dark

// What the difficulty changes in its think (Normal, Hard, Nightmare).
struct Boss7Difficulty {
    float damage;                // that phase 1's attack takes before the hands fold
    std::uint32_t slam_extra;    // ticks added to the slam's window
    std::uint32_t trap_interval; // added to the final phase's waits between traps and throwers
    std::int32_t trap_chance;    // added to their chances, in per cent
    std::int32_t pull_start;     // added to the trap's pull window's start ...
    std::int32_t pull_end;       // ... and its end
    float pull_factor;           // of the pull's difficulty share
};
inline constexpr Boss7Difficulty k_boss7_difficulty[3] = {
    {.damage = 300.0f,
     .slam_extra = 40,
     .trap_interval = 90,
     .trap_chance = -2,
     .pull_start = 12,
     .pull_end = -6,
     .pull_factor = 0.35f},
    {.damage = 450.0f,
     .slam_extra = 20,
     .trap_interval = 60,
     .trap_chance = -1,
     .pull_start = 6,
     .pull_end = -3,
     .pull_factor = 0.7f},
    {.damage = 600.0f,
     .slam_extra = 0,
     .trap_interval = 0,
     .trap_chance = 0,
     .pull_start = 0,
     .pull_end = 0,
     .pull_factor = 1.0f},
};

// A straight move toward the target, speeding up by `accel` a tick up to `max_speed`; it runs
// while `stop_radius` is non-zero and ends once it started a step within that radius.
struct BossMover {
    D3DXVECTOR3 target{};
    float stop_radius = 0.0f;
    float base_speed = 0.0f;
    float max_speed = 0.0f;
    float accel = 0.0f;
    float extra_speed = 0.0f;
};

// The six flame points that tear loose from the arms' vents and sweep the arena.
struct Boss7Flames {
    ObjHandle<GoEffect> glows[BOSS7_FLAMES];  // the vents' glows of body 0's range 10
    ObjHandle<GoEffect> flames[BOSS7_FLAMES]; // the pass's flames
    std::uint32_t state = BOSS7_FLAMES_OFF;
    std::uint32_t variant = 0;           // 0-2, the next pattern
    std::uint32_t tick = 0;              // whole ticks since the pass began
    D3DXVECTOR3 saved[BOSS7_FLAMES]{};   // where the nodes' animation puts them
    D3DXVECTOR3 current[BOSS7_FLAMES]{}; // where the nodes are drawn
    D3DXVECTOR3 target[BOSS7_FLAMES]{};
    float radius[BOSS7_FLAMES]{}; // a point moves while non-zero and stops within it of its target
    float speed = 0.0f;
    std::uint8_t keep = 0;   // a repeated pass starts from the current points
    std::uint8_t repeat = 0; // the think asks for another pass
};

// A hit part's run of its body's points: `first` to `last` but `skip`, the head point first.
struct Boss7PartRun {
    std::uint8_t body;
    std::uint8_t first;
    std::uint8_t last;
    std::uint8_t head;
    std::int32_t notify;
    std::int16_t skip = -1;
};
inline constexpr Boss7PartRun k_boss7_parts[35] = {
    {.body = 0, .first = 0, .last = 0, .head = 0, .notify = 1},
    {.body = 0, .first = 1, .last = 6, .head = 6, .notify = 1},
    {.body = 0, .first = 7, .last = 12, .head = 12, .notify = 1},
    {.body = 0, .first = 13, .last = 23, .head = 23, .notify = 1, .skip = 22},
    {.body = 0, .first = 22, .last = 22, .head = 22, .notify = 0},
    {.body = 0, .first = 24, .last = 26, .head = 25, .notify = 1},
    {.body = 0, .first = 27, .last = 29, .head = 28, .notify = 1},
    {.body = 0, .first = 30, .last = 32, .head = 31, .notify = 1},
    {.body = 0, .first = 33, .last = 34, .head = 33, .notify = 1},
    {.body = 0, .first = 35, .last = 36, .head = 35, .notify = 1},
    {.body = 0, .first = 37, .last = 38, .head = 37, .notify = 1},
    {.body = 0, .first = 39, .last = 42, .head = 39, .notify = 1},
    {.body = 0, .first = 43, .last = 44, .head = 43, .notify = 1},
    {.body = 0, .first = 45, .last = 46, .head = 45, .notify = 1},
    {.body = 0, .first = 47, .last = 48, .head = 47, .notify = 1},
    {.body = 0, .first = 49, .last = 51, .head = 50, .notify = 1},
    {.body = 0, .first = 52, .last = 54, .head = 53, .notify = 1},
    {.body = 0, .first = 55, .last = 57, .head = 56, .notify = 1},
    {.body = 0, .first = 58, .last = 61, .head = 58, .notify = 1},
    {.body = 0, .first = 62, .last = 65, .head = 62, .notify = 1},
    {.body = 0, .first = 66, .last = 69, .head = 66, .notify = 1},
    {.body = 0, .first = 70, .last = 73, .head = 70, .notify = 1},
    {.body = 0, .first = 74, .last = 77, .head = 74, .notify = 1},
    {.body = 0, .first = 78, .last = 80, .head = 78, .notify = 1},
    {.body = 0, .first = 81, .last = 83, .head = 81, .notify = 1},
    {.body = 0, .first = 84, .last = 84, .head = 84, .notify = 1},
    {.body = 0, .first = 85, .last = 87, .head = 85, .notify = 1},
    {.body = 0, .first = 88, .last = 90, .head = 88, .notify = 1},
    {.body = 0, .first = 91, .last = 91, .head = 91, .notify = 0},
    {.body = 1, .first = 0, .last = 9, .head = 0, .notify = 0},
    {.body = 1, .first = 10, .last = 15, .head = 10, .notify = 0},
    {.body = 1, .first = 16, .last = 16, .head = 16, .notify = 0},
    {.body = 2, .first = 0, .last = 9, .head = 0, .notify = 0},
    {.body = 2, .first = 10, .last = 15, .head = 10, .notify = 0},
    {.body = 2, .first = 16, .last = 16, .head = 16, .notify = 0},
};
constexpr std::size_t BOSS7_CORE_PART = 28;
constexpr std::size_t BOSS7_GEM_PART = 4;
constexpr std::size_t BOSS7_FIRST_HAND_PART = 29;
constexpr std::size_t BOSS7_LAST_HAND_PART = 34;
// A part hit this tick sets it in `hit_flags`.
constexpr std::uint32_t BOSS7_PART_HIT = 0x2;

class GoBoss7 : public GoBoss {
public:
    GoBoss7();
    ~GoBoss7() override;
    // The three bodies' chains, each by its head, not the object's own shape.
    void VisitSolidShapes(BossShapeVisit visit, void* user) const override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;
    // Makes both targets; each one made becomes its batch's texture. The second's result.
    HRESULT CreateRenderTargets();
    // The body's animation becomes the range; a body outside 0-2 is left alone, a body without
    // a model changes only its words.
    void SetPartAnimation(std::int32_t range, std::int32_t blend, std::int32_t body);

    // The think (go_boss7_think.cpp): every unpaused step in think mode.
    void Think();
    // Body 0's (block 0's) or the hands' (block 1's) heading toward the hero (mode 0) or toward
    // -z (mode 1), turning faster by the difficulty and the factor.
    void AimMainBody(std::int32_t mode, float factor);
    void AimSideFrame(std::int32_t mode, float factor);
    // The movers toward one of the points taken from `home` at the first call; body 0's also forces
    // the point's camera region.
    void MoveMainBodyTo(std::uint32_t index, float factor);
    void MoveSideFrameTo(std::uint32_t index);
    void EnterFinalPhase();
    // The hands fold (range 13) or rest (range 0), each unless it plays it already.
    void FoldSideBodies();
    void ResetSideBodies();
    // The aimed strike by the hero's offset along x from body 0; the middle one without a hero.
    std::int32_t PickAimAnimation() const;
    // What each body plays once its range has ended.
    void ChainAnimations();
    // Body 1 then body 2 start the range, blended.
    void StartSides(std::int32_t range);
    // One of its parts was hit this tick.
    bool PartHit() const { return (hit_flags & BOSS7_PART_HIT) != 0; }
    // The hero's magic drained while the drain counter runs high (phases 1 and 2).
    void DrainMagic();

    BossBody sides[2];                 // bodies 1 and 2
    BossControl body_controls[2] = {}; // its other bodies'; block 0 turns the hands
    RenderTexture side_target{};
    Boss7Shared shared;
    ObjHandle<GoXx> part_slots[35];

    // Placement and motion.
    D3DXVECTOR3 home{};
    D3DXVECTOR3 side_position{};
    D3DXMATRIX side_world{};
    D3DXMATRIX side_rotation{};
    float side_alpha = 0.0f;
    float side_yaw = 0.0f;
    BossMover main_mover;
    BossMover side_mover;
    D3DXVECTOR3 main_points[6]{};
    D3DXVECTOR3 side_points[4]{};
    std::uint8_t points_set = 0;
    std::uint8_t hp_floor = 0;       // HP below 1,000 is raised to it while the phase is below 3
    std::uint8_t damage_ignored = 0; // the parts' damage does not reach HP
    std::uint8_t second_arena = 0;   // the last arena: only body 0 is drawn and hit
    std::uint32_t defeat_ticks = 0;

    // The think's.
    std::uint32_t phase = 0; // 3 or more: the think only chains
    std::uint32_t sub_state = 0;
    std::uint32_t side_attacks = 0;
    std::uint32_t repeats[2] = {}; // the hands' aimed strikes still to make
    std::uint32_t holds[2] = {};   // the hands' aims ended in a row
    std::uint32_t extra_hold = 0;  // 0-19, shared by both hands
    std::uint32_t volleys[2] = {};
    std::uint32_t main_mover_index = 0;
    std::uint32_t side_mover_index = 0;
    std::uint32_t loops6 = 0; // body 0's repeats of range 6
    std::uint32_t state_timer = 0;
    std::uint32_t second_timer = 0;
    std::uint32_t drain = 0; // above 109 it drains the hero's magic
    float damage_since = 0.0f;
    D3DXVECTOR3 grab_position{};
    float rise_speed = 0.0f;
    std::uint32_t trap_timer = 0;

    Boss7Flames flame;
};

// The hooks of its row (go_boss7.cpp).
void boss7_adjust_status(GoBoss& boss);
void boss7_init(GoBoss& boss);
void boss7_placed(GoBoss& boss);
void boss7_advance(GoBoss& boss);
void boss7_think(GoBoss& boss);
void boss7_after_think(GoBoss& boss);
void boss7_after_motion(GoBoss& boss);
void boss7_after_pose(GoBoss& boss);
void boss7_follow_points(GoBoss& boss);
void boss7_take_damage(GoBoss& boss, float total);
void boss7_after_damage(GoBoss& boss);
void boss7_death(GoBoss& boss);
void boss7_end_step(GoBoss& boss);
void boss7_queue_draw(GoBoss& boss);
void boss7_draw_models(GoBoss& boss, std::uint32_t flags);
// The hands' render-queue callback (the boss is the user).
void boss7_draw_sides(RenderQueueItem* item, void* user);
extern const char* const boss7_model_paths[6];
extern const std::array<BossPartRow, 35> boss7_parts;
// One step of the mover on the point.
void boss7_mover_step(BossMover& mover, D3DXVECTOR3& point, float step);
// The four resistances of the live parts first to last.
void boss7_set_resist(GoBoss7& boss, std::size_t first, std::size_t last, const std::array<float, 4>& resist);
// An effect of the boss at the point: the enemies' side, its status, the power bonus and strength
// class, knockback 1.0; null when a pool is full.
GoEffect* boss7_effect(GoBoss7& boss, std::int32_t id, const D3DXVECTOR3& at, float bonus,
                       std::uint8_t strength);
// The effect made at the origin and following the named node of the model (its full matrix, or
// only its position); null without the model, the node or room.
GoEffect* boss7_effect_on_node(GoBoss7& boss, const Model* model, std::string_view node, std::int32_t id,
                               float bonus, std::uint8_t strength, bool full_matrix);
// Where a named node of the model stands; none without the model or the node.
std::optional<D3DXVECTOR3> boss7_node_of(const Model* model, std::string_view name);
D3DXVECTOR3 boss7_position(const GoBoss7& boss);

// The flames and the frame events (go_boss7_events.cpp): the `frame_events` hook (the flame
// timeline, then the three bodies' rows), the flame points' motion on every unpaused step, and
// the recall of a running pass.
void boss7_frame_events(GoBoss& boss);
void boss7_move_flames(GoBoss7& boss);
void boss7_recall_flames(GoBoss7& boss);
// The final phase and the defeat (go_boss7_final.cpp): phase 2's drain and sub-states on a whole
// tick; the defeat on every whole tick with HP below 1; the story defeat's extras.
void boss7_final_phase(GoBoss7& boss);
void boss7_defeat(GoBoss7& boss);
void boss7_defeat_extras(GoBoss& boss);
// What the events share with the final phase (go_boss7_events.cpp): the unit vector from one point
// toward another (zero when they meet); a shot of the boss's; a wisp from the hero toward the
// model's node shifted at random by up to 2.5 on each axis (x, y, z drawn in turn), motion 35 and
// effect 347 homing every tick, the shot's other values the caller's; none without the node or the
// hero.
D3DXVECTOR3 boss7_unit_toward(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
GoXx* boss7_shot(GoBoss7& boss, ShotSpawn shot);
// A hand's ice bolt from the point along the direction: it bursts into the ice floor.
ShotSpawn boss7_ice_bolt(const D3DXVECTOR3& from, const D3DXVECTOR3& dir);
GoXx* boss7_drain_shot(GoBoss7& boss, const Model* model, std::string_view node, ShotSpawn shot);

extern MemPool<GoBoss7> g_pool_boss7;
