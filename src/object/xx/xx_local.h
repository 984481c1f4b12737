// What only the multi-purpose object's own files share: the subtypes' records in the subtype area,
// their updates, releases and draw callbacks, and the subtype table. Other code reaches a subtype
// through go_xx.h.
#pragma once

#include "object/xx/go_xx.h"

#include <array>
#include <optional>
#include <string_view>

// What a subtype does each step and what it gives back when deleted; either may be absent.
struct GoXxKind {
    void (*update)(GoXx& object);
    void (*release)(GoXx& object);
};

// One row a subtype, indexed by the role word (xx_table.cpp).
extern const std::array<GoXxKind, GOXX_SUBTYPE_COUNT> g_goxx_kinds;

// A callback item drawing the object in the row; a full row drops this frame's draw.
void goxx_queue_draw(GoXx& object, int row, std::uint32_t key0, std::int32_t key1, RqCallback draw);
// The key0 that keeps one texture's items together in a row.
std::uint32_t goxx_texture_key(const IDirect3DTexture8* texture);

// The map's first listed mesh while it lives (the map itself, which the weather and the shore
// wait for); null without one.
GoMesh* goxx_first_mesh();

// Where a segment first meets a collision set, with the surface's normal.
struct SurfaceHit {
    D3DXVECTOR3 point;
    D3DXVECTOR3 normal;
    bool floor() const { return normal.y > 0.5f; } // steeper surfaces are walls
    bool faces(const D3DXVECTOR3& step) const { return D3DXVec3Dot(&normal, &step) < 0.0f; }
};
enum class Surfaces { solid, water }; // the maps' collision sets A and B
std::optional<SurfaceHit> goxx_probe(const D3DXVECTOR3& from, const D3DXVECTOR3& to, Surfaces set);

// ---- Sprite particles (subtype 0), xx_sprite_particle.cpp ---------------------------------------
// The particle's record; its velocity lives in the translation row of the rotation matrix.
struct SpriteParticle {
    IDirect3DTexture8* texture;
    MaterialFlags material;
    std::uint32_t row;
    std::uint32_t rgb;
    std::int32_t start_delay;
    std::int32_t upright;
    float age;
    float damping;
    float camera_offset;
    float cos_angle, sin_angle;
    float lifetime, phase1_end, phase2_end;
    float alpha_keys[4]; // already times the alpha byte
    float scale_keys[4];
    QuadVertex quad[4]; // UVs set once
};
static_assert(sizeof(SpriteParticle) <= GOXX_AREA_SIZE);

struct SpriteKeys {
    float alpha; // 0-255
    float scale;
};

// A particle of its own made from the record; null when the pool is full.
GoXx* goxx_spawn_sprite_particle(const SpriteParticleParams& params);
// Start delay on whole ticks; ageing, motion and damping unless paused; the row item on drawn
// frames.
void goxx_update_sprite_particle(GoXx& object);
// Alpha and scale at the particle's age, linear within its phase.
SpriteKeys goxx_sprite_particle_keys(const SpriteParticle& particle);
// The quad's colour and corners for the alpha and half-extent, turned by the particle's angle.
void goxx_sprite_quad(GoXx& object, float alpha, float scale);
// A square in its plane turned by an angle, c and n its cosine and sine times the half-extent,
// in strip order; the UVs are left as they are.
void goxx_turned_quad(QuadVertex (&quad)[4], float c, float n, D3DCOLOR colour);
// The row callback; `object` is the particle.
void goxx_draw_sprite_particle(RenderQueueItem* item, void* object);

// ---- Item drops (subtype 1), xx_item_drop.cpp ---------------------------------------------------
// The drop's record; its velocity lives in the translation row of the rotation matrix. The
// creation record is kept as made; the running values beside it start from it. The four turned
// corners are worked out in the callbacks from the angle, which keeps the record inside the
// subtype area.
struct ItemDrop {
    DropParams params;
    MaterialFlags material;        // takes the water bits for good
    D3DCOLOR colour;               // white with the fade's alpha, set by each drawn step
    D3DCOLOR shadow_colour;        // black with the shadow's alpha
    D3DCOLOR glint_colour;         // a grey level in the second vertex colour
    D3DCOLOR decal_colour;         // 0 where the drop leaves no decals
    float spin_speed;              // radians a tick; its sign drawn at the set-up, slowed by bounces
    std::uint32_t probe_countdown; // whole ticks until the next probes
    std::uint8_t start_delay;      // whole ticks before it shows and moves
    std::uint8_t twinkle_phase;    // 0-3
    std::uint8_t sparkle_counter;  // whole ticks in flight
    std::uint8_t decal_count;      // decals left so far
    std::uint8_t landed;           // resting: no motion, no probes
    std::uint8_t shadow_hit;       // the shadow ray found ground at shadow_height
    std::uint8_t in_water;
    std::uint8_t released; // a hovering icon sinks
    float angle;           // radians of the sprite's turn
    float age;             // ticks
    float shadow_height;
    float half_extent;
    float hover_rise;  // 0-60
    float hover_timer; // ticks
    D3DXVECTOR3 hover_base;
    D3DXVECTOR3 previous; // the position at the last probes
    QuadVertex quad[4];   // UVs set once
};
static_assert(sizeof(ItemDrop) <= GOXX_AREA_SIZE);

// Flies, bounces, sinks, hovers, sparkles and is picked up; fades and dies with its age.
void goxx_update_item_drop(GoXx& object);
// A drop still in flight gives back its count of the counted event lock.
void goxx_release_item_drop(GoXx& object);
// The row callbacks: the sprite facing the camera and its shadow laid flat; `object` is the drop.
void goxx_draw_item_drop(RenderQueueItem* item, void* object);
void goxx_draw_item_drop_shadow(RenderQueueItem* item, void* object);

// ---- Seeker ribbons (subtype 2), xx_seeker.cpp --------------------------------------------------
struct SeekerPoint {
    D3DXVECTOR3 position;
    std::int32_t life; // whole ticks left; 0: not drawn
};

struct SeekerRibbon {
    SeekerParams params;
    float age;
    SeekerPoint* points; // the ring, params.points long (heap)
    QuadVertex* quads;   // the draw's vertices, (segments + 1) x points quads (heap)
    std::uint32_t newest;
    float turn; // 1.0: no more homing
    std::uint32_t hold;
    std::uint8_t struck;
    std::uint8_t counted; // aimed at an actor other than the player: gives its tally back at its end
    D3DXVECTOR3 direction;
    D3DXVECTOR3 last_target;
    D3DCOLOR colour;
};
static_assert(sizeof(SeekerRibbon) <= GOXX_AREA_SIZE);

// Flies, homes, drains the actor it reaches and splits there, strikes the player it passes
// through, and queues its draw; dies at its lifetime.
void goxx_update_seeker_ribbon(GoXx& object);
void goxx_release_seeker_ribbon(GoXx& object);

// ---- Streak sparks (subtype 3), xx_streak_spark.cpp ---------------------------------------------
constexpr int STREAK_HISTORY = 10;

// The spark's record; its velocity lives in the translation row of the rotation matrix.
struct StreakSpark {
    IDirect3DTexture8* texture;
    MaterialFlags material;
    std::uint32_t rgb;
    std::uint32_t start_delay;
    float age;
    float lifetime;
    float half_width;
    std::uint32_t probe_countdown; // whole ticks until the next wall probe
    D3DXVECTOR3 previous;
    D3DXVECTOR3 history[STREAK_HISTORY]; // newest first
};
static_assert(sizeof(StreakSpark) <= GOXX_AREA_SIZE);

// Falls and bounces off collision set A; the probes thin out while many sparks fly.
void goxx_update_streak_spark(GoXx& object);
// The row callback: a strip through the history; `object` is the spark.
void goxx_draw_streak_spark(RenderQueueItem* item, void* object);

// ---- Script attacks (subtypes 10-13), xx_script_attack.cpp and xx_ribbon_segment.cpp ------------
struct WaveAttack {
    WaveParams params;
    std::int32_t ticks_left;
    float cos_heading, sin_heading;
    float vertical_speed; // times the speed, per tick
    float floor_height;   // where the last floor probe hit
    std::int32_t puff_countdown;
    D3DXVECTOR3 last_puff; // the wall test runs from here to the next puff
    ObjHandle<GoXx> light;
};
static_assert(sizeof(WaveAttack) <= GOXX_AREA_SIZE);

// The wave's probes, puffs, decals and wall test on whole ticks, its run every step, unless paused.
void goxx_update_script_attack_wave(GoXx& object);

// One target of a ribbon attack.
struct RibbonTarget {
    ObjHandle<GoBase> object;
    D3DXVECTOR3 point;
    std::uint32_t id;
    std::int32_t use_counter; // ticks it still holds the attack at its point
    std::int32_t done;        // its point was taken up
};

// The ribbon attack's record and its targets, which its set-up chooses.
struct RibbonAttack {
    RibbonAttackParams params;
    std::uint32_t target_count;  // the ribbons; 0 in ground mode
    std::uint32_t target_index;  // the current target
    RibbonTarget* targets;       // one a ribbon, listed by the set-up
    ObjHandle<GoXx> segments[2]; // each holds a reference while the attack holds the segment
    std::int32_t spark_countdown;
    std::uint32_t start_delay;
    std::uint8_t water;
    std::uint8_t ground;
    std::int32_t ground_ticks;
    float heading;
    float cos_heading, sin_heading;
};
static_assert(sizeof(RibbonAttack) <= GOXX_AREA_SIZE);

// After the start delay: the ground sweep's hits, or the strike from target to target with the
// held ribbons' heads following; its light on drawn frames.
void goxx_update_script_attack_ribbons(GoXx& object);
// Frees the target list and lets go of the segments it still holds.
void goxx_release_script_attack_ribbons(GoXx& object);
// Every live enemy ahead within 5 that the attack's id has not struck yet takes the hit.
void goxx_ribbon_hit_enemy(GoXx& object);
// Water lies within 10 above and 0.25 below the point.
bool goxx_ground_below(const D3DXVECTOR3& point);

// 32 bytes a point, as the segment's array holds them.
struct RibbonPoint {
    D3DXVECTOR3 position;
    D3DXVECTOR3 drift; // per tick
    float width;
    std::uint8_t hidden; // not drawn and grows no branch
    std::uint8_t water;
    std::uint8_t unused[2];
};
static_assert(sizeof(RibbonPoint) == 32);

struct RibbonSegment {
    RibbonPoint* points; // heap, `point_count` long
    std::uint32_t point_count;
    std::int32_t life;
    float texture_offset; // u of every pair's first edge, scrolling
    std::int32_t branch_count;
    std::int32_t branch_countdown;
    std::uint32_t branch_point_count;
    float width_scale;
    IDirect3DTexture8* texture;
    std::uint8_t held;
    float drift_angle; // radians; each new drift turns it on
    float drift_turn;
};
static_assert(sizeof(RibbonSegment) <= GOXX_AREA_SIZE);

// Life once let go, branches and drift on whole ticks, the points' drift every step, unless
// paused; the wet and the dry item on drawn frames.
void goxx_update_ribbon_segment(GoXx& object);
void goxx_release_ribbon_segment(GoXx& object);
// The row callbacks: the dry pairs, and the wet pairs of the under-water item.
void goxx_draw_ribbon_segment(RenderQueueItem* item, void* object);
void goxx_draw_ribbon_segment_wet(RenderQueueItem* item, void* object);
// The point's drift from the segment's drift angle, which then turns on.
void goxx_ribbon_random_drift(RibbonPoint& point, RibbonSegment& segment);
// A new head at the position; the older points move one place toward the tail, each slot keeping
// its own width.
void goxx_trail_push_point(RibbonSegment& segment, const D3DXVECTOR3& position, std::uint8_t water);

struct AttachedAttack {
    AttachedAttackParams params;
    std::uint32_t ticks;
    std::uint32_t ripple_countdown;
    std::uint32_t lifetime;
    float probe_height; // above the actor, down to it, for the water surface
    ObjHandle<GoXx> light;
};
static_assert(sizeof(AttachedAttack) <= GOXX_AREA_SIZE);

// Follows its actor from the seventh tick and stirs the water round it every eighth while the actor
// is more than 1.0 under; the light follows on drawn frames.
void goxx_update_script_attack_attached(GoXx& object);

// ---- Animated sprite (subtype 6), xx_anim_sprite.cpp --------------------------------------------
struct AnimSpriteQuad {
    QuadVertex vertices[4];
};

// The record and the two blocks the object owns; its deletion frees them.
struct AnimSprite {
    AnimSpriteParams params;
    AniScript* script;
    AnimSpriteQuad* quad;
};
static_assert(sizeof(AnimSprite) <= GOXX_AREA_SIZE);

constexpr MaterialFlags ANIM_SPRITE_MATERIAL = 0x47C1;
constexpr int ANIM_SPRITE_ROW = 11;
constexpr int ANIM_SPRITE_SHADOW_BATCH = 3;
constexpr float ANIM_SPRITE_VIEW_RADIUS = 3.0f;

// On drawn frames: the sprite item facing the camera's heading, and its shadow.
void goxx_update_anim_sprite(GoXx& object);
void goxx_release_anim_sprite(GoXx& object);

// ---- Node sprite (subtype 7), xx_anim_sprite.cpp ------------------------------------------------
// The animated sprite's body first, so the two subtypes share its update and release.
struct NodeSprite {
    AnimSprite sprite;
    ObjHandle<GoMesh> mesh;
    const D3DXMATRIX* node; // of the mesh's model; read only while the mesh lives
    char mesh_name[NODE_SPRITE_NAME_SIZE];
    char node_name[NODE_SPRITE_NAME_SIZE];
};
static_assert(sizeof(NodeSprite) <= GOXX_AREA_SIZE);

// On drawn frames: moves to the node's current position, then draws as an animated sprite.
void goxx_update_node_sprite(GoXx& object);

// ---- Lens flare (subtype 5), xx_lens_flare.cpp --------------------------------------------------
constexpr int LENS_FLARE_ELEMENT_COUNT = 19;
constexpr int LENS_FLARE_TEXTURE = 37; // the flare strip, cells 0.125 wide
constexpr MaterialFlags LENS_FLARE_MATERIAL = 0x40C1;
constexpr int LENS_FLARE_ROW = 11;

struct LensFlare {
    LensFlareParams params;
    D3DXVECTOR3 position; // the start moved by the velocity
    D3DXVECTOR3 light;    // the followed object's position while it lives, else the position
    std::uint32_t counter;
    float fade;             // 0..1
    float intensity;        // 0..fade
    std::uint8_t on_screen; // written by the draw, read by the next update
    std::uint8_t occluded;
};
static_assert(sizeof(LensFlare) <= GOXX_AREA_SIZE);

// One flare sprite: its cell of the strip, colour, place along the axis from the light (0)
// through the screen centre (1) and half-size in pixels.
struct LensFlareElement {
    float u;
    D3DCOLOR colour;
    float t;
    float size;
};
extern const LensFlareElement g_lens_flare_elements[LENS_FLARE_ELEMENT_COUNT];

void goxx_update_lens_flare(GoXx& object);
// The row callback; `object` is the flare.
void goxx_draw_lens_flare(RenderQueueItem* item, void* object);

// ---- Picture (subtype 8), xx_script_picture.cpp -------------------------------------------------
constexpr std::uint32_t PICTURE_LAYER_BASE = 0x0A000000;
constexpr MaterialFlags PICTURE_MATERIAL = 0x24041;

struct Picture {
    PictureParams params;       // x and y follow the slide
    IDirect3DTexture8* texture; // null: nothing is drawn
    float alpha;
    std::uint8_t closing; // fades out, then dies
    std::uint8_t linear;  // the slide runs at an even pace instead of easing in and out
    D3DXVECTOR2 slide_start, slide_target;
    float slide_fraction, slide_speed; // a speed of 0: no slide
    std::int32_t motion[2];            // the script's two motion words; the first chooses `linear`
    std::uint32_t layer;               // among the pictures: the low 24 bits of the sort key
    D3DCOLOR colours[4];               // of the corners in strip order
    float fade_speed;                  // 1.0: 0.02 a tick
    std::uint32_t width, height;       // of the texture
};
static_assert(sizeof(Picture) <= GOXX_AREA_SIZE);

void goxx_update_picture(GoXx& object);
// The row-13 callback; `object` is the picture.
void goxx_draw_picture(RenderQueueItem* item, void* object);
void goxx_release_picture(GoXx& object);

// ---- Glow sprite (subtype 9), xx_glow_sprite.cpp ------------------------------------------------
constexpr MaterialFlags GLOW_SPRITE_MATERIAL = 0xC1;
constexpr int GLOW_SPRITE_ROW = 11;

struct GlowSprite {
    GlowSpriteParams params;
    std::uint32_t counter; // whole ticks through the pulse's cycle
    float intensity;       // 0..1
    std::uint8_t hidden;
    QuadVertex quad[4];
};
static_assert(sizeof(GlowSprite) <= GOXX_AREA_SIZE);

void goxx_update_glow_sprite(GoXx& object);

// ---- Picture overlay (subtype 14), xx_picture.cpp -----------------------------------------------
struct PictureOverlay {
    std::uint32_t life; // ticks
    std::int32_t hold;
    std::int32_t centred;
    IDirect3DTexture8* texture; // null draws untextured
};
static_assert(sizeof(PictureOverlay) <= GOXX_AREA_SIZE);

void goxx_update_picture_overlay(GoXx& object);
// The row-13 callback; `object` is the overlay.
void goxx_draw_picture_overlay(RenderQueueItem* item, void* object);
void goxx_release_picture_overlay(GoXx& object);

// ---- Save point (subtype 18), xx_save_point.cpp -------------------------------------------------
// On whole ticks that are not paused: the player's arrival on it sounds once; a living player
// standing on it is healed fully and the living companions refilled, then it rests 15 ticks.
void goxx_update_save_point(GoXx& object);

struct SavePoint {
    std::uint32_t cooldown; // ticks until the next heal
};
static_assert(sizeof(SavePoint) <= GOXX_AREA_SIZE);

// ---- Point light (subtype 20), xx_point_light.cpp -----------------------------------------------
// Key 0 to key 1 over the first phase, key 1 to key 2 over the second.
enum PointLightPhase : std::uint32_t { POINT_LIGHT_FIRST_PHASE = 0, POINT_LIGHT_SECOND_PHASE = 1 };
// The light's record: its parameters and where it stands in its phases.
struct PointLightState {
    LightParams params;
    std::uint32_t counter;        // whole ticks since the start of the cycle
    std::uint32_t phase;          // a PointLightPhase
    std::uint32_t phase_start[2]; // counter values
    std::uint32_t phase_end[2];
    std::uint8_t follow_player; // set by its maker: the light stays on the player
};
static_assert(sizeof(PointLightState) <= GOXX_AREA_SIZE);

// On whole ticks, paused or not, the light moves through its phases; on drawn frames it lights
// its slot of the renderer's light table with the keys interpolated in the current phase.
void goxx_update_point_light(GoXx& object);

// ---- Actor light (subtype 33), xx_point_light.cpp -----------------------------------------------
// A purple light carried above an actor and ahead of it for 480 ticks.
struct ActorLight {
    ObjHandle<GoActor> actor; // none: the light stays where it is
    float age;                // ticks
};
static_assert(sizeof(ActorLight) <= GOXX_AREA_SIZE);

// Ageing and carrying unless paused; light slot 1 on drawn frames, faded in and out by its age.
void goxx_update_actor_light(GoXx& object);

// ---- Mirror floor (subtype 26), xx_mirror_floor.cpp ---------------------------------------------
struct MirrorFloor {
    RenderTexture target;   // 64 x 64; empty when it could not be made
    float reference_height; // MIRROR_FLOOR_NO_HEIGHT until the mirror mesh is first found
};
static_assert(sizeof(MirrorFloor) <= GOXX_AREA_SIZE);
constexpr float MIRROR_FLOOR_NO_HEIGHT = -100.0f;

// On drawn frames: the mirror mesh from below into its render texture, and that picture laid on
// the floor under the mesh through the render-texture batch, fainter as the mesh rises.
void goxx_update_mirror_floor(GoXx& object);

// ---- Ground decal (subtype 4), xx_ground_decal.cpp ----------------------------------------------
// The ground triangles a decal was cut from, in the decal batches' vertex format with the
// texture's u and v across the square; the colour is the draw's.
constexpr int GROUND_DECAL_MAX_VERTICES = 135; // 45 triangles
struct GroundDecalMesh {
    BatchVertex vertices[GROUND_DECAL_MAX_VERTICES];
    float intensity[GROUND_DECAL_MAX_VERTICES]; // lower where a corner leaves the decal's height
};

// The decal lies on the ground under its point, at the object's position.
struct GroundDecal {
    DecalParams params;
    float alpha; // the colour's alpha byte / 255
    float age;
    D3DXVECTOR3 normal;  // of the ground at the centre
    D3DXMATRIX to_decal; // world to decal space: the square is 0..1 in x and z
    GroundDecalMesh* mesh;
    std::uint32_t vertex_count;
    std::uint32_t triangle_count;
};
static_assert(sizeof(GroundDecal) <= GOXX_AREA_SIZE);

constexpr float GROUND_DECAL_REACH = 5.0f; // how far below its point a decal finds ground

// Start delay on whole ticks; ageing and marking the player unless paused; on drawn frames its
// faded triangles into its batch.
void goxx_update_ground_decal(GoXx& object);
void goxx_release_ground_decal(GoXx& object);

// ---- Falling blob (subtype 27), xx_falling_blob.cpp ---------------------------------------------
// A blob of slime that falls until it meets collision set C and leaves a slime pool there. Its
// velocity lives in the translation row of the rotation matrix.
struct FallingBlob {
    ObjHandle<GoBase> linked; // none: nothing ends it early
    D3DXVECTOR3 previous;     // the position on the last whole tick
    std::uint8_t landed;
};
static_assert(sizeof(FallingBlob) <= GOXX_AREA_SIZE);

void goxx_update_falling_blob(GoXx& object);

// ---- Mover and ripples (subtypes 22-24), xx_mover.cpp -------------------------------------------
struct Mover {
    MoverParams params;
    float progress; // 0: not riding; up to 1 at the end
    float progress_step;
};
static_assert(sizeof(Mover) <= GOXX_AREA_SIZE);

// With a player and no event: mounts the hero standing at the entry and pushing the required
// way, carries it along the path while pushed, and lets it go pushed back near the start.
void goxx_update_mover(GoXx& object);

// A sprite actor's weapon trail: it stays with its actor and dies with it.
struct NodeTrail {
    ObjHandle<GoActor> actor;
};
static_assert(sizeof(NodeTrail) <= GOXX_AREA_SIZE);

void goxx_update_node_trail(GoXx& object);

// Wakes along the shore line of the map's waves, in step with their animation.
constexpr int RIPPLE_FIELD_POINTS = 82;
struct RippleField {
    std::uint8_t countdowns[RIPPLE_FIELD_POINTS];
    std::uint16_t tint; // of the wakes
};
static_assert(sizeof(RippleField) <= GOXX_AREA_SIZE);

// On whole ticks, with the map's wave model: wakes at the shore points the wave crests over.
void goxx_update_ripple_field(GoXx& object);

constexpr std::uint32_t RIPPLE_LINE_MAX_SLOTS = 48;
struct RippleLine {
    RippleLineParams params; // slots held at RIPPLE_LINE_MAX_SLOTS
    float heading;           // of the wakes: from b toward a
    std::uint32_t countdowns[RIPPLE_LINE_MAX_SLOTS];
};
static_assert(sizeof(RippleLine) <= GOXX_AREA_SIZE);

// On whole ticks: a wake at each slot whose countdown runs out, which then restarts.
void goxx_update_ripple_line(GoXx& object);

// ---- Floor shadow and ice floor (subtypes 25 and 36), xx_floor.cpp ------------------------------
constexpr const char* FLOOR_SHADOW_MODEL = "data\\map\\mapobj\\10_yukakage\\10_yukakage.qmo";
constexpr std::size_t FLOOR_SHADOW_NAME_SIZE = 32; // as long as a map mesh's name
struct FloorShadow {
    Model* model; // held through the resource manager; null when it did not load
    float alpha;
    char mesh_name[FLOOR_SHADOW_NAME_SIZE];
    D3DXVECTOR3 position; // the mesh's, when it was found
};
static_assert(sizeof(FloorShadow) <= GOXX_AREA_SIZE);

// On drawn frames, paused or not: paler the higher its mesh has risen above where it was made.
void goxx_update_floor_shadow(GoXx& object);
// The row-9 callback: the model at the identity with the shadow's alpha; `user` is the shadow.
void goxx_draw_floor_shadow(RenderQueueItem* item, void* user);
void goxx_release_floor_shadow(GoXx& object);

struct IceFloor {
    IceFloorParams params;
    ObjHandle<GoMesh> mesh;    // made on its first update
    std::uint32_t effect_once; // 0, then 10 once its effect has played
    std::uint32_t ticks;
};
static_assert(sizeof(IceFloor) <= GOXX_AREA_SIZE);

// On whole ticks that are not paused: makes its mesh on the first, then breaks, bursts or melts
// it by its mode, and dies with it once it has faded out.
void goxx_update_ice_floor(GoXx& object);

// ---- Script weather (subtypes 28-32), xx_script_effect.cpp --------------------------------------
struct ScriptEffect {
    ScriptEffectParams params;
    std::uint32_t ticks;
};
static_assert(sizeof(ScriptEffect) <= GOXX_AREA_SIZE);

// The fog bank, cloud, flakes and motes (subtypes 29-32).
struct ScriptWeather {
    D3DXVECTOR3 position;  // the player's when made
    std::int32_t duration; // ticks
    std::uint32_t ticks;
    ObjHandle<GoXx> particle; // the fog bank's, else the last one made
    D3DXVECTOR3 fog_offset;   // from the camera's target
    D3DXVECTOR3 drift_step;   // a tick
    D3DXVECTOR3 drift;        // so far
};
static_assert(sizeof(ScriptWeather) <= GOXX_AREA_SIZE);

// ---- Shots (subtype 17), xx_shot.cpp ------------------------------------------------------------
// The homing target a shot chose at its set-up; the shot owns it.
struct ShotTarget {
    ObjHandle<GoBase> target;
    D3DXVECTOR3 position; // where the target stood when chosen
    std::uint32_t id;     // the target's object id then
    std::int32_t unused[2];
};

// The set-up of a constructed object from a record of the spawn values and a zeroed state.
void goxx_init_shot(GoXx& object, const ShotParams& values);
// A shot's tick: its death once its body effect has no particle left, then on whole ticks its
// motion, homing, speed, trail and dust and its body turned along the flight; unpaused or not, the
// ground shadow of the bodies that carry a hit chain.
void goxx_update_shot(GoXx& object);
// The shot's end: its target freed, its hit-chain body and its light killed.
void goxx_shot_die(GoXx& object, ShotParams& shot);
// Frees the target, however the shot ended.
void goxx_release_shot(GoXx& object);

// done: the motion ended this tick's frame (it may have killed the shot).
enum class ShotStep { go_on, done };
// Where a motion's homing steers: the chosen target (the player without one), the owner, the
// player at the shot's own height or on the ground, the boss's seeker node, or the ball's mark
// (the player while the ball flies toward it, else the boss's ball node).
enum class ShotHoming : std::uint8_t { target, owner, player_level, player_ground, boss_node, ball };
constexpr std::uint8_t SHOT_ROW_TURNED = 0x1; // the frame turns the body along the flight
constexpr std::uint8_t SHOT_ROW_BODY = 0x2;   // a hit chain body in `owner`, with a ground shadow
struct ShotMotionRow {
    ShotStep (*run)(GoXx& object, ShotParams& shot);
    ShotHoming homing;
    std::uint8_t flags;
};
constexpr std::int32_t SHOT_MOTION_COUNT = 40;
// A shot's phase, in its motion's words; every motion starts at 0, and one without words keeps it.
// The ball (3) and the rolling pod (10), which bounces less once batted or rolling off the edge.
enum ShotBallPhase : std::int32_t { SHOT_BALL_FLYING = 0, SHOT_BALL_KNOCKED = 1, SHOT_BALL_RESTING = 2 };
// The hugging wave (7) sinks out of sight once its body stops.
enum ShotWavePhase : std::int32_t { SHOT_WAVE_RUNNING = 0, SHOT_WAVE_SUNK = 1 };
// The returning weapon (8): thrown, braking to its reach, hanging there, coming back.
enum ShotWeaponPhase : std::int32_t {
    SHOT_WEAPON_THROWN = 0,
    SHOT_WEAPON_BRAKING = 1,
    SHOT_WEAPON_HANGING = 2,
    SHOT_WEAPON_RETURNING = 3,
};
// The pod (9) and the lobbed bomb (19) once through the water: the pod bounces less and never
// hatches, the bomb lands without its impact.
enum ShotWaterPhase : std::int32_t { SHOT_DRY = 0, SHOT_WET = 1 };
// The tumbling fragment (11) counts its bounces until the third lands it; then it lies still.
enum ShotTumblePhase : std::int32_t { SHOT_TUMBLE_LANDED = 3, SHOT_TUMBLE_LYING = 4 };
// The sinking splash (15) flies until it meets a surface, then sinks there.
enum ShotSplashPhase : std::int32_t { SHOT_SPLASH_FLYING = 0, SHOT_SPLASH_SINKING = 1 };
// The drop on the target (20) weaves over the player, then falls.
enum ShotDropPhase : std::int32_t { SHOT_DROP_SEEKING = 0, SHOT_DROP_FALLING = 1 };
// The ground ring (23) waits for a grounded player near it, runs at it, then sits on it.
enum ShotRingPhase : std::int32_t { SHOT_RING_WAITING = 0, SHOT_RING_CHASING = 1, SHOT_RING_SETTLED = 2 };
// The homing motions keep their spawn's homing period in the phase while their window holds the
// homing off: none before their first tick and once the homing stopped for good.
constexpr std::int32_t SHOT_NO_KEPT_PERIOD = 0;
// Null for a motion outside the table, which runs the frame alone (xx_shot_motion.cpp).
const ShotMotionRow* goxx_shot_motion(std::int32_t motion);
// The splash of a shot crossing the fixed water plane: at most every 8 ticks a wake, and a ring
// when it crossed sides.
void goxx_shot_water_splash(ShotParams& shot);
// Where the player stands; none without a player.
std::optional<D3DXVECTOR3> goxx_player_point();
float goxx_distance_sq(const D3DXVECTOR3& a, const D3DXVECTOR3& b);

// ---- Hit chain and emitter (subtypes 16 and 15), xx_hit_chain.cpp -------------------------------
// On whole ticks that are not paused: the hit-once list counts down, and the chain's attack is
// armed and applied while its switch is 1, else disarmed.
void goxx_update_hit_chain(GoXx& object);
// Frees the chain's heap nodes.
void goxx_release_hit_chain(GoXx& object);

// The emitter's record; its velocity lives in the translation row of the rotation matrix.
struct Emitter {
    std::uint32_t life; // whole ticks left
    std::uint32_t attack_id;
    float radius; // of its attack
    float spin;   // radians
    float spin_rate;
    IDirect3DTexture8* frame_texture; // chosen on each drawn frame
    QuadVertex corners[4];            // UVs set once
};
static_assert(sizeof(Emitter) <= GOXX_AREA_SIZE);

// Growth, the attack and the life on whole ticks, motion and spin every step, unless paused; the
// row item on drawn frames, paused or not.
void goxx_update_emitter(GoXx& object);
// The row callback; `object` is the emitter.
void goxx_draw_emitter(RenderQueueItem* item, void* object);

// On whole ticks that are not paused, with the map loaded: sprite particles round the camera
// until the count reaches the duration. Rain (28) first waits out its start delay and lays ring
// ripples where its drops meet the ground round the player; the fog bank (29) keeps its one
// particle before the camera; the cloud (30) rises once; flakes and motes (31, 32) come every
// sixteenth tick.
void goxx_update_script_effect28(GoXx& object);
void goxx_update_script_effect29(GoXx& object);
void goxx_update_script_effect30(GoXx& object);
void goxx_update_script_flecks(GoXx& object);

// ---- Event task (subtype 37), xx_event_task.cpp -------------------------------------------------
struct EventTask {
    std::int32_t sub_kind;
    std::uint32_t ticks; // whole ticks it has run
    ObjHandle<GoEffect> effect;
    D3DXVECTOR3 parameters; // a point for the kinds that strike at one
};
static_assert(sizeof(EventTask) <= GOXX_AREA_SIZE);

// On whole ticks that are not paused the sub-kind runs; one that ends kills the task at once,
// else its tick counter rises.
void goxx_update_event_task(GoXx& object);

// ---- Mesh ghost (subtype 34), xx_mesh_ghost.cpp -------------------------------------------------
struct MeshGhost {
    D3DXMATRIX world;
    D3DXMATRIX rotation;
    std::uint32_t model; // 1-based; outside 1-200 nothing is drawn
    std::uint32_t lifetime;
    float age; // ticks
    float alpha;
};
static_assert(sizeof(MeshGhost) <= GOXX_AREA_SIZE);

// Ages unless paused and dies at its lifetime; on drawn frames, paused or not, the row-11 item.
void goxx_update_mesh_ghost(GoXx& object);
// The row callback: the mesh at the ghost's pose and alpha; `user` is the ghost.
void goxx_draw_mesh_ghost(RenderQueueItem* item, void* user);

// ---- Air trail (subtype 35), xx_air_trail.cpp ---------------------------------------------------
struct AirTrail {
    ObjHandle<GoActor> hero; // whose plunge it follows
};
static_assert(sizeof(AirTrail) <= GOXX_AREA_SIZE);

// On whole ticks that are not paused: a puff under the airborne hero; the trail dies once the
// hero lands or is gone.
void goxx_update_air_trail(GoXx& object);
