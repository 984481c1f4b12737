// The hero on the world fixture, for the hits it takes and its timed states: its script set has the
// actions its reactions request, the effect list is loaded with empty entries (an effect object
// starts, no particle), the sounds it plays are posted to the audio manager's loopback device, and
// the play state holds a level-1 hero of 150 HP that a status recompute leaves as it is.
#pragma once

#include "doubles/world_fixture.h"
#include "game/g_play_status.h"
#include "game/sound_fixture.h"
#include "gfx/eft_new.h"
#include "gfx/go_effect.h"
#include "gfx/go_popup.h"
#include "lib/wav_writer.h"
#include "object/actor/go_actor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::int32_t HERO_TEST_SCRIPT_SET = 14;
constexpr float HERO_TEST_HP = 150.0f;
// Every action the hero's reactions and magic poses name, each of one priority.
constexpr std::int32_t HERO_TEST_ACTIONS[] = {ACTOR_ACTION_WALK,
                                              ACTOR_ACTION_STAND,
                                              ACTOR_ACTION_HURT,
                                              ACTOR_ACTION_DEFEAT,
                                              ACTOR_ACTION_DOWN,
                                              ACTOR_ACTION_HEAVY_HURT,
                                              PLAYER_ACTION_CAST_2,
                                              PLAYER_ACTION_CAST_1,
                                              PLAYER_ACTION_CAST_0,
                                              PLAYER_ACTION_CHARGED_CAST_2,
                                              PLAYER_ACTION_CHARGED_CAST_1,
                                              PLAYER_ACTION_CHARGED_CAST_0};
// The sounds the tests listen for.
constexpr std::int32_t HERO_TEST_SOUNDS[] = {19, 97, 98, 99, 100, 101, 108, 109, 229};

inline std::string hero_test_script()
{
    std::string text = "images " + std::to_string(ACTOR_TEST_IMAGES) + "\n";
    for (std::int32_t action : HERO_TEST_ACTIONS)
        text += "action " + std::to_string(action) + " 1\nloop: call FUNCID_WAIT 9\nSCRIPT_OP_JUMP @loop\n";
    return text;
}

// A popup's text and RGB colour.
struct PopupShown {
    std::string text;
    std::uint32_t colour;
    bool operator==(const PopupShown&) const = default;
};

class HeroTest : public ScriptWorldTest {
protected:
    void SetUp() override
    {
        ScriptWorldTest::SetUp();
        if (HasFatalFailure()) return;
        const WavFormat mono{1, 22050, 16};
        add_file({actor_test_set_path(HERO_TEST_SCRIPT_SET),
                  packed_build(sasm_assemble_or_throw(hero_test_script()))});
        add_file({k_sound_file, wav_build_pcm(mono, wav_tone(mono, 220, 440.0))});
        mount();
        sound_effects_start(m_saved_play_effect);
        for (std::int32_t id : HERO_TEST_SOUNDS)
            g_sound_table[id] = g_sound_table[ACTOR_TEST_OTHER_EFFECT];
        g_sound_count = std::max(
            g_sound_count, *std::max_element(std::begin(HERO_TEST_SOUNDS), std::end(HERO_TEST_SOUNDS)) + 1);
        g_effect_list.assign(EFFECT_ID_COUNT, {});
        g_gameinfo.player_exp_step = {1000.0f, 1000.0f};
        g_gameinfo.player_hp = {HERO_TEST_HP, HERO_TEST_HP};
        set_hero_status();
        m_hero = &add_actor({.key = ACTOR_KEY_PLAYER,
                             .cast = ACTOR_CAST_HERO,
                             .player = true,
                             .spawn_type = ACTOR_SPAWN_FRIEND,
                             .script_set = HERO_TEST_SCRIPT_SET});
        m_hero->status = g_play_state.status;
        m_hero->script.RequestAction(2, false);
        g_whole_tick = 1;
    }
    void TearDown() override
    {
        eft_free_list();
        g_gameinfo = {};
        sound_effects_stop(m_saved_play_effect);
        ScriptWorldTest::TearDown();
    }

    // Level 1 with full HP and no timed element state, Normal's damage factor; the base values
    // agree, so a recompute keeps them.
    static void set_hero_status()
    {
        PlayState& ps = g_play_state;
        ps.status.level = 1;
        ps.status.max_hp = ps.status.hp = ps.base_max_hp = HERO_TEST_HP;
        ps.status.max_mp = ps.status.mp = ps.base_max_mp = 3000.0f;
        ps.equip_bonus.gold_rate = ps.equip_bonus.exp_rate = 1.0f;
        ps.status.status_element = STATUS_ELEMENT_NONE;
        ps.enemy_damage_factor = 1.0f;
        play_flag(GF_WEAPON) = 0;
        ps.mp_factor = 0.0f;
    }

    // The play state's HP and the hero's together.
    void set_hp(float hp) { g_play_state.status.hp = m_hero->status.hp = hp; }

    // The sound ids posted since the last call, in order (the audio thread stands still, so
    // every post stays queued).
    std::vector<std::int32_t> take_sounds()
    {
        std::vector<std::int32_t> ids;
        for (const AudioCommand& command : posted_commands())
            if (command.type == AUDIO_CMD_PLAY_AT || command.type == AUDIO_CMD_PLAY)
                ids.push_back(static_cast<std::int32_t>(command.target));
        ids.erase(ids.begin(),
                  ids.begin() + static_cast<std::ptrdiff_t>(std::min(m_sounds_seen, ids.size())));
        m_sounds_seen += ids.size();
        return ids;
    }

    // The live effects of the id, oldest first.
    static std::vector<const GoEffect*> effects(std::int32_t id)
    {
        std::vector<const GoEffect*> found;
        for (std::int32_t i = 0; i < g_pool_effect.count; ++i) {
            const auto* effect = static_cast<const GoEffect*>(g_pool_effect.active[i]);
            if (effect->effect_id == id && !(effect->flags & GO_FLAG_DEAD)) found.push_back(effect);
        }
        return found;
    }

    // The popups standing, oldest first.
    static std::vector<PopupShown> popups()
    {
        std::vector<PopupShown> shown;
        for (std::int32_t i = 0; i < g_pool_popup.count; ++i) {
            const auto* popup = static_cast<const GoPopup*>(g_pool_popup.active[i]);
            shown.push_back({popup->text, popup->colour});
        }
        return shown;
    }

    // Sweeps the popups away, so that a long table does not fill their pool.
    static void clear_popups()
    {
        for (GoBase* popup : pool_objects(g_pool_popup))
            kill(*popup);
        obj_sweep_dead();
    }

    PlayerControl& control() { return m_hero->ai.words<PlayerControl>(); }

    static constexpr const char* k_sound_file = "data\\wave\\effect\\other.wav";
    GoActor* m_hero = nullptr;

private:
    std::uint8_t m_saved_play_effect = 0;
    std::size_t m_sounds_seen = 0;
};
