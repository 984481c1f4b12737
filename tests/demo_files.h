// The demo's files as the tests mount them, made once for each build of a test program and read
// back by its other processes (lib/file_cache.h): drawing, packing and assembling them had cost
// more than most tests that mount them.
#pragma once

#include "lib/demo_game_data.h"
#include "lib/demo_sprites.h"
#include "lib/demo_writer.h"
#include "lib/file_cache.h"
#include "lib/scene_set_writer.h"
#include "lowlv/d3d/d3d_shader.h"
#include "platform/impl/gdi_font_seams.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The demo draws text with the platform's fonts: files made while a font seam is on are the
// test's own, neither read from the cache nor kept in it.
inline std::vector<ArchiveSource> cached_sources(const char* name,
                                                 const std::function<std::vector<ArchiveSource>()>& make)
{
    return seam_font_untouched() ? file_cache_sources(name, make) : make();
}

inline bool cached_folder(const std::string& name, const std::filesystem::path& folder,
                          const std::function<bool(const std::filesystem::path&)>& write)
{
    return seam_font_untouched() ? file_cache_folder(name, folder, write) : write(folder);
}

inline std::vector<ArchiveSource> cached_demo_game_files()
{
    return cached_sources("demo-game", demo_game_files);
}

inline std::vector<ArchiveSource> cached_demo_sprite_files()
{
    return cached_sources("demo-sprites", demo_sprite_files);
}

inline std::vector<ArchiveSource> cached_demo_sound_files()
{
    return cached_sources("demo-sounds", demo_sound_files);
}

// The engine's shaders, as demo_shader_files(shader_file_names()).
inline std::vector<ArchiveSource> cached_demo_shader_files()
{
    return cached_sources("demo-shaders", [] { return demo_shader_files(shader_file_names()); });
}

// The demo data folder with the engine's shaders, as demo_write_data writes it.
inline bool cached_demo_write_data(const std::filesystem::path& folder)
{
    return cached_folder("demo-data", folder,
                             [](const std::filesystem::path& to) { return demo_write_data(to, shader_file_names()); });
}

// The scene set's music folder and table, as scene_set_write_music writes them into the folder:
// encoding the pieces had outweighed the tests that play them. Kept by the music's rows.
inline bool cached_scene_set_write_music(const std::filesystem::path& folder, const SceneSet& set)
{
    std::string rows = scene_set_music_table(set);
    for (const SceneSetMusic& music : set.music)
        rows += std::to_string(music.tone) + "\n";
    char name[32];
    std::snprintf(name, sizeof name, "music-%016zx", std::hash<std::string>{}(rows));
    return cached_folder(name, folder,
                             [&](const std::filesystem::path& to) { return scene_set_write_music(to, set); });
}
