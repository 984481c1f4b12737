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

// The Environment Settings dialog, captioned with the game's title.
constexpr WORD CFG_OPTION_DIALOG = 113;
constexpr const char* CFG_GAME_TITLE = "Kro";
constexpr int CFG_OPTION_APPLY = 500;
constexpr int CFG_OPTION_OK = 501;
constexpr int CFG_OPTION_CANCEL = 502;

// The Graphics page.
constexpr WORD CFG_GRAPHICS_DIALOG = 121;
constexpr int CFG_GFX_PRESET_NORMAL = 1000;
constexpr int CFG_GFX_PRESET_HIGH = 1001;
constexpr int CFG_GFX_PRESET_LIGHTEST = 1002;
constexpr int CFG_GFX_PRESET_LIGHT = 1003;
constexpr int CFG_GFX_ADAPTER = 1007;
constexpr int CFG_GFX_DEVICE = 1009;
constexpr int CFG_GFX_RESOLUTION = 1011;
constexpr int CFG_GFX_REFRESH = 1013;
constexpr int CFG_GFX_SAMPLES = 1015;
constexpr int CFG_GFX_FILTER = 1017;
constexpr int CFG_GFX_ANISOTROPY = 1019;
constexpr int CFG_GFX_DXDIAG = 1020;
constexpr int CFG_GFX_FRAME_RATE = 1021;
constexpr int CFG_GFX_FULL_SCREEN = 1024;
constexpr int CFG_GFX_VSYNC = 1025;
constexpr int CFG_GFX_FPS = 1026;
constexpr int CFG_GFX_GAMMA_NORMAL = 1027;
constexpr int CFG_GFX_SYSTEM_INFO = 1028;
constexpr int CFG_GFX_BUMP = 1031;
constexpr int CFG_GFX_SORT_ALPHA = 1032;
constexpr int CFG_GFX_LOW_RES_TEXTURES = 1033;
constexpr int CFG_GFX_LOW_RES_SHADOW = 1034;
constexpr int CFG_GFX_COMPRESSED = 1035;
constexpr int CFG_GFX_LOW_SHADOW_DEPTH = 1036;
constexpr int CFG_GFX_32BIT = 1037;
constexpr int CFG_GFX_HIGH_RES_TEXT = 1039;
constexpr int CFG_GFX_MIPMAP = 1040;
constexpr int CFG_GFX_GAMMA = 1061;
constexpr int CFG_GFX_BLOOD = 1062;
constexpr int CFG_GFX_HARDWARE_VS = 1308;
constexpr int CFG_GFX_GAMMA_ACTIVE = 1502;
constexpr int CFG_GFX_BLOOD_CHECK = 1505;
constexpr int CFG_GFX_WIND = 1507;
constexpr int CFG_GFX_WATER = 1508;
constexpr int CFG_GFX_POINT_LIGHT = 1509;
constexpr int CFG_GFX_CLOUD = 1510;
constexpr int CFG_GFX_HEAT = 1511;
constexpr int CFG_GFX_NOTES = 1512;
constexpr int CFG_GFX_BLOOD_MAX = 1515;
constexpr int CFG_GFX_BLOOD_LABEL = 1516;
constexpr int CFG_GFX_DATA_CHECK = 1517; // hidden, without a function

// The Input Assignments page: a button per row (rows 0-19), a static per slot of the key table.
constexpr WORD CFG_CONTROL_DIALOG = 110;
constexpr int CFG_KEY_PRESET = 1102;
constexpr int CFG_KEY_SAVE = 1104;
constexpr int CFG_KEY_DELETE = 1105; // captioned "Cancel": deletes the selected key file
constexpr int CFG_KEY_ROW_FIRST = 1106;
constexpr int CFG_KEY_ROWS = 20;
constexpr int CFG_KEY_SLOT_FIRST = 1126; // slot s shows in 1126 + s
constexpr int CFG_KEY_MOUSE_OK_CANCEL = 1311;
constexpr int CFG_KEY_PAD_ANALOG = 1519;
constexpr int CFG_KEY_DASH = 1520;
constexpr int CFG_KEY_ATTACK_MAGIC = 1521;
constexpr int CFG_KEY_ALWAYS_DASH = 1522;

// The Input Settings page.
constexpr WORD CFG_INPUT_DIALOG = 119;
constexpr int CFG_INP_GAME_PAD = 1202;
constexpr int CFG_INP_THRESHOLD_LABEL = 1203;
constexpr int CFG_INP_FORCE_FEEDBACK = 1204;
constexpr int CFG_INP_STICK = 1205;
constexpr int CFG_INP_THRESHOLD = 1206;
constexpr int CFG_INP_RESET = 1207;
constexpr int CFG_INP_VIBRATION_TEST = 1208;

// The Sound page.
constexpr WORD CFG_SOUND_DIALOG = 120;
constexpr int CFG_SND_DEVICE = 1051;
constexpr int CFG_SND_PLAY_BGM = 1056;
constexpr int CFG_SND_PLAY_SFX = 1057;
constexpr int CFG_SND_BGM_VOLUME = 1058;
constexpr int CFG_SND_SFX_VOLUME = 1059;
constexpr int CFG_SND_EAX = 1060;
constexpr int CFG_SND_SOFTWARE_BUFFERS = 1061;
constexpr int CFG_SND_LINK = 1511;
constexpr int CFG_SND_SUPPORT_LINK = 1524;
constexpr int CFG_SND_CLEAR_RECORDS = 1518;
constexpr int CFG_SND_CLEAR_STORY_RECORDS = 1519;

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
