// The settings program's resources: what a resource compiler would have bound into the
// executable. Their numbers, the menu's commands and the outfit table are shared with the art
// writer (tools/lib/cfg_art), which draws the "PNG" and "REGION" resources into a generated
// source of this library.
#pragma once

#include "platform/win_types.h"

#include <cstddef>
#include <cstdint>
#include <span>

constexpr WORD CFG_ICON = 100;
constexpr WORD CFG_MENU = 107;
constexpr WORD CFG_CURSOR = 108;
constexpr WORD CFG_BALLOON_DIALOG = 116;
constexpr int CFG_BALLOON_EDIT = 1314;
constexpr WORD CFG_PNG_BALLOON = 124;
constexpr WORD CFG_REGION_BALLOON[2] = {105, 106}; // left of the character, right of her
constexpr WORD CFG_PNG_BLINK[3] = {126, 127, 128}; // eyes open, half closed, closed

// The character menu's commands.
constexpr UINT CFG_CMD_EXIT = 10001;
constexpr UINT CFG_CMD_SETTINGS = 10002;
constexpr UINT CFG_CMD_TALK = 10003;
constexpr UINT CFG_CMD_TOPMOST = 10004;

// The system report: its list and buttons.
constexpr WORD CFG_SYSINFO_DIALOG = 118;
constexpr int CFG_SYSINFO_LIST = 1506;
constexpr int CFG_SYSINFO_CLIPBOARD = 1504;
constexpr int CFG_SYSINFO_EXIT = 8;

// An outfit: its menu command and text, its skin and the skin's window region.
struct CfgOutfit {
    UINT command;
    const char* name;
    WORD skin;
    WORD region;
};
// Indexed by "Cos".
inline constexpr CfgOutfit g_cfg_outfits[] = {
    {10010, "Normal", 125, 102},          {10011, "Red Skirt", 129, 103},
    {10014, "White One-Piece", 130, 104}, {10012, "Nun", 137, 139},
    {10013, "Bram Cosplay", 138, 141},    {10015, "Maid", 142, 143},
    {10016, "Oswinde Cosplay", 146, 145},
};

// One drawn resource of the generated source.
struct CfgArtResource {
    const char* type;
    WORD id;
    std::span<const std::uint8_t> bytes;
};
extern const std::span<const CfgArtResource> g_cfg_art;

// Declares every resource of the program: icon, cursor, menu, the balloon's dialog and the art.
void cfg_register_resources();
