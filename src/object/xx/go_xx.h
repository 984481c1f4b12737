// The multi-purpose object: one class behind 38 kinds of small world things (shots, drops,
// sprite particles, decals, lights, floors, event tasks ...). The subtype lives in the role tag;
// its record lives in the subtype area.
#pragma once

#include "game/g_image_table.h"
#include "object/actor/go_actor.h"
#include "object/go_base.h"
#include "object/obj_pools.h"
#include "scenegraph/render_target.h"
#include "scenegraph/renderer.h"
#include "scenegraph/renderer_queue.h"
#include "scenegraph/resrc_mgr.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <string_view>

class AniScript;
class GoEffect;
class GoMesh;

enum GoXxSubtype : std::uint16_t {
    GOXX_SPRITE_PARTICLE = 0,
    GOXX_ITEM_DROP = 1,
    GOXX_SEEKER_RIBBON = 2,
    GOXX_STREAK_SPARK = 3,
    GOXX_GROUND_DECAL = 4,
    GOXX_LENS_FLARE = 5,
    GOXX_ANIM_SPRITE = 6,
    GOXX_NODE_SPRITE = 7,
    GOXX_PICTURE = 8,
    GOXX_GLOW_SPRITE = 9,
    GOXX_SCRIPT_ATTACK_WAVE = 10,
    GOXX_SCRIPT_ATTACK_RIBBONS = 11,
    GOXX_SCRIPT_ATTACK_ATTACHED = 12,
    GOXX_RIBBON_SEGMENT = 13,
    GOXX_PICTURE_OVERLAY = 14,
    GOXX_EMITTER = 15,
    GOXX_HIT_CHAIN = 16,
    GOXX_SHOT = 17,
    GOXX_SAVE_POINT = 18,
    GOXX_BURST_PARTICLE = 19,
    GOXX_POINT_LIGHT = 20,
    GOXX_NODE_TRAIL = 21,
    GOXX_MOVER = 22,
    GOXX_RIPPLE_FIELD = 23,
    GOXX_RIPPLE_LINE = 24,
    GOXX_FLOOR_SHADOW = 25,
    GOXX_MIRROR_FLOOR = 26,
    GOXX_FALLING_BLOB = 27,
    GOXX_SCRIPT_EFFECT = 28, // 28-32: rain, fog bank, rising cloud, falling flakes, rising motes
    GOXX_SCRIPT_FOG = 29,
    GOXX_SCRIPT_CLOUD = 30,
    GOXX_SCRIPT_FLAKES = 31,
    GOXX_SCRIPT_MOTES = 32,
    GOXX_ACTOR_LIGHT = 33,
    GOXX_MESH_GHOST = 34,
    GOXX_AIR_TRAIL = 35,
    GOXX_ICE_FLOOR = 36,
    GOXX_EVENT_TASK = 37,
    GOXX_SUBTYPE_COUNT = 38,
};

// Room for the largest subtype record; each record asserts that it fits.
constexpr std::size_t GOXX_AREA_SIZE = 256;

class GoXx : public GoBase {
public:
    GoXx();
    ~GoXx() override;

    // The subtype's update; a subtype whose behaviour is not here yet does nothing.
    void Update() override;

    // The subtype's record, zeroed at construction.
    template <typename Record> Record& area()
    {
        static_assert(sizeof(Record) <= GOXX_AREA_SIZE && alignof(Record) <= alignof(std::max_align_t));
        return *reinterpret_cast<Record*>(subtype_area);
    }
    template <typename Record> const Record& area() const { return const_cast<GoXx*>(this)->area<Record>(); }

    alignas(std::max_align_t) std::byte subtype_area[GOXX_AREA_SIZE] = {};
};

// The running serial of the objects' ids: a new object's id is 0x13 << 24 | (serial + 1), the
// low 24 bits wrapping.
extern std::uint32_t g_goxx_serial;
// Live objects per subtype; some behaviours and the event scripts read their own entry.
extern std::int32_t g_goxx_live_count[GOXX_SUBTYPE_COUNT];

// Every maker of a GoXx gives it its subtype through this, which counts it as live until the
// object is deleted.
void goxx_set_subtype(GoXx& object, GoXxSubtype subtype);

// The key1 of a row item at the point: the squared eye distance of the point, each axis
// truncated to whole units first, times 10000.
std::int32_t goxx_depth_key(const D3DXVECTOR3& point);
// The camera's four screen-corner rays, each scaled by the factor: the corners of a camera-facing
// quad of that size.
void goxx_scale_shader_vectors(std::array<D3DXVECTOR3, 4>& out, float factor);
// Where the point lands on the back buffer, in pixels; false when it lies behind the eye.
bool goxx_screen_point(const D3DXVECTOR3& point, D3DXVECTOR2& pixel);
// Collision set A lies between the eye and the point; a point at the eye is never hidden.
bool goxx_hidden_from_eye(const D3DXVECTOR3& point);

// Visits every listed object of the subtype, newest first: a killed one too until the sweep
// deletes it, but none the visit makes.
template <typename Visit> void goxx_for_each_live(GoXxSubtype subtype, Visit visit)
{
    for (std::int32_t i = g_pool_xx.count - 1; i >= 0; --i) {
        auto& object = *static_cast<GoXx*>(g_pool_xx.active[i]);
        if (object.role == subtype) visit(object);
    }
}

// ---- Sprite particles (subtype 0), xx_sprite_particle.cpp ---------------------------------------
// A sprite particle as its spawner makes it (zero-filled first). The phases need
// phase1_end <= phase2_end < lifetime; a phase of zero length shows its end key at once.
struct SpriteParticleParams {
    IDirect3DTexture8* texture; // of the game image table
    MaterialFlags material;
    std::uint32_t row;
    D3DCOLOR colour;          // RGB the vertex colour; the alpha byte scales the alpha keys
    std::int32_t start_delay; // ticks before it lives
    std::int32_t upright;     // non-zero: turns only about the vertical axis
    D3DXVECTOR3 position;
    D3DXVECTOR3 velocity;      // per tick
    const float* texture_rect; // u0, v0, u1, v1; null: the whole texture
    float angle;               // radians, in the quad's plane
    float damping;             // velocity part lost per whole tick
    float camera_offset;       // along the view direction at draw time; negative: toward the eye
    float lifetime;            // ticks
    float phase1_end;
    float phase2_end;
    float alpha_keys[4]; // at birth, the two phase ends and death
    float scale_keys[4]; // half-extents at the same moments
};

void goxx_init_sprite_particle(const SpriteParticleParams& params, GoXx& object);

// The soft puff of the dust rings and the water splashes: effect texture 34, "dust.dds".
constexpr int GOXX_DUST_IMAGE = IMAGE_TABLE_EFFECT_FIRST + 34;

// The item sparkle's twinkle: effect texture 96, "twinkle.dds".
constexpr int GOXX_SPARKLE_IMAGE = IMAGE_TABLE_EFFECT_FIRST + 96;
// The defeat burst's soft round puff, "ptl.dds".
constexpr int GOXX_BURST_IMAGE = 28;

// One twinkle rising off an item at 0.3 above the point, drifting along the heading; its colour
// tells the item's kind. In water it goes to the under-water row. Nothing when the pool is full.
void goxx_spawn_item_sparkle(const D3DXVECTOR3& point, float heading, float speed, bool in_water,
                             std::int32_t item_id);

// ---- Burst particles (subtype 19), xx_sprite_particle.cpp ---------------------------------------
// A sprite particle that always lies in row 11 and faces the camera: the record's row and upright
// are not read.
void goxx_init_burst_particle(GoXx& object, const SpriteParticleParams& params);

// ---- Seeker ribbons (subtype 2), xx_seeker.cpp --------------------------------------------------
struct SeekerParams {
    IDirect3DTexture8* texture;
    MaterialFlags material;
    std::uint32_t points;   // the trail's ring of points
    std::uint32_t segments; // quads drawn between two trail points, less one
    D3DCOLOR colour;        // blended into the pulse the update makes
    float lifetime;         // ticks
    float width;            // half the quads' size and the reach
    float speed;            // a tick
    D3DXVECTOR3 position;
    ObjHandle<GoActor> target;
    std::uint32_t mode; // 1: flies level toward its target at first, else a random way
};

// The chain step of the seeking boss's attack: `count` ribbons from the start point (the source's
// position when zero) toward actors drawn from those near the source, each drawn actor used once;
// the run ends with a ribbon to the player. Nothing without a player.
void goxx_spawn_seekers(std::int32_t count, const GoBase* source, const D3DXVECTOR3& start);
void goxx_init_seeker_ribbon(GoXx& object, const SeekerParams& params);

// ---- Streak sparks (subtype 3), xx_streak_spark.cpp ---------------------------------------------
constexpr int STREAK_TEXTURE = 25; // sparkle.dds
constexpr MaterialFlags STREAK_MATERIAL = 0x146C1;

struct StreakParams {
    IDirect3DTexture8* texture;
    MaterialFlags material;
    D3DCOLOR colour;
    std::uint32_t start_delay;
    D3DXVECTOR3 position;
    const D3DXVECTOR3* velocity; // null: from the heading and the two speeds
    float heading;
    float horizontal_speed;
    float vertical_speed;
    float width;
    float lifetime;
};

void goxx_init_streak_spark(const StreakParams& params, GoXx& object);
// Two sparks thrown within the cone round the direction at speeds in [speed_min, speed_max),
// living 35-55 ticks, the second a tick later. A full pool shortens the run.
void goxx_spawn_streak_sparks_at(const D3DXVECTOR3& point, float width, const D3DXVECTOR3& direction,
                                 float cone, float speed_min, float speed_max);

// ---- Item drops (subtype 1), xx_item_drop.cpp ---------------------------------------------------
constexpr std::uint8_t DROP_GROUND_C = 0x01; // collides with collision set C, not A
constexpr std::uint8_t DROP_NO_SHADOW_PROBE = 0x02;
constexpr std::uint8_t DROP_PICKUP = 0x04;     // collectable, sparkles, long life
constexpr std::uint8_t DROP_NO_EXPIRY = 0x08;  // no age limit, no fade
constexpr std::uint8_t DROP_AT_REST = 0x10;    // starts resting
constexpr std::uint8_t DROP_EVENT_HOLD = 0x20; // a hovering icon stays up while an event runs
constexpr std::uint8_t DROP_MOTION_BALLISTIC = 0;
constexpr std::uint8_t DROP_MOTION_FLUTTER = 1;
constexpr std::uint8_t DROP_MOTION_HOVER = 2;
constexpr std::int32_t DROP_TEXTURES_PICKUP = IMAGE_TABLE_ITEM_ICON_FIRST; // image of item 0
constexpr std::int32_t DROP_TEXTURES_DEBRIS = IMAGE_TABLE_DEBRIS_FIRST;    // image of debris piece 0
constexpr std::uint32_t DROP_MATERIAL = 0x14641;
constexpr std::uint32_t DROP_COLOUR = 0xFFFFFF;

// One drop as its spawner makes it.
struct DropParams {
    std::int32_t texture;   // the entry of the game image table
    std::uint32_t material; // render material flags
    std::uint32_t colour;
    std::uint32_t decal_colour; // of the blood decal a bounce leaves; 0 none
    std::int32_t item_id;       // what is collected; for debris the piece number
    std::uint8_t start_delay;   // ticks before it shows and moves
    std::uint8_t flags;         // DROP_*
    std::uint8_t motion;        // DROP_MOTION_*
    D3DXVECTOR3 position;
    float heading;        // radians, of the throw
    float speed;          // horizontal, per tick
    float vertical_speed; // up positive
    float spin_speed;     // radians a tick
    float size;           // the sprite's half-extent is size x 0.315
    float lifetime;       // ticks
};
static_assert(sizeof(DropParams) <= GOXX_AREA_SIZE);

// How a run of drops is thrown: from the point, with speeds and headings drawn from the ranges.
struct DropThrow {
    std::int32_t texture_base; // DROP_TEXTURES_*
    std::uint8_t delay_step;   // added to each next drop's start delay
    std::int32_t life_spread;  // up to this many ticks added to the lifetime
    std::uint8_t flags;
    float size;
    float spin;
    float speed_min, speed_max;
    float vertical_min, vertical_max;
    float heading_min, heading_max;
    std::uint32_t decal_colour;
};

// Debris pieces thrown all round; the callers choose spin, expiry and rest.
inline constexpr DropThrow DROP_DEBRIS_THROW{
    .texture_base = DROP_TEXTURES_DEBRIS,
    .delay_step = 2,
    .life_spread = 1,
    .flags = 0,
    .size = 1.0f,
    .spin = 0.0f,
    .speed_min = 0.02f,
    .speed_max = 0.09f,
    .vertical_min = 0.04f,
    .vertical_max = 0.09f,
    .heading_min = -std::numbers::pi_v<float>,
    .heading_max = std::numbers::pi_v<float>,
    .decal_colour = 0,
};

// Pick-ups thrown all round; the callers choose spin, expiry and rest.
inline constexpr DropThrow DROP_PICKUP_THROW{
    .texture_base = DROP_TEXTURES_PICKUP,
    .delay_step = 2,
    .life_spread = 1,
    .flags = DROP_GROUND_C | DROP_PICKUP,
    .size = 0.9f,
    .spin = 0.0f,
    .speed_min = 0.01f,
    .speed_max = 0.045f,
    .vertical_min = 0.04f,
    .vertical_max = 0.065f,
    .heading_min = -std::numbers::pi_v<float>,
    .heading_max = std::numbers::pi_v<float>,
    .decal_colour = 0,
};

// Counts a drop that does not start at rest in the counted event lock until it lands.
void goxx_init_item_drop(GoXx& object, const DropParams& params);
// `count` drops of items taken in turn from a shuffled copy of `list` (shuffled afresh each time
// it runs out). A full pool ends the run; an empty list makes nothing; an id whose image lies
// outside its block of the image table (items 0-89, debris 0-374) makes no drop.
void goxx_spawn_item_drops(std::span<const std::int32_t> list, std::int32_t count, const D3DXVECTOR3& point,
                           const DropThrow& how);
// The icon of an item hovering over the point; with `hold` it stays up while an event runs.
void goxx_drop_item_at(std::int32_t item, bool hold, const D3DXVECTOR3& point);

// ---- Script attacks (subtypes 10-13), xx_script_attack.cpp and xx_ribbon_segment.cpp ------------
// A wave that runs along the ground leaving effect puffs.
struct WaveParams {
    D3DXVECTOR3 position;
    float speed;       // per tick
    float heading;     // radians
    float effect_time; // of every puff effect
    float unread_6;
    float size;
    ObjHandle<GoActor> source;
    std::int32_t puff_value; // handed to every puff effect
    std::uint32_t puff_count;
    std::int32_t puff_effect_id;
    std::uint32_t puff_period; // ticks
};
static_assert(sizeof(WaveParams) <= GOXX_AREA_SIZE);

// A ribbon attack: ribbons that strike toward targets, or sweep the ground ahead.
struct RibbonAttackParams {
    D3DXVECTOR3 position;
    float unread_3;
    float heading;
    float attack_bonus;
    float unread_6;
    ObjHandle<GoBase> source;
    std::uint32_t attack_id;
    std::int32_t ribbon_count; // 1-20; others are held to that range
    std::int32_t single;       // more ribbons become one
    std::int32_t ground;       // bit 0: sweep the ground
    std::uint32_t start_delay;
    std::int32_t lane; // 0-4
};

// An object that stays with its actor for a while.
struct AttachedAttackParams {
    ObjHandle<GoActor> actor;
};
static_assert(sizeof(AttachedAttackParams) <= GOXX_AREA_SIZE);

// The wave starts half a puff period ahead of the record's point and 0.75 down; the hero's fire
// action gives it a red light.
void goxx_init_script_attack_wave(GoXx& object, const WaveParams& params);
// Ground mode sweeps two branching ribbons ahead; target mode strikes at the player's lane with
// two held ribbons. True when the attack found a target to strike toward.
bool goxx_init_script_attack_ribbons(GoXx& object, const RibbonAttackParams& params);
// The hero's water action gives it 110 ticks and a blue light, else it lives 37.
void goxx_init_script_attack_attached(GoXx& object, const AttachedAttackParams& params);

// One lightning-like strand of a ribbon attack: a chain of points from start to end.
struct RibbonSegmentParams {
    D3DXVECTOR3 start;
    D3DXVECTOR3 end;
    float start_width;
    float end_width;
    std::uint32_t point_count; // held to 2-64
    std::int32_t life;         // ticks once it is not held
    std::int32_t branch_count; // child strands still to grow
    float width_scale;         // of the branches' reach
    std::uint32_t branch_point_count;
    std::uint8_t held; // its attack keeps it alive and hidden until it lets go
    std::uint8_t water;
    IDirect3DTexture8* texture;
};
constexpr std::uint32_t RIBBON_SEGMENT_MAX_POINTS = 64;
// The ribbons' image, "lightning.dds".
constexpr int RIBBON_TEXTURE = 26;

void goxx_init_ribbon_segment(const RibbonSegmentParams& params, GoXx& object);
// The ribbon attack's heading: its own in ground mode, else toward its current target (its own
// while it has none). The script that starts it turns its actor this way.
float actor_heading_to_waypoint(const GoXx& object);

// ---- Hit chain (subtype 16), xx_hit_chain.cpp --------------------------------------------------
// A chain of hit shapes with its own hit points: a boss's part or weak point, or a shot's body.
// Its first shape is the object's hit shape; combat adds every hit's damage to its record, which
// the owner reads.
constexpr int HIT_CHAIN_HIT_ONCE_ENTRIES = 10;
// Who owns a chain, and so how combat answers a hit on it: a boss class (its row holds its owner
// kind) or a shot's body. 5 names no owner.
enum HitChainOwner : std::int32_t {
    HIT_CHAIN_OWNER_BOSS1 = 0,
    HIT_CHAIN_OWNER_BOSS2 = 1,
    HIT_CHAIN_OWNER_BOSS3 = 2,
    HIT_CHAIN_OWNER_BOSS4 = 3,
    HIT_CHAIN_OWNER_BOSS5 = 4,
    HIT_CHAIN_OWNER_BOSS7 = 6,
    HIT_CHAIN_OWNER_BOSS8 = 7,
    HIT_CHAIN_OWNER_SHOT = 8, // a shot's body: its hits make no sound
};
struct HitChain {
    std::int32_t owner_kind; // a HitChainOwner
    std::int32_t part_index; // the part's number within its owner
    std::uint32_t node_count;
    std::uint32_t attack_id; // of the chain's own attack, written by the owner
    float damage_taken;
    std::int32_t notify; // non-zero: hits show no number and give no magic bonus
    HitShape* nodes;     // shapes 2..N, or null
    HitOnceEntry hit_once[HIT_CHAIN_HIT_ONCE_ENTRIES];
    std::int32_t attack_switch; // 1 while the owner wants the chain's attack live
};
static_assert(sizeof(HitChain) == 120);
static_assert(offsetof(HitChain, nodes) == 24);
static_assert(offsetof(HitChain, attack_switch) == 112);

struct HitChainParams {
    std::int32_t owner_kind; // a HitChainOwner
    std::int32_t part_index;
    float radius; // of the first shape; with more than one node every shape starts at 0.5
    std::int32_t notify;
    std::uint32_t node_count; // 0 is taken as 1
};

// A chain of the given nodes on a constructed object; the shapes after the first live on the heap,
// and the chain's own attack carries them along. The owner places the shapes, sets the attack id
// and the switch, and kills the chain.
void goxx_init_hit_chain(const HitChainParams& params, GoXx& object);

// ---- Emitter (subtype 15), xx_hit_chain.cpp -----------------------------------------------------
// A spinning, growing sprite that flies with an enemy attack round it for 85 whole ticks.
struct EmitterParams {
    D3DXVECTOR3 position;
    float heading; // radians
    float speed;   // horizontal, per tick
    float vertical_speed;
    float spin;      // radians
    float spin_rate; // radians a tick
    float radius;    // of the attack at the start
    std::uint32_t attack_id;
};

void goxx_init_emitter(const EmitterParams& params, GoXx& object);

// ---- Shots (subtype 17), xx_shot.cpp ------------------------------------------------------------
struct ShotTarget;

// The values a shot is fired with.
struct ShotSpawn {
    ObjHandle<GoBase> owner; // its status goes into the body effect
    std::int32_t motion;     // the motion rule 0-39
    std::int32_t effect_id;  // the body effect
    D3DXVECTOR3 pos;
    D3DXVECTOR3 dir;
    float speed;        // per tick
    float accel;        // added to the speed every tick
    float drop;         // taken off the step's y every tick by the ballistic motions
    float effect_time;  // the body effect's start time
    float effect_speed; // its time scale
    std::int32_t trail_effect_id;
    std::int32_t trail_period;  // ticks between trail effects; 0 none
    std::int32_t homing_period; // ticks between steering steps; 0 none
    float turn_rate;            // radians a steering step
    float motion_a, motion_b, motion_c, motion_d;
};

// A shot's record: the spawn values, then its run-time state.
struct ShotParams : ShotSpawn {
    std::uint8_t counter8;
    std::uint8_t hit_count;
    std::uint8_t splash_countdown; // ticks before the next water splash may show
    std::uint8_t splash_side;      // 1 above the water plane at the last splash
    std::uint32_t ticks;
    ObjHandle<GoEffect> body_effect;
    std::int32_t phase; // in the motion's own words, or the homing period it keeps
    std::int32_t enemy_side;
    ShotTarget* target;
    float aim_height;
    std::int32_t impact_done;
    ObjHandle<GoXx> light;
};
static_assert(sizeof(ShotParams) <= GOXX_AREA_SIZE);

// A shot with the values and a zeroed state, set up: its body effect started and carried, the
// body of the ground-bound motions, the homing magic's target and the glowing magic's light. Null
// when the pool is full; a shot whose body or body effect cannot be made is dead at once.
GoXx* goxx_spawn_shot(const ShotSpawn& values);

// ---- Animated sprite (subtype 6), xx_anim_sprite.cpp --------------------------------------------
// A sprite character standing free, shown with its own animation script held at the action it
// was made with (the quick-save marker is a copy of the player's pose).
struct AnimSpriteParams {
    D3DXVECTOR3 position;
    float facing; // radians
    std::int32_t script_set;
    std::int32_t image_archive;
    std::int32_t action;
    float frame_value;   // the script's own vertical offset of the frame
    float offset;        // added to the centre's x and y
    float height_offset; // added to the frame's offset in the pull toward the camera
    float foot_drop;     // the feet below the position
    float shadow_height; // the ground the shadow lies on
    float shadow_radius;
};

void goxx_init_anim_sprite(GoXx& object, const AnimSpriteParams& params);
// The record of the actor's current pose: where it stands, its facing, its script set, archive,
// action and frame value, its foot drop, ground and shadow size.
AnimSpriteParams goxx_anim_sprite_params_of(const GoActor& actor);

// ---- Node sprite (subtype 7), xx_anim_sprite.cpp ------------------------------------------------
// An animated sprite riding on a named node of a named map mesh.
constexpr std::size_t NODE_SPRITE_NAME_SIZE = 32;

struct NodeSpriteParams {
    AnimSpriteParams sprite;
    char mesh_name[NODE_SPRITE_NAME_SIZE];
    char node_name[NODE_SPRITE_NAME_SIZE];
};

// A mesh or node that cannot be found leaves the sprite at the record's position.
void goxx_init_node_sprite(GoXx& object, const NodeSpriteParams& params);

// ---- Lens flare (subtype 5), xx_lens_flare.cpp --------------------------------------------------
struct LensFlareParams {
    D3DXVECTOR3 start;
    D3DXVECTOR3 velocity;       // per tick
    ObjHandle<GoBase> followed; // empty: the light rides on the flare's own position
    std::uint32_t lifetime;     // ticks
    std::uint8_t occlusion_test;
};

void goxx_init_lens_flare(GoXx& object, const LensFlareParams& params);

// ---- Picture (subtype 8), xx_script_picture.cpp -------------------------------------------------
constexpr std::size_t PICTURE_NAME_SIZE = 80;

// A picture of "data\image\<name>.dds" with its bottom-left corner at (x, y) of the 640 x 480
// screen.
struct PictureParams {
    float x, y;
    char name[PICTURE_NAME_SIZE]; // zero-terminated
};

// The pixel format a picture path loads with: R5G6B5, A4R4G4B4, or A1R5G5B5 for the listed and
// every unknown name.
D3DFORMAT goxx_picture_kind(const char* path);
// "data\image\<name>.dds" in a buffer of at least this size.
constexpr std::size_t PICTURE_PATH_SIZE = 96;
void goxx_picture_path(char (&path)[PICTURE_PATH_SIZE], const char* name);
// The picture file in its format and keep mode, its size into `info`; null when it cannot load.
IDirect3DTexture8* goxx_load_picture(const char* path, TextureInfo& info);
void goxx_init_picture(const PictureParams& params, GoXx& object);
// The newest picture of the name that has not died, the name cut to the field as the maker cuts
// it; null for none and for a null name.
GoXx* goxx_find_picture(const char* name);
// The picture fades out, then dies.
void goxx_picture_close(GoXx& object);
// The picture slides from where it stands to (x, y) over the ticks, at once for 0 or fewer; a
// non-zero first motion word gives an even pace instead of easing in and out.
void goxx_picture_slide(GoXx& object, float x, float y, std::int32_t ticks, const std::int32_t (&motion)[2]);
// The vertex colours of the corners in strip order.
void goxx_picture_set_colours(GoXx& object, const D3DCOLOR (&colours)[4]);
// Its place among the pictures: the low 24 bits of the sort key.
void goxx_picture_set_layer(GoXx& object, std::uint32_t layer);
// The fade's speed; 1.0 fades 0.02 a tick.
void goxx_picture_set_fade(GoXx& object, float speed);

// ---- Glow sprite (subtype 9), xx_glow_sprite.cpp ------------------------------------------------
struct GlowSpriteParams {
    D3DXVECTOR3 position;
    std::uint32_t variant; // 0 or 1
};

// Sprites made one after another start at different phases of their pulse.
void goxx_init_glow_sprite(GoXx& object, const GlowSpriteParams& params);

// ---- Picture overlay (subtype 14), xx_picture.cpp -----------------------------------------------
// A 512 x 128 picture over the screen for 150 ticks: 45 to fade in, 45 to fade out, or held once
// faded in.
struct PictureOverlayParams {
    char path[80]; // zero-terminated
    std::int32_t hold;
    std::int32_t centred; // the large centred place, else the top-left corner
};

void goxx_init_picture_overlay(const PictureOverlayParams& params, GoXx& object);
// Every overlay starts its fade-out at once.
void goxx_end_picture_overlays();

// ---- Save point (subtype 18), xx_save_point.cpp -------------------------------------------------
// A save point at the position: it heals the player standing on it and refills the companions.
void goxx_init_save_point(GoXx& object, const D3DXVECTOR3& position);

// ---- Point light (subtype 20), xx_point_light.cpp -----------------------------------------------
// A point light's two phases of keys: colour, range and attenuation go from key 0 to key 1 over
// the first phase, then to key 2 over the second; the light dies after the second unless it loops.
struct LightParams {
    float colour[3][3]; // r, g, b of keys 0-2
    float range[3];
    float attenuation[3];
    std::int32_t phase_ticks[2];
    std::int32_t slot; // the renderer's light slot 0-3
    std::int32_t loop;
};
static_assert(sizeof(LightParams) == 76);

// A point light at the object's position, which the caller has set.
void goxx_init_point_light(GoXx& object, const LightParams& params);
// A new point light at the point; null when the pool is full.
GoXx* goxx_spawn_point_light(const D3DXVECTOR3& at, const LightParams& params);
// The light goes with the player wherever it moves, while there is one.
void goxx_point_light_follow_player(GoXx& object);

// ---- Mirror floor (subtype 26), xx_mirror_floor.cpp ---------------------------------------------
// The floor under a mirror mesh: the mesh is drawn from below into the floor's render texture,
// which is then laid on the floor around it.
void goxx_init_mirror_floor(GoXx& object);
// Makes the floor's render texture, after a device reset too, and publishes it as the mirror
// texture; a failure leaves the floor without one and returns its result.
HRESULT goxx_create_mirror_target(GoXx& object);
// The floor's render texture; empty while it has none.
const RenderTexture& goxx_mirror_target(const GoXx& object);
// Releases the render texture's surface and texture and forgets both; harmless without them.
void goxx_release_mirror_floor(GoXx& object);

// ---- Ground decal (subtype 4), xx_ground_decal.cpp ----------------------------------------------
// A decal as its spawner asks for it (zero-filled first).
struct DecalParams {
    std::uint32_t kind; // the decal batch 0-10
    MaterialFlags material;
    D3DCOLOR colour; // RGB; the alpha byte is the decal's strength
    std::uint8_t start_delay;
    std::uint8_t no_expiry;
    std::uint8_t slime;        // stepping in gives the special footprints, not the colour
    std::uint8_t marks_player; // the player can step into it
    D3DXVECTOR3 point;         // the ground is looked for up to 5 units below
    float heading;             // radians, about the ground's normal
    float size;                // edge length
    float lifetime;            // ticks
};

constexpr MaterialFlags GROUND_DECAL_MATERIAL = 0x24641;

// The decal cuts the ground triangles under its square out of the first map mesh's set A. One
// with no ground under its point, or no triangle under its square, dies at once.
void goxx_init_ground_decal(const DecalParams& params, GoXx& object);
// Where the point lies under water (water mode 1, the surface above the ground): long-lived
// splash particles below the surface instead of a decal, and true. False elsewhere.
bool goxx_spawn_water_splash(std::int32_t count, D3DCOLOR colour, std::int32_t delay_step,
                             std::int32_t lifetime_spread, float size_min, float size_max,
                             const D3DXVECTOR3& point, float radius);
// The spot a bouncing item drop leaves: one decal of batch 1 or 2 on the ground under the point,
// not marking the player; over water a splash particle instead. Nothing when the pool is full.
void goxx_spawn_ground_decal(const D3DXVECTOR3& point, D3DCOLOR colour, float size_min, float size_max);
// A shot's or a boss's mark of batch 9 on the ground under the point for the lifetime in ticks.
void goxx_spawn_decal_kind9(const D3DXVECTOR3& point, std::int32_t lifetime, float size);

// ---- Mover and ripples (subtypes 22-24), xx_mover.cpp -------------------------------------------
// The subtypes from here on are made by the event scripts.
// A path that carries the player along it while the stick is held its way (ladders, ledges).
struct MoverParams {
    D3DXVECTOR3 entry; // where the ride starts; its y is compared with the player's ground height
    D3DXVECTOR3 start;
    D3DXVECTOR3 end;
    float facing;    // compass degrees; radians once made
    float direction; // the stick's required direction, likewise
};
static_assert(sizeof(MoverParams) == 44);

// Wakes at random times at `slots` places spaced evenly between the two ends.
struct RippleLineParams {
    D3DXVECTOR4 a; // x, y, z and the wake size at this end
    D3DXVECTOR4 b;
    std::uint32_t slots;
    std::uint32_t min_delay; // ticks
    std::uint32_t delay_range;
};
static_assert(sizeof(RippleLineParams) == 44);

void goxx_init_mover(GoXx& object, const MoverParams& params);
void goxx_init_ripple_field(GoXx& object);
void goxx_init_ripple_line(GoXx& object, const RippleLineParams& params);

// ---- Floor shadow and ice floor (subtypes 25 and 36), xx_floor.cpp ------------------------------
// A shadow model under a named map mesh.
void goxx_init_floor_shadow(GoXx& object, const char* mesh_name);

// A boss attack's leg pillar (modes 0 and 1, 1 bursting into shots) or rising ice floor (2).
constexpr std::uint32_t ICE_FLOOR_MODE_FLOOR = 2;
struct IceFloorParams {
    D3DXVECTOR3 position;
    std::uint32_t mode;
};

void goxx_init_ice_floor(GoXx& object, const IceFloorParams& params);

// ---- Script weather (subtypes 28-32), xx_script_effect.cpp --------------------------------------
// Rain with ground ripples (subtype 28).
struct ScriptEffectParams {
    D3DXVECTOR3 origin;        // the script's position; nothing reads it
    std::uint32_t start_delay; // ticks
    std::uint32_t duration;    // ticks
    std::uint32_t ripples;     // ring ripples per raindrop
};

void goxx_init_script_effect(GoXx& object, const ScriptEffectParams& params);
// The fog bank, cloud, flakes or motes (subtypes 29-32) at the position for the duration in ticks.
void goxx_init_script_weather(GoXx& object, GoXxSubtype subtype, const D3DXVECTOR3& position,
                              std::int32_t duration);

// ---- Mesh ghost (subtype 34), xx_mesh_ghost.cpp -------------------------------------------------
// A fading copy of an effect mesh at a fixed pose: a shot's afterimage.
struct GhostParams {
    const D3DXMATRIX* world;    // copied
    const D3DXMATRIX* rotation; // the root's local matrix; copied
    std::uint32_t model;        // 1-based into the effect meshes
    std::uint32_t lifetime;     // ticks
};

void goxx_init_mesh_ghost(GoXx& object, const GhostParams& params);

// ---- Air trail (subtype 35), xx_air_trail.cpp ---------------------------------------------------
// The trail that follows the hero's plunge under the strength power-up.
void goxx_init_air_trail(GoXx& object, GoActor& hero);

// ---- Event task (subtype 37), xx_event_task.cpp -------------------------------------------------
// A piece of scripted game logic of one of 17 sub-kinds that runs in the world's tick.
void goxx_init_event_task(GoXx& object, std::int32_t sub_kind, const D3DXVECTOR3& parameters);

// ---- The bosses as the effects meet them ----------------------------------------------------------
// The boss family stands above the effects (its parts are chains of this family): it answers these
// (go_boss.cpp, go_boss7.cpp), since only it sees the classes, and the effects reach the bosses
// through nothing else.
// The first live boss of a class code; null for another code or when none lives.
GoBase* boss_live_of_class(std::uint8_t class_code);
// Every part a homing shot looks at, with its boss: of the first live boss of each class, in class
// order, the first slots, as many as the class has homing parts; an empty slot is passed by.
void boss_visit_homing_parts(void (*visit)(const GoBase& boss, GoXx& part, void* user), void* user);
// The boss flashes and raises its class's hit flag, as a damaging hit on one of its parts makes it.
void boss_show_struck(GoBase& boss);

// The boss whose seeker ribbons fly, the first live boss of a class that sends them, with its tally
// of ribbons in flight toward actors; both null without one.
struct BossSeekers {
    GoBase* boss = nullptr;
    std::int32_t* tally = nullptr;
};
BossSeekers boss_seekers();

// GoBoss7's records that its ball, its ring throwers, its emitters and the ice floors share.
struct Boss7Shared {
    std::uint32_t ball_state[3] = {};    // BOSS7_BALL_TIMER, BOSS7_BALL_RETURNED, BOSS7_BALL_MODE
    ObjHandle<GoEffect> effect_slots[4]; // BOSS7_GLOW_SLOT, BOSS7_BALL_SLOT
    std::int32_t ring_angle = 0;         // whole degrees, turned by its ring throwers
    std::uint8_t state_bits = 0;         // BOSS7_ICE_RELEASE ends an ice floor's wait
    // The frames of its emitters' sprites; null until the textures are loaded.
    IDirect3DTexture8* emitter_frames[16] = {};
};
constexpr std::size_t BOSS7_GLOW_SLOT = 0;
constexpr std::size_t BOSS7_BALL_SLOT = 2;
constexpr std::size_t BOSS7_BALL_TIMER = 0;
constexpr std::size_t BOSS7_BALL_RETURNED = 1;
constexpr std::size_t BOSS7_BALL_MODE = 2;
constexpr std::uint8_t BOSS7_ICE_RELEASE = 0x2;

// The first live GoBoss7's shared records; null without one.
Boss7Shared* boss7_shared();
// The part in a slot of the first live GoBoss7; null without the boss or the part.
GoXx* boss7_part(std::size_t slot);
// The first live GoBoss7's body plays the range (its ball's call); nothing without one.
void boss7_set_part_animation(std::int32_t range, std::int32_t blend, std::int32_t body);
// Body 0's range as the ball strikes the core.
constexpr std::int32_t BOSS7_BODY_BALL_STRUCK = 13;
// Where a named node of one of the first live GoBoss7's models stands; none without the boss, the
// model or the node.
std::optional<D3DXVECTOR3> boss7_node(std::int32_t model, std::string_view name);
constexpr std::string_view BOSS7_SEEKER_NODE = "f_0006";
constexpr std::string_view BOSS7_BALL_NODE = "f_0113";
