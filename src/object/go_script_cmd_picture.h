// Event-script commands of pictures and sprites: showing, moving, tinting and closing pictures by
// name, the full-screen picture, binding a picture as a texture, glow sprites, lens flares and
// sprites riding on a map mesh's node over an actor.
#pragma once

#include "object/go_script.h"
#include "platform/d3d8.h"

#include <span>

// The event pictures "v200" to "v207" that scripts bind as textures, each loaded once.
constexpr int SCRIPT_PICTURE_SLOTS = 8;
extern IDirect3DTexture8* g_script_pictures[SCRIPT_PICTURE_SLOTS];

// Gives back the kept pictures and the last other picture bound; at game shutdown.
void script_release_pictures();
// Gives back the eight kept pictures only; the title does when it opens.
void script_release_picture_slots();

std::span<const ScriptCommandRow> script_cmd_picture_commands();
