// The settings program's model: one record, ConfigSettings, that the character window and the
// settings pages edit in place, with its defaults, its graphics presets, the mapping between the
// renderer settings and the Graphics page's list positions, and its loads and saves. This is
// the only code that turns ini keys into the record and back: "kro_win.ini" (the game's file,
// the keys below) and "config.ini" (the program's own window state and outfit).
//
// Slider values: the volumes are 0..10000 for the file's 0..1024, the gamma slider 0..10000 for
// GammaValue 0.5..2.0 (5000 is 1.0, the upper half twice as steep), the dead zone x 10000. The
// conversions round to nearest both ways, so an untouched value reads back as it was written.
#pragma once

#include "core/ini.h"
#include "lowlv/d3d/d3d_adapter.h"
#include "lowlv/d3d/d3d_settings.h"
#include "lowlv/input/input_settings.h"

#include <cstdint>
#include <type_traits>

constexpr std::int32_t CFG_INI_VERSION = 0x103;
constexpr std::int32_t CFG_OUTFITS = 7;              // "Cos" 0 "Normal" .. 6
constexpr std::int32_t CFG_GUBB_LOVE_UNLOCK = 48213; // "GubbLove" that unlocks outfit 6

// Several hundred kilobytes (the enumeration): one global, never a stack object.
struct ConfigSettings {
    AdapterEnumeration enumeration;
    RendererSettings renderer;

    // [audio]
    std::uint32_t audio_device;
    std::uint8_t play_bgm;
    std::uint8_t play_effect;
    std::uint8_t reverb;
    std::uint8_t use_wu_vorbis;
    std::uint8_t force_software_sound_buffer;
    std::uint8_t eax_available; // set by the Sound page
    std::uint32_t bgm_volume;   // slider
    std::uint32_t effect_volume;

    // [input]
    std::uint8_t game_pad;
    std::uint8_t force_feedback;
    std::uint8_t mouse_button_always_ok_cancel;
    std::uint8_t pad_analog;
    std::uint8_t dash_control;
    std::uint8_t atk_btn_magic;
    std::uint8_t always_dash_ok;
    std::uint32_t file_index; // the selected key preset (config/cfg_keyfile.h)
    KeyAssignTable keys;
    std::int32_t dead_zone; // x 10000
    float run_walk_threshold;
    float mouse_sensitivity;
    std::int32_t double_click_frame;

    // The Graphics page's list positions and the gamma slider.
    std::uint32_t mode_position;
    std::uint32_t refresh_position; // 0 the default rate, else 1 + its index in the mode's list
    std::uint32_t sample_position;  // 0 none, else the how-manieth supported count
    std::uint32_t filter_position;
    std::uint32_t anisotropy_position;
    std::uint32_t gamma_slider;

    // "config.ini"
    std::int32_t current_page;
    std::int32_t shell_pos_x; // -1 not placed
    std::int32_t env_pos_x;   // -1 centred
    std::int32_t env_pos_y;
    std::int32_t cos; // the outfit, 0..6
    std::uint8_t shell_top_most;
    std::uint8_t balloon_side;                     // 0 left of the character, 1 right
    std::uint8_t outfit_unlocked[CFG_OUTFITS - 1]; // outfits 1..6

    // [kernel] and [game]
    std::uint8_t bloody_effect_level; // 0..2
    std::uint8_t sstp_enable;
    std::int32_t frame_rate_min;
    std::int32_t frame_rate_max;
    std::int32_t process_priority_class;
    std::int32_t process_affinity_mask;
    std::int32_t thread_affinity_main;
    std::int32_t thread_affinity_bgm;
    std::uint8_t dp3_bump;
    std::uint8_t show_fps;
    std::uint8_t low_reso_shadow;
    std::uint8_t render_shadow;
    std::uint8_t access_archive_mapped;
    std::uint8_t high_reso_text;
    std::uint8_t game_clear_flag; // 0..3 as the game writes it
    std::uint8_t game_clear_flag_nightmare;
    std::uint8_t game_clear_flag_easy;
    std::int32_t gubb_love;
};
static_assert(std::is_trivially_copyable_v<ConfigSettings>);

extern ConfigSettings g_cfg_settings;

// Zeroes the record, then the defaults of every field.
void cfg_settings_set_defaults(ConfigSettings& settings);
// The defaults the program starts from before "kro_win.ini" is read: the Normal preset, the
// normal gamma, the audio defaults, the input defaults and a dead zone of 0.35.
void cfg_startup_defaults(ConfigSettings& settings);
// Rebuilds the key presets (the selected one followed by its identity, config/cfg_keyfile.h),
// takes the selected preset's codes and the input defaults. Makes the program's folder current.
void cfg_input_set_defaults(ConfigSettings& settings);

// "kro_win.ini" into the record. A file older than CFG_INI_VERSION (or without a version) is
// not read but written whole from the record (cfg_settings_write_ini), whose failure is the
// result. Ends with the outfit rule: a "Cos" whose outfit is locked throws RuntimeError "INI
// file is corrupted." (after setting "Cos" to 0, so the next start runs). The key table is the
// selected preset's codes with the file's "Assign{...}" values over them.
HRESULT cfg_settings_read_ini(IniFile& ini, ConfigSettings& settings);
// Every key the program owns from the record into "kro_win.ini" and saves it (cloud or user
// folder). The file is loaded anew first, into `ini`, so what the game wrote meanwhile stays;
// when it cannot be loaded, `ini` is written as it is.
HRESULT cfg_settings_write_ini(IniFile& ini, ConfigSettings& settings);

// "config.ini"'s keys of the first section into the record; a "Cos" outside 0..6 and a
// "BalloonSide" other than 0 and 1 become 0.
void cfg_config_ini_read(IniFile& ini, ConfigSettings& settings);
// The same keys from the record (the caller saves the file).
void cfg_config_ini_write(IniFile& ini, const ConfigSettings& settings);

// The outfit unlock bytes from the clear flags; a "Cos" whose outfit is locked throws, one
// outside 0..6 becomes 0.
void cfg_outfit_unlock(ConfigSettings& settings);

// The graphics presets: the renderer defaults of the enumeration's current device, then each
// preset's own fields, then the list positions (cfg_settings_match_enumeration).
void cfg_preset_lightest(ConfigSettings& settings);
void cfg_preset_light(ConfigSettings& settings);
void cfg_preset_normal(ConfigSettings& settings);
void cfg_preset_high_definition(ConfigSettings& settings);
// The current device's first 1024 x 768 mode from its default mode on becomes the back-buffer
// size; its index, or -1 when there is none (the size is then left).
int cfg_pick_mode_1024x768(ConfigSettings& settings);
// The gamma slider at 1.0 and the gamma rule.
void cfg_preset_gamma_normal(ConfigSettings& settings);
// "GammaEnable" on exactly when full screen on a device with full-screen gamma.
void cfg_gamma_rule(ConfigSettings& settings);
// The list positions from the renderer settings; with adapters also the adapter's identifier.
// The adapter, device and mode are clamped into the enumeration first.
void cfg_settings_match_enumeration(ConfigSettings& settings);

// The conversions between the file's values and the sliders.
std::uint32_t cfg_volume_to_slider(std::int32_t file_value);
std::int32_t cfg_volume_from_slider(std::uint32_t slider);
std::uint32_t cfg_gamma_to_slider(double gamma);
double cfg_gamma_from_slider(std::uint32_t slider);
