/*
 * Builds the per-subtype dispatch table g_goxx_kinds during constant initialization. Each subtype
 * index gets a GoXxKind that pairs an update function with a release function, and nullptr marks a
 * subtype with nothing to release. Several subtypes share a function, so changing one of these
 * functions changes every subtype that names it.
 */
#include "object/xx/xx_local.h"

// constinit forces the immediately invoked lambda to run at compile time, so the table is filled
// before any dynamic initializer can read it.
constinit const std::array<GoXxKind, GOXX_SUBTYPE_COUNT> g_goxx_kinds = [] {
    // Value-initialization leaves both pointers null in any slot not assigned below.
    std::array<GoXxKind, GOXX_SUBTYPE_COUNT> kinds{};
    kinds[GOXX_SPRITE_PARTICLE] = {goxx_update_sprite_particle, nullptr};
    kinds[GOXX_ITEM_DROP] = {goxx_update_item_drop, goxx_release_item_drop};
    kinds[GOXX_SEEKER_RIBBON] = {goxx_update_seeker_ribbon, goxx_release_seeker_ribbon};
    kinds[GOXX_STREAK_SPARK] = {goxx_update_streak_spark, nullptr};
    kinds[GOXX_GROUND_DECAL] = {goxx_update_ground_decal, goxx_release_ground_decal};
    kinds[GOXX_LENS_FLARE] = {goxx_update_lens_flare, nullptr};
    kinds[GOXX_ANIM_SPRITE] = {goxx_update_anim_sprite, goxx_release_anim_sprite};
    // Node sprites have their own update but release through the animated-sprite routine, so that
    // routine must handle both kinds' state.
    kinds[GOXX_NODE_SPRITE] = {goxx_update_node_sprite, goxx_release_anim_sprite};
    kinds[GOXX_PICTURE] = {goxx_update_picture, goxx_release_picture};
    kinds[GOXX_GLOW_SPRITE] = {goxx_update_glow_sprite, nullptr};
    kinds[GOXX_SCRIPT_ATTACK_WAVE] = {goxx_update_script_attack_wave, nullptr};
    kinds[GOXX_SCRIPT_ATTACK_RIBBONS] = {goxx_update_script_attack_ribbons,
                                         goxx_release_script_attack_ribbons};
    kinds[GOXX_SCRIPT_ATTACK_ATTACHED] = {goxx_update_script_attack_attached, nullptr};
    kinds[GOXX_RIBBON_SEGMENT] = {goxx_update_ribbon_segment, goxx_release_ribbon_segment};
    kinds[GOXX_PICTURE_OVERLAY] = {goxx_update_picture_overlay, goxx_release_picture_overlay};
    kinds[GOXX_EMITTER] = {goxx_update_emitter, nullptr};
    kinds[GOXX_HIT_CHAIN] = {goxx_update_hit_chain, goxx_release_hit_chain};
    kinds[GOXX_SHOT] = {goxx_update_shot, goxx_release_shot};
    kinds[GOXX_SAVE_POINT] = {goxx_update_save_point, nullptr};
    // Burst particles reuse the sprite-particle update.
    kinds[GOXX_BURST_PARTICLE] = {goxx_update_sprite_particle, nullptr};
    kinds[GOXX_POINT_LIGHT] = {goxx_update_point_light, nullptr};
    kinds[GOXX_NODE_TRAIL] = {goxx_update_node_trail, nullptr};
    kinds[GOXX_MOVER] = {goxx_update_mover, nullptr};
    kinds[GOXX_RIPPLE_FIELD] = {goxx_update_ripple_field, nullptr};
    kinds[GOXX_RIPPLE_LINE] = {goxx_update_ripple_line, nullptr};
    kinds[GOXX_FLOOR_SHADOW] = {goxx_update_floor_shadow, goxx_release_floor_shadow};
    kinds[GOXX_MIRROR_FLOOR] = {goxx_update_mirror_floor, goxx_release_mirror_floor};
    kinds[GOXX_FALLING_BLOB] = {goxx_update_falling_blob, nullptr};
    kinds[GOXX_ACTOR_LIGHT] = {goxx_update_actor_light, nullptr};
    kinds[GOXX_EVENT_TASK] = {goxx_update_event_task, nullptr};
    kinds[GOXX_SCRIPT_EFFECT] = {goxx_update_script_effect28, nullptr};
    kinds[GOXX_SCRIPT_FOG] = {goxx_update_script_effect29, nullptr};
    kinds[GOXX_SCRIPT_CLOUD] = {goxx_update_script_effect30, nullptr};
    // Flakes and motes (next row) share one update routine.
    kinds[GOXX_SCRIPT_FLAKES] = {goxx_update_script_flecks, nullptr};
    kinds[GOXX_SCRIPT_MOTES] = {goxx_update_script_flecks, nullptr};
    kinds[GOXX_MESH_GHOST] = {goxx_update_mesh_ghost, nullptr};
    kinds[GOXX_AIR_TRAIL] = {goxx_update_air_trail, nullptr};
    kinds[GOXX_ICE_FLOOR] = {goxx_update_ice_floor, nullptr};
    return kinds;
}();
