/*
 * Collects the command tables that the listed modules each expose as a span of rows, and installs
 * them all in one call so that scripts can reach those modules' commands by number.
 */
#include "game/g_achievements.h"
#include "game/g_fade.h"
#include "game/g_region.h"
#include "game/g_scene.h"
#include "game/g_scene_map.h"
#include "object/go_script.h"
#include "object/go_script_cmd_actor.h"
#include "object/go_script_cmd_effect.h"
#include "object/go_script_cmd_flow.h"
#include "object/go_script_cmd_map.h"
#include "object/go_script_cmd_object.h"
#include "object/go_script_cmd_picture.h"
#include "object/go_script_cmd_player.h"
#include "object/go_script_cmd_screen.h"
#include "object/go_script_cmd_window.h"
#include "object/go_skybox.h"

void script_install_commands()
{
    // One span per module, sixteen in all; a module's commands are installed only when its span is
    // listed here.
    const std::span<const ScriptCommandRow> modules[] = {
        script_flow_commands(),        fade_script_commands(),       region_camera_script_commands(),
        scene_script_commands(),       scene_map_script_commands(),  skybox_script_commands(),
        achv_script_commands(),        script_cmd_flow_commands(),   script_cmd_screen_commands(),
        script_cmd_map_commands(),     script_cmd_player_commands(), script_cmd_window_commands(),
        script_cmd_picture_commands(), script_cmd_object_commands(), script_cmd_actor_commands(),
        script_cmd_effect_commands()};
    script_install_command_rows(modules);
}
