// Seeds of the targets that read the user's and the platform's data: save slots (the header as
// stored; the play state behind the choice byte of save_load), the store's files, movies and
// the window transport's request records.
#include "mkseeds/seed_writer.h"

#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "lib/avi_writer.h"
#include "lib/demo_scenes.h"
#include "lib/le_bytes.h"
#include "lib/save_writer.h"
#include "lib/store_writer.h"

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

namespace {

// ---- Save slots -------------------------------------------------------------------------------

void put_word(Bytes& image, std::size_t offset, std::int32_t value)
{
    // The signed value is cast to uint32 so negatives keep their two's-complement bits, and
    // le_patch_u32 overwrites four bytes at offset, low byte first: -1 becomes FF FF FF FF.
    le_patch_u32(image, offset, static_cast<std::uint32_t>(value));
}

// Game flags are 4-byte words from the game_flags field on, so flag n lands 4 * n bytes past it:
// flag 10 is 40 bytes in.
void put_flag(Bytes& image, int flag, std::int32_t value)
{
    put_word(image, offsetof(PlayState, game_flags) + 4 * static_cast<std::size_t>(flag), value);
}

// A game further on: rings worn, items held and chosen, equipment, magic and a warp point.
Bytes equipped_image(std::int32_t scene_id)
{
    // The description fills the named fields; everything below patches the finished image in
    // place, by offsets into PlayState.
    Bytes image = save_play_state_image({.level = 12,
                                         .hp = 340.0f,
                                         .max_hp = 400.0f,
                                         .gold = 5000,
                                         .difficulty = 1,
                                         .play_ticks = 60 * 3600,
                                         .scene_id = scene_id});
    // Rings 18, 19, ... in slot order, items 30, 31, ..., and equipment levels cycling 0 to 3.
    for (int i = 0; i < PLAY_RING_SLOTS; ++i)
        put_word(image, offsetof(PlayState, ring_slots) + 4 * static_cast<std::size_t>(i), 18 + i);
    for (int i = 0; i < PLAY_ITEM_SLOTS; ++i)
        put_word(image, offsetof(PlayState, item_list) + 4 * static_cast<std::size_t>(i), 30 + i);
    for (int i = 0; i < PLAY_EQUIP_LEVELS; ++i)
        put_word(image, offsetof(PlayState, equip_levels) + 4 * static_cast<std::size_t>(i), i % 4);
    put_word(image, offsetof(PlayState, selected_magic), 24);
    put_word(image, offsetof(PlayState, reverb_index), 3);
    put_word(image, offsetof(PlayState, music_id), 1);
    // These two fields take a single byte, not a word.
    image[offsetof(PlayState, screen_texture)] = 1;
    image[offsetof(PlayState, warp_points)] = 1;
    for (const auto& [flag, value] : {std::pair{GF_WEAPON, 3},
                                      {GF_ARMOUR, 13},
                                      {GF_SHIELD, 7},
                                      {GF_RING_SLOTS, 3},
                                      {GF_ITEM_SLOTS, 3},
                                      {GF_WARP_POINT, 2},
                                      {GF_WEAPON_LEVEL, 2},
                                      {GF_MAGIC_LEVEL_0, 1},
                                      {GF_DASH, 1},
                                      {GF_DOUBLE_JUMP, 1},
                                      {GF_DUSCA, 40},
                                      {GF_EQUIP_SET, 1},
                                      {GF_ENTRY_VALUE, 1},
                                      {DEMO_NEXT_MAP_FLAG, 1}})
        put_flag(image, flag, value);
    // Counts for items 0 to 39 cycle -1, 0, 1 (item 0 gets -1, item 2 gets 1), so held, absent and
    // negative counts all occur.
    for (int item = 0; item < 40; ++item)
        put_flag(image, GF_ITEM_COUNT + item, item % 3 - 1);
    return image;
}

// The hero's timed states at and past their ranges: every ailment and power-up bit with timers
// below 0, at 0 and at their tops, a boost gauge past full while boosting, a negative combo and
// mirror count, a difficulty past Nightmare and a revive ring without stock.
Bytes timed_states_image()
{
    // Starts from the equipped game and overwrites it, so every field left alone keeps the value
    // equipped_image gave it.
    Bytes image = equipped_image(DEMO_FIRST_MAP_SCENE);
    // 0xFF sets the low eight ailment bits; the four tick words that follow start at
    // ailment_ticks.
    put_word(image, offsetof(PlayState, ailment_bits), 0xFF);
    const std::int32_t ailment_ticks[] = {-1, 0, 9999, std::numeric_limits<std::int32_t>::min()};
    for (std::size_t i = 0; i < std::size(ailment_ticks); ++i)
        put_word(image, offsetof(PlayState, ailment_ticks) + 4 * i, ailment_ticks[i]);
    // 0x39 sets bits 0, 3, 4 and 5.
    put_word(image, offsetof(PlayState, powerup_bits), 0x39);
    const std::int32_t powerup_ticks[] = {1800, -5, std::numeric_limits<std::int32_t>::max()};
    for (std::size_t i = 0; i < std::size(powerup_ticks); ++i)
        put_word(image, offsetof(PlayState, powerup_ticks) + 4 * i, powerup_ticks[i]);
    // Float fields are written through bit_cast, so put_word stores the float's own bits.
    put_word(image, offsetof(PlayState, boost_gauge), std::bit_cast<std::int32_t>(45000.0f));
    put_word(image, offsetof(PlayState, atk_bonus), std::bit_cast<std::int32_t>(99.0f));
    put_word(image, offsetof(PlayState, mp_factor), std::bit_cast<std::int32_t>(-2.0f));
    put_word(image, offsetof(PlayState, combo_count), -40);
    put_word(image, offsetof(PlayState, combo_timer), -1);
    put_word(image, offsetof(PlayState, mirror_charges), -3);
    // Slot 0's ring becomes 23 in place of 18, and item 23's count below becomes -4 in place of
    // the 1 equipped_image gave it (23 % 3 - 1).
    put_word(image, offsetof(PlayState, ring_slots), 23);
    for (const auto& [flag, value] : {std::pair{GF_BOOST_RUNNING, 1},
                                      {GF_DIFFICULTY, 7},
                                      {GF_ITEM_COUNT + 23, -4},
                                      {GF_BOOST_SLOW_DRAIN, 1}})
        put_flag(image, flag, value);
    return image;
}

// The hero's levels and counts at the tops of their tables, or past them, with the first bracelet
// chosen and charging: the weapon level, the charge level and its charge, the three magic levels
// and the combo.
Bytes hero_ranges_image(bool past)
{
    Bytes image = equipped_image(DEMO_FIRST_MAP_SCENE);
    // Magic 72 is selected, and items 72 to 74 are given a count of 1 below.
    put_word(image, offsetof(PlayState, selected_magic), 72);
    // past picks the values beyond the tops: charge level 7 against 2, charge 1e30 against 3001,
    // combo 1000 against 99.
    put_word(image, offsetof(PlayState, charge_level), past ? 7 : 2);
    put_word(image, offsetof(PlayState, magic_charge), std::bit_cast<std::int32_t>(past ? 1e30f : 3001.0f));
    put_word(image, offsetof(PlayState, combo_count), past ? 1000 : 99);
    put_word(image, offsetof(PlayState, combo_timer), 60);
    // At the top the weapon level and every magic level are 3; past them they are 9, 4, -1 and
    // 1000.
    for (const auto& [flag, value] : {std::pair{GF_WEAPON_LEVEL, past ? 9 : 3},
                                      {GF_MAGIC_LEVEL_0, past ? 4 : 3},
                                      {GF_MAGIC_LEVEL_1, past ? -1 : 3},
                                      {GF_MAGIC_LEVEL_2, past ? 1000 : 3},
                                      {GF_ITEM_COUNT + 72, 1},
                                      {GF_ITEM_COUNT + 73, 1},
                                      {GF_ITEM_COUNT + 74, 1}})
        put_flag(image, flag, value);
    return image;
}

void write_save_seeds(SeedWriter& seeds)
{
    // A default slot, a late Inferno game with low HP and large gold, and an early easy game in
    // the second map.
    const SaveSlotDescription descriptions[] = {
        {},
        {.level = 30, .hp = 20.0f, .max_hp = 900.0f, .gold = 999999, .difficulty = 2, .inferno = true},
        {.level = 2,
         .difficulty = 0,
         .easy = true,
         .very_easy = true,
         .play_ticks = 123456,
         .scene_id = DEMO_SECOND_MAP_SCENE},
    };
    // n names the seeds game_0 to game_2, so each save_header seed has a save_load seed of the
    // same name built from the same image.
    int n = 0;
    for (const SaveSlotDescription& description : descriptions) {
        const Bytes image = save_play_state_image(description);
        const std::string name = "game_" + std::to_string(n++);
        seeds.Add("save_header", name, save_slot_bytes(image, {.location = "Eastern Ramp"}));
        // save_load gets the choice byte 0x06, then the bare play-state image with no slot header.
        seeds.Add("save_load", name, concat(Bytes{0x06}, image));
    }
    // One default image backs the header seeds below, which vary only the slot's texts, version or
    // length.
    const Bytes image = save_play_state_image({});
    seeds.Add("save_header", "plain", save_slot_bytes(image, {}, {0, 0}));
    // All three texts in long forms, the location 48 characters.
    seeds.Add("save_header", "full_texts",
              save_slot_bytes(image, {"12/31/2099", "23:59:59", std::string(48, 'L')}));
    seeds.Add("save_header", "other_version", save_slot_bytes(image, {}, {}, 2));
    // The play time and difficulty at their edges, for the slot list's row texts.
    const struct {
        const char* name;
        std::int32_t play_ticks, difficulty;
    } edges[] = {{"ticks_zero", 0, 0}, {"ticks_negative", -1, 0}, {"ticks_max", INT32_MAX, 4}};
    for (const auto& edge : edges)
        seeds.Add("save_header", edge.name,
                  save_slot_bytes(
                      save_play_state_image({.difficulty = edge.difficulty, .play_ticks = edge.play_ticks}),
                      {.location = std::string(48, 'P')}));
    // Only the first SAVE_SLOT_HEADER_SIZE bytes: a header with no body behind it.
    const Bytes slot = save_slot_bytes(image, {});
    seeds.Add("save_header", "header_only", Bytes(slot.begin(), slot.begin() + SAVE_SLOT_HEADER_SIZE));
    // Every scene seed uses choice 0x02 and is named by its number, including the literal scene 2.
    for (std::int32_t scene :
         {DEMO_TITLE_SCENE, 2, DEMO_LOGO_SCENE, DEMO_SECOND_MAP_SCENE, DEMO_FIRST_MAP_SCENE})
        seeds.Add("save_load", "scene_" + std::to_string(scene),
                  concat(Bytes{0x02}, save_play_state_image({.scene_id = scene})));
    // The equipped and edge-state games use choice 0x04, all but the second-map one, which uses
    // 0x08.
    seeds.Add("save_load", "equipped_first_map", concat(Bytes{0x04}, equipped_image(DEMO_FIRST_MAP_SCENE)));
    seeds.Add("save_load", "equipped_second_map", concat(Bytes{0x08}, equipped_image(DEMO_SECOND_MAP_SCENE)));
    seeds.Add("save_load", "timed_states", concat(Bytes{0x04}, timed_states_image()));
    seeds.Add("save_load", "hero_ranges_top", concat(Bytes{0x04}, hero_ranges_image(false)));
    seeds.Add("save_load", "hero_ranges_past", concat(Bytes{0x04}, hero_ranges_image(true)));
    // The only save_load seed whose body is whole slot bytes, after the choice 0x01, rather than a
    // bare image.
    seeds.Add("save_load", "stored", concat(Bytes{0x01}, save_slot_bytes(image, {.location = "Stored"})));
}

// ---- The store --------------------------------------------------------------------------------

Bytes store_files(const StoreValueList& stats, const StoreValueList& achievements, const Bytes& board)
{
    // Stats text, separator, achievement text, separator, then the board's binary bytes; with no
    // values and no board the two separators still remain.
    const std::string separator = "\n#####\n";
    return concat(
        text_bytes(store_values_text(stats) + separator + store_values_text(achievements) + separator),
        board);
}

void write_store_seeds(SeedWriter& seeds)
{
    // front() is taken, so store_seed_boards must yield at least one board; the copy gains the
    // descending flag and a row of user 77 with a 128-character name.
    const std::vector<StoreBoardImage> boards = store_seed_boards();
    StoreBoardImage descending = boards.front();
    descending.descending = true;
    descending.rows.push_back({store_other_user(77), 5, {}, std::string(128, 'n')});
    // Bedazzled Stat sits at INT32_MAX and Showoff Tracking below zero.
    const StoreValueList stats = {{"Overachiever Stat", 12},
                                  {"Showoff Stat", 3},
                                  {"Showoff Tracking", -7},
                                  {"Bedazzled Stat", 2147483647}};
    const StoreValueList achievements = {{"Showoff", 1}, {"Bedazzled", 0}, {"Overachiever", 1}};
    // All empty, values with a board, stats with the descending board, and achievements with an
    // empty board.
    seeds.Add("store", "empty", store_files({}, {}, {}));
    seeds.Add("store", "values_and_board",
              store_files(stats, achievements, store_board_bytes(boards.front())));
    seeds.Add("store", "descending", store_files(stats, {}, store_board_bytes(descending)));
    seeds.Add("store", "empty_board", store_files({}, achievements, store_board_bytes({})));
    // Names the browser must make safe: empty, a row's length, the store's longest, the font's
    // escape and bytes above 0x7F.
    StoreBoardImage names{boards.front().name, false, {}};
    const std::string odd_names[] = {"", std::string(31, 'a'), std::string(128, 'b'), "#>3#>1",
                                     "\x82\xA0\xE9t\xE9"};
    // Name i goes to user i + 1 with a score of (i + 1) * 1000: the empty name is user 1 at 1000,
    // the 128-byte one user 3 at 3000.
    for (std::uint32_t i = 0; i < std::size(odd_names); ++i)
        names.rows.push_back(
            {store_other_user(i + 1), static_cast<std::int32_t>(i + 1) * 1000, {0}, odd_names[i]});
    seeds.Add("store", "odd_names", store_files({}, {}, store_board_bytes(names)));
}

// ---- Movies -----------------------------------------------------------------------------------

// The choice byte of the movie target: built by the writer (bit 0), music (bit 1), a 16-bit
// back buffer (bit 2).
void write_movie_seeds(SeedWriter& seeds)
{
    struct Movie {
        const char* name;
        AviSpec spec;
        std::uint8_t choice;
    };
    // Choices by the bits above: 0 the file alone, 4 the 16-bit buffer, 2 music.
    const Movie movies[] = {
        {"rgb16", {.width = 16, .height = 8, .frames = 3, .video = AviVideo::Rgb16}, 0},
        {"rgb24_16bit_buffer", {.width = 9, .height = 7, .frames = 2, .video = AviVideo::Rgb24}, 4},
        {"rgb32_tone", {.width = 8, .height = 8, .frames = 4, .sound_rate = 8000}, 2},
        {"mjpeg_stereo",
         {.width = 32,
          .height = 16,
          .frames = 3,
          .video = AviVideo::Mjpeg,
          .sound_rate = 11025,
          .sound_channels = 2},
         2},
        {"cut_short", {.width = 16, .height = 16, .frames = 4, .truncate_to = 900}, 0},
    };
    // Each seed is the choice byte followed by the whole AVI file.
    for (const Movie& movie : movies)
        seeds.Add("movie", movie.name, concat(Bytes{movie.choice}, avi_build(movie.spec)));
    // Width, height, frames, rate, coding and sound, cut: the writer builds the movie.
    seeds.Add("movie", "built_rgb32", Bytes{1, 15, 11, 3, 14, 0x02, 0});
    seeds.Add("movie", "built_mjpeg_tone", Bytes{3, 31, 15, 2, 29, 0x07, 0});
    seeds.Add("movie", "built_rgb16_cut", Bytes{5, 7, 7, 5, 0, 0x10, 0x88});
}

// ---- The window transport ---------------------------------------------------------------------

// A request record as another process sends it: "KWIN", the kind, the window (the transport
// answers for the listening one), the message, the show command, wParam and lParam.
enum class IpcKind : std::uint32_t { query = 1, post = 2, send = 3, show = 4, activate = 5, text = 6 };
constexpr std::uint32_t k_transport_magic = 0x4B57494E;

// Records are 40 bytes: magic, kind, 8 zero window bytes, message, show command, wParam and
// lParam; the show command is written before the two parameters though it is the last argument.
Bytes request_bytes(IpcKind kind, std::uint32_t message = 0, std::uint64_t wparam = 0,
                    std::int64_t lparam = 0, std::int32_t show_command = 0)
{
    Bytes bytes;
    le_put_u32(bytes, k_transport_magic);
    le_put_u32(bytes, static_cast<std::uint32_t>(kind));
    le_put_zeros(bytes, 8);
    le_put_u32(bytes, message);
    le_put_i32(bytes, show_command);
    // Each 64-bit parameter goes as two little-endian halves, low first; an lparam of -1 becomes
    // eight FF bytes.
    for (std::uint64_t word : {wparam, static_cast<std::uint64_t>(lparam)}) {
        le_put_u32(bytes, static_cast<std::uint32_t>(word));
        le_put_u32(bytes, static_cast<std::uint32_t>(word >> 32));
    }
    return bytes;
}

void write_transport_seeds(SeedWriter& seeds)
{
    // The usual Windows message numbers (WM_NULL, WM_CLOSE, WM_COMMAND, WM_SYSCOMMAND, WM_USER)
    // and SC_MINIMIZE.
    constexpr std::uint32_t k_wm_null = 0, k_wm_close = 0x10, k_wm_command = 0x111, k_wm_syscommand = 0x112,
                            k_wm_user = 0x400, k_sc_minimize = 0xF020;
    seeds.Add("window_transport", "query", request_bytes(IpcKind::query));
    // Seeds of several requests are records laid end to end, 40 bytes each.
    seeds.Add("window_transport", "post_and_send",
              concat(request_bytes(IpcKind::post, k_wm_user + 1, 7, -1),
                     request_bytes(IpcKind::send, k_wm_user + 5, 0, 1)));
    // Show commands 0 and 9, the Windows SW_HIDE and SW_RESTORE, then an activate.
    seeds.Add(
        "window_transport", "show_hide_activate",
        concat(concat(request_bytes(IpcKind::show, 0, 0, 0, 0), request_bytes(IpcKind::show, 0, 0, 0, 9)),
               request_bytes(IpcKind::activate)));
    seeds.Add(
        "window_transport", "commands",
        concat(concat(request_bytes(IpcKind::send, k_wm_null), request_bytes(IpcKind::post, k_wm_command, 1)),
               request_bytes(IpcKind::send, k_wm_syscommand, k_sc_minimize)));
    seeds.Add("window_transport", "close_then_query",
              concat(request_bytes(IpcKind::post, k_wm_close), request_bytes(IpcKind::query)));
    // A text request with wParam 0, then one with wParam 1314.
    seeds.Add("window_transport", "text_of_window_and_control",
              concat(request_bytes(IpcKind::text), request_bytes(IpcKind::text, 0, 1314)));
    // The first 12 bytes of a query: the magic, the kind and half of the window field.
    const Bytes query = request_bytes(IpcKind::query);
    seeds.Add("window_transport", "cut_short", Bytes(query.begin(), query.begin() + 12));
}

} // namespace

// Each writer fills the folders of its own targets, so the order changes only the order in which
// the files are written.
void write_user_seeds(SeedWriter& seeds)
{
    write_save_seeds(seeds);
    write_store_seeds(seeds);
    write_movie_seeds(seeds);
    write_transport_seeds(seeds);
}
