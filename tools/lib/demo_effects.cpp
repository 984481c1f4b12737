#include "lib/demo_effects.h"

#include "lib/dds_writer.h"
#include "lib/demo_room.h"
#include "lib/packed_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>

namespace {

// Definition flags, the collision byte and the child trigger as the game reads them.
constexpr std::uint16_t k_keyframed = 0x1;
constexpr std::uint16_t k_ring = 0x8;
constexpr std::uint16_t k_camera_facing = 0x100;
constexpr std::uint16_t k_mesh = 0x200;
constexpr std::uint16_t k_culled_endless = 0x800;
constexpr std::uint8_t k_collide_map = 0x1;
constexpr std::uint8_t k_fade_on_stop = 0x2;
constexpr std::uint8_t k_attack = 1;
constexpr std::uint8_t k_trigger_every_period = 3;
constexpr std::int32_t k_attack_while_alive = -1;

// The curves a particle reads: the first of each group.
constexpr std::size_t k_curve_alpha = 1;
constexpr std::size_t k_curve_colour = 2; // red, green, blue of colour 1
constexpr std::size_t k_curve_colour2 = 5;
constexpr std::size_t k_curve_spin_y = 12;
constexpr std::size_t k_curve_scale = 14;

// Textured, blended onto what lies behind by adding, tested against the depth but not written.
constexpr std::uint32_t k_glow_material = 0x1 | 0x40 | 0x80 | 0x400;
// The crystal's material: textured, depth tested and written.
constexpr std::uint32_t k_solid_material = 0x1 | 0x400 | 0x800;

// Effect texture numbers: slot 2 is one of the two the game loads with 4-bit alpha.
constexpr std::int32_t k_texture_spark = 0;
constexpr std::int32_t k_texture_band = 1;
constexpr std::int32_t k_texture_glow = 2;
constexpr std::int32_t k_texture_rune = 3;
constexpr const char* k_texture_names[] = {"spark.dds", "band.dds", "glow.dds", "rune.dds"};
// The sword trail's power-up burst draws with effect texture 5.
constexpr std::int32_t k_texture_trail_burst = 5;
constexpr const char* k_trail_burst_name = "burst.dds";

// The life of an effect that its starter ends itself, longer than any fight lasts.
constexpr std::int32_t k_lasting_life = 36000;

constexpr std::uint8_t k_crystal_mesh = 0;
constexpr const char* k_crystal_mesh_name = "crystal.qmo";
constexpr float k_crystal_keys = 32.0f;

struct Rgb {
    float r, g, b;
};

// GoBoss2's rocks.
constexpr Rgb k_rock_grey{0.55f, 0.52f, 0.46f};
// GoBoss4's violet and its arena's stone.
constexpr Rgb k_beast_violet{0.6f, 0.35f, 0.9f};
constexpr Rgb k_deep_violet{0.3f, 0.15f, 0.5f};
constexpr Rgb k_slab_grey{0.5f, 0.48f, 0.52f};
// GoBoss3's creature and its earth.
constexpr Rgb k_creature_green{0.3f, 0.8f, 0.35f};
constexpr Rgb k_deep_green{0.1f, 0.4f, 0.15f};
constexpr Rgb k_earth{0.45f, 0.38f, 0.3f};
// GoBoss3's colossus: its violet bolts, its orbs' deeper violet, and the amber of its arm.
constexpr Rgb k_violet{0.7f, 0.35f, 1.0f};
constexpr Rgb k_orb_violet{0.35f, 0.1f, 0.6f};
constexpr Rgb k_amber{1.0f, 0.65f, 0.15f};
// GoBoss7's violet glow, its ice's pale blue and its flames' orange.
constexpr Rgb k_giant_violet{0.6f, 0.3f, 1.0f};
constexpr Rgb k_ice_blue{0.7f, 0.9f, 1.0f};
constexpr Rgb k_flame_orange{1.0f, 0.55f, 0.15f};
// GoBoss5's red core and aura, its storm's blue-white and its grey-violet.
constexpr Rgb k_titan_red{1.0f, 0.2f, 0.1f};
constexpr Rgb k_storm_white{0.85f, 0.9f, 1.0f};
constexpr Rgb k_titan_violet{0.5f, 0.42f, 0.6f};

// Every curve at the value that changes nothing: speed and scale factors 1, no turn, no spin;
// opaque white, and no second colour.
std::array<EftCurve, EFT_CURVES> still_curves()
{
    std::array<EftCurve, EFT_CURVES> curves;
    curves.fill(eft_constant(0.5f));
    curves[k_curve_alpha] = eft_constant(1.0f);
    for (std::size_t c = 0; c < 3; ++c) {
        curves[k_curve_colour + c] = eft_constant(1.0f);
        curves[k_curve_colour2 + c] = eft_constant(0.0f);
    }
    return curves;
}

// Colour 1 from one colour to another over the life.
void set_colour(std::array<EftCurve, EFT_CURVES>& curves, Rgb from, Rgb to)
{
    curves[k_curve_colour] = eft_ramp(from.r, to.r);
    curves[k_curve_colour + 1] = eft_ramp(from.g, to.g);
    curves[k_curve_colour + 2] = eft_ramp(from.b, to.b);
}

// The scale factor on all three axes: a curve value of 0.5 is 1, 0.55 is 1.5.
void set_scale(std::array<EftCurve, EFT_CURVES>& curves, const EftCurve& curve)
{
    for (std::size_t c = 0; c < 3; ++c)
        curves[k_curve_scale + c] = curve;
}

EftVec3 uniform(float s)
{
    return {s, s, s};
}

// A camera-facing quad of one texture over its life.
EftDefinition glow_quad(std::int32_t texture)
{
    EftDefinition def;
    def.flags = k_keyframed | k_camera_facing;
    def.ring_material = k_glow_material;
    def.frames = {{texture}};
    def.curves = still_curves();
    return def;
}

// An endless one, tested against the view within the radius.
EftDefinition endless(EftDefinition def, float cull_radius)
{
    def.flags |= k_culled_endless;
    def.cull_radius = cull_radius;
    def.cull_mode = 1;
    return def;
}

// A child of the emitter before it: `count` particles on its parent's first tick and every period.
EftDefinition every_period(EftDefinition def, std::int32_t period, std::uint8_t count)
{
    def.trigger = k_trigger_every_period;
    def.child_period = period;
    def.count = count;
    return def;
}

// Strikes the other side within the radius while it lives, each target once in 30 ticks.
EftEmitter striking(EftEmitter emitter, float radius)
{
    EftDefinition& def = emitter.def;
    def.attacking = k_attack;
    def.attack_radius = radius;
    def.attack_active = k_attack_while_alive;
    def.hit_hold = 30;
    return emitter;
}

// The flame flickers through its life, which starts again as it ends; it sends up sparks and
// lights the floor.
EftEmitter torch_flame()
{
    EftEmitter flame{
        .state = {.life = 24, .base_scale = uniform(0.9f), .position = {0, DEMO_TORCH_FLAME_HEIGHT, 0}},
        .def = endless(glow_quad(k_texture_glow), 1.5f)};
    EftDefinition& def = flame.def;
    def.children = {1};
    def.curves[k_curve_alpha] = eft_constant(0.9f);
    set_colour(def.curves, {1.0f, 0.7f, 0.3f}, {1.0f, 0.55f, 0.2f});
    set_scale(def.curves, {{0.0f, 0.48f}, {0.3f, 0.55f}, {0.6f, 0.5f}, {1.0f, 0.48f}});
    def.light_size = 2.0f;
    def.light_colour = DEMO_TORCH_LIGHT;
    return flame;
}

// Sparks drift up from the flame, swaying, and cool from yellow to red as they fade.
EftEmitter torch_spark()
{
    EftEmitter spark{.state = {.life = 45,
                               .base_scale = uniform(0.12f),
                               .velocity = {0, 0.035f, 0},
                               .position = {0, DEMO_TORCH_FLAME_HEIGHT + 0.15f, 0},
                               .speed_spread = 0.3f},
                     .def = every_period(glow_quad(k_texture_spark), 4, 1)};
    EftDefinition& def = spark.def;
    def.velocity_jitter = {0.35f, 0.35f};
    def.spawn_spread = {0.6f, 0.6f, 0.0f};
    def.offset_max = 0.15f;
    def.kick_chance = 60;
    def.kick_mask = 0x3;
    def.kick_min = uniform(-0.15f);
    def.kick_max = uniform(0.15f);
    def.curves[k_curve_alpha] = eft_ramp(1.0f, 0.0f);
    set_colour(def.curves, {1.0f, 0.9f, 0.5f}, {1.0f, 0.35f, 0.1f});
    set_scale(def.curves, eft_ramp(0.5f, 0.3f));
    return spark;
}

// A glowing nozzle that throws up sparks; they fall back under their growing weight, each an
// attack of the fountain's side, and splash where they meet the map.
EftEmitter fountain_nozzle()
{
    EftEmitter nozzle{.state = {.life = 30, .base_scale = uniform(0.5f), .position = {0, 0.15f, 0}},
                      .def = endless(glow_quad(k_texture_glow), 3.0f)};
    nozzle.def.children = {1};
    nozzle.def.curves[k_curve_alpha] = eft_constant(0.8f);
    set_colour(nozzle.def.curves, {1.0f, 0.9f, 0.6f}, {1.0f, 0.9f, 0.6f});
    set_scale(nozzle.def.curves, {{0.0f, 0.5f}, {0.5f, 0.56f}, {1.0f, 0.5f}});
    return nozzle;
}

EftEmitter fountain_spark()
{
    EftEmitter spark = striking({.state = {.life = 70,
                                           .base_scale = uniform(0.16f),
                                           .velocity = {0, 0.12f, 0},
                                           .position = {0, 0.2f, 0},
                                           .speed_spread = 0.15f,
                                           .fade_step = 12},
                                 .def = every_period(glow_quad(k_texture_spark), 3, 2)},
                                1.0f);
    EftDefinition& def = spark.def;
    def.velocity_jitter = {0.45f, 0.45f};
    def.gravity_growth = 0.006f;
    def.kick_chance = 48;
    def.kick_mask = 0x7;
    def.kick_min = uniform(-0.12f);
    def.kick_max = uniform(0.12f);
    def.collision = k_collide_map;
    def.impact_effect = DEMO_EFFECT_SPLASH;
    def.curves[k_curve_alpha] = eft_ramp(1.0f, 0.7f);
    set_colour(def.curves, {1.0f, 0.95f, 0.7f}, {1.0f, 0.5f, 0.15f});
    return spark;
}

// A short burst of droplets thrown up and out.
EftEmitter splash_drop()
{
    EftEmitter drop{.state = {.life = 18,
                              .base_scale = uniform(0.1f),
                              .velocity = {0, 0.05f, 0},
                              .position = {0, 0.02f, 0},
                              .speed_spread = 0.4f},
                    .def = glow_quad(k_texture_spark)};
    EftDefinition& def = drop.def;
    def.count = 5;
    def.velocity_jitter = {1.1f, 1.1f};
    def.gravity_growth = 0.006f;
    def.curves[k_curve_alpha] = eft_ramp(1.0f, 0.0f);
    set_colour(def.curves, {1.0f, 0.8f, 0.3f}, {1.0f, 0.4f, 0.1f});
    set_scale(def.curves, eft_ramp(0.6f, 0.4f));
    return drop;
}

// Water thrown up where an actor goes in or out: pale droplets of the soft puff.
EftEmitter water_splash(std::uint8_t count)
{
    EftEmitter drop = splash_drop();
    drop.def.frames = {{DEMO_EFFECT_TEXTURE_DUST}};
    drop.def.count = count;
    set_colour(drop.def.curves, {0.85f, 0.95f, 1.0f}, {0.55f, 0.75f, 1.0f});
    return drop;
}

// A quad of the texture that swells a little and fades out over its life.
EftEmitter fading_puff(std::int32_t texture, std::int32_t life, float scale, float alpha, Rgb from, Rgb to)
{
    EftEmitter puff{.state = {.life = life, .base_scale = uniform(scale)}, .def = glow_quad(texture)};
    puff.def.curves[k_curve_alpha] = eft_ramp(alpha, 0.0f);
    set_colour(puff.def.curves, from, to);
    set_scale(puff.def.curves, eft_ramp(0.5f, 0.6f));
    return puff;
}

// One soft puff spreading on the water at the hero's feet.
EftEmitter hero_ripple()
{
    return fading_puff(DEMO_EFFECT_TEXTURE_DUST, 24, 0.6f, 0.6f, {0.8f, 0.9f, 1.0f}, {0.6f, 0.8f, 1.0f});
}

// A band narrowing upward, turning once in about 250 ticks, its texture stepping along it.
EftEmitter ring_band()
{
    EftEmitter ring{.state = {.life = 120, .position = {0, 0.45f, 0}}, .def = {}};
    EftDefinition& def = ring.def;
    def.flags = k_keyframed | k_ring;
    def.ring_material = k_glow_material;
    def.ring_segments = 32;
    def.ring_lower_radius = 0.9f;
    def.ring_upper_radius = 0.7f;
    def.ring_height = 0.5f;
    for (float u : {0.0f, 0.25f, 0.5f, 0.75f})
        def.frames.push_back({k_texture_band, u, 0.0f, u + 1.0f, 1.0f});
    def.ticks_per_frame = 5;
    def.frames_loop = 1;
    def.curves = still_curves();
    def.curves[k_curve_alpha] = eft_constant(0.85f);
    set_colour(def.curves, {0.35f, 0.85f, 1.0f}, {0.35f, 0.85f, 1.0f});
    def.curves[k_curve_spin_y] = eft_constant(0.52f);
    ring.def = endless(def, 1.5f);
    return ring;
}

// A warm glow swelling about the hero's middle and fading.
EftEmitter hero_glow()
{
    EftEmitter glow = fading_puff(k_texture_glow, 30, 1.2f, 0.9f, {1.0f, 0.9f, 0.5f}, {1.0f, 0.6f, 0.2f});
    glow.state.position = {0, 0.8f, 0};
    return glow;
}

// The ring's band about the hero for a second, fading out.
EftEmitter hero_ring()
{
    EftEmitter ring = ring_band();
    ring.def.flags &= ~k_culled_endless;
    ring.state.life = 60;
    ring.def.curves[k_curve_alpha] = eft_ramp(0.85f, 0.0f);
    return ring;
}

// A low, wide band on the floor, fading as it goes.
EftEmitter floor_wave()
{
    EftEmitter wave = hero_ring();
    wave.state.life = 30;
    wave.state.position = {0, 0.05f, 0};
    wave.def.ring_lower_radius = 1.2f;
    wave.def.ring_upper_radius = 1.4f;
    wave.def.ring_height = 0.15f;
    return wave;
}

// A cast's flash at the caster's middle, which throws out its sparks for a while.
EftEmitter cast_flash(Rgb colour)
{
    EftEmitter flash = fading_puff(k_texture_glow, 24, 1.0f, 0.9f, colour, colour);
    flash.state.position = {0, 0.8f, 0};
    flash.def.children = {1};
    return flash;
}

// Sparks thrown up and out all round, falling back; each attacks the caster's foes while it
// lives and stops at the map.
EftEmitter cast_spark(Rgb colour)
{
    EftEmitter spark = striking({.state = {.life = 36,
                                           .base_scale = uniform(0.18f),
                                           .velocity = {0, 0.08f, 0},
                                           .position = {0, 0.8f, 0},
                                           .speed_spread = 0.3f},
                                 .def = every_period(glow_quad(k_texture_spark), 2, 3)},
                                0.5f);
    EftDefinition& def = spark.def;
    def.velocity_jitter = {1.4f, 3.14f};
    def.gravity_growth = 0.003f;
    def.collision = k_collide_map;
    def.curves[k_curve_alpha] = eft_ramp(1.0f, 0.3f);
    set_colour(def.curves, colour, {1.0f, 1.0f, 1.0f});
    return spark;
}

// The crystal mesh, its animation looping, its texture drifting along u.
EftEmitter crystal()
{
    EftEmitter crystal{.state = {.life = 64, .position = {0, DEMO_CRYSTAL_HEIGHT, 0}}, .def = {}};
    EftDefinition& def = crystal.def;
    def.flags = k_keyframed | k_mesh;
    def.mesh = k_crystal_mesh;
    def.mesh_wrap = 1;
    def.mesh_anim_rate = 0.5f;
    def.mesh_anim_end = k_crystal_keys;
    def.frames = {{k_texture_rune}};
    def.scroll_speed = {0.004f, 0.0f};
    def.curves = still_curves();
    crystal.def = endless(def, 1.0f);
    return crystal;
}

// A bright core for the bolt's flight, its one child shedding the sparks that strike.
EftEmitter bolt_core()
{
    EftEmitter core{.state = {.life = 90, .base_scale = uniform(0.45f)}, .def = glow_quad(k_texture_glow)};
    core.def.children = {1};
    core.def.curves[k_curve_alpha] = eft_constant(0.9f);
    set_colour(core.def.curves, {0.6f, 0.85f, 1.0f}, {0.4f, 0.6f, 1.0f});
    return core;
}

EftEmitter bolt_spark()
{
    EftEmitter spark = striking({.state = {.life = 10, .base_scale = uniform(0.25f)},
                                 .def = every_period(glow_quad(k_texture_spark), 2, 1)},
                                0.6f);
    EftDefinition& def = spark.def;
    def.curves[k_curve_alpha] = eft_ramp(1.0f, 0.0f);
    set_colour(def.curves, {0.8f, 0.95f, 1.0f}, {0.4f, 0.6f, 1.0f});
    return spark;
}

// A tongue of flame rising off the floor and fading.
EftEmitter flame_puff()
{
    EftEmitter puff = fading_puff(k_texture_glow, 30, 0.9f, 0.9f, {1.0f, 0.7f, 0.2f}, {1.0f, 0.2f, 0.05f});
    puff.state.velocity = {0, 0.02f, 0};
    return puff;
}

// A glow of the colour that keeps its look for its life.
EftEmitter steady_glow(std::int32_t life, float scale, Rgb colour)
{
    EftEmitter glow{.state = {.life = life, .base_scale = uniform(scale)}, .def = glow_quad(k_texture_glow)};
    glow.def.curves[k_curve_alpha] = eft_constant(0.95f);
    set_colour(glow.def.curves, colour, colour);
    return glow;
}

// The turret's floor wave: a small band skimming the floor, fading over its crossing.
EftEmitter turret_wave()
{
    EftEmitter wave = floor_wave();
    wave.state.life = 120;
    wave.def.ring_lower_radius = 0.4f;
    wave.def.ring_upper_radius = 0.6f;
    wave.def.curves[k_curve_alpha] = eft_ramp(0.9f, 0.2f);
    return wave;
}

// A pale shimmer about the body, swelling as it fades over the fade's 60 ticks.
EftEmitter vanish_shimmer()
{
    EftEmitter shimmer =
        fading_puff(k_texture_glow, 60, 1.3f, 0.8f, {0.85f, 0.8f, 1.0f}, {0.55f, 0.45f, 0.9f});
    shimmer.state.position = {0, 0.6f, 0};
    return shimmer;
}

// The spit's core is the bolt's, smaller and earthen, and sheds small striking sparks.
EftEmitter spit_core()
{
    EftEmitter core = bolt_core();
    core.state.base_scale = uniform(0.25f);
    set_colour(core.def.curves, {0.85f, 0.7f, 0.35f}, {0.6f, 0.45f, 0.2f});
    return core;
}

EftEmitter spit_spark()
{
    EftEmitter spark = bolt_spark();
    spark.state.base_scale = uniform(0.15f);
    spark.def.attack_radius = 0.4f;
    set_colour(spark.def.curves, {1.0f, 0.85f, 0.5f}, {0.7f, 0.5f, 0.2f});
    return spark;
}

// A flame about a burning enemy, its one child shedding small sparks that strike; a flame shot
// flies as long as it burns.
EftEmitter flame_aura_core()
{
    EftEmitter flame =
        fading_puff(k_texture_glow, 60, 1.1f, 0.85f, {1.0f, 0.65f, 0.2f}, {1.0f, 0.25f, 0.05f});
    flame.def.children = {1};
    return flame;
}

EftEmitter flame_spark()
{
    EftEmitter spark = bolt_spark();
    spark.state.base_scale = uniform(0.2f);
    spark.def.attack_radius = 0.5f;
    set_colour(spark.def.curves, {1.0f, 0.85f, 0.4f}, {1.0f, 0.3f, 0.05f});
    return spark;
}

// A glow that strikes with its whole size for its life.
EftEmitter striking_core(std::int32_t life, float scale, Rgb colour)
{
    return striking(steady_glow(life, scale, colour), scale);
}

// The mid-boss's aura: a burning glow about it that strikes while it lasts, as long as any fight,
// and fades within 8 ticks once its fight's cycle tells it to stop.
EftEmitter midboss_aura()
{
    EftEmitter aura = striking_core(k_lasting_life, 1.25f, {1.0f, 0.5f, 0.2f});
    aura.def.collision = k_fade_on_stop;
    aura.state.fade_step = 32;
    return aura;
}

// A tongue of flame thrown ahead of the breather, striking along its length while it burns.
EftEmitter flame_cone()
{
    EftEmitter cone =
        striking(fading_puff(k_texture_glow, 24, 1.2f, 0.9f, {1.0f, 0.8f, 0.3f}, {1.0f, 0.25f, 0.05f}), 1.0f);
    cone.state.position = {0, 0.6f, -1.2f}; // an effect's local -z lies ahead of its starter
    return cone;
}

// The fuse bomb's blast: a flash swelling for about 20 ticks, whose thrown sparks strike.
EftEmitter blast_flash()
{
    EftEmitter flash =
        striking(fading_puff(k_texture_glow, 20, 1.5f, 1.0f, {1.0f, 0.9f, 0.5f}, {1.0f, 0.35f, 0.1f}), 1.5f);
    flash.state.position = {0, 0.5f, 0};
    flash.def.children = {1};
    return flash;
}

EftEmitter blast_spark()
{
    EftEmitter spark = bolt_spark();
    spark.def.attack_radius = 0.8f;
    set_colour(spark.def.curves, {1.0f, 0.9f, 0.5f}, {1.0f, 0.3f, 0.05f});
    return spark;
}

// The retaliator's blow: a short fan of sparks thrown ahead of it, striking while they fly.
EftEmitter strike_sparks()
{
    EftEmitter sparks =
        striking(fading_puff(k_texture_spark, 14, 0.9f, 1.0f, {1.0f, 1.0f, 0.85f}, {1.0f, 0.6f, 0.2f}), 0.9f);
    sparks.state.position = {0, 0.6f, -0.9f}; // an effect's local -z lies ahead of its starter
    return sparks;
}

// A shock ring spreading from where a body lands.
EftEmitter landing_shock()
{
    return striking(floor_wave(), 1.4f);
}

// A grey rock falling beside the bridge, striking as it falls.
EftEmitter falling_rock()
{
    EftEmitter rock = striking_core(60, 0.6f, k_rock_grey);
    rock.state.velocity = {0, -0.06f, 0};
    return rock;
}

// The emitter fading out within 8 ticks once its effect is told to stop.
EftEmitter fading_on_stop(EftEmitter emitter)
{
    emitter.def.collision = k_fade_on_stop;
    emitter.state.fade_step = 32;
    return emitter;
}

// A glow held for its 600 ticks, fading out once the effect is told to stop.
EftEmitter held_glow(float scale, Rgb colour)
{
    return fading_on_stop(steady_glow(600, scale, colour));
}

// A grey rock carried by its effect while it is held or flies, well past any hold or flight.
EftEmitter carried_rock()
{
    return held_glow(0.6f, k_rock_grey);
}

// The rain's dusty sheet over the bridge, striking while it hangs there.
EftEmitter rock_rain_sheet()
{
    return striking(fading_puff(k_texture_glow, 60, 2.2f, 0.8f, {0.75f, 0.7f, 0.6f}, {0.5f, 0.45f, 0.4f}),
                    1.6f);
}

// The shaft's slab with a red rim, lying on the -x side of its origin.
EftEmitter rimmed_slab()
{
    EftEmitter slab = held_glow(1.0f, {0.7f, 0.3f, 0.25f});
    slab.state.position = {-1.0f, 0, 0};
    return slab;
}

// A ring of the band's segments about the origin, `height` tall, in the colour, for its life or
// until it is told to stop.
EftEmitter held_ring(std::int32_t life, float radius, float height, Rgb colour)
{
    EftEmitter ring = fading_on_stop(ring_band());
    ring.def.flags &= ~k_culled_endless;
    ring.state.life = life;
    ring.state.position = {0, 0, 0};
    ring.def.ring_lower_radius = radius;
    ring.def.ring_upper_radius = radius;
    ring.def.ring_height = height;
    set_colour(ring.def.curves, colour, colour);
    return ring;
}

// The legs' blast, thrown ahead of its starter along its local -z.
EftEmitter blast_cone()
{
    EftEmitter cone =
        striking(fading_puff(k_texture_glow, 30, 3.0f, 0.9f, {1.0f, 0.9f, 0.8f}, k_titan_red), 3.0f);
    cone.state.position = {0, 1.0f, -4.0f};
    return cone;
}

// The beast's breath hangs about its head for two seconds and strikes whoever stays in it once a
// second: a breath costs a hero a blow or two, not one every half second he stands in it.
EftEmitter breath_mist()
{
    EftEmitter mist =
        striking(fading_puff(k_texture_glow, 120, 3.0f, 0.7f, k_beast_violet, k_deep_violet), 2.5f);
    mist.def.hit_hold = 60;
    return mist;
}

// An effect whose first emitter starts at once; the others are its children.
EftFile started(std::vector<EftEmitter> emitters)
{
    return {{{0, 0}}, std::move(emitters)};
}

EftFile cast_burst(Rgb colour)
{
    return started({cast_flash(colour), cast_spark(colour)});
}

// One effect file and the list ids that name it.
struct DemoEffect {
    std::vector<std::int32_t> ids;
    const char* list_name;
    EftFile file;
};

std::vector<DemoEffect> demo_effects()
{
    const auto ids = [](const auto& list) {
        return std::vector<std::int32_t>(std::begin(list), std::end(list));
    };
    return {
        {{DEMO_EFFECT_TORCH}, "torch.eft", started({torch_flame(), torch_spark()})},
        {{DEMO_EFFECT_FOUNTAIN}, "fountain.eft", started({fountain_nozzle(), fountain_spark()})},
        {{DEMO_EFFECT_SPLASH}, "splash.eft", started({splash_drop()})},
        {{DEMO_EFFECT_RING}, "ring.eft", started({ring_band()})},
        {{DEMO_EFFECT_CRYSTAL}, "crystal.eft", started({crystal()})},
        {{DEMO_EFFECT_SPLASH_HERO}, "splash_hero.eft", started({water_splash(8)})},
        {{DEMO_EFFECT_SPLASH_OTHER}, "splash_other.eft", started({water_splash(5)})},
        {{DEMO_EFFECT_HERO_RIPPLE}, "hero_ripple.eft", started({hero_ripple()})},
        {ids(DEMO_HERO_GLOW_EFFECTS), "hero_glow.eft", started({hero_glow()})},
        {ids(DEMO_HERO_RING_EFFECTS), "hero_ring.eft", started({hero_ring()})},
        {ids(DEMO_PLUNGE_WAVE_EFFECTS), "plunge_wave.eft", started({floor_wave()})},
        {ids(DEMO_SPARK_EFFECTS), "spark.eft", started({splash_drop()})},
        {ids(DEMO_HERO_AURA_EFFECTS), "hero_aura.eft", started({hero_ring()})},
        {{DEMO_CAST_EFFECTS[0]}, "cast_fire.eft", cast_burst({1.0f, 0.45f, 0.15f})},
        {{DEMO_CAST_EFFECTS[1]}, "cast_frost.eft", cast_burst({0.4f, 0.75f, 1.0f})},
        {{DEMO_CAST_EFFECTS[2]}, "cast_spark.eft", cast_burst({1.0f, 0.95f, 0.35f})},
        {ids(DEMO_BOLT_EFFECTS), "bolt.eft", started({bolt_core(), bolt_spark()})},
        {ids(DEMO_BURST_EFFECTS), "burst.eft", started({splash_drop()})},
        {{DEMO_EFFECT_FLAME_PUFF}, "flame_puff.eft", started({flame_puff()})},
        {{DEMO_EFFECT_TURRET_BALL},
         "turret_ball.eft",
         started({steady_glow(240, 0.5f, {0.75f, 0.72f, 0.65f})})},
        {{DEMO_EFFECT_TURRET_WAVE}, "turret_wave.eft", started({turret_wave()})},
        {{DEMO_EFFECT_TURRET_POD}, "turret_pod.eft", started({steady_glow(600, 0.4f, {0.5f, 0.9f, 0.4f})})},
        {{DEMO_EFFECT_VANISH}, "vanish.eft", started({vanish_shimmer()})},
        {{DEMO_EFFECT_SPIT}, "spit.eft", started({spit_core(), spit_spark()})},
        {{DEMO_EFFECT_SLAM_RING}, "slam_ring.eft", started({landing_shock()})},
        {{DEMO_EFFECT_TRAIL_PUFF},
         "trail_puff.eft",
         started({fading_puff(k_texture_spark, 20, 0.35f, 0.8f, {1.0f, 0.9f, 0.6f}, {1.0f, 0.5f, 0.2f})})},
        {{DEMO_EFFECT_LANDING_SHOCK}, "landing_shock.eft", started({landing_shock()})},
        {{DEMO_EFFECT_SHOT_CORE}, "shot_core.eft", started({striking_core(320, 0.5f, {1.0f, 0.4f, 0.3f})})},
        {{DEMO_EFFECT_STRIKING_ORB},
         "striking_orb.eft",
         started({striking_core(300, 0.9f, {0.8f, 0.3f, 1.0f})})},
        {{DEMO_EFFECT_STRIKING_POD},
         "striking_pod.eft",
         started({striking_core(300, 0.45f, {0.6f, 1.0f, 0.3f})})},
        {{DEMO_EFFECT_THROWN_BODY},
         "thrown_body.eft",
         started({striking_core(140, 0.7f, {0.9f, 0.8f, 0.6f})})},
        {{DEMO_EFFECT_BOSS_BURST},
         "boss_burst.eft",
         started({cast_flash({0.9f, 0.5f, 1.0f}),
                  fading_puff(k_texture_spark, 30, 1.2f, 1.0f, {1.0f, 0.8f, 1.0f}, {0.5f, 0.2f, 0.7f})})},
        {{DEMO_EFFECT_SUB_SHOT_CORE},
         "sub_shot_core.eft",
         started({striking_core(320, 0.3f, {1.0f, 0.7f, 0.3f})})},
        {{DEMO_EFFECT_BOSS1_ORB_A},
         "boss1_orb_a.eft",
         started({striking_core(150, 0.6f, {1.0f, 0.75f, 0.3f})})},
        {{DEMO_EFFECT_BOSS1_ORB_B},
         "boss1_orb_b.eft",
         started({striking_core(150, 0.6f, {0.4f, 0.8f, 1.0f})})},
        {{DEMO_EFFECT_RIBBON_FLASH},
         "ribbon_flash.eft",
         started({fading_puff(k_texture_glow, 12, 0.8f, 0.9f, {1.0f, 1.0f, 0.9f}, {0.9f, 0.8f, 0.5f})})},
        {{DEMO_EFFECT_RIBBON_MARK}, "ribbon_mark.eft", started({steady_glow(40, 0.7f, {1.0f, 0.3f, 0.2f})})},
        {{DEMO_EFFECT_BOSS1_BURST},
         "boss1_burst.eft",
         started({fading_puff(k_texture_glow, 30, 1.5f, 0.9f, {1.0f, 0.8f, 0.4f}, {0.8f, 0.3f, 0.1f})})},
        {{DEMO_EFFECT_FALLING_ROCKS}, "falling_rocks.eft", started({falling_rock()})},
        {{DEMO_EFFECT_ROCK_RAIN}, "rock_rain.eft", started({rock_rain_sheet()})},
        {{DEMO_EFFECT_THROWN_ROCK, DEMO_EFFECT_FAR_ROCK},
         "thrown_rock.eft",
         started({striking(carried_rock(), 0.6f)})},
        {{DEMO_EFFECT_ROCK_IMPACT},
         "rock_impact.eft",
         started({fading_puff(k_texture_glow, 30, 1.6f, 0.9f, {0.8f, 0.75f, 0.65f}, {0.5f, 0.45f, 0.4f})})},
        {{DEMO_EFFECT_EYE_GLOW},
         "eye_glow.eft",
         started({fading_puff(k_texture_glow, 20, 0.4f, 1.0f, {1.0f, 0.95f, 0.4f}, {1.0f, 0.6f, 0.1f})})},
        {{DEMO_EFFECT_STAMP_RING}, "stamp_ring.eft", started({landing_shock()})},
        {{DEMO_EFFECT_HELD_ROCK}, "held_rock.eft", started({carried_rock()})},
        {{DEMO_EFFECT_STATUE_FLASH, DEMO_EFFECT_BOSS3_STATUE_FLASH},
         "statue_flash.eft",
         started({fading_puff(k_texture_glow, 40, 3.0f, 1.0f, {1.0f, 1.0f, 0.95f}, {0.8f, 0.8f, 0.9f})})},
        {{DEMO_EFFECT_GREEN_SPATTER},
         "green_spatter.eft",
         started({fading_puff(k_texture_glow, 24, 0.5f, 0.9f, k_creature_green, k_deep_green)})},
        {{DEMO_EFFECT_SHOCK_AHEAD, DEMO_EFFECT_SWEEP_BEHIND},
         "creature_strike.eft",
         started(
             {striking(fading_puff(k_texture_glow, 30, 1.8f, 0.9f, k_creature_green, k_deep_green), 2.0f)})},
        {{DEMO_EFFECT_SEEKER_CALL},
         "seeker_call.eft",
         started({fading_puff(k_texture_glow, 40, 1.5f, 1.0f, {0.8f, 0.6f, 1.0f}, {0.4f, 0.2f, 0.7f})})},
        {{DEMO_EFFECT_CREATURE_GLOW},
         "creature_glow.eft",
         started({steady_glow(120, 1.2f, k_creature_green)})},
        {{DEMO_EFFECT_DIVE_SPLASH, DEMO_EFFECT_SURFACING_SPLASH},
         "earth_splash.eft",
         started({fading_puff(k_texture_glow, 30, 1.6f, 0.9f, k_earth, k_deep_green)})},
        {{DEMO_EFFECT_SURFACING_DIRT},
         "surfacing_dirt.eft",
         started({fading_puff(k_texture_glow, 40, 2.2f, 0.8f, k_earth, k_earth)})},
        {{DEMO_EFFECT_EXIT_SPARKS},
         "exit_sparks.eft",
         started({striking(fading_puff(k_texture_glow, 30, 1.2f, 1.0f, {0.9f, 1.0f, 0.5f}, k_creature_green),
                           1.5f)})},
        {{DEMO_EFFECT_DEFEAT_SPARK, DEMO_EFFECT_SEEKER_STRIKE},
         "small_spark.eft",
         started({fading_puff(k_texture_glow, 20, 0.6f, 1.0f, {1.0f, 0.9f, 0.6f}, {0.8f, 0.4f, 0.9f})})},
        {{DEMO_EFFECT_CHARGE_GLOW},
         "charge_glow.eft",
         started({striking(fading_on_stop(steady_glow(k_lasting_life, 1.4f, k_amber)), 1.4f)})},
        {{DEMO_EFFECT_ARM_GLOW},
         "arm_glow.eft",
         started({fading_on_stop(steady_glow(k_lasting_life, 1.0f, k_amber))})},
        {ids(DEMO_EFFECT_WIND_UP_FLARES), "wind_up_flare.eft",
         started({fading_puff(k_texture_glow, 40, 2.0f, 1.0f, {1.0f, 0.9f, 0.5f}, k_amber)})},
        {{DEMO_EFFECT_VENT_FLASH},
         "vent_flash.eft",
         started({fading_puff(k_texture_glow, 12, 0.9f, 1.0f, {1.0f, 0.85f, 1.0f}, k_violet)})},
        {{DEMO_EFFECT_VIOLET_BOLT, DEMO_EFFECT_BURST_BOLT},
         "violet_bolt.eft",
         started({striking_core(240, 0.45f, k_violet)})},
        {{DEMO_EFFECT_HOMING_ORB}, "homing_orb.eft", started({striking_core(120, 0.8f, k_orb_violet)})},
        {{DEMO_EFFECT_STORM_ROCK}, "storm_rock.eft", started({striking_core(60, 0.6f, k_rock_grey)})},
        {{DEMO_EFFECT_ROCK_DUST},
         "rock_dust.eft",
         started({fading_puff(k_texture_glow, 30, 1.4f, 0.8f, {0.75f, 0.7f, 0.6f}, {0.5f, 0.45f, 0.4f})})},
        {{DEMO_EFFECT_BOSS4_BURST},
         "beast_burst.eft",
         started({fading_puff(k_texture_glow, 30, 2.0f, 1.0f, {1.0f, 0.9f, 1.0f}, k_beast_violet)})},
        {{DEMO_EFFECT_BREATH_MIST},
         "breath_mist.eft",
         started({breath_mist()})},
        {{DEMO_EFFECT_CLUSTER_DIRT},
         "cluster_dirt.eft",
         started({fading_puff(k_texture_glow, 40, 1.6f, 0.8f, k_earth, k_deep_violet)})},
        {{DEMO_EFFECT_LEG_CRUMBLE},
         "leg_crumble.eft",
         started({fading_puff(k_texture_glow, 30, 0.8f, 0.9f, k_deep_violet, k_earth)})},
        {{DEMO_EFFECT_DUST_RING},
         "dust_ring.eft",
         started({fading_puff(k_texture_glow, 60, 3.0f, 0.7f, k_earth, k_earth)})},
        {{DEMO_EFFECT_PALM_GLOW},
         "palm_glow.eft",
         started({striking(fading_puff(k_texture_glow, 40, 1.2f, 0.9f, {1.0f, 0.8f, 1.0f}, k_beast_violet),
                           1.2f)})},
        {{DEMO_EFFECT_BURST_GLOW}, "burst_glow.eft", started({held_glow(2.0f, k_beast_violet)})},
        {{DEMO_EFFECT_EMERGENCE_SPRAY},
         "emergence_spray.eft",
         started({fading_puff(k_texture_glow, 60, 4.0f, 0.8f, {0.8f, 0.7f, 1.0f}, k_deep_violet)})},
        {{DEMO_EFFECT_CLAW_RING, DEMO_EFFECT_FIST_RING, DEMO_EFFECT_SNOUT_RING},
         "beast_shock.eft",
         started({striking(fading_puff(k_texture_glow, 36, 2.0f, 0.9f, k_beast_violet, k_earth), 2.0f)})},
        {{DEMO_EFFECT_VIOLET_PUFF},
         "violet_puff.eft",
         started({fading_puff(k_texture_glow, 30, 0.7f, 0.8f, k_beast_violet, k_deep_violet)})},
        {{DEMO_EFFECT_STONE_SLAB}, "stone_slab.eft", started({held_glow(1.0f, k_slab_grey)})},
        {{DEMO_EFFECT_RIMMED_SLAB}, "rimmed_slab.eft", started({rimmed_slab()})},
        {{DEMO_EFFECT_STONE_BURST},
         "stone_burst.eft",
         started({fading_puff(k_texture_glow, 40, 1.5f, 0.9f, k_slab_grey, k_earth)})},
        {{DEMO_EFFECT_SPARK_TRAIL},
         "spark_trail.eft",
         started({fading_puff(k_texture_spark, 20, 0.4f, 1.0f, {1.0f, 0.8f, 0.4f}, k_titan_red)})},
        {{DEMO_EFFECT_SLOWING_BOLT},
         "slowing_bolt.eft",
         started({striking_core(150, 0.5f, {0.5f, 0.6f, 1.0f})})},
        {{DEMO_EFFECT_RED_BURST},
         "red_burst.eft",
         started({fading_puff(k_texture_glow, 30, 2.5f, 1.0f, {1.0f, 0.6f, 0.5f}, k_titan_red)})},
        {{DEMO_EFFECT_STORM_MARK},
         "storm_mark.eft",
         started({fading_puff(k_texture_glow, 40, 1.5f, 0.9f, k_storm_white, {0.4f, 0.5f, 0.9f})})},
        {{DEMO_EFFECT_STOMP_RING}, "stomp_ring.eft", started({landing_shock()})},
        {{DEMO_EFFECT_GATHERING_GLOW},
         "gathering_glow.eft",
         started({fading_puff(k_texture_glow, 40, 1.8f, 1.0f, {1.0f, 0.9f, 0.8f}, k_titan_red)})},
        {{DEMO_EFFECT_RED_AURA},
         "red_aura.eft",
         started({fading_puff(k_texture_glow, 60, 3.0f, 0.8f, k_titan_red, {0.5f, 0.05f, 0.05f})})},
        {{DEMO_EFFECT_PULLING_SWIRL},
         "pulling_swirl.eft",
         started({fading_puff(k_texture_glow, 30, 3.0f, 0.7f, k_titan_violet, {0.2f, 0.1f, 0.3f})})},
        {{DEMO_EFFECT_SKY_VORTEX},
         "sky_vortex.eft",
         started({held_ring(k_lasting_life, 4.0f, 0.3f, k_titan_violet)})},
        {{DEMO_EFFECT_SLAM_BURST},
         "slam_burst.eft",
         started(
             {striking(fading_puff(k_texture_glow, 30, 2.0f, 1.0f, {1.0f, 1.0f, 0.9f}, k_titan_red), 2.0f)})},
        {{DEMO_EFFECT_SWEEP_ARC},
         "sweep_arc.eft",
         started(
             {striking(fading_puff(k_texture_band, 50, 3.0f, 0.9f, {1.0f, 0.8f, 0.7f}, k_titan_red), 3.0f)})},
        {{DEMO_EFFECT_LIGHTNING_STRIKE},
         "lightning_strike.eft",
         started({striking(fading_puff(k_texture_spark, 30, 1.5f, 1.0f, k_storm_white, {0.5f, 0.6f, 1.0f}),
                           1.5f)})},
        {{DEMO_EFFECT_SKY_FLARE},
         "sky_flare.eft",
         started({fading_puff(k_texture_glow, 30, 1.2f, 1.0f, k_storm_white, {0.6f, 0.7f, 1.0f})})},
        {{DEMO_EFFECT_ROAR_BURST},
         "roar_burst.eft",
         started({fading_puff(k_texture_glow, 40, 5.0f, 0.8f, {1.0f, 0.9f, 0.9f}, k_titan_violet)})},
        {{DEMO_EFFECT_FLOATING_ORB},
         "floating_orb.eft",
         started({striking_core(300, 0.6f, {0.9f, 0.5f, 1.0f})})},
        {{DEMO_EFFECT_LEAP_TRAIL},
         "leap_trail.eft",
         started({fading_puff(k_texture_glow, 40, 1.5f, 0.8f, k_titan_violet, {0.2f, 0.15f, 0.3f})})},
        {{DEMO_EFFECT_HORN_GLOW}, "horn_glow.eft", started({striking_core(90, 1.0f, {1.0f, 0.95f, 0.7f})})},
        {{DEMO_EFFECT_DEFEAT_BURST, DEMO_EFFECT_RISING_PILLAR, DEMO_EFFECT_FINAL_BURST},
         "titan_burst.eft",
         started(
             {striking(fading_puff(k_texture_glow, 40, 3.0f, 1.0f, {1.0f, 1.0f, 0.9f}, k_titan_red), 3.0f)})},
        {{DEMO_EFFECT_HOMING_FIREBALL},
         "homing_fireball.eft",
         started({striking_core(240, 0.7f, {1.0f, 0.45f, 0.15f})})},
        {{DEMO_EFFECT_FEET_RING}, "feet_ring.eft", started({held_ring(250, 6.0f, 0.2f, k_titan_red)})},
        {{DEMO_EFFECT_BLAST_CONE}, "blast_cone.eft", started({blast_cone()})},
        {{DEMO_EFFECT_LEGS_SHATTER},
         "legs_shatter.eft",
         started({fading_puff(k_texture_spark, 40, 3.0f, 1.0f, {0.9f, 0.85f, 0.8f}, k_titan_violet)})},
        {{DEMO_EFFECT_DARK_VORTEX},
         "dark_vortex.eft",
         started({held_ring(k_lasting_life, 4.0f, 20.0f, {0.15f, 0.08f, 0.2f})})},
        {{DEMO_EFFECT_ICE_MELT},
         "ice_melt.eft",
         started({fading_puff(k_texture_glow, 60, 2.0f, 0.8f, k_ice_blue, {0.4f, 0.6f, 0.9f})})},
        {{DEMO_EFFECT_SHOCK_RING}, "shock_ring.eft", started({landing_shock()})},
        {{DEMO_EFFECT_ARM_FLAME},
         "arm_flame.eft",
         started({fading_on_stop(striking_core(340, 1.0f, k_flame_orange))})},
        {{DEMO_EFFECT_KNUCKLE_SPARKS, DEMO_EFFECT_KNUCKLE_TRAIL},
         "knuckle_sparks.eft",
         started({strike_sparks()})},
        {{DEMO_EFFECT_HEAVY_BOLT}, "heavy_bolt.eft", started({striking_core(200, 0.9f, k_giant_violet)})},
        {{DEMO_EFFECT_GROUND_STRIKE, DEMO_EFFECT_GROUND_BURST},
         "ground_strike.eft",
         started({striking(fading_puff(k_texture_glow, 30, 2.0f, 1.0f, {1.0f, 0.9f, 1.0f}, k_giant_violet),
                           2.0f)})},
        {{DEMO_EFFECT_FINGER_GLOW, DEMO_EFFECT_WRIST_CHARGE},
         "hand_glow.eft",
         started({fading_puff(k_texture_glow, 40, 0.8f, 1.0f, {1.0f, 0.9f, 1.0f}, k_giant_violet)})},
        {{DEMO_EFFECT_ICE_BOLT}, "ice_bolt.eft", started({striking_core(200, 0.6f, k_ice_blue)})},
        {{DEMO_EFFECT_ICE_TRAIL},
         "ice_trail.eft",
         started({fading_puff(k_texture_spark, 20, 0.5f, 0.9f, k_ice_blue, {0.5f, 0.7f, 1.0f})})},
        {{DEMO_EFFECT_VENT_GLOW, DEMO_EFFECT_CREST_GLOW},
         "giant_glow.eft",
         started({fading_on_stop(steady_glow(k_lasting_life, 1.2f, k_giant_violet))})},
        {{DEMO_EFFECT_TRAP_VORTEX}, "trap_vortex.eft", started({held_ring(160, 3.0f, 0.5f, k_giant_violet)})},
        {{DEMO_EFFECT_CORE_BURST},
         "core_burst.eft",
         started({striking(fading_puff(k_texture_glow, 30, 2.5f, 1.0f, {1.0f, 1.0f, 1.0f}, k_giant_violet),
                           2.5f)})},
        {{DEMO_EFFECT_VIOLET_WISP}, "violet_wisp.eft", started({steady_glow(200, 0.5f, k_giant_violet)})},
        {{DEMO_EFFECT_GRAB_BURST, DEMO_EFFECT_GIANT_DEFEAT},
         "giant_burst.eft",
         started({fading_puff(k_texture_glow, 40, 4.0f, 1.0f, {1.0f, 0.95f, 1.0f}, k_giant_violet)})},
        {{DEMO_EFFECT_STRUCK_BALL},
         "struck_ball.eft",
         started({striking_core(260, 0.8f, {0.9f, 0.6f, 1.0f})})},
        {ids(DEMO_EFFECT_GIANT_SHOT_PUFFS), "giant_shot_puff.eft",
         started({fading_puff(k_texture_glow, 30, 1.2f, 0.9f, {1.0f, 0.9f, 1.0f}, k_giant_violet)})},
        {{DEMO_EFFECT_FLAME_AURA}, "flame_aura.eft", started({flame_aura_core(), flame_spark()})},
        {{DEMO_EFFECT_MINE_PUFF},
         "mine_puff.eft",
         started({fading_puff(k_texture_glow, 30, 0.8f, 0.7f, {0.7f, 0.7f, 0.65f}, {0.4f, 0.4f, 0.4f})})},
        {{DEMO_EFFECT_MINE}, "mine.eft", started({striking_core(600, 0.4f, {0.9f, 0.25f, 0.2f})})},
        {{DEMO_EFFECT_FALLING_DROP},
         "falling_drop.eft",
         started({striking_core(240, 0.25f, {0.4f, 0.7f, 1.0f})})},
        {{DEMO_EFFECT_EGG}, "egg.eft", started({steady_glow(200, 0.5f, {0.95f, 0.9f, 0.75f})})},
        {{DEMO_EFFECT_DROPPED_SHOT},
         "dropped_shot.eft",
         started({striking_core(400, 0.35f, {0.4f, 1.0f, 0.6f})})},
        {{DEMO_EFFECT_DIVE_AURA},
         "dive_aura.eft",
         started({fading_puff(k_texture_glow, 20, 1.2f, 0.8f, {1.0f, 0.8f, 0.5f}, {1.0f, 0.5f, 0.2f})})},
        {{DEMO_EFFECT_FLIGHT_AURA},
         "flight_aura.eft",
         started({fading_puff(k_texture_glow, 30, 1.0f, 0.5f, {0.8f, 0.9f, 1.0f}, {0.6f, 0.7f, 1.0f})})},
        {{DEMO_EFFECT_FEATHER_PUFF},
         "feather_puff.eft",
         started({fading_puff(k_texture_spark, 40, 0.6f, 0.9f, {1.0f, 1.0f, 0.95f}, {0.8f, 0.75f, 0.7f})})},
        {{DEMO_EFFECT_BOLT_BODY},
         "bolt_body.eft",
         started({striking_core(320, 0.35f, {1.0f, 0.55f, 0.25f})})},
        {{DEMO_EFFECT_ARROW_TRAIL},
         "arrow_trail.eft",
         started({fading_puff(k_texture_spark, 15, 0.25f, 0.9f, {1.0f, 1.0f, 0.8f}, {0.6f, 0.9f, 0.5f})})},
        {{DEMO_EFFECT_ARROW_BODY}, "arrow_body.eft", started({striking_core(320, 0.3f, {0.6f, 1.0f, 0.5f})})},
        {{DEMO_EFFECT_FLAME_CONE}, "flame_cone.eft", started({flame_cone()})},
        {{DEMO_EFFECT_BLAST}, "blast.eft", started({blast_flash(), blast_spark()})},
        {{DEMO_EFFECT_STRIKE_SPARKS}, "strike_sparks.eft", started({strike_sparks()})},
        {{DEMO_EFFECT_PALE_ORB}, "pale_orb.eft", started({striking_core(320, 0.35f, {0.85f, 0.9f, 1.0f})})},
        {{DEMO_EFFECT_PALE_MIST},
         "pale_mist.eft",
         started({steady_glow(k_lasting_life, 1.0f, {0.8f, 0.85f, 0.95f})})},
        {{DEMO_EFFECT_RING_SHOT}, "ring_shot.eft", started({striking_core(320, 0.4f, {1.0f, 0.75f, 0.2f})})},
        {{DEMO_EFFECT_RING_TRAIL},
         "ring_trail.eft",
         started({fading_puff(k_texture_spark, 20, 0.3f, 0.9f, {1.0f, 0.85f, 0.4f}, {1.0f, 0.4f, 0.1f})})},
        {{DEMO_EFFECT_POUNCE_DUST},
         "pounce_dust.eft",
         started({fading_puff(k_texture_glow, 24, 1.2f, 0.6f, {0.75f, 0.7f, 0.6f}, {0.5f, 0.45f, 0.4f})})},
        {{DEMO_EFFECT_SPELL_GLOW}, "spell_glow.eft", started({steady_glow(300, 1.2f, {0.9f, 0.3f, 0.3f})})},
        {{DEMO_EFFECT_FALLING_FIRE},
         "falling_fire.eft",
         started({striking_core(240, 0.45f, {1.0f, 0.45f, 0.15f})})},
        {{DEMO_EFFECT_SORCERER_BURST},
         "sorcerer_burst.eft",
         started({striking(
             fading_puff(k_texture_glow, 24, 1.0f, 1.0f, {0.8f, 0.6f, 1.0f}, {0.4f, 0.2f, 0.9f}), 1.0f)})},
        {{DEMO_EFFECT_SWOOP_FLASH},
         "swoop_flash.eft",
         started({striking(
             fading_puff(k_texture_spark, 12, 1.0f, 1.0f, {0.8f, 1.0f, 1.0f}, {0.3f, 0.8f, 0.9f}), 0.9f)})},
        {{DEMO_EFFECT_FAN_BLADE},
         "fan_blade.eft",
         started({striking(
             fading_puff(k_texture_band, 16, 0.8f, 0.9f, {0.7f, 1.0f, 1.0f}, {0.2f, 0.7f, 0.9f}), 0.7f)})},
        {{DEMO_EFFECT_MIDBOSS_AURA}, "midboss_aura.eft", started({midboss_aura()})},
        {{DEMO_EFFECT_VANISH_BURST},
         "vanish_burst.eft",
         started({fading_puff(k_texture_glow, 30, 2.0f, 1.0f, {0.9f, 0.9f, 1.0f}, {0.5f, 0.4f, 0.9f})})},
        {{DEMO_EFFECT_CENTRE_BLAST},
         "centre_blast.eft",
         started({striking(
             fading_puff(k_texture_glow, 60, 4.0f, 1.0f, {1.0f, 1.0f, 0.8f}, {0.6f, 0.7f, 1.0f}), 4.0f)})},
        {{DEMO_EFFECT_TRIO_RING_SHOT},
         "trio_ring_shot.eft",
         started({striking_core(320, 0.4f, {0.6f, 0.8f, 1.0f})})},
        {{DEMO_EFFECT_HOMING_SHOT},
         "homing_shot.eft",
         started({striking_core(320, 0.35f, {0.5f, 1.0f, 1.0f})})},
        {{DEMO_EFFECT_HOMING_TRAIL},
         "homing_trail.eft",
         started({fading_puff(k_texture_spark, 18, 0.25f, 0.9f, {0.8f, 1.0f, 1.0f}, {0.3f, 0.7f, 0.9f})})},
        {{DEMO_EFFECT_DIVE_IMPACT},
         "dive_impact.eft",
         started({striking(
             fading_puff(k_texture_glow, 30, 2.0f, 0.9f, {1.0f, 0.9f, 0.7f}, {0.6f, 0.5f, 0.4f}), 2.0f)})},
        {{DEMO_EFFECT_SOLO_VOLLEY},
         "solo_volley.eft",
         started({striking_core(320, 0.45f, {1.0f, 0.6f, 0.5f})})},
        {{DEMO_EFFECT_BRUTE_LANDING},
         "brute_landing.eft",
         started({fading_puff(k_texture_glow, 36, 2.4f, 0.8f, {0.7f, 0.65f, 0.55f}, {0.45f, 0.4f, 0.35f})})},
        {{DEMO_EFFECT_MIRROR_RING_SHOT},
         "mirror_ring_shot.eft",
         started({striking_core(320, 0.4f, {0.8f, 0.5f, 1.0f})})},
        {{DEMO_EFFECT_MIRROR_MARK},
         "mirror_mark.eft",
         started({fading_puff(k_texture_rune, 40, 1.2f, 0.9f, {0.8f, 0.6f, 1.0f}, {0.4f, 0.2f, 0.8f})})},
        {{DEMO_EFFECT_SPARK_STREAM},
         "spark_stream.eft",
         started({striking(
             fading_puff(k_texture_spark, 30, 0.6f, 1.0f, {1.0f, 0.9f, 0.5f}, {1.0f, 0.5f, 0.1f}), 0.6f)})},
        {{DEMO_EFFECT_SAND_RING},
         "sand_ring.eft",
         started({fading_puff(k_texture_glow, 40, 3.0f, 0.8f, {0.9f, 0.8f, 0.55f}, {0.6f, 0.5f, 0.3f})})},
        {{DEMO_EFFECT_COIL_BOLT}, "coil_bolt.eft", started({striking_core(320, 0.45f, {1.0f, 0.8f, 0.3f})})},
        {{DEMO_EFFECT_COIL_HEAVY_BOLT},
         "coil_heavy_bolt.eft",
         started({striking_core(320, 0.7f, {1.0f, 0.5f, 0.2f})})},
        {{DEMO_EFFECT_FAN_CORE}, "fan_core.eft", started({striking_core(320, 0.4f, {0.4f, 1.0f, 0.8f})})},
        {{DEMO_EFFECT_ERUPTION},
         "eruption.eft",
         started({striking(
             fading_puff(k_texture_glow, 30, 1.4f, 1.0f, {1.0f, 0.7f, 0.3f}, {0.7f, 0.2f, 0.1f}), 1.2f)})},
        {{DEMO_EFFECT_ERUPTION_FLASH},
         "eruption_flash.eft",
         started({striking(
             fading_puff(k_texture_spark, 16, 0.9f, 1.0f, {1.0f, 0.95f, 0.7f}, {1.0f, 0.5f, 0.2f}), 0.8f)})},
        {{DEMO_EFFECT_BOUNCING_EMBER},
         "bouncing_ember.eft",
         started({striking_core(320, 0.35f, {1.0f, 0.45f, 0.2f})})},
        {{DEMO_EFFECT_METEOR}, "meteor.eft", started({striking_core(320, 0.6f, {1.0f, 0.4f, 0.15f})})},
        {{DEMO_EFFECT_ERUPTION_PILLAR},
         "eruption_pillar.eft",
         started({striking(
             fading_puff(k_texture_glow, 40, 1.6f, 1.0f, {0.6f, 0.8f, 1.0f}, {0.2f, 0.4f, 0.9f}), 1.2f)})},
        {{DEMO_EFFECT_SIDE_SHOT}, "side_shot.eft", started({striking_core(320, 0.4f, {0.5f, 0.7f, 1.0f})})},
        {{DEMO_EFFECT_FAN_SHOT}, "fan_shot.eft", started({striking_core(320, 0.4f, {1.0f, 0.3f, 0.35f})})},
        {{DEMO_EFFECT_BREATH_FLAME},
         "breath_flame.eft",
         started({fading_puff(k_texture_glow, 40, 0.9f, 0.9f, {1.0f, 0.85f, 0.4f}, {1.0f, 0.3f, 0.05f})})},
        {{DEMO_EFFECT_LANDING_BURST},
         "landing_burst.eft",
         started({fading_puff(k_texture_glow, 30, 2.6f, 0.9f, {1.0f, 0.9f, 0.6f}, {0.7f, 0.55f, 0.3f})})},
        {{DEMO_EFFECT_FLIGHT_STREAK},
         "flight_streak.eft",
         started({fading_puff(k_texture_band, 300, 1.2f, 0.7f, {1.0f, 0.95f, 0.6f}, {1.0f, 0.7f, 0.2f})})},
        {{DEMO_EFFECT_RUNNER_TRAIL},
         "runner_trail.eft",
         started({fading_puff(k_texture_spark, 20, 0.4f, 0.8f, {1.0f, 0.9f, 0.5f}, {0.9f, 0.6f, 0.2f})})},
    };
}

// A soft round spot: white in the middle, warm toward the rim, clear outside.
DdsPixels spark_image()
{
    return dds_pattern(16, 16, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float r = std::hypot(static_cast<float>(x) - 7.5f, static_cast<float>(y) - 7.5f) / 8.0f;
        if (r >= 1.0f) return 0;
        return r < 0.5f ? 0xFFFFFFFF : 0xFFFFD890;
    });
}

// Bright stripes with clear gaps, so a band drawn with it shows where its frames step.
DdsPixels band_image()
{
    return dds_pattern(64, 16, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        if (y == 0 || y == 15) return 0xFFFFFFFF;
        return (x / 8) % 2 == 0 ? 0xFFFFFFFF : 0;
    });
}

// A glow of the colour whose alpha falls off smoothly from the middle.
DdsPixels glow_image(std::uint32_t rgb)
{
    return dds_pattern(32, 32, [rgb](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float r = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f) / 16.0f;
        const float alpha = std::clamp(1.0f - r, 0.0f, 1.0f);
        return static_cast<std::uint32_t>(alpha * alpha * 255.0f) << 24 | rgb;
    });
}

// Violet with gold diagonals.
DdsPixels rune_image()
{
    return dds_pattern(32, 32, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        return (x + y) % 8 < 2 || (x + 32 - y) % 8 < 2 ? 0xFFF0C040 : 0xFF7040C0;
    });
}

// A soft white star of four points.
DdsPixels trail_burst_image()
{
    return dds_pattern(32, 32, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float dx = std::fabs(static_cast<float>(x) - 15.5f) / 16.0f;
        const float dy = std::fabs(static_cast<float>(y) - 15.5f) / 16.0f;
        const float alpha = std::clamp(1.0f - std::sqrt(dx * dy) * 3.0f - (dx + dy) * 0.5f, 0.0f, 1.0f);
        return static_cast<std::uint32_t>(alpha * 255.0f) << 24 | 0xFFFFFF;
    });
}

ArchiveSource texture_file(const char* name, DdsFormat format, const DdsPixels& pixels)
{
    return {eft_path(name), dds_build(format, std::span(&pixels, 1))};
}

ArchiveSource texture_file(std::int32_t number, DdsFormat format, const DdsPixels& pixels)
{
    return texture_file(k_texture_names[number], format, pixels);
}

// A double pyramid along y: apex, then the two equator corners of one face, with the face's normal.
void add_crystal_face(QmoBuffer& vertices, const MapVec& apex, const MapVec& a, const MapVec& b)
{
    const MapVec u{a[0] - apex[0], a[1] - apex[1], a[2] - apex[2]};
    const MapVec v{b[0] - apex[0], b[1] - apex[1], b[2] - apex[2]};
    MapVec n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& f : n)
        f /= length;
    demo_put_box_vertex(vertices.data, apex, n, 0xFFFFFFFF, 0.5f, 0.0f);
    demo_put_box_vertex(vertices.data, a, n, 0xFFFFFFFF, 0.0f, 1.0f);
    demo_put_box_vertex(vertices.data, b, n, 0xFFFFFFFF, 1.0f, 1.0f);
    vertices.count += 3;
}

QmoMesh crystal_mesh()
{
    constexpr float half_height = 0.6f, radius = 0.35f;
    const MapVec corners[4] = {{radius, 0, 0}, {0, 0, radius}, {-radius, 0, 0}, {0, 0, -radius}};
    QmoBuffer vertices{0, QMO_FVF_BOX, QMO_BOX_STRIDE, {}};
    for (std::size_t i = 0; i < 4; ++i) {
        const MapVec& a = corners[i];
        const MapVec& b = corners[(i + 1) % 4];
        add_crystal_face(vertices, {0, half_height, 0}, b, a);
        add_crystal_face(vertices, {0, -half_height, 0}, a, b);
    }
    std::vector<std::uint16_t> indices(vertices.count);
    for (std::uint16_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    QmoMesh mesh{.name = "crystal", .radius = half_height};
    mesh.subsets.push_back({0, 0, vertices.count / 3, 0, vertices.count, {}});
    mesh.vertex_buffers.push_back(std::move(vertices));
    mesh.index_buffers.push_back(qmo_index_buffer(indices));
    return mesh;
}

// One key a time unit: a whole turn about y, swelling twice on the way.
QmoTrack crystal_track()
{
    QmoTrack track{.node = "crystal"};
    for (int k = 0; k <= static_cast<int>(k_crystal_keys); ++k) {
        const float t = static_cast<float>(k) / k_crystal_keys;
        const float half_angle = t * std::numbers::pi_v<float>;
        const float swell = 1.0f + 0.2f * std::sin(t * 4.0f * std::numbers::pi_v<float>);
        track.srt.push_back({static_cast<float>(k),
                             {swell, swell, swell},
                             {0, std::sin(half_angle), 0, std::cos(half_angle)},
                             {0, 0, 0}});
    }
    return track;
}

} // namespace

DdsPixels demo_puff_pixels()
{
    return dds_pattern(32, 32, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        const float r = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f) / 16.0f;
        const float alpha = std::clamp(1.0f - r * r, 0.0f, 1.0f);
        return static_cast<std::uint32_t>(alpha * 255.0f) << 24 | 0xFFFFFF;
    });
}

EftDataSet demo_effect_data()
{
    EftDataSet data;
    for (std::int32_t number = 0; number < static_cast<std::int32_t>(std::size(k_texture_names)); ++number)
        data.textures.push_back({static_cast<std::uint32_t>(number), k_texture_names[number]});
    data.textures.push_back({static_cast<std::uint32_t>(k_texture_trail_burst), k_trail_burst_name});
    data.textures.push_back({static_cast<std::uint32_t>(DEMO_EFFECT_TEXTURE_DUST), DEMO_EFFECT_DUST_NAME});
    data.textures.push_back(
        {static_cast<std::uint32_t>(DEMO_EFFECT_TEXTURE_TWINKLE), DEMO_EFFECT_TWINKLE_NAME});
    data.textures.push_back(
        {static_cast<std::uint32_t>(DEMO_EFFECT_TEXTURE_WARM_GLOW), DEMO_EFFECT_WARM_GLOW_NAME});
    data.meshes = {{k_crystal_mesh, k_crystal_mesh_name}};
    // The first list names ids 0-255 in order and the second those from 256; the ids the demo does
    // not use stay unnamed.
    constexpr std::int32_t k_second_list_first = 256;
    std::vector<DemoEffect> effects = demo_effects();
    std::size_t first_count = 0, second_count = 0;
    for (const DemoEffect& effect : effects)
        for (std::int32_t id : effect.ids) {
            std::size_t& count = id < k_second_list_first ? first_count : second_count;
            count = std::max(count, static_cast<std::size_t>(id % k_second_list_first) + 1);
        }
    data.list = eft_list_of(std::vector<std::string>(first_count));
    data.list2 = eft_list_of(std::vector<std::string>(second_count));
    for (DemoEffect& effect : effects) {
        for (std::int32_t id : effect.ids)
            (id < k_second_list_first ? data.list
                                      : data.list2)[static_cast<std::size_t>(id % k_second_list_first)]
                .name = effect.list_name;
        data.files.emplace_back(effect.list_name, std::move(effect.file));
    }
    return data;
}

QmoImage demo_effect_mesh()
{
    QmoImage image;
    QmoMaterial material{.word = k_solid_material};
    material.textures[0] = k_texture_names[k_texture_rune];
    image.materials.push_back(material);
    // The root's own pose is the caller's, so the turning node hangs below it.
    image.nodes.push_back({.name = "root", .child = "crystal"});
    image.nodes.push_back({.name = "crystal", .parent = "root", .mesh = "crystal"});
    image.meshes.push_back(crystal_mesh());
    image.tracks.push_back(crystal_track());
    return image;
}

std::vector<ArchiveSource> demo_effect_files()
{
    std::vector<ArchiveSource> files = eft_archive_files(demo_effect_data());
    files.push_back(texture_file(k_texture_spark, DdsFormat::A1R5G5B5, spark_image()));
    files.push_back(texture_file(k_texture_band, DdsFormat::A1R5G5B5, band_image()));
    files.push_back(texture_file(k_texture_glow, DdsFormat::A4R4G4B4, glow_image(0xFFF0C0)));
    files.push_back(texture_file(DEMO_EFFECT_WARM_GLOW_NAME, DdsFormat::A4R4G4B4, glow_image(0xFFA040)));
    files.push_back(texture_file(k_texture_rune, DdsFormat::A1R5G5B5, rune_image()));
    files.push_back(texture_file(k_trail_burst_name, DdsFormat::A4R4G4B4, trail_burst_image()));
    files.push_back(texture_file(DEMO_EFFECT_DUST_NAME, DdsFormat::A4R4G4B4, demo_puff_pixels()));
    // The twinkle is the trail burst's star, its alpha a single bit in the format the table loads.
    files.push_back(texture_file(DEMO_EFFECT_TWINKLE_NAME, DdsFormat::A1R5G5B5, trail_burst_image()));
    files.push_back({eft_path(k_crystal_mesh_name) + ".z", packed_build(qmo_bytes(demo_effect_mesh()))});
    return files;
}

std::vector<MapEffectDesc> demo_room_effects()
{
    return {
        {.effect_id = DEMO_EFFECT_TORCH, .position = DEMO_TORCH_POSITION},
        {.effect_id = DEMO_EFFECT_FOUNTAIN, .position = DEMO_FOUNTAIN_POSITION},
        {.effect_id = DEMO_EFFECT_RING, .position = DEMO_RING_POSITION},
        {.effect_id = DEMO_EFFECT_CRYSTAL, .position = DEMO_CRYSTAL_POSITION},
    };
}
