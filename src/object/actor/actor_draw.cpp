// The actor's drawing on drawn frames.
#include "object/actor/go_actor.h"

#include "game/g_pointer.h"
#include "lowlv/d3d/renderer_frame.h"
#include "scenegraph/renderer.h"

#include <cmath>

namespace {

// The mouse pointer turns toward the player's place on the 640x480 screen. A place that has none
// (the player on the eye's plane) leaves the last one.
void write_pointer_anchor(const GoActor& player)
{
    const D3DXVECTOR3 drawn(player.world._41,
                            player.world._42 - player.foot_offset + player.draw_height_offset,
                            player.world._43);
    D3DXVECTOR3 pixel;
    D3DXVec3TransformCoord(&pixel, &drawn, &g_camera_state.screen);
    if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y)) return;
    if (g_screen_scale.stretched) {
        pixel.x *= g_screen_scale.inv_sx;
        pixel.y *= g_screen_scale.inv_sy;
    }
    g_mouse_pointer.anchor_x = pixel.x;
    g_mouse_pointer.anchor_y = pixel.y;
}

} // namespace

void actor_draw(const GoActor& actor)
{
    if (g_player == &actor) write_pointer_anchor(actor);
}
