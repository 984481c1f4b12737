// The road's stages entered from a save slot as a player's slot holds them, for the checks of its
// doors, arrivals and save points: the slot writer and the load from the title.
#pragma once

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_play_status.h"
#include "game/g_save.h"
#include "lib/demo_bosses.h"
#include "lib/demo_halls.h"
#include "lib/demo_road.h"
#include "lib/demo_room.h"
#include "lib/demo_scenes.h"
#include "lib/save_writer.h"
#include "object/actor/go_actor.h"
#include "object/go_script.h"

#include "demo_play_fixture.h"
#include "demo_road_stage.h"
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
// The hero the road brings to the stage, his level and gear: a new game's hero falls to a few blows,
// or never lands his own between them, of a foe that strikes at the road's hero.
inline void demo_road_be_the_hero_of(int scene_id)
{
    const DemoHero& hero = demo_road_stage(scene_id)->hero;
    demo_road_wear(hero, g_play_state);
    play_compute_exp_totals(hero.level);
}

// A slot as a player who reached the stage holds it: the hero of the stage's row with its gear worn
// and its first bracelet chosen, every stage before it won (and the stage itself where
// `stage_won`), standing where the stage is entered.
struct DemoRoadSlotOptions {
    bool stage_won = false;
};
inline std::vector<std::uint8_t> demo_road_stage_slot(const DemoRoadStage& stage,
                                                      DemoRoadSlotOptions options = {})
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
        if (&before == &stage && !options.stage_won) break;
        state.game_flags[demo_road_won_flag(before.scene_id)] = 1;
        if (&before == &stage) break;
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
};
