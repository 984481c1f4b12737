// The seeds of the settings program's readers: key files, its two inis, PNG pictures and what the
// game hands over (screenshot blocks, balloon texts).
#include "mkseeds/seed_writer.h"

#include "lib/demo_writer.h"
#include "lib/image_writer.h"
#include "lib/ini_writer.h"
#include "lib/key_file_writer.h"
#include "lib/screenshot_share_writer.h"
#include "lowlv/input/input_settings.h"

#include <array>
#include <climits>
#include <string>

namespace {

using Codes = std::array<std::int32_t, 34>;

// Both preset tables are worked out at compile time, and their codes arrays go into the 'arrows'
// and 'wasd' seeds as they are.
constexpr KeyAssignTable k_arrows = input_preset_codes(g_key_preset_arrows);
constexpr KeyAssignTable k_wasd = input_preset_codes(g_key_preset_wasd);

// Codes of every kind: none, keys, mouse buttons, pad buttons, pad codes without a name, and
// values past the table.
constexpr Codes k_every_kind = {-1,  1,   57,  201, 211, 255, 256, 258, 259,     262,     263, 278,
                                279, 285, 294, 295, 300, 500, 999, -2,  INT_MIN, INT_MAX, 130, 131,
                                0,   36,  42,  54,  72,  73,  81,  82,  83,      221};

// Three files hold whole code tables; the last three keep the wasd codes and pass a
// KeyFileVariant, so each differs from the 'wasd' seed only in what its variant changes.
void write_key_file_seeds(SeedWriter& seeds)
{
    seeds.Add("key_file", "arrows", key_file_build(k_arrows.codes));
    seeds.Add("key_file", "wasd", key_file_build(k_wasd.codes));
    // k_every_kind holds 34 codes, the size of Codes, and mixes -1, -2, zero, INT_MIN and INT_MAX
    // among the ordinary codes.
    seeds.Add("key_file", "every_kind", key_file_build(k_every_kind));
    seeds.Add("key_file", "wrong_magic", key_file_build(k_wasd.codes, KeyFileVariant::WrongMagic));
    seeds.Add("key_file", "second_word", key_file_build(k_wasd.codes, KeyFileVariant::NonZeroSecondWord));
    seeds.Add("key_file", "short", key_file_build(k_wasd.codes, KeyFileVariant::Short));
}

// Every key the settings program writes into "kro_win.ini", in its order and form.
IniWriter complete_game_ini()
{
    // Each call appends in call order, and the chained calls return the writer, so this sequence
    // is the key order of the written file.
    IniWriter ini;
    // IniVersion comes before any Section call, so it stands outside every section; Hex and Int
    // pick how the number is spelled.
    ini.Hex("IniVersion", 0x103).Section("kernel").Int("SSTPEnable", 0).Int("ClampInternalFrameRateMin", 5);
    ini.Int("ClampInternalFrameRateMax", 10000)
        .Hex("ProcessPriorityClass", 0x20)
        .Hex("ProcessAffinityMask", 3);
    ini.Hex("ThreadAffinityMask_Main", 1).Hex("ThreadAffinityMask_BGM", 2);
    ini.Int("AccessArchiveViaMemoryMappedFile", 1).Int("HighResoText", 1);
    ini.Section("game").Int("BloodyEffectLevel", 1);
    ini.Section("renderer").String("DeviceIdentifier", "<01234567-89AB-CDEF-0123-456789ABCDEF>");
    // Device and Adapter both get 0; the audio section below uses the key name Device again.
    for (const char* key : {"Device", "Adapter"})
        ini.Int(key, 0);
    ini.Int("BackBufferWidth", 1024).Int("BackBufferHeight", 768).Int("BackBufferFormat32", 1);
    ini.Int("RefreshRate", 60).Int("MultiSampleType", 4).Int("TextureFilter", 2).Int("Anisotropy", 4);
    // Eighteen switches, each set to 1.
    for (const char* key :
         {"Windowed", "ForceMultiThreaded", "WaitVSync", "ForceSoftwareVP", "TripleBuffer", "LowResoTexture",
          "CompressedTexture", "SortAlphaTexture", "ShowFPS", "LowResoShadow", "RenderShadow", "WindVS",
          "WaterVS", "CloudVS", "PointLightVS", "FireBlur", "Mipmap", "GammaEnable"})
        ini.Int(key, 1);
    // Entry takes the value as ready text, so the float keys carry exactly the eight decimals
    // written here.
    ini.Entry("GammaValue", "1.30000000").Int("DP3Bump", 1);
    ini.Section("audio").Int("Device", 0).Int("PlayBgm", 1).Int("PlayEffect", 1).Int("Reverb", 0);
    ini.Int("UseWuVorbis", 1)
        .Int("ForceSoftwareSoundBuffer", 0)
        .Int("BgmVolume", 520)
        .Int("EffectVolume", 100);
    ini.Section("input");
    for (const char* key : {"MouseButtonAlwaysOkCancel", "PadAnalog", "DashControl", "AtkBtnMagic",
                            "AlwaysDashOK", "ForceFeedback", "GamePad"})
        ini.Int(key, 1);
    // Key assignments are strings naming keys; the empty KEY_WALK value on the next line gives the
    // reader an assignment with no key.
    ini.Int("FileIndex", 1).String("Assign{KEY_ACTION}", "Z").String("Assign{KEY_MENU}", "PageDown");
    ini.String("Assign{KEY_WALK}", "");
    ini.Entry("DeadZone", "0.35000000").Entry("RunWalkThreshold", "0.50000000");
    ini.Entry("MouseSensitivity", "1.00000000").Int("DoubleClickFrame", 12);
    return ini;
}

void write_config_ini_seeds(SeedWriter& seeds)
{
    // The demo's ini and the complete one, so the corpus holds both the demo's keys and every key
    // the settings program writes.
    seeds.Add("config_ini", "demo", demo_game_ini());
    seeds.Add("config_ini", "complete", complete_game_ini().Text());
    // Version 0x102, one below the 0x103 the other seeds carry, with a single audio key.
    seeds.Add("config_ini", "old_version",
              IniWriter().Hex("IniVersion", 0x102).Section("audio").Int("BgmVolume", 100).Text());
    // Read as "config.ini" too: the outfit is the one its flags leave locked.
    seeds.Add("config_ini", "locked_outfit",
              IniWriter()
                  .Hex("IniVersion", 0x103)
                  .Int("Cos", 6)
                  .Section("game")
                  .Int("GameClearFlag", 3)
                  .Int("GameClearFlagNightMare", 1)
                  .Int("GameClearFlagEasy", 1)
                  .Int("GubbLove", 48212)
                  .Text());
    // No version and no section, so every key sits at the top, with values at the int limits and
    // past small ranges, such as page 99 and BalloonSide 5.
    seeds.Add("config_ini", "config_out_of_range",
              IniWriter()
                  .Int("CurrentPage", 99)
                  .Int("ShellPosX", -99999)
                  .Int("ShellTopMost", 0x1FF)
                  .Int("BalloonSide", 5)
                  .Int("EnvPosX", INT_MIN)
                  .Int("EnvPosY", INT_MAX)
                  .Int("Cos", 9)
                  .Text());
}

void write_png_seeds(SeedWriter& seeds)
{
    // A 5 x 3 picture, 15 pixels.
    std::vector<std::uint32_t> argb(5 * 3);
    // Alpha steps through 0x00, 0x40, 0x80 and 0xC0 with i % 4, and the colour is i times 0x0D1E2F
    // cut to 24 bits: pixel 2 is 0x801A3C5E.
    for (std::size_t i = 0; i < argb.size(); ++i)
        argb[i] = static_cast<std::uint32_t>(0x40000000u * (i % 4) | ((i * 0x0D1E2F) & 0xFFFFFF));
    struct Option {
        const char* name;
        PngOptions options;
    };
    // Colour type 3 is the PNG palette type: four palette entries, and in the trns copy alpha for
    // only the first two.
    PngOptions palette;
    palette.color_type = 3;
    palette.palette = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    PngOptions palette_trns = palette;
    palette_trns.trns = {0, 128};
    // The unnamed fields are, in order, the colour type (0 grey, 2 RGB, 6 RGBA), the bit depth and
    // Adam7 interlacing, then an empty palette and transparency list.
    const Option options[] = {
        {"grey", {0, 8, false, {}, {}}},
        {"grey16", {0, 16, false, {}, {}}},
        {"rgb", {2, 8, false, {}, {}}},
        {"rgb16", {2, 16, false, {}, {}}},
        {"rgba", {6, 8, false, {}, {}}},
        {"rgba16", {6, 16, false, {}, {}}},
        {"rgba_adam7", {6, 8, true, {}, {}}},
        {"rgb_adam7", {2, 8, true, {}, {}}},
        {"palette", palette},
        {"palette_trns", palette_trns},
    };
    // Every option encodes the same pixels, so the seeds differ only in how the PNG stores them.
    for (const Option& option : options)
        seeds.Add("png", option.name, image_build_png(5, 3, argb, option.options));
}

// A 3 x 2 job and a block for each header the settings program refuses; texts for the balloon.
void write_handover_seeds(SeedWriter& seeds)
{
    // Six pixels fill the 3 x 2 job; the headers changed below keep these same pixels, so they no
    // longer agree with the data.
    const std::uint32_t pixels[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0xFFFFFF, 0x000000};
    // Each block starts from a fresh well-formed header, lets change alter it, then writes it with
    // the pixels.
    auto block = [&](const char* name, auto change) {
        ShareHeaderFields header = screenshot_share_header(3, 2, "screenshot\\img00.png");
        change(header);
        seeds.Add("config_handover", name, screenshot_share_block(header, 3, pixels));
    };
    block("job_3x2", [](ShareHeaderFields&) {});
    block("width_0", [](ShareHeaderFields& h) { h.width = 0; });
    block("width_100000", [](ShareHeaderFields& h) { h.width = 100000; });
    block("pitch_below_width", [](ShareHeaderFields& h) { h.pitch = 8; });
    block("height_past_view", [](ShareHeaderFields& h) { h.height = 100000; });
    block("wider_pitch", [](ShareHeaderFields& h) { h.pitch = 16; });
    // The name array is filled with 'a' to its end, leaving no terminating zero.
    block("name_unterminated", [](ShareHeaderFields& h) { h.name.fill('a'); });
    // These two rebuild the whole header only to change the stored name: one path starts at the
    // root, the other climbs a folder.
    block("name_rooted", [](ShareHeaderFields& h) { h = screenshot_share_header(3, 2, "\\tmp\\x.png"); });
    block("name_up", [](ShareHeaderFields& h) { h = screenshot_share_header(3, 2, "..\\x.png"); });
    // Mixes CRLF and bare LF line ends, and ends on a newline.
    seeds.Add("config_handover", "text_lines", std::string("Wha? ->-x\r\nsecond line\nthird\n"));
    seeds.Add("config_handover", "text_sjis", std::string("\x83\x5C\x82\xA0\n\x83"));
}

} // namespace

// A failed write only marks the SeedWriter and returns, so all four groups run to the end even
// after a failure.
void write_config_seeds(SeedWriter& seeds)
{
    write_key_file_seeds(seeds);
    write_config_ini_seeds(seeds);
    write_png_seeds(seeds);
    write_handover_seeds(seeds);
}
