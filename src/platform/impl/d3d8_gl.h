// The OpenGL backend of the Direct3D 8 stand-in: a context of the device's own on the game
// window, resources mirrored as GL objects, the fixed-function pipeline as generated programs.
#pragma once

#include "platform/impl/d3d8_gl_commands.h"
#include "platform/impl/d3d8_state.h"

#include <cstddef>
#include <memory>
#include <optional>

// The backend for this device, or null (the device then works on state alone) when its window
// is not an OpenGL window of the window layer or no suitable context can be made.
std::unique_ptr<D3D8Backend> d3d8_gl_backend(IDirect3DDevice8& device);

// The OpenGL primitive mode (a GLenum) that draws of this type use.
unsigned d3d8_gl_primitive(D3DPRIMITIVETYPE type);

// Test seam: the window's pixel at (x, y), rows counted from the bottom (where any surface
// starts, whatever size the window takes), as the last present shows it (0xAARRGGBB, drawn
// again without a swap); nullopt when the device has no OpenGL backend.
std::optional<DWORD> d3d8_gl_seam_window_pixel(IDirect3DDevice8& device, int x, int y);

// Test seam: where a vertex or index buffer's contents lie now, for a benchmark that replays the
// device's draws on the same buffers: the OpenGL buffer's name and the byte offset of the
// resource's first byte in it; nullopt when the resource has no OpenGL buffer.
struct D3D8GlBufferPlace {
    unsigned name;
    std::size_t offset;
};
std::optional<D3D8GlBufferPlace> d3d8_gl_seam_buffer(const IDirect3DResource8& resource);

// Benchmark seam: the OpenGL program a draw in this state was made with; nullopt when the device
// has no OpenGL backend or has made no such program yet.
std::optional<unsigned> d3d8_gl_seam_program(IDirect3DDevice8& device, const D3DDeviceState& state);

// Benchmark seam: sends recorded calls (a copy kept of a submission) again in the device's
// context; the backend then forgets what it believed the context held. False when the device has
// no OpenGL backend.
bool d3d8_gl_seam_send(IDirect3DDevice8& device, const GlCommands& commands);

// Benchmark seam: while on, every pass the device's backend records is emptied unsent, so a frame
// costs only our side's work; turned off, the backend forgets what it believed the context held.
// False when the device has no OpenGL backend.
bool d3d8_gl_seam_drop_passes(IDirect3DDevice8& device, bool on);
