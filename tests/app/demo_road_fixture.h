// The road's stages played from a save slot as a player's slot holds them, for the checks of its
// retry and save points: the slot writer, the load from the title and the bot's play until the
// stage is won.
#pragma once

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_save.h"
#include "lib/demo_bosses.h"
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "lib/save_writer.h"
#include "object/actor/go_actor.h"
#include "object/boss/go_boss.h"
#include "object/go_script.h"

#include "demo_play_fixture.h"
#include "demo_road_bot.h"
#include "demo_road_stage.h"
#include "player_route.h"
#include "scene_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

inline constexpr int DEMO_ROAD_FRAMES_PER_SECOND = 60;

// The abilities and bracelets a new game's first room gives, which a slot from later on holds.
inline constexpr int DEMO_ROAD_ABILITY_FLAGS[] = {
    GF_DASH, GF_DOUBLE_JUMP, 72, 73, 74, GF_MAGIC_LEVEL_0, GF_MAGIC_LEVEL_1, GF_MAGIC_LEVEL_2};
inline constexpr int DEMO_ROAD_WEAPON_LEVEL_ABILITY = 2;

// The gear of the hero a player brings to a stage, held and worn.
inline void demo_road_wear(const DemoHero& hero, PlayState& state)
{
    for (const int item : {hero.weapon, hero.shield, hero.armour})
        state.game_flags[item] = 1;
    state.game_flags[GF_WEAPON] = hero.weapon;
    state.game_flags[GF_SHIELD] = hero.shield;
    state.game_flags[GF_ARMOUR] = hero.armour;
    state.equip_levels[hero.weapon] = hero.weapon_level;
    if (hero.ring >= 0) {
        state.game_flags[hero.ring] = 1;
        state.ring_slots[0] = hero.ring;
        state.game_flags[GF_RING_SLOTS] = 1;
    }
}

// A slot as a player who reached the stage holds it: the hero of the stage's row with its gear worn
// and its first bracelet chosen, every stage before it won, standing where the stage is entered.
inline std::vector<std::uint8_t> demo_road_stage_slot(const DemoRoadStage& stage)
{
    const DemoHero& hero = stage.hero;
    const std::vector<std::uint8_t> image = save_play_state_image(
        {.level = hero.level, .hp = 60.0f, .max_hp = 60.0f, .scene_id = stage.scene_id});
    PlayState state;
    std::memcpy(&state, image.data(), sizeof state);
    demo_road_wear(hero, state);
    for (const int flag : DEMO_ROAD_ABILITY_FLAGS)
        state.game_flags[flag] = 1;
    state.game_flags[GF_WEAPON_LEVEL] = DEMO_ROAD_WEAPON_LEVEL_ABILITY;
    state.selected_magic = DEMO_ROAD_FIRST_BRACELET;
    for (const DemoRoadStage& before : demo_road()) {
        if (&before == &stage) break;
        state.game_flags[demo_road_won_flag(before.scene_id)] = 1;
    }
    const MapVec at = demo_road_arrival(stage);
    std::copy(std::begin(at), std::end(at), std::begin(state.saved_position));
    state.saved_facing = 0.0f; // east, into the scene
    std::vector<std::uint8_t> patched(image.size());
    std::memcpy(patched.data(), &state, sizeof state);
    return save_slot_bytes(patched, {.location = stage.name});
}

class DemoRoadPass : public SceneRoadPass {
protected:
    DemoRoadPass() { pick_stream(); }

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

    // The bot plays until the stage is won or the time is up; whether it won. The hero's fall ends
    // the run as a loss.
    bool bot_wins(const DemoRoadStage& stage, const DemoRoadRules& rules)
    {
        const int won_flag = demo_road_won_flag(stage.scene_id);
        const auto won = [won_flag] { return g_play_state.game_flags[won_flag] == 1; };
        const auto fell = [] { return !g_player || g_play_state.status.hp < 1.0f; };
        DemoRoadRules cued = rules;
        cued.player.cue = stage.cue;
        m_lowest_hp = 1.0f;
        const int frames = demo_road_play(cued, stage.seconds * DEMO_ROAD_FRAMES_PER_SECOND, [&] {
            run_frame(k_tick);
            const StatusBlock& hero = g_play_state.status;
            m_lowest_hp = std::min(m_lowest_hp, hero.hp / hero.max_hp);
            return won() || fell();
        });
        RecordProperty("frames", frames);
        RecordProperty("lowest_hp_percent", static_cast<int>(m_lowest_hp * 100.0f));
        if (won()) return true;
        if (fell()) {
            ADD_FAILURE() << "the hero fell after " << frames << " frames, "
                          << g_play_state.game_flags[GF_LIVE_ENEMIES] << " foes standing";
            return false;
        }
        std::string standing;
        for (GoActor* actor : live_objects(g_pool_actor))
            if (actor->hit_shape.class_bits & HIT_ENEMY)
                standing += " cast " + std::to_string(actor->cast) + " at " +
                            std::to_string(actor->world._42) + " up, " + std::to_string(actor->status.hp) +
                            " HP, state " + std::to_string(actor->ai.state) + ";";
        boss_for_each_live([&standing](GoBoss& boss) {
            standing += " boss " + std::to_string(boss.class_code) + ", " + std::to_string(boss.status.hp) +
                        " HP, state " + std::to_string(boss.body.state) + ";";
        });
        ADD_FAILURE() << "time up, " << g_play_state.game_flags[GF_LIVE_ENEMIES]
                      << " foes standing:" << standing << " the hero at " << g_play_state.status.hp << " HP";
        return false;
    }

private:
    float m_lowest_hp = 1.0f; // the hero's lowest HP in the last bot_wins, a share of his most
};
