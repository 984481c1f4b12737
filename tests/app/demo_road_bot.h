// The road's old bot, which reads the game's objects: each frame it turns to the nearest foe, closes
// in and swings at it, and when it is hit it jumps clear or steps aside. It only presses the keys
// a player presses (the arrows, Z to swing, X to jump, C for the spell) through the input seam;
// it never touches the hero or the foes. It plays only the titan check, which lowers the opened
// weak point's gauge; the road's stages are the player's bot's (player_bot.h).
#pragma once

#include "platform/d3dx8.h"
#include "platform/win_types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Where a foe stands (its body's middle), as the bot sees it.
using DemoRoadFoes = std::function<std::vector<D3DXVECTOR3>()>;

// Every live enemy actor that can be struck now, and every part of a live boss that can be, or the
// boss itself where none can.
std::vector<D3DXVECTOR3> demo_road_live_foes();
// The titan's leg cylinders while they shield its weak point (the point of their rim nearest the
// hero, a blade's height up), which the Star Blade breaks; else demo_road_live_foes.
std::vector<D3DXVECTOR3> demo_road_titans_legs();

// A fight's own extras over the plain bot, each named where a fight needs it.
struct DemoRoadBotRules {
    // The foes it goes for; none: demo_road_live_foes.
    DemoRoadFoes foes{};
    // How near the foe's middle it swings from.
    float reach = 1.3f;
    // A foe higher than this over the hero's feet is out of a blade's reach: under it, the bot
    // jumps and swings, or casts its spell up at it (a tap of C) when `cast_up` and it has MP.
    float high = 2.2f;
    bool cast_up = false;
    // Hit, it steps aside for this many frames, jumping as it starts.
    int evade_frames = 18;
};

class DemoRoadBot {
public:
    explicit DemoRoadBot(DemoRoadBotRules rules = {});

    // Queues the keys the bot holds through the coming frame; call it once before each frame.
    void play();
    // The foe it went for in the last play, none when no foe stands.
    std::optional<D3DXVECTOR3> target() const { return m_target; }

private:
    std::vector<BYTE> keys_for(const D3DXVECTOR3& hero, const D3DXVECTOR3& foe);
    void evade(std::vector<BYTE>& keys, const D3DXVECTOR3& hero, const D3DXVECTOR3& foe);

    DemoRoadBotRules m_rules;
    std::optional<D3DXVECTOR3> m_target;
    float m_last_hp = -1.0f;
    int m_frame = 0;
    int m_evading = 0; // frames of stepping aside still to go
    int m_side = 1;    // which side it steps to, turn about
};
