/*
 * Holds the game's configuration record and moves it between ini files and the settings' list and
 * slider positions. Readers fill a ConfigSettings section by section through IniSectionReader, and
 * writers emit the same keys back. The byte switches and the hex kernel integers come from shared
 * key tables, so reading and writing stay in step. The converters map ini volumes and gamma onto a
 * 0 to 10000 slider scale. Each graphics preset first derives renderer defaults from the Direct3D
 * enumeration held in the record and then adjusts them. It ends with the gamma rule and
 * cfg_settings_match_enumeration, which turns the settings into list positions. Outfit unlocking
 * depends on the clear flags read from [game].
 */
#include "config/app_config.h"

#include "config/cfg_keyfile.h"
#include "core/errors.h"
#include "core/userdir.h"
#include "lowlv/d3d/d3d_adapter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>

// The process-wide configuration record.
ConfigSettings g_cfg_settings;

namespace {

// Every slider spans 0 to 10000.
constexpr double k_slider_max = 10000.0;
// Full volume as written in the ini.
constexpr double k_volume_max = 1024.0;
// The dead zone is a fraction in the ini and a slider value in the record. It defaults to 0.35 and
// is capped at 0.9.
constexpr double k_dead_zone_default = 0.35;
constexpr double k_dead_zone_max = 0.9;
// Highest bloody-effect level kept after reading.
constexpr std::uint8_t k_bloody_effect_max = 2;
constexpr unsigned k_outfit_refusal_line = 701; // of outfit 1; each further outfit 8 lines on

// A one-byte key of the record, read and written alike.
struct ByteKey {
    // Key name within its section.
    const char* key;
    // Returns the record's field for this key, so one table serves both reading and writing.
    std::uint8_t& (*field)(ConfigSettings&);
};

// [renderer]'s switches in the order they are read and written.
const ByteKey k_renderer_bytes[] = {
    {"Windowed", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.windowed; }},
    {"ForceMultiThreaded", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.force_multithreaded; }},
    {"WaitVSync", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.wait_vsync; }},
    {"ForceSoftwareVP", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.force_software_vp; }},
    {"TripleBuffer", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.triple_buffer; }},
    {"LowResoTexture", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.low_reso_texture; }},
    {"CompressedTexture", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.compressed_texture; }},
    {"SortAlphaTexture", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.sort_alpha_texture; }},
    {"ShowFPS", [](ConfigSettings& s) -> std::uint8_t& { return s.show_fps; }},
    {"LowResoShadow", [](ConfigSettings& s) -> std::uint8_t& { return s.low_reso_shadow; }},
    {"RenderShadow", [](ConfigSettings& s) -> std::uint8_t& { return s.render_shadow; }},
    {"WindVS", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.wind_vs; }},
    {"WaterVS", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.water_vs; }},
    {"CloudVS", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.cloud_vs; }},
    {"PointLightVS", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.point_light_vs; }},
    {"FireBlur", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.fire_blur; }},
    {"Mipmap", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.mipmap; }},
    {"GammaEnable", [](ConfigSettings& s) -> std::uint8_t& { return s.renderer.gamma_enable; }},
};

// [audio]'s switches in read and write order.
const ByteKey k_audio_bytes[] = {
    {"PlayBgm", [](ConfigSettings& s) -> std::uint8_t& { return s.play_bgm; }},
    {"PlayEffect", [](ConfigSettings& s) -> std::uint8_t& { return s.play_effect; }},
    {"Reverb", [](ConfigSettings& s) -> std::uint8_t& { return s.reverb; }},
    {"UseWuVorbis", [](ConfigSettings& s) -> std::uint8_t& { return s.use_wu_vorbis; }},
    {"ForceSoftwareSoundBuffer",
     [](ConfigSettings& s) -> std::uint8_t& { return s.force_software_sound_buffer; }},
};

// [input]'s switches in read and write order.
const ByteKey k_input_bytes[] = {
    {"MouseButtonAlwaysOkCancel",
     [](ConfigSettings& s) -> std::uint8_t& { return s.mouse_button_always_ok_cancel; }},
    {"PadAnalog", [](ConfigSettings& s) -> std::uint8_t& { return s.pad_analog; }},
    {"DashControl", [](ConfigSettings& s) -> std::uint8_t& { return s.dash_control; }},
    {"AtkBtnMagic", [](ConfigSettings& s) -> std::uint8_t& { return s.atk_btn_magic; }},
    {"AlwaysDashOK", [](ConfigSettings& s) -> std::uint8_t& { return s.always_dash_ok; }},
    {"ForceFeedback", [](ConfigSettings& s) -> std::uint8_t& { return s.force_feedback; }},
    {"GamePad", [](ConfigSettings& s) -> std::uint8_t& { return s.game_pad; }},
};

// [game]'s clear flags. They are only read here; no writer emits them.
const ByteKey k_clear_flags[] = {
    {"GameClearFlag", [](ConfigSettings& s) -> std::uint8_t& { return s.game_clear_flag; }},
    {"GameClearFlagNightMare",
     [](ConfigSettings& s) -> std::uint8_t& { return s.game_clear_flag_nightmare; }},
    {"GameClearFlagEasy", [](ConfigSettings& s) -> std::uint8_t& { return s.game_clear_flag_easy; }},
};

// A [kernel] integer written in hexadecimal.
struct HexKey {
    const char* key;
    std::int32_t& (*field)(ConfigSettings&);
};

// [kernel] integers that write_kernel emits in base 16.
const HexKey k_kernel_hex[] = {
    {"ProcessPriorityClass", [](ConfigSettings& s) -> std::int32_t& { return s.process_priority_class; }},
    {"ProcessAffinityMask", [](ConfigSettings& s) -> std::int32_t& { return s.process_affinity_mask; }},
    {"ThreadAffinityMask_Main", [](ConfigSettings& s) -> std::int32_t& { return s.thread_affinity_main; }},
    {"ThreadAffinityMask_BGM", [](ConfigSettings& s) -> std::int32_t& { return s.thread_affinity_bgm; }},
};

// Reads each key of the table into its field, in table order.
void read_bytes(IniSectionReader& reader, ConfigSettings& s, std::span<const ByteKey> keys)
{
    for (const ByteKey& key : keys)
        reader.Flag(key.key, key.field(s));
}

// Narrows to 32 bits and writes in base 10. Every caller passes a byte or a 32-bit field.
void set_decimal(IniFile& ini, const char* key, std::int64_t value)
{
    ini.SetInt(key, static_cast<std::int32_t>(value), 10);
}

void write_bytes(IniFile& ini, ConfigSettings& s, std::span<const ByteKey> keys)
{
    for (const ByteKey& key : keys)
        set_decimal(ini, key.key, key.field(s));
}

// Rounds half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
std::int64_t round_to_int(double value)
{
    return std::llround(value);
}

void read_kernel(IniFile& ini, ConfigSettings& s)
{
    IniSectionReader kernel(ini, "kernel");
    kernel.Flag("SSTPEnable", s.sstp_enable);
    kernel.Int("ClampInternalFrameRateMin", s.frame_rate_min);
    kernel.Int("ClampInternalFrameRateMax", s.frame_rate_max);
    for (const HexKey& key : k_kernel_hex) {
        std::int32_t& value = key.field(s);
        kernel.Int(key.key, value);
        // These are written in hex, which reads back saturated at 0x7FFFFFFF: a negative value
        // from a decimal text is kept as what the game will read of it.
        if (value < 0) value = INT32_MAX;
    }
    kernel.Flag("AccessArchiveViaMemoryMappedFile", s.access_archive_mapped);
    kernel.Flag("HighResoText", s.high_reso_text);
    // BloodyEffectLevel lives in [game] but is read and written alongside the kernel keys.
    IniSectionReader(ini, "game").Flag("BloodyEffectLevel", s.bloody_effect_level);
    s.bloody_effect_level = std::min(s.bloody_effect_level, k_bloody_effect_max);
}

void read_renderer(IniFile& ini, ConfigSettings& s)
{
    RendererSettings& r = s.renderer;
    IniSectionReader renderer(ini, "renderer");
    d3d_read_device_choice(renderer, r);
    // An anisotropy of 0 is raised to 1, the level that anisotropy_position 0 stands for.
    if (r.anisotropy == 0) r.anisotropy = 1;
    read_bytes(renderer, s, k_renderer_bytes);
    // Gamma is not kept as read: it becomes a slider position, so the default 1.0 becomes 5000.
    double gamma = 1.0;
    renderer.Double("GammaValue", gamma);
    s.gamma_slider = cfg_gamma_to_slider(gamma);
    renderer.Flag("DP3Bump", s.dp3_bump);
}

void read_audio(IniFile& ini, ConfigSettings& s)
{
    IniSectionReader audio(ini, "audio");
    audio.Uint("Device", s.audio_device);
    read_bytes(audio, s, k_audio_bytes);
    // A volume is converted only when its key is present; otherwise the slider keeps its value.
    // For example, 512 becomes 5000.
    for (auto [key, slider] :
         {std::pair{"BgmVolume", &s.bgm_volume}, std::pair{"EffectVolume", &s.effect_volume}}) {
        if (!audio.Has(key)) continue;
        std::int32_t volume = 0;
        audio.Int(key, volume);
        *slider = cfg_volume_to_slider(volume);
    }
}

// The key table: the selected preset's codes, then each slot as its "Assign{...}" spells it, so
// that a key the player captured (and the game plays with) is shown and written back as it is.
// A value that spells the preset's own code keeps that code, since several codes share one name
// ("---"); an empty value is no key.
void read_assignments(IniSectionReader& input, ConfigSettings& s)
{
    // file_index must already address a preset; read_input clamps it before calling.
    const CfgPresetSlots& preset = *g_cfg_presets[s.file_index];
    for (const KeySlotName& slot : g_key_slot_table) {
        std::int32_t& code = s.keys.codes[slot.slot];
        // Each slot starts from the preset's code, so a missing Assign key leaves the preset key
        // in place.
        code = preset[slot.slot].code;
        char key[64];
        std::snprintf(key, sizeof key, "Assign{%s}", slot.name);
        if (!input.Has(key)) continue;
        char value[KEY_NAME_SIZE] = "";
        input.Text(key, value, sizeof value, false);
        char preset_text[KEY_NAME_SIZE];
        input_key_ini_text(code, preset_text);
        if (value[0] == '\0')
            code = INPUT_CODE_NONE;
        else if (std::strcmp(value, preset_text) != 0)
            input_key_code_from_name(value, code);
    }
}

void read_input(IniFile& ini, ConfigSettings& s)
{
    IniSectionReader input(ini, "input");
    read_bytes(input, s, k_input_bytes);
    input.Uint("FileIndex", s.file_index);
    // An index past the list (a negative one too: it is unsigned) is the last preset.
    if (!g_cfg_presets.empty()) {
        // With 5 presets, an index of 9 becomes 4.
        s.file_index = std::min<std::uint32_t>(s.file_index, g_cfg_presets.size() - 1);
        read_assignments(input, s);
    }
    double dead_zone = k_dead_zone_default;
    input.Double("DeadZone", dead_zone);
    // A dead zone of 0.35 gives 3500, and 1.2 is clamped to 0.9, giving 9000.
    s.dead_zone =
        static_cast<std::int32_t>(round_to_int(std::clamp(dead_zone, 0.0, k_dead_zone_max) * k_slider_max));
    input.Float("RunWalkThreshold", s.run_walk_threshold);
    input.Float("MouseSensitivity", s.mouse_sensitivity);
    input.Int("DoubleClickFrame", s.double_click_frame);
}

void read_game(IniFile& ini, ConfigSettings& s)
{
    IniSectionReader game(ini, "game");
    read_bytes(game, s, k_clear_flags);
    game.Int("GubbLove", s.gubb_love);
}

void write_kernel(IniFile& ini, ConfigSettings& s)
{
    ini.SelectSection("");
    // IniVersion goes into the unnamed section in hex. cfg_settings_read_ini compares it before
    // reading anything.
    ini.SetInt("IniVersion", CFG_INI_VERSION, 16);
    ini.SelectSection("kernel");
    set_decimal(ini, "SSTPEnable", s.sstp_enable);
    set_decimal(ini, "ClampInternalFrameRateMin", s.frame_rate_min);
    set_decimal(ini, "ClampInternalFrameRateMax", s.frame_rate_max);
    for (const HexKey& key : k_kernel_hex)
        ini.SetInt(key.key, key.field(s), 16);
    set_decimal(ini, "AccessArchiveViaMemoryMappedFile", s.access_archive_mapped);
    set_decimal(ini, "HighResoText", s.high_reso_text);
    ini.SelectSection("game");
    set_decimal(ini, "BloodyEffectLevel", s.bloody_effect_level);
}

void write_renderer(IniFile& ini, ConfigSettings& s)
{
    const RendererSettings& r = s.renderer;
    ini.SelectSection("renderer");
    ini.SetDeviceIdentifier(r.device_identifier);
    set_decimal(ini, "Device", r.device_type);
    set_decimal(ini, "Adapter", r.adapter);
    set_decimal(ini, "BackBufferWidth", r.back_buffer_width);
    set_decimal(ini, "BackBufferHeight", r.back_buffer_height);
    set_decimal(ini, "BackBufferFormat32", r.back_buffer_32bit);
    set_decimal(ini, "RefreshRate", r.refresh_rate);
    set_decimal(ini, "MultiSampleType", r.multisample_type);
    set_decimal(ini, "TextureFilter", r.texture_filter);
    set_decimal(ini, "Anisotropy", r.anisotropy);
    write_bytes(ini, s, k_renderer_bytes);
    // The slider is turned back into gamma, so 5000 writes 1.0.
    ini.SetFloat("GammaValue", cfg_gamma_from_slider(s.gamma_slider));
    set_decimal(ini, "DP3Bump", s.dp3_bump);
}

void write_audio(IniFile& ini, ConfigSettings& s)
{
    ini.SelectSection("audio");
    set_decimal(ini, "Device", s.audio_device);
    write_bytes(ini, s, k_audio_bytes);
    set_decimal(ini, "BgmVolume", cfg_volume_from_slider(s.bgm_volume));
    set_decimal(ini, "EffectVolume", cfg_volume_from_slider(s.effect_volume));
}

void write_input(IniFile& ini, ConfigSettings& s)
{
    ini.SelectSection("input");
    write_bytes(ini, s, k_input_bytes);
    set_decimal(ini, "FileIndex", s.file_index);
    for (const KeySlotName& slot : g_key_slot_table) {
        char key[64];
        std::snprintf(key, sizeof key, "Assign{%s}", slot.name);
        char name[KEY_NAME_SIZE];
        input_key_ini_text(s.keys.codes[slot.slot], name);
        ini.SetString(key, name, false);
    }
    // The slider is turned back into a fraction, so 3500 writes 0.35.
    ini.SetFloat("DeadZone", s.dead_zone / k_slider_max);
    ini.SetFloat("RunWalkThreshold", s.run_walk_threshold);
    ini.SetFloat("MouseSensitivity", s.mouse_sensitivity);
    set_decimal(ini, "DoubleClickFrame", s.double_click_frame);
}

// Lightest and Light: 16-bit, bilinear, no multisampling, no sorting, no shader effects.
void apply_light_fields(RendererSettings& r)
{
    r.back_buffer_32bit = 0;
    r.texture_filter = 1;
    r.anisotropy = 1;
    r.multisample_type = 0;
    r.sort_alpha_texture = 0;
    r.triple_buffer = 0;
    r.water_vs = r.wind_vs = r.cloud_vs = r.point_light_vs = 0;
}

// What each preset sets outside the renderer block.
struct PresetOwn {
    // Low-resolution shadow, shadow rendering, high-resolution text and DP3 bump, in that order.
    std::uint8_t low_reso_shadow, render_shadow, high_reso_text, dp3_bump;
};

// The end every preset shares: its own fields, the gamma rule and the list positions.
void finish_preset(ConfigSettings& s, const PresetOwn& own)
{
    s.low_reso_shadow = own.low_reso_shadow;
    s.render_shadow = own.render_shadow;
    s.high_reso_text = own.high_reso_text;
    s.dp3_bump = own.dp3_bump;
    cfg_gamma_rule(s);
    cfg_settings_match_enumeration(s);
}

// Every preset starts from what the enumeration's current device does by default; without an
// adapter there is nothing to derive and the renderer settings stay.
void derive_defaults(ConfigSettings& s)
{
    if (s.enumeration.adapter_count > 0) d3d_default_settings(s.enumeration, s.renderer);
}

// Returns null when there is no adapter. Otherwise it indexes with the renderer's adapter and
// device type as they stand, without checking them.
const DeviceTypeInfo* current_device(const ConfigSettings& s)
{
    const AdapterEnumeration& e = s.enumeration;
    if (e.adapter_count == 0) return nullptr;
    return &e.adapters[s.renderer.adapter].device_types[s.renderer.device_type];
}

const std::uint8_t* sample_table(const ConfigSettings& s, const DisplayModeInfo& mode)
{
    return s.renderer.windowed ? mode.multisample_windowed : mode.multisample_fullscreen;
}

// Smallest multisample count the mode supports, skipping entries 0 and 1; 0 when none is
// supported. If 4 and 8 are supported, the answer is 4.
std::uint32_t smallest_sample_count(const ConfigSettings& s, const DisplayModeInfo& mode)
{
    const std::uint8_t* table = sample_table(s, mode);
    for (std::uint32_t count = 2; count < D3D_ENUM_MULTISAMPLE; ++count)
        if (table[count]) return count;
    return 0;
}

// The last mode of the device of the back buffer's size; the default mode when there is none.
std::uint32_t mode_of_size(const ConfigSettings& s, const DeviceTypeInfo& device)
{
    // Later matches overwrite earlier ones, so the last mode of that size wins.
    std::uint32_t found = device.default_mode;
    for (std::uint32_t m = 0; m < device.mode_count; ++m)
        if (device.modes[m].width == s.renderer.back_buffer_width &&
            device.modes[m].height == s.renderer.back_buffer_height)
            found = m;
    return found;
}

// Gives the rate's 1-based position among the mode's rates, looking at no more than
// D3D_ENUM_REFRESH_SLOTS of them. The result is 0 for rate 0 or a rate not listed. With rates 60,
// 75 and 85, a rate of 75 gives 2.
std::uint32_t refresh_position(const DisplayModeInfo& mode, std::uint32_t rate)
{
    if (rate == 0) return 0;
    const std::uint32_t count = std::min(mode.refresh_count, D3D_ENUM_REFRESH_SLOTS);
    for (std::uint32_t i = 0; i < count; ++i)
        if (mode.refresh_rates[i] == rate) return i + 1;
    return 0;
}

// The how-manieth supported count the type is; 0 unless it is itself supported (the tables end
// at 16 samples).
std::uint32_t sample_position(const ConfigSettings& s, const DisplayModeInfo& mode)
{
    const std::uint32_t type = s.renderer.multisample_type;
    const std::uint8_t* table = sample_table(s, mode);
    if (type < 2 || type >= D3D_ENUM_MULTISAMPLE || !table[type]) return 0;
    std::uint32_t position = 0;
    for (std::uint32_t count = 2; count <= type; ++count)
        if (table[count]) ++position;
    return position;
}

} // namespace

// Maps ini volume 0 to 1024 onto slider 0 to 10000, rounded and clamped. So 512 gives 5000, 2000
// gives 10000 and -5 gives 0.
std::uint32_t cfg_volume_to_slider(std::int32_t file_value)
{
    double slider = std::round(file_value * k_slider_max / k_volume_max);
    return static_cast<std::uint32_t>(std::clamp(slider, 0.0, k_slider_max));
}

// Inverse of cfg_volume_to_slider, treating sliders above 10000 as 10000. So 5000 gives 512.
std::int32_t cfg_volume_from_slider(std::uint32_t slider)
{
    return static_cast<std::int32_t>(
        round_to_int(std::min<double>(slider, k_slider_max) * k_volume_max / k_slider_max));
}

// Maps gamma onto the slider with two slopes. Gamma 0.5 to 1.0 fills slider 0 to 5000 linearly,
// and 1.0 to 2.0 is halved into 5000 to 10000. For example, 0.75 gives 2500, 1.5 gives m 1.25 and
// slider 7500, and anything above 2.0 gives 10000.
std::uint32_t cfg_gamma_to_slider(double gamma)
{
    double g = std::clamp(gamma, 0.5, 2.0);
    double m = g <= 1.0 ? g : 1.0 + (g - 1.0) / 2.0;
    return static_cast<std::uint32_t>(round_to_int((m - 0.5) * k_slider_max));
}

// Inverse of cfg_gamma_to_slider. Slider 7500 gives m 1.25 and gamma 1.5, while 2500 gives 0.75.
double cfg_gamma_from_slider(std::uint32_t slider)
{
    double m = std::min<double>(slider, k_slider_max) / k_slider_max + 0.5;
    return m > 1.0 ? (m - 1.0) * 2.0 + 1.0 : m;
}

void cfg_settings_set_defaults(ConfigSettings& s)
{
    // Padding included, so byte copies of the record compare alike.
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    // Re-applies the renderer member's own initializers after the byte wipe.
    s.renderer = RendererSettings{};
    s.frame_rate_min = 5;
    s.frame_rate_max = 10000;
    s.render_shadow = 1;
    s.access_archive_mapped = 1;
    s.high_reso_text = 1;
    // -1 marks these window positions as unset.
    s.shell_pos_x = s.env_pos_x = s.env_pos_y = -1;
}

// The normal preset comes first because it rebuilds the renderer block. The volumes of 5000 write
// as 512, and the dead zone of 3500 writes as 0.35.
void cfg_startup_defaults(ConfigSettings& s)
{
    cfg_preset_normal(s);
    cfg_preset_gamma_normal(s);
    s.audio_device = 0;
    s.play_bgm = 1;
    s.play_effect = 1;
    s.reverb = 0;
    s.bgm_volume = 5000;
    s.effect_volume = 5000;
    s.use_wu_vorbis = 1;
    s.force_software_sound_buffer = 0;
    cfg_input_set_defaults(s);
    s.dead_zone = 3500;
}

void cfg_input_set_defaults(ConfigSettings& s)
{
    sys_chdir_to_exe();
    // Rebuilds the preset list and keeps the index it returns; every key slot then takes that
    // preset's code.
    s.file_index = cfg_presets_rebuild(s.file_index);
    const CfgPresetSlots& preset = *g_cfg_presets[s.file_index];
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot)
        s.keys.codes[slot] = preset[slot].code;
    s.run_walk_threshold = 0.5f;
    s.mouse_sensitivity = 1.0f;
    s.double_click_frame = 12;
    s.game_pad = 1;
    s.force_feedback = 1;
    s.mouse_button_always_ok_cancel = 1;
    s.dash_control = 1;
    s.pad_analog = 0;
    s.atk_btn_magic = 0;
    s.always_dash_ok = 0;
}

HRESULT cfg_settings_read_ini(IniFile& ini, ConfigSettings& s)
{
    std::int32_t version = 0;
    IniSectionReader(ini, "").Int("IniVersion", version);
    // An ini older than CFG_INI_VERSION, or with no version, which reads as 0, is not read. The
    // record's current values are written over it instead.
    if (version < CFG_INI_VERSION) return cfg_settings_write_ini(ini, s);
    read_kernel(ini, s);
    read_renderer(ini, s);
    read_audio(ini, s);
    read_input(ini, s);
    read_game(ini, s);
    // Runs after read_game, since unlocking depends on the clear flags and gubb_love.
    cfg_outfit_unlock(s);
    return S_OK;
}

HRESULT cfg_settings_write_ini(IniFile& ini, ConfigSettings& s)
{
    IniFile fresh(ini.FileName());
    // When reloading succeeds, the fresh copy replaces ini, so the writers update the file as it
    // stands now.
    if (SUCCEEDED(ini_load_user(fresh))) ini = std::move(fresh);
    write_kernel(ini, s);
    write_renderer(ini, s);
    write_audio(ini, s);
    write_input(ini, s);
    return ini_save_user(ini);
}

void cfg_config_ini_read(IniFile& ini, ConfigSettings& s)
{
    IniSectionReader first(ini, "");
    // Keys of the unnamed section. A missing key keeps the field's value, such as the -1 positions
    // from cfg_settings_set_defaults.
    first.Int("CurrentPage", s.current_page);
    first.Int("ShellPosX", s.shell_pos_x);
    first.Flag("ShellTopMost", s.shell_top_most);
    first.Flag("BalloonSide", s.balloon_side);
    first.Int("EnvPosX", s.env_pos_x);
    first.Int("EnvPosY", s.env_pos_y);
    first.Int("Cos", s.cos);
    // The outfit table and the balloon's two skins are indexed with these before anything else
    // looks at them.
    if (s.cos < 0 || s.cos >= CFG_OUTFITS) s.cos = 0;
    if (s.balloon_side > 1) s.balloon_side = 0;
}

void cfg_config_ini_write(IniFile& ini, const ConfigSettings& s)
{
    ini.SelectSection("");
    set_decimal(ini, "CurrentPage", s.current_page);
    set_decimal(ini, "ShellPosX", s.shell_pos_x);
    set_decimal(ini, "ShellTopMost", s.shell_top_most);
    set_decimal(ini, "BalloonSide", s.balloon_side);
    set_decimal(ini, "EnvPosX", s.env_pos_x);
    set_decimal(ini, "EnvPosY", s.env_pos_y);
    set_decimal(ini, "Cos", s.cos);
}

// Outfits 1 onward each depend on one condition, in table order: an easy clear, one, two and three
// clears, a nightmare clear, and gubb_love equal to CFG_GUBB_LOVE_UNLOCK. Selecting a locked
// outfit falls back to 0 and raises an error.
void cfg_outfit_unlock(ConfigSettings& s)
{
    const bool unlocked[CFG_OUTFITS - 1] = {
        s.game_clear_flag_easy != 0, s.game_clear_flag >= 1,           s.game_clear_flag >= 2,
        s.game_clear_flag >= 3,      s.game_clear_flag_nightmare != 0, s.gubb_love == CFG_GUBB_LOVE_UNLOCK,
    };
    for (int k = 1; k < CFG_OUTFITS; ++k) {
        s.outfit_unlocked[k - 1] = unlocked[k - 1];
        if (!unlocked[k - 1] && s.cos == k) {
            // Written back as "Normal", so the refusal does not repeat at every start.
            s.cos = 0;
            err_raise_code(ERR_BROKEN_DATA, "INI file is corrupted.", "app_config",
                           k_outfit_refusal_line + 8 * static_cast<unsigned>(k - 1));
        }
    }
    // Final range check, so s.cos is a valid outfit index whatever was read.
    if (s.cos < 0 || s.cos >= CFG_OUTFITS) s.cos = 0;
}

// Lightest: the light fields plus low-resolution textures, no mipmaps, and the refresh and sample
// positions zeroed.
void cfg_preset_lightest(ConfigSettings& s)
{
    derive_defaults(s);
    apply_light_fields(s.renderer);
    s.renderer.low_reso_texture = 1;
    s.renderer.mipmap = 0;
    s.refresh_position = 0;
    s.sample_position = 0;
    finish_preset(s, {1, 0, 0, 0});
}

// Light: the light fields with full-resolution textures and shadows on.
void cfg_preset_light(ConfigSettings& s)
{
    derive_defaults(s);
    apply_light_fields(s.renderer);
    s.renderer.low_reso_texture = 0;
    finish_preset(s, {1, 1, 0, 0});
}

void cfg_preset_normal(ConfigSettings& s)
{
    derive_defaults(s);
    finish_preset(s, {0, 1, 1, 0});
}

// High definition picks a 1024x768 mode if one exists, or else the default mode, and sets the
// smallest multisample count that mode supports. It adds trilinear filtering when the device can
// do it, anisotropy up to 4, all shader effects and fire blur, and turns texture compression off.
void cfg_preset_high_definition(ConfigSettings& s)
{
    derive_defaults(s);
    RendererSettings& r = s.renderer;
    if (const DeviceTypeInfo* device = current_device(s)) {
        int picked = cfg_pick_mode_1024x768(s);
        std::uint32_t mode = picked >= 0 ? static_cast<std::uint32_t>(picked) : device->default_mode;
        r.multisample_type = smallest_sample_count(s, device->modes[mode]);
    }
    if (r.caps_trilinear_filtering) r.texture_filter = 2;
    r.anisotropy = std::min<std::uint32_t>(r.max_anisotropy, 4);
    r.water_vs = r.wind_vs = r.cloud_vs = r.point_light_vs = 1;
    r.compressed_texture = 0;
    r.fire_blur = 1;
    finish_preset(s, {0, 1, 1, 1});
}

// Searches from the default mode onward. The first 1024x768 mode sets the back buffer to that size
// and returns its index. The function returns -1, leaving the back buffer alone, when there is no
// device or no such mode.
int cfg_pick_mode_1024x768(ConfigSettings& s)
{
    const DeviceTypeInfo* device = current_device(s);
    if (!device) return -1;
    for (std::uint32_t m = device->default_mode; m < device->mode_count; ++m) {
        if (device->modes[m].width == 1024 && device->modes[m].height == 768) {
            s.renderer.back_buffer_width = 1024;
            s.renderer.back_buffer_height = 768;
            return static_cast<int>(m);
        }
    }
    return -1;
}

void cfg_preset_gamma_normal(ConfigSettings& s)
{
    s.gamma_slider = 5000;
    cfg_gamma_rule(s);
}

void cfg_gamma_rule(ConfigSettings& s)
{
    // The gamma ramp is enabled only in full screen and only when the device reports full-screen
    // gamma.
    s.renderer.gamma_enable = !s.renderer.windowed && s.renderer.caps_fullscreen_gamma;
}

// Turns the renderer settings into list positions. Adapter and device type are clamped first.
// Without a device, the mode position falls back to the enumeration's current mode and the other
// positions are zero. The anisotropy position is one less than the level, so 4 gives 3.
void cfg_settings_match_enumeration(ConfigSettings& s)
{
    RendererSettings& r = s.renderer;
    d3d_clamp_selection(r.adapter, r.device_type, s.enumeration, s.mode_position);
    const DeviceTypeInfo* device = current_device(s);
    s.mode_position = device ? device->default_mode : s.enumeration.current_mode;
    s.refresh_position = 0;
    s.sample_position = 0;
    s.filter_position = r.texture_filter;
    s.anisotropy_position = r.anisotropy > 0 ? r.anisotropy - 1 : 0;
    if (!device) return;
    r.device_identifier = s.enumeration.adapters[r.adapter].identifier.DeviceIdentifier;
    s.mode_position = mode_of_size(s, *device);
    const DisplayModeInfo& mode = device->modes[s.mode_position];
    s.refresh_position = refresh_position(mode, r.refresh_rate);
    s.sample_position = sample_position(s, mode);
}
