// The actor environment step on the physics world and its pool: water by mode and depth, splashes
// with their sound, bubbles, ripples, wet footprints, footprints by surface, the slippery floor,
// the fade, timed pushes, dust and the timers; and the hit pause.
#include "doubles/physics_world.h"

#include "game/g_fade.h"
#include "game/g_play_state.h"
#include "game/g_tick.h"
#include "game/sound_fixture.h"
#include "gfx/g_ripple.h"
#include "gfx/go_effect.h"
#include "gfx/go_locus_sword.h"
#include "lib/wav_writer.h"
#include "object/actor/actor_local.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "object/xx/xx_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr std::int32_t k_person = 100;
constexpr std::int32_t k_splash_sound = 48;
constexpr std::int32_t k_sounds[] = {44, 45, 46, 47, k_splash_sound};
constexpr const char* k_sound_file = "data\\wave\\effect\\other.wav";

// The environment step over the physics world, with the sounds an actor plays posted to the audio
// manager's loopback device, where they stay.
class ActorEnvironmentTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        if (HasFatalFailure()) return;
        const WavFormat mono{1, 22050, 16};
        add_file({k_sound_file, wav_build_pcm(mono, wav_tone(mono, 220, 440.0))});
        mount();
        sound_effects_start(m_saved_play_effect);
        for (std::int32_t id : k_sounds)
            g_sound_table[id] = g_sound_table[ACTOR_TEST_OTHER_EFFECT];
        g_sound_count = std::max(g_sound_count, k_splash_sound + 1);
        g_fade.value = 0.0f;
        g_whole_tick = 1;
        g_frame_step = 1.0f;
    }
    void TearDown() override
    {
        sound_effects_stop(m_saved_play_effect);
        PhysicsWorldTest::TearDown();
    }

    static void step(GoActor& actor, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            actor_environment_step(actor);
    }

    // An actor in the pool with its feet where the water is `depth` over the probe's start.
    static GoActor& bather(float depth, std::int32_t cast = k_person)
    {
        GoActor& actor = physics_actor(cast, PHYSICS_POOL_CENTRE, cast == ACTOR_CAST_HERO);
        dip(actor, depth);
        actor.wading = actor.submerged = 0;
        return actor;
    }
    static void dip(GoActor& actor, float depth)
    {
        actor.world._42 = PHYSICS_POOL_SURFACE + 0.25f - depth + actor.foot_offset;
    }

    static std::vector<const GoEffect*> effects(std::int32_t id)
    {
        std::vector<const GoEffect*> found;
        for (std::int32_t i = 0; i < g_pool_effect.count; ++i) {
            const auto* effect = static_cast<const GoEffect*>(g_pool_effect.active[i]);
            if (effect->effect_id == id) found.push_back(effect);
        }
        return found;
    }
    static std::vector<std::int32_t> sounds()
    {
        std::vector<std::int32_t> ids;
        for (const AudioCommand& command : posted_commands())
            if (command.type == AUDIO_CMD_PLAY_AT) ids.push_back(static_cast<std::int32_t>(command.target));
        return ids;
    }
    static std::vector<const GoXx*> of_subtype(GoXxSubtype subtype)
    {
        std::vector<const GoXx*> found;
        for (std::int32_t i = 0; i < g_pool_xx.count; ++i) {
            const auto* object = static_cast<const GoXx*>(g_pool_xx.active[i]);
            if (object->role == subtype) found.push_back(object);
        }
        return found;
    }
    static int ripples(RippleKind kind)
    {
        int count = 0;
        for (std::int32_t i = 0; i < g_pool_ripple.count; ++i)
            count += static_cast<const Ripple*>(g_pool_ripple.active[i])->kind == kind;
        return count;
    }

private:
    std::uint8_t m_saved_play_effect = 0;
};

} // namespace

// ---- Water ----------------------------------------------------------------------------------------

// Mode 1 reads the depth of the pool's surface over the feet less 0.25; mode 0 dries every actor and
// mode 2 drowns it, whatever it stood in.
TEST_F(ActorEnvironmentTest, WaterStateByModeAndDepth)
{
    struct Case {
        const char* name;
        std::int32_t mode;
        float depth;
        bool in_pool;
        bool wading, submerged;
    };
    const Case cases[] = {
        {"too shallow", 1, 0.3f, true, false, false},
        {"wading", 1, 0.5f, true, true, false},
        {"both", 1, 1.5f, true, true, true},
        {"submerged only", 1, 2.5f, true, false, true},
        {"beside the pool", 1, 1.5f, false, false, false},
        {"no water", 0, 1.5f, true, false, false},
        {"all under water", 2, 0.3f, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoActor& actor = bather(c.depth);
        if (!c.in_pool) actor.world._41 = 0.0f;
        actor.wading = !c.wading; // whatever it was, the step decides
        actor.submerged = !c.submerged;
        g_play_state.water_mode = c.mode;
        step(actor);
        EXPECT_EQ(actor.wading, c.wading);
        EXPECT_EQ(actor.submerged, c.submerged);
        if (c.mode == 1 && c.in_pool) {
            EXPECT_FLOAT_EQ(actor.water_height, PHYSICS_POOL_SURFACE);
        }
    }
}

// Going under while rising fast holds the rise to 0.1, starts the bubbles and splashes once at the
// surface; coming back up within the splash's 15 ticks makes no second splash. The splash is the
// hero's or another's, of the second liquid or not; its sound waits for a clear screen.
TEST_F(ActorEnvironmentTest, AChangeOfWaterSplashesOnceWithItsSound)
{
    struct Case {
        const char* name;
        std::int32_t cast;
        std::uint8_t surface;
        float fade;
        std::int32_t effect;
        bool sound;
    };
    const Case cases[] = {
        {"another", k_person, 1, 0.0f, 166, true},
        {"the hero", ACTOR_CAST_HERO, 1, 0.79f, 156, true},
        {"in the second liquid", k_person, ACTOR_SURFACE_LIQUID, 0.0f, 263, true},
        {"the hero there", ACTOR_CAST_HERO, ACTOR_SURFACE_LIQUID, 0.0f, 262, true},
        {"a darkened screen", k_person, 1, 0.8f, 166, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        const std::size_t heard = sounds().size();
        GoActor& actor = bather(0.3f, c.cast);
        g_fade.value = c.fade;
        actor.standing_surface = c.surface;
        actor.vertical_speed = actor.previous_vertical_speed = 0.3f;
        dip(actor, 1.5f);
        step(actor);
        EXPECT_EQ(actor.vertical_speed, 0.1f);
        EXPECT_EQ(actor.previous_vertical_speed, 0.1f);
        EXPECT_EQ(actor.bubble_timer, 90);
        EXPECT_EQ(actor.splash_timer, 15);
        const std::vector<const GoEffect*> splashes = effects(c.effect);
        ASSERT_EQ(splashes.size(), 1u);
        EXPECT_NEAR(splashes[0]->world._42, PHYSICS_POOL_SURFACE + 0.3f, 1e-5f);
        std::vector<std::int32_t> played = sounds();
        played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(heard));
        EXPECT_EQ(played, c.sound ? std::vector<std::int32_t>{k_splash_sound} : std::vector<std::int32_t>{});

        dip(actor, 0.3f);
        step(actor, 14);
        EXPECT_FALSE(actor.wading || actor.submerged);
        EXPECT_EQ(effects(c.effect).size(), 1u) << "no second splash within 15 ticks";
    }
}

// Out of view the water changes as ever, unseen and unheard.
TEST_F(ActorEnvironmentTest, AnActorOutOfViewMakesNoSplashAndNoSound)
{
    GoActor& actor = bather(0.3f);
    actor.out_of_view = 1;
    dip(actor, 0.5f);
    step(actor);
    EXPECT_TRUE(actor.wading);
    EXPECT_EQ(actor.splash_timer, 15);
    EXPECT_TRUE(effects(166).empty());
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(ripples(RIPPLE_RING), 0);
}

// Deep enough (1.6), a submerged actor breathes out on the bubble timer's ticks: every 4th from 89
// down to 17, then at 9 and 1; shallower it makes none. Each bubble rises 0.25 ahead of it.
TEST_F(ActorEnvironmentTest, BubblesOnlyFromDeepEnoughOnTheTimersTicks)
{
    std::vector<int> expected;
    for (int tick = 1; tick <= 73; tick += 4)
        expected.push_back(tick);
    expected.push_back(81);
    expected.push_back(89);
    for (const float depth : {1.2f, 1.8f}) {
        SCOPED_TRACE(depth);
        reset_world();
        GoActor& actor = bather(depth);
        actor.attack_facing = 0.0f;
        std::vector<int> bubbled;
        for (int tick = 0; tick <= 90; ++tick) {
            const std::size_t before = effects(67).size();
            step(actor);
            if (effects(67).size() > before) bubbled.push_back(tick);
        }
        EXPECT_EQ(bubbled, depth < 1.6f ? std::vector<int>{} : expected);
        if (depth > 1.6f) {
            EXPECT_NEAR(effects(67)[0]->world._41, PHYSICS_POOL_CENTRE.x + 0.25f, 1e-5f);
        }
    }
}

// Walking out of the water leaves the hero's side and the neutral people wet feet: 45 ticks of
// footprints (the step's own tick already counted) in the water's colour; enemies stay dry.
TEST_F(ActorEnvironmentTest, LeavingTheWaterWetsTheFeetOfTheHerosSideAndThePeople)
{
    struct Case {
        const char* name;
        std::uint32_t class_bits;
        std::uint8_t surface;
        std::uint16_t count;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {"a friend", HIT_ACTIVE | HIT_PLAYER_BODY, 1, 44, 0x101820},
        {"a neutral", HIT_ACTIVE | HIT_NEUTRAL, 1, 44, 0x101820},
        {"in the second liquid", HIT_ACTIVE | HIT_NEUTRAL, ACTOR_SURFACE_LIQUID, 44, 0x804010},
        {"an enemy", HIT_ACTIVE | HIT_ENEMY, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_play_state.footprint_colour = 0;
        GoActor& actor = bather(0.5f);
        actor.hit_shape.class_bits = c.class_bits;
        actor.standing_surface = c.surface;
        step(actor);
        ASSERT_TRUE(actor.wading);
        actor.splash_timer = 0;
        dip(actor, 0.2f);
        step(actor);
        EXPECT_EQ(actor.footprint_count, c.count);
        EXPECT_EQ(g_play_state.footprint_colour, c.colour);
    }
}

// While wading the hero makes rings every 4th tick in the water and anyone else every 8th, when it
// moves; standing still, every 8th for both, and no wake. The hero's moving also starts its ripple
// effect on its matrix.
TEST_F(ActorEnvironmentTest, RipplesByTheWaterTicks)
{
    struct Case {
        const char* name;
        std::int32_t cast;
        float stride; // a tick
        int rings, wakes, hero_effects;
    };
    const Case cases[] = {
        {"the hero moving", ACTOR_CAST_HERO, 0.05f, 4, 4, 1},
        {"another moving", k_person, 0.05f, 2, 2, 0},
        {"the hero still", ACTOR_CAST_HERO, 0.0f, 2, 0, 0},
        {"another still", k_person, 0.0f, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        GoActor& actor = bather(0.5f, c.cast);
        actor.world._41 -= 0.5f;
        for (int tick = 0; tick < 16; ++tick) {
            actor.world._41 += c.stride;
            step(actor);
        }
        EXPECT_EQ(ripples(RIPPLE_RING), c.rings);
        EXPECT_EQ(ripples(RIPPLE_WAKE), c.wakes);
        const std::vector<const GoEffect*> hero = effects(161);
        ASSERT_EQ(static_cast<int>(hero.size()), c.hero_effects);
        if (!hero.empty()) {
            EXPECT_EQ(hero[0]->parent_matrix, &actor.world);
            EXPECT_EQ(hero[0]->follow, EFFECT_FOLLOW_PARENT);
        }
    }
}

// The updates run the step after physics on whole ticks: the hero and a person walking into the
// pool wade in it; a fractional step leaves the water as it was.
TEST_F(ActorEnvironmentTest, TheUpdatesRunTheStepOnWholeTicks)
{
    GoActor& hero = physics_actor(ACTOR_CAST_HERO, PHYSICS_POOL_CENTRE, true);
    hero.kind = ACTOR_KIND_PLAYER;
    GoActor& person = physics_actor(k_person, PHYSICS_POOL_CENTRE + D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    for (GoActor* actor : {&hero, &person}) {
        actor->wading = actor->submerged = 0;
        g_whole_tick = 0;
        actor->Update();
        EXPECT_FALSE(actor->wading) << "not on a fractional step";
        g_whole_tick = 1;
        actor->Update();
        EXPECT_TRUE(actor->wading);
        EXPECT_EQ(actor->tick_counter, 1);
    }
}

// ---- Footsteps -------------------------------------------------------------------------------------

// A moving actor sounds its floor's steps in the actions its cast walks in, one every 13 ticks in
// action 1 (the hero's dash every 6), the variants in turn; standing still starts them over.
TEST_F(ActorEnvironmentTest, FootstepsByCastAndAction)
{
    struct Case {
        const char* name;
        std::int32_t cast;
        std::int32_t action;
        std::uint8_t moving;
        std::vector<std::int32_t> sounds; // in 14 ticks
    };
    const Case cases[] = {
        {"walking", k_person, 1, 1, {44, 45}},
        {"standing in action 0", k_person, 0, 1, {44}},
        {"still", k_person, 1, 0, {}},
        {"another's dash", k_person, PLAYER_ACTION_DASH_RUN, 1, {}},
        {"the hero's dash", ACTOR_CAST_HERO, PLAYER_ACTION_DASH_RUN, 1, {44, 45, 46}},
        {"cast 80's own", 80, 268, 1, {44}},
        {"cast 130's own", 130, 300, 1, {44}},
        {"the hero in another's", ACTOR_CAST_HERO, 300, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        GoActor& actor = physics_actor(c.cast, {0.0f, 0.0f, 0.0f}, c.cast == ACTOR_CAST_HERO);
        actor.footstep_sounds = 1;
        actor.on_ground = 1;
        actor.standing_surface = PHYSICS_FLOOR_SURFACE;
        actor.script.current_action = c.action;
        actor.control_input.move_flag = c.moving;
        actor.variation_counter = c.moving ? 0 : 2;
        const std::size_t heard = sounds().size();
        step(actor, 14);
        std::vector<std::int32_t> played = sounds();
        played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(heard));
        EXPECT_EQ(played, c.sounds);
        if (!c.moving) {
            EXPECT_EQ(actor.variation_counter, 0);
        }
    }
}

// ---- Footprints and the slippery floor -----------------------------------------------------------

// A moving actor on the ground prints every 9th tick (the hero) or 11th (anyone else) while its
// count runs or on floors that keep prints, alternating feet from the set-up's side 2; enemies,
// flyers and actors in the air print nothing.
TEST_F(ActorEnvironmentTest, FootprintsByActorAndFloor)
{
    struct Case {
        const char* name;
        std::int32_t cast;
        std::uint8_t surface;
        std::uint16_t count;
        std::uint32_t cast_flags;
        bool flying, on_ground;
        std::vector<int> ticks;
    };
    const Case cases[] = {
        {"the hero while its count runs", ACTOR_CAST_HERO, 1, 40, 0, false, true, {0, 9, 18}},
        {"another on surface 8", k_person, 8, 0, 0, false, true, {0, 11, 22}},
        {"another on surface 13", k_person, 13, 0, 0, false, true, {0, 11, 22}},
        {"on the floor without a count", k_person, 1, 0, 0, false, true, {}},
        {"an enemy", k_person, 8, 0, ACTOR_CAST_ENEMY, false, true, {}},
        {"a flyer", k_person, 8, 0, 0, true, true, {}},
        {"in the air", k_person, 8, 0, 0, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        GoActor& actor = physics_actor(c.cast, {0.0f, 0.0f, 0.0f}, c.cast == ACTOR_CAST_HERO);
        actor.control_input.move_flag = 1;
        actor.cast_flags |= c.cast_flags;
        actor.flying = c.flying;
        actor.on_ground = c.on_ground;
        std::vector<int> printed;
        for (int tick = 0; tick < 25; ++tick) {
            actor.standing_surface = c.surface;
            if (tick == 0) actor.footprint_count = c.count;
            const std::size_t before = of_subtype(GOXX_GROUND_DECAL).size();
            step(actor);
            if (of_subtype(GOXX_GROUND_DECAL).size() > before) printed.push_back(tick);
        }
        EXPECT_EQ(printed, c.ticks);
        const std::vector<const GoXx*> prints = of_subtype(GOXX_GROUND_DECAL);
        for (std::size_t i = 0; i < prints.size(); ++i) {
            EXPECT_EQ(prints[i]->area<GroundDecal>().params.kind, i % 2 == 0 ? 5u : 6u);
            EXPECT_FALSE(prints[i]->flags & GO_FLAG_DEAD) << "on the floor under the feet";
        }
    }
}

// The print's colour: fixed on the floors that keep prints; else the play state's colour under an
// alpha from the count (after its tick), which saturates; the slippery floor's count runs twice as
// long from its byte.
TEST_F(ActorEnvironmentTest, FootprintColoursBySurfaceAndCount)
{
    struct Case {
        const char* name;
        std::uint8_t surface;
        std::uint16_t count;
        std::uint8_t slippery;
        D3DCOLOR colour;
    };
    const Case cases[] = {
        {"surface 8", 8, 0, 0, 0x40404000},
        {"surface 13", 13, 0, 0, 0x40808080},
        {"a short count", 1, 20, 0, (19u + 4u) * 4u << 24 | 0x123456},
        {"a long count saturates", 1, 100, 0, 0xFF123456},
        {"a slippery floor", 1, 0, 100, (199u * 124u / 110u + 4u) << 24 | 0x40FF00},
        {"a long slippery one saturates", 1, 0, 200, 0xFF40FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        g_play_state.footprint_colour = 0x123456;
        g_play_state.slippery_floor = c.slippery;
        GoActor& actor = physics_actor(k_person, {0.0f, 0.0f, 0.0f});
        actor.control_input.move_flag = 1;
        actor.on_ground = 1;
        actor.standing_surface = c.surface;
        actor.footprint_count = c.count;
        step(actor);
        const std::vector<const GoXx*> prints = of_subtype(GOXX_GROUND_DECAL);
        ASSERT_EQ(prints.size(), 1u);
        EXPECT_EQ(prints[0]->area<GroundDecal>().params.colour, c.colour);
    }
    g_play_state.slippery_floor = 0;
}

// The slippery-floor byte makes every floor slippery with its count and colour, until the first
// step on ground that is not slippery itself clears it with the count and the slide timer; in
// the air nothing is cleared.
TEST_F(ActorEnvironmentTest, TheSlipperyFloorByteLastsUntilAStepOnAnotherFloor)
{
    GoActor& actor = physics_actor(k_person, {0.0f, 0.0f, 0.0f});
    actor.on_ground = 1;
    g_play_state.slippery_floor = 5;
    actor.standing_surface = PHYSICS_SLIPPERY_SURFACE;
    step(actor);
    EXPECT_EQ(actor.standing_surface, PHYSICS_SLIPPERY_SURFACE);
    EXPECT_EQ(actor.footprint_count, 9) << "2 x 5, less the tick's own";
    EXPECT_EQ(g_play_state.footprint_colour, 0x40FF00u);
    EXPECT_EQ(g_play_state.slippery_floor, 5);

    actor.standing_surface = PHYSICS_FLOOR_SURFACE;
    actor.on_ground = 0;
    actor.slide_timer = 60;
    step(actor);
    EXPECT_EQ(g_play_state.slippery_floor, 5) << "in the air";

    actor.standing_surface = PHYSICS_FLOOR_SURFACE;
    actor.on_ground = 1;
    step(actor);
    EXPECT_EQ(g_play_state.slippery_floor, 0);
    EXPECT_EQ(actor.footprint_count, 0);
    EXPECT_EQ(actor.slide_timer, 0);
}

// ---- The rest of the step -------------------------------------------------------------------------

TEST_F(ActorEnvironmentTest, TheAlphaFadeStopsAtItsTargetFromEitherSide)
{
    struct Case {
        float from, rate, target;
        float after_one, after_two;
    };
    const Case cases[] = {{1.0f, -0.3f, 0.5f, 0.7f, 0.5f}, {0.0f, 0.25f, 0.4f, 0.25f, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        GoActor& actor = physics_actor(k_person, {0.0f, 0.0f, 0.0f});
        actor.alpha = c.from;
        actor.alpha_rate = c.rate;
        actor.alpha_target = c.target;
        step(actor);
        EXPECT_FLOAT_EQ(actor.alpha, c.after_one);
        step(actor);
        EXPECT_FLOAT_EQ(actor.alpha, c.after_two);
        EXPECT_EQ(actor.alpha_rate, 0.0f);
    }
}

TEST_F(ActorEnvironmentTest, ATimedPushRunsAlongTheFacingForItsTicks)
{
    for (const std::int32_t cast : {k_person, ACTOR_CAST_HERO}) {
        SCOPED_TRACE(cast);
        GoActor& actor = physics_actor(cast, {0.0f, 0.0f, 0.0f}, cast == ACTOR_CAST_HERO);
        actor.facing = 0.5f;
        actor.timed_push_counter = 3;
        step(actor, 5);
        EXPECT_EQ(actor.timed_push_counter, 0);
        EXPECT_NEAR(actor.push_velocity.x, 3 * 0.02f * std::cos(0.5f), 1e-6f);
        EXPECT_NEAR(actor.push_velocity.z, 3 * 0.02f * std::sin(0.5f), 1e-6f);
    }
}

// A step or a jump puffs five dust particles at the feet and holds the next puff 5 ticks; in water
// it only clears the step. Surface 13 puffs dark, additive dust.
TEST_F(ActorEnvironmentTest, DustAfterAStep)
{
    struct Case {
        const char* name;
        std::uint8_t surface;
        bool wading;
        std::size_t puffs;
        D3DCOLOR colour;
        MaterialFlags material;
    };
    const Case cases[] = {
        {"on the floor", 1, false, 5, 0xBDA684, 0x4641},
        {"on surface 13", 13, false, 5, 0x606060, 0x46C1},
        {"wading", 1, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        g_play_state.water_mode = 0;
        GoActor& actor = physics_actor(k_person, {1.0f, 0.0f, 2.0f});
        actor.standing_surface = c.surface;
        actor.walk_flags = 0x1;
        g_play_state.water_mode = c.wading ? 2 : 0; // the step decides the water itself
        step(actor);
        EXPECT_EQ(actor.walk_flags, 0u);
        EXPECT_EQ(actor.dust_timer, c.puffs ? 5 : 0);
        const std::vector<const GoXx*> dust = of_subtype(GOXX_SPRITE_PARTICLE);
        ASSERT_EQ(dust.size(), c.puffs);
        for (const GoXx* puff : dust) {
            EXPECT_EQ(puff->area<SpriteParticle>().rgb, c.colour);
            EXPECT_EQ(puff->area<SpriteParticle>().material, c.material);
            EXPECT_NEAR(puff->world._42, actor.ground_height + 0.18f, 1e-5f);
        }
        if (!c.puffs) continue;
        actor.walk_flags = 0x1;
        step(actor, 5);
        EXPECT_EQ(of_subtype(GOXX_SPRITE_PARTICLE).size(), 5u) << "held while the timer runs";
        EXPECT_EQ(actor.walk_flags, 0x1u);
        step(actor);
        EXPECT_EQ(of_subtype(GOXX_SPRITE_PARTICLE).size(), 10u);
    }
    g_play_state.water_mode = 0;
}

// The tint timer holds the status element 3 with full resistances while it runs and gives back
// the plain state when it ends.
TEST_F(ActorEnvironmentTest, TheTintTimerHoldsItsStateUntilItEnds)
{
    GoActor& actor = physics_actor(k_person, {0.0f, 0.0f, 0.0f});
    actor.tint_timer = 3;
    for (int tick = 0; tick < 2; ++tick) {
        step(actor);
        EXPECT_EQ(actor.status.status_element, 3);
        for (float resist : actor.status.resist)
            EXPECT_EQ(resist, 1.0f);
    }
    EXPECT_EQ(actor.tint_phase, 4) << "the phase runs while the element is set";
    step(actor);
    EXPECT_EQ(actor.tint_timer, 0);
    EXPECT_EQ(actor.status.status_element, STATUS_ELEMENT_NONE);
    EXPECT_EQ(actor.tint_phase, 0);
    for (float resist : actor.status.resist)
        EXPECT_EQ(resist, 0.0f);
    EXPECT_EQ(actor.pulse_phase, 12);
    EXPECT_EQ(actor.tick_counter, 3);
}

// The hit pause holds the attack (an endless one ends), the script's wait and the actor's own
// trail one frame.
TEST_F(ActorEnvironmentTest, TheHitPauseHoldsTheAttackTheScriptAndTheTrail)
{
    GoActor& actor = physics_actor(k_person, {0.0f, 0.0f, 0.0f});
    GoActor& other = physics_actor(k_person, {3.0f, 0.0f, 0.0f});
    GoLocusSword* others = obj_create<GoLocusSword>(g_pool_locus_sword);
    GoLocusSword* own = obj_create<GoLocusSword>(g_pool_locus_sword);
    ASSERT_TRUE(others && own);
    others->owner = ObjHandle<GoActor>(&other);
    own->owner = ObjHandle<GoActor>(&actor);
    ++other.ref_count; // as a trail holds its owner
    ++actor.ref_count;
    for (const std::int32_t ticks : {3, -1, 0}) {
        SCOPED_TRACE(ticks);
        actor.attack.active_ticks = ticks;
        actor.script.wait = 2;
        own->hold = 0;
        actor_hit_pause(actor);
        EXPECT_EQ(actor.attack.active_ticks, ticks == 0 ? 0 : ticks + 1);
        EXPECT_EQ(actor.script.wait, 3);
        EXPECT_EQ(own->hold, 1);
        EXPECT_EQ(others->hold, 0);
    }
}
