// What the game and the settings program share across the process boundary: the settings
// program's window class and messages, and the screenshot's shared memory.
#pragma once

#include "platform/win_types.h"

#include <cstddef>
#include <cstdint>

// The settings program's window class; the game looks it up to hand over texts and screenshots.
constexpr const char* CFG_WINDOW_CLASS = "ClassKroConfig";
// wParam: a global atom holding a text for the balloon; lParam: its length (the game adds the
// terminator). The sender deletes the atom once the message returns.
constexpr UINT CFG_MSG_TEXT = 0x0400 + 1;
// Sent synchronously once the shared memory SCREENSHOT_SHARE_NAME holds a screenshot.
constexpr UINT CFG_MSG_SCREENSHOT = 0x0400 + 2;

// The screenshot's hand-over: the shared memory SCREENSHOT_SHARE_NAME starts with this header,
// and the pixels follow it, rows top to bottom, bytes B, G, R, X. A wire format between the two
// programs.
struct ScreenshotShareHeader {
    std::uint32_t done;  // 0 while the job waits; the settings program sets 1 once the file is written
    std::uint32_t pitch; // width x 4
    std::uint32_t width; // of the game window's client area
    std::uint32_t height;
    char file_name[80]; // "screenshot\imgNN.png", zero-terminated
};
static_assert(sizeof(ScreenshotShareHeader) == 96);
static_assert(offsetof(ScreenshotShareHeader, done) == 0);
static_assert(offsetof(ScreenshotShareHeader, pitch) == 4);
static_assert(offsetof(ScreenshotShareHeader, width) == 8);
static_assert(offsetof(ScreenshotShareHeader, height) == 12);
static_assert(offsetof(ScreenshotShareHeader, file_name) == 16);

constexpr const char* SCREENSHOT_SHARE_NAME = "kro_win_share";
