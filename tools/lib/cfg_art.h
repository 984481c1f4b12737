// The settings program's art: the character in each outfit, her blink frames, the speech balloon
// and the window regions cut from their alpha. A stylised figure of simple shapes with smooth
// edges; the head, hair and face are the same in every outfit, so the blink frames fit them all.
#pragma once

#include <cstdint>
#include <vector>

constexpr int CFG_ART_OUTFITS = 7;
constexpr int CFG_ART_SKIN_WIDTH = 390;
constexpr int CFG_ART_SKIN_HEIGHT = 600;
// Where the blink frames lie on every outfit, and their size.
constexpr int CFG_ART_BLINK_X = 122;
constexpr int CFG_ART_BLINK_Y = 90;
constexpr int CFG_ART_BLINK_WIDTH = 82;
constexpr int CFG_ART_BLINK_HEIGHT = 42;
constexpr int CFG_ART_BLINK_FRAMES = 3; // eyes open, half closed, closed
constexpr int CFG_ART_BALLOON_WIDTH = 320;
constexpr int CFG_ART_BALLOON_HEIGHT = 96;

// Pixels 0xAARRGGBB, rows top to bottom.
struct ArtImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

ArtImage cfg_art_outfit(int outfit);
ArtImage cfg_art_blink_frame(int frame);
// The balloon for the left of the character: its tail points right, toward her.
ArtImage cfg_art_balloon();
ArtImage cfg_art_mirrored(const ArtImage& image);

// A raw region block (the 32-byte rectangle header, then left, top, right, bottom of each
// rectangle) of the pixels of alpha 128 or more: each row's runs, a run repeated on the rows
// below it merged into one rectangle.
std::vector<std::uint8_t> cfg_art_region(const ArtImage& image);

// One resource of the program: its type ("PNG" or "REGION"), number and bytes.
struct ArtResource {
    const char* type;
    std::uint16_t id;
    std::vector<std::uint8_t> bytes;
};
// Every outfit with its region, the blink frames, the balloon and its two regions.
std::vector<ArtResource> cfg_art_resources();
