// The demo's road played as a player plays it: each stage from a save slot that holds the hero the
// road brings there, won by the bot within the stage's time without the test touching the hero's
// HP; a new game walked from the title to the first hall and through it; and the doors the road
// seals until their stage is won.
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_save.h"
#include "game/g_settings.h"
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "lib/save_writer.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"

#include "demo_play_fixture.h"
#include "demo_road_bot.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The halls' crowds: it goes for foes hiding high up or under the floor too, casts up at a foe
// overhead, and steps aside briefly, so as not to leave a crowd's middle for long.
const DemoRoadBotRules k_hall_bot{.foes = demo_road_every_foe, .cast_up = true, .evade_frames = 10};

// The flyers of the Windy, Nest and Powder Halls drift a little above a blade, or climb out of its
// reach from the floor (the nester, the diver) or from a shell (the divers, slowly): the bot leaps
// and swings at them within a jump's reach, as a player does, rather than standing under them
// casting.
const DemoRoadBotRules k_leaping_bot{.foes = demo_road_every_foe, .evade_frames = 10};
// The Turret Hall's armadillo shuts its shell against plain blows and burns a hero who stands in
// it: the bot plunges onto what stands in its reach, and leaves the timed turret, which no blow
// reaches, be.
const DemoRoadBotRules k_plunging_bot{
    .foes = demo_road_strikable_foes, .cast_up = true, .evade_frames = 10, .plunge = true};

constexpr int k_frames_per_second = 60;
// How near a person the hero stops to talk to it.
constexpr float k_talk_reach = 1.6f;

// The abilities and bracelets a new game's first room gives, which a slot from later on holds.
constexpr int k_ability_flags[] = {147, 129, 72, 73, 74, 148, 149, 150};
constexpr int k_weapon_level_ability = 2;
constexpr int k_first_bracelet = 72;

const DemoHall* hall_of(const DemoRoadStage& stage)
{
    for (const DemoHall& hall : demo_halls())
        if (hall.scene_id == stage.scene_id) return &hall;
    return nullptr;
}

// Where the hero stands on arriving in the stage's scene: a hall's west doorway, a room's arrival.
MapVec arrival_of(const DemoRoadStage& stage)
{
    const DemoHall* hall = hall_of(stage);
    return hall ? demo_hall_point(*hall, DEMO_HALL_WEST_ARRIVAL) : DEMO_ARRIVAL;
}

// A slot as a player who reached the stage holds it: the hero of the stage's row with its gear worn
// and its first bracelet chosen, every stage before it won, standing where the stage is entered.
std::vector<std::uint8_t> stage_slot(const DemoRoadStage& stage)
{
    const DemoRoadHero& hero = stage.hero;
    const std::vector<std::uint8_t> image = save_play_state_image(
        {.level = hero.level, .hp = 60.0f, .max_hp = 60.0f, .scene_id = stage.scene_id});
    PlayState state;
    std::memcpy(&state, image.data(), sizeof state);
    for (const int item : {hero.sword, hero.shield, hero.armour})
        state.game_flags[item] = 1;
    state.game_flags[GF_WEAPON] = hero.sword;
    state.game_flags[GF_SHIELD] = hero.shield;
    state.game_flags[GF_ARMOUR] = hero.armour;
    state.equip_levels[hero.sword] = hero.sword_level;
    if (hero.ring >= 0) {
        state.game_flags[hero.ring] = 1;
        state.ring_slots[0] = hero.ring;
        state.game_flags[GF_RING_SLOTS] = 1;
    }
    for (const int flag : k_ability_flags)
        state.game_flags[flag] = 1;
    state.game_flags[GF_WEAPON_LEVEL] = k_weapon_level_ability;
    state.selected_magic = k_first_bracelet;
    for (const DemoRoadStage& before : demo_road()) {
        if (&before == &stage) break;
        state.game_flags[demo_road_won_flag(before.scene_id)] = 1;
    }
    const MapVec at = arrival_of(stage);
    std::copy(std::begin(at), std::end(at), std::begin(state.saved_position));
    state.saved_facing = 0.0f; // east, into the scene
    std::vector<std::uint8_t> patched(image.size());
    std::memcpy(patched.data(), &state, sizeof state);
    return save_slot_bytes(patched, {.location = stage.name});
}

class DemoRoadPass : public SceneRoadPass {
protected:
    // The slot written as the first and loaded from the title's "Load Game", as a player loads it.
    void load_slot(const std::vector<std::uint8_t>& slot, int scene_id)
    {
        std::ofstream(m_game.user().user_folder() / "kro_00.nacci", std::ios::binary)
            .write(reinterpret_cast<const char*>(slot.data()), static_cast<std::streamsize>(slot.size()));
        ASSERT_TRUE(run_until_scene(DEMO_TITLE_SCENE, 3));
        g_save_file_no = 0;
        ASSERT_NO_FATAL_FAILURE(choose_title_row("Load Game"));
        settle();
        key(k_key_z); // the slot
        key(k_key_z); // its question's "yes"
        ASSERT_TRUE(run_until_scene(scene_id, 600)) << "the slot's scene is entered";
        ASSERT_NO_FATAL_FAILURE(wait_until_ready());
    }

    // Frames until the hero stands free on the floor, its HP untouched.
    void wait_until_ready()
    {
        for (int frame = 0; frame < 300; ++frame) {
            run_frame(k_tick);
            if (frame > 60 && g_player && !script_event_running() && g_player->on_ground) return;
        }
        FAIL() << "the hero was not free";
    }

    // Where the stage's hall has a fight its herald offers, the hero walks up to the herald and
    // talks until the fight is offered.
    void accept_the_challenge(const DemoRoadStage& stage)
    {
        const DemoHall* hall = hall_of(stage);
        if (!hall || !hall->fight) return;
        const GoActor* herald = scene_find_actor(hall->fight->herald_key);
        ASSERT_NE(herald, nullptr);
        const D3DXVECTOR3 at = actor_position(*herald);
        DemoRoadBot walker({.foes = [at] { return std::vector<D3DXVECTOR3>{at}; }, .reach = k_talk_reach});
        for (int frame = 0; frame < 600 && g_play_state.game_flags[hall->fight->flag] == 0; ++frame) {
            const bool near = demo_flat_distance(actor_position(*g_player), at) <= k_talk_reach;
            if (near)
                dinput_seam_queue_keys(frame % 8 == 0 ? std::vector<BYTE>{k_key_z} : std::vector<BYTE>{});
            else
                walker.play();
            run_frame(k_tick);
        }
        ASSERT_NE(g_play_state.game_flags[hall->fight->flag], 0) << "the herald offered the fight";
    }

    // The bot plays until the stage is won or the time is up; whether it won. The hero's fall ends
    // the run as a loss.
    bool bot_wins(const DemoRoadStage& stage, const DemoRoadBotRules& rules)
    {
        DemoRoadBot bot(rules);
        const int won_flag = demo_road_won_flag(stage.scene_id);
        for (int frame = 0; frame < stage.seconds * k_frames_per_second; ++frame) {
            bot.play();
            run_frame(k_tick);
            if (g_play_state.game_flags[won_flag] == 1) return true;
            if (!g_player || g_play_state.status.hp < 1.0f) {
                ADD_FAILURE() << "the hero fell after " << frame << " frames, "
                              << g_play_state.game_flags[GF_LIVE_ENEMIES] << " foes standing";
                return false;
            }
        }
        std::string standing;
        for (GoActor* actor : live_objects(g_pool_actor))
            if (actor->hit_shape.class_bits & HIT_ENEMY)
                standing += " cast " + std::to_string(actor->cast) + " at " +
                            std::to_string(actor->world._42) + " up, " + std::to_string(actor->status.hp) +
                            " HP, state " + std::to_string(actor->ai.state) + ";";
        ADD_FAILURE() << "time up, " << g_play_state.game_flags[GF_LIVE_ENEMIES]
                      << " foes standing:" << standing << " the hero at " << g_play_state.status.hp << " HP";
        return false;
    }
};

// A story stage the bot wins, with the rules it plays that stage's foes by.
struct StoryRun {
    int scene_id;
    DemoRoadBotRules bot;
};

// The stages the bot wins. The others need a player's own ways with their foes, which the bot has
// not learnt: the warden's and the duellist's last guard, the mirror mage, the mid-bosses and the
// sentinel's escorts; the Duel Yard's champion takes the bot longer than a run may.
const StoryRun k_story_runs[] = {
    {DEMO_FIRST_MAP_SCENE, k_hall_bot},       {DEMO_SECOND_MAP_SCENE, k_hall_bot},
    {DEMO_LONG_HALL_SCENE, k_hall_bot},       {DEMO_CANOPY_HALL_SCENE, k_hall_bot},
    {DEMO_WINDY_HALL_SCENE, k_leaping_bot},   {DEMO_NEST_HALL_SCENE, k_leaping_bot},
    {DEMO_TURRET_HALL_SCENE, k_plunging_bot}, {DEMO_STRIKERS_HALL_SCENE, k_hall_bot},
    {DEMO_POWDER_HALL_SCENE, k_leaping_bot},  {DEMO_DUEL_HALL_SCENE, k_hall_bot},
    {DEMO_GUARD_COURT_SCENE, k_hall_bot},     {DEMO_ECHO_HALL_SCENE, k_hall_bot},
    {DEMO_BANDIT_HALL_SCENE, k_hall_bot},     {DEMO_BRUTE_HALL_SCENE, k_hall_bot},
    {DEMO_SKY_ARENA_SCENE, k_hall_bot},       {DEMO_CHAMPIONS_LANE_SCENE, k_hall_bot},
};

std::string story_test_name(const testing::TestParamInfo<const StoryRun*>& info)
{
    std::string name;
    for (const char* c = demo_road_stage(info.param->scene_id)->name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

std::vector<const StoryRun*> story_runs()
{
    std::vector<const StoryRun*> runs;
    for (const StoryRun& run : k_story_runs)
        runs.push_back(&run);
    return runs;
}

class DemoRoadStory : public DemoRoadPass, public testing::WithParamInterface<const StoryRun*> {};

TEST_P(DemoRoadStory, TheBotWinsTheStage)
{
    const DemoRoadStage& stage = *demo_road_stage(GetParam()->scene_id);
    ASSERT_NO_FATAL_FAILURE(load_slot(stage_slot(stage), stage.scene_id));
    EXPECT_EQ(g_play_state.status.level, stage.hero.level);
    ASSERT_NO_FATAL_FAILURE(accept_the_challenge(stage));
    EXPECT_TRUE(bot_wins(stage, GetParam()->bot)) << stage.name;
}

INSTANTIATE_TEST_SUITE_P(Stages, DemoRoadStory, testing::ValuesIn(story_runs()), story_test_name);

// The road walked from a new game, and its sealed doors.
class DemoRoadWalks : public DemoPlayPass {
protected:
    static bool won(int scene_id) { return g_play_state.game_flags[demo_road_won_flag(scene_id)] == 1; }
};

// New Game, the first room, the second, its east doorway and the first hall, won by the bot with
// the level-1 hero a new game makes.
TEST_F(DemoRoadWalks, ANewGamesHeroWinsTheFirstHallAtLevelOne)
{
    ASSERT_NO_FATAL_FAILURE(enter_second_map());
    ASSERT_NO_FATAL_FAILURE(
        walk_through({DEMO_ROOM_HALF - 1.0f, 0.5f, DEMO_EAST_DOOR_Z}, SCENE_ROAD_EAST, DEMO_LONG_HALL_SCENE));
    ASSERT_EQ(g_play_state.status.level, 1);
    DemoRoadBot bot(k_hall_bot);
    const DemoRoadStage& hall = *demo_road_stage(DEMO_LONG_HALL_SCENE);
    for (int frame = 0; frame < hall.seconds * k_frames_per_second && !won(DEMO_LONG_HALL_SCENE); ++frame) {
        bot.play();
        run_frame(k_tick);
        ASSERT_GE(g_play_state.status.hp, 1.0f) << "the hero fell";
    }
    EXPECT_TRUE(won(DEMO_LONG_HALL_SCENE));
    EXPECT_EQ(g_play_state.game_flags[GF_LIVE_ENEMIES], 0);
}

// A hall's east doorway is sealed, and says so, until every foe of the hall has fallen; then it
// opens onto the next hall.
TEST_F(DemoRoadWalks, AHallsEastDoorwayOpensOnceTheHallIsWon)
{
    const DemoHall& hall = demo_halls().front();
    const MapVec before_east = demo_hall_point(hall, {DEMO_ROOM_HALF - 1.0f, 0.5f, 0.0f});
    ASSERT_NO_FATAL_FAILURE(enter(hall.scene_id));
    EXPECT_NE(script_find_running("door"), nullptr);
    walk_at(before_east, SCENE_ROAD_EAST);
    EXPECT_EQ(g_play_state.requested_scene_id, 0) << "held by the seal";
    EXPECT_EQ(g_play_state.scene_id, hall.scene_id);
    EXPECT_FALSE(won(hall.scene_id));

    for (GoActor* actor : live_objects(g_pool_actor))
        if (actor->cast_flags & ACTOR_CAST_ENEMY) actor_kill(*actor);
    ASSERT_TRUE(run_unharmed_until([] { return won(demo_halls().front().scene_id); }, 120));
    ASSERT_NO_FATAL_FAILURE(walk_through({before_east[0], before_east[1], before_east[2]}, SCENE_ROAD_EAST,
                                         demo_halls()[1].scene_id));
}

// The Turret Hall's timed turret takes no blow: the hall is won once every foe a blow can fell has
// fallen, the turret standing on.
TEST_F(DemoRoadWalks, AHallIsWonRoundTheFoesNoBlowReaches)
{
    ASSERT_NO_FATAL_FAILURE(enter(DEMO_TURRET_HALL_SCENE));
    for (GoActor* actor : live_objects(g_pool_actor))
        if ((actor->cast_flags & ACTOR_CAST_ENEMY) && (actor->hit_shape.class_bits & HIT_ACTIVE))
            actor_kill(*actor);
    ASSERT_TRUE(run_unharmed_until([] { return won(DEMO_TURRET_HALL_SCENE); }, 120));
    EXPECT_EQ(g_play_state.game_flags[GF_LIVE_ENEMIES], demo_road_stage(DEMO_TURRET_HALL_SCENE)->standing);
    EXPECT_GT(g_play_state.game_flags[GF_LIVE_ENEMIES], 0) << "the turret stands on";
}

// The ledge's gate to the boss hall stays sealed while the road's last hall is not won.
TEST_F(DemoRoadWalks, TheLedgesGateStaysSealedUntilTheLastHallIsWon)
{
    EXPECT_NE(script_find_running("door"), nullptr);
    walk_at({DEMO_LEDGE_GATE_POSITION[0], DEMO_LEDGE_HEIGHT + 0.5f, DEMO_LEDGE_GATE_POSITION[2] + 2.0f},
            SCENE_ROAD_SOUTH);
    EXPECT_EQ(g_play_state.requested_scene_id, 0);
    EXPECT_EQ(g_play_state.scene_id, DEMO_FIRST_MAP_SCENE);
}

} // namespace
