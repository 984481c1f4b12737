// The message window of the event scripts: a band across the bottom of the screen showing one page
// of dialogue, the speaker's name on its first line, an optional face at the left, a typewriter
// reveal with its tick sound, a pulsing page cursor while the script waits, and a fade in and out.
// The script's message command sets the pages, its window wait ends each one, its release lets the
// window fade out and die. One at most exists.
#pragma once

#include "gfx/ani_dat.h"
#include "object/go_base.h"
#include "platform/d3d8.h"
#include "scenegraph/renderer_queue.h"
#include "scenegraph/text_glyph.h"

#include <cstddef>
#include <cstdint>

constexpr std::size_t WND_PAGE_SIZE = 640;
constexpr std::int32_t WND_FACE_ARCHIVE_FIRST = 154; // face set n is image archive 154 + n

class GoWndText : public GoBase {
public:
    GoWndText() : GoBase(go_next_object_id(GO_CLASS_WNDTEXT), GO_CLASS_WNDTEXT) {}

    // The 512 x 112 text surface in the game font; fatal when it cannot be made.
    void CreateSurface();
    // Starts a page of the text under the speaker's name (none: an empty name line). The caller
    // sets the face first. ERR_BROKEN_DATA, the page left empty, when the text holds a byte that
    // is no character of the game's encoding.
    HRESULT SetText(const char* text, const char* name);
    void Update() override;
    // The row-13 callback; `user` is the window.
    static void Draw(RenderQueueItem* item, void* user);

    TextSurface surface;
    AniFrameTexture face_texture{};   // made on the first face drawn, kept for the window's life
    float alpha = 0.0f;               // 1.0 while fully shown
    float text_alpha = 0.0f;          // fades once the page is done, until the script goes on
    std::int32_t reveal_position = 0; // 16.16 counted characters shown
    std::int32_t reveal_end = 0;      // 16.16 counted characters of the page
    std::int32_t face_set = -1;       // -1: no face
    std::int32_t face_index = -1;     // the animation key of the face in its archive
    std::int32_t loaded_face_set = -1;
    std::int32_t loaded_face_index = -1;
    std::int32_t wait_ticks = 0; // whole ticks at the page's end while the script waits
    std::int32_t tick_sound_count = 0;
    std::uint8_t show_request = 0; // the script waits for this page
    std::uint8_t fast_reveal = 0;
    std::uint8_t close_request = 0; // the script let the window go
    std::uint8_t done = 0;          // the player finished the page (or the script released it)
    std::uint8_t decide_armed = 0;  // decide and click were seen released since the page began
    std::uint8_t layout_pending = 0;
    std::uint8_t hidden = 0;
    char page[WND_PAGE_SIZE] = {}; // the name line and the message, escapes expanded

protected:
    // Releases the text surface and the face.
    ~GoWndText() override;

private:
    // False when the update ends there.
    bool StepPage();
    bool StepHiding();
    void StepReveal();
    void StepPageEnd();
    void Publish();
    void DrawFrame(D3DCOLOR color) const;
    void DrawFace(D3DCOLOR color);
    void DrawText();
};

// Expands the message escapes of the text in its buffer of `size` bytes, left to right: "\r",
// "\n", "\t", the hero's names ("\a", "\c", "\x0"-"\x4" or "\f0"-"\f4"), and "\" before any other
// character gives that character. What does not fit is cut at a character boundary; trailing line
// breaks and blanks go. ERR_BROKEN_DATA, the text cut before it, at a byte that is no character.
HRESULT wnd_expand_text_escapes(char* text, std::size_t size);
// The pulsing 23 x 21 page cursor at (x, y) of the 640 x 480 screen, fading in over its first
// ticks; during the frame's drawing.
void wnd_draw_page_cursor(D3DCOLOR color, std::int32_t ticks, float x, float y);
