// The demo's window pictures: the title picture, the dialog skin, the menus' cursor bar and the
// game-over picture, each in the format the game asks for it, with the three bitmap fonts and
// the emotion icons, the message window's skin, the lens flare's strip and the event's picture;
// the water ripples' image; and the companions' HP bar.
#pragma once

#include "lib/archive_writer.h"

#include <cstdint>
#include <vector>

// The title picture fills 640 x 480 of its 1024 x 512 texture, as the title draws it.
inline constexpr unsigned DEMO_TITLE_PICTURE_WIDTH = 640;
inline constexpr unsigned DEMO_TITLE_PICTURE_HEIGHT = 480;

// The picture the first map's event shows, by the name scripts use.
inline constexpr const char* DEMO_PICTURE_NAME = "road";
inline constexpr const char* DEMO_PICTURE_FILE = "road.dds";
inline constexpr unsigned DEMO_PICTURE_WIDTH = 128;
inline constexpr unsigned DEMO_PICTURE_HEIGHT = 96;

// "data\image\title_000.dds", "dialog0.dds", "menucursor.dds", "gameover.dds", "f_mini.dds",
// "f_middle.dds", "f_geo20.dds", "emotion.dds", "facewin0.dds", "lensflare.dds" and "road.dds".
std::vector<ArchiveSource> demo_window_images();

// The data browser's gallery, "data\image\v_000.dds" to "v_011.dds" (256 x 256 A1R5G5B5): each a
// landscape of its own under a sky of its own hue, with its number in the demo face.
inline constexpr int DEMO_GALLERY_PICTURES = 12;
std::vector<ArchiveSource> demo_gallery_images();

// "data\image\ripple.dds": a ring in its top half, a wake's V in its bottom half.
ArchiveSource demo_ripple_image();

// "data\image\s_bar.dds": the companions' HP bar, its top rows in the ink.
inline constexpr unsigned DEMO_GAUGE_BAR_WIDTH = 40;
inline constexpr unsigned DEMO_GAUGE_BAR_HEIGHT = 4;
inline constexpr std::uint32_t DEMO_GAUGE_BAR_INK = 0xFF40E060;
ArchiveSource demo_gauge_bar_image();

// The footprints the actors leave, "data\image\foot_0l.dds", "foot_0r.dds", "foot_1l.dds" and
// "foot_1r.dds": white soles on clear ground, which the prints' colours tint.
inline constexpr const char* DEMO_FOOTPRINT_IMAGES[] = {"foot_0l.dds", "foot_0r.dds", "foot_1l.dds",
                                                        "foot_1r.dds"};
std::vector<ArchiveSource> demo_footprint_images();

// The decal and burst images of the game's table: "data\image\ti_01.dds", "ti_02.dds" and
// "ti_03.dds", soft dark-red blots of three shapes for the blood pools and bounce spots, and
// "ptl.dds", the defeat burst's soft round puff, "rain.dds", a thin falling streak,
// "lightning.dds", the ribbons' jagged bright band, and "fog_smoke.dds", a soft grey wisp, each in
// the format the table loads it with.
inline constexpr const char* DEMO_POOL_IMAGES[] = {"ti_01.dds", "ti_02.dds", "ti_03.dds"};
inline constexpr const char* DEMO_BURST_IMAGE = "ptl.dds";
inline constexpr const char* DEMO_RAIN_IMAGE = "rain.dds";
inline constexpr const char* DEMO_RIBBON_IMAGE = "lightning.dds";
inline constexpr const char* DEMO_SMOKE_IMAGE = "fog_smoke.dds";
std::vector<ArchiveSource> demo_decal_images();

// GoBoss7's flame frames, "data\image\flame\flame000.dds" to "flame015.dds" (64 x 64 A4R4G4B4): a
// flame growing over the first half of the frames and fading over the second.
inline constexpr int DEMO_FLAME_FRAMES = 16;
std::vector<ArchiveSource> demo_flame_images();
