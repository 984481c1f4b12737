// The animation-script functions that act on the owning actor: its colour, motion and attack,
// and the objects, sounds and drops it makes.
#include "gfx/ani_ops.h"

#include "core/maths.h"
#include "game/g_game_flags.h"
#include "game/g_play_state.h"
#include "game/g_scn_data.h"
#include "game/g_sound.h"
#include "gfx/go_effect.h"
#include "gfx/go_locus_sword.h"
#include "lowlv/audio/audio_params.h"
#include "lowlv/d3d/renderer_frame.h"
#include "object/actor/go_actor.h"
#include "object/obj_pools.h"
#include "object/xx/go_xx.h"
#include "platform/dsound.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// The blood colour of an enemy row is OR-ed with k_opaque to force a full alpha byte; a cast with
// no enemy row gets k_default_blood instead.
constexpr std::uint32_t k_opaque = 0xFF000000;
constexpr std::uint32_t k_default_blood = 0xFF550A00;
// Casts 54 and 55 drop nothing unless the player wears the ring of accessory bit 0x8000.
constexpr std::int32_t k_ring_drop_casts[] = {54, 55};
// drops_withheld tests this bit against the equip bonus's accessory bits.
constexpr std::uint32_t k_ring_drop_bit = 0x8000;
// Index of the first item word that drop_list collects; the drop ops pass words 0 to 3 to the drop
// call separately.
constexpr std::size_t k_drop_list_first = 7;

// Boost only accrues while this powerup bit is set; each amount is scaled by 0.8 and the gauge is
// clamped at 30000, so a gauge of 29990 plus a word of 50 gives min(30030, 30000) = 30000.
constexpr std::uint32_t k_boost_powerup = 0x20;
constexpr float k_boost_scale = 0.8f;
constexpr float k_boost_max = 30000.0f;

// Values of FUNCID_SPAWN_XX's first word; ani_op_spawn_xx accepts only the range 1 to 3.
constexpr std::int32_t k_spawn_wave = 1;
constexpr std::int32_t k_spawn_ribbons = 2;
constexpr std::int32_t k_spawn_attached = 3;
constexpr float k_ribbon_lead = 1.5f; // the ground sweep starts this far ahead
// Stored unchanged in the ribbon params' unread_3 field on every ribbon spawn.
constexpr float k_ribbon_word_3 = 0.45f;

// A shot with motion 27 always flies along the owner's attack facing; a shot with effect 11 gets
// extra random acceleration above difficulty 0.
constexpr std::int32_t k_shot_along_attack_facing = 27;
constexpr std::int32_t k_shot_jittered_effect = 11;
constexpr float k_shot_jitter = 0.03f;

constexpr float k_quarter_turn = 1.5707964f;

// Reads three float words in a row, so first 3 gives words 3, 4 and 5.
Vec3 arg_colour(const AniCall& call, std::size_t first)
{
    return {call.arg_float(first), call.arg_float(first + 1), call.arg_float(first + 2)};
}

// A point at a distance and height from the owner along a heading.
D3DXVECTOR3 beside(const GoActor& owner, float heading, float distance, float height)
{
    // Heading 0 points along +x, because the cosine goes to x and the sine to z; height is added
    // to y. For example, heading 0 and distance 2 give the owner's position plus (2, height, 0).
    return actor_position(owner) +
           D3DXVECTOR3(std::cos(heading) * distance, height, std::sin(heading) * distance);
}

bool player_side(std::int32_t cast)
{
    // The ally range is inclusive at both ends.
    return cast == ACTOR_CAST_HERO || (cast >= ACTOR_CAST_ALLY_FIRST && cast <= ACTOR_CAST_ALLY_LAST);
}

std::int32_t attack_side(const GoActor& owner)
{
    return player_side(owner.cast) ? COMBAT_SIDE_PLAYER : COMBAT_SIDE_ENEMY;
}

// The hero's attacks take the colour of the player's magic action (none without a player); nobody
// else's have an element.
std::uint8_t attack_element(const GoActor& owner)
{
    // The player's action index is narrowed to a byte.
    if (owner.cast != ACTOR_CAST_HERO) return ATTACK_ELEMENT_NONE;
    return static_cast<std::uint8_t>(player_attack_action_index());
}

// A cast outside the enemy table bleeds the default red.
std::uint32_t debris_colour(std::int32_t cast)
{
    // A row whose blood colour is 0 keeps 0 with no alpha added; any other colour gets a full
    // alpha, so 0x00336699 becomes 0xFF336699.
    const EnemyInfo* row = actor_enemy_row(cast);
    if (!row) return k_default_blood;
    const std::uint32_t colour = row->blood_colour;
    return colour == 0 ? 0 : colour | k_opaque;
}

bool drops_withheld(std::int32_t cast)
{
    // Only casts 54 and 55 can ever be withheld, and only while the ring bit is clear.
    const bool ring_cast = std::ranges::find(k_ring_drop_casts, cast) != std::end(k_ring_drop_casts);
    return ring_cast && !(g_play_state.equip_bonus.accessory_bits & k_ring_drop_bit);
}

// The item list runs from the eighth word to the last.
std::vector<std::int32_t> drop_list(const AniCall& call)
{
    // The list is empty when the call has seven words or fewer.
    std::vector<std::int32_t> list;
    for (std::size_t i = k_drop_list_first; i < call.args.size(); ++i)
        list.push_back(call.arg(i));
    return list;
}

void spawn_wave(GoXx& object, GoActor& owner, const AniCall& call, std::uint32_t attack_id)
{
    // Word 6 gives the speed, word 1 the effect time, word 3 the size, and words 4, 5 and 7 the
    // puff count, effect and period. The heading is the owner's facing, and the attack id becomes
    // the puff value.
    WaveParams wave{};
    wave.position = actor_position(owner);
    wave.speed = call.arg_float(6);
    wave.heading = owner.facing;
    wave.effect_time = call.arg_float(1);
    wave.unread_6 = call.arg_float(2);
    wave.size = call.arg_float(3);
    wave.source = ObjHandle<GoActor>(&owner);
    wave.puff_value = static_cast<std::int32_t>(attack_id);
    wave.puff_count = static_cast<std::uint32_t>(call.arg(4));
    wave.puff_effect_id = call.arg(5);
    wave.puff_period = static_cast<std::uint32_t>(call.arg(7));
    goxx_init_script_attack_wave(object, wave);
}

void spawn_ribbons(GoXx& object, GoActor& owner, const AniCall& call, std::uint32_t attack_id)
{
    const float heading = owner.facing;
    // A non-zero word 4 picks ground mode, which starts the ribbons k_ribbon_lead ahead along the
    // facing; otherwise they start at the owner's position.
    const bool ground = call.arg(4) != 0;
    RibbonAttackParams ribbons{};
    ribbons.position = beside(owner, heading, ground ? k_ribbon_lead : 0.0f, 0.0f);
    ribbons.unread_3 = k_ribbon_word_3;
    ribbons.heading = heading;
    ribbons.attack_bonus = call.arg_float(1);
    ribbons.unread_6 = call.arg_float(2);
    ribbons.source = ObjHandle<GoBase>(&owner);
    ribbons.attack_id = attack_id;
    ribbons.ribbon_count = call.arg(3);
    ribbons.ground = call.arg(4);
    ribbons.start_delay = static_cast<std::uint32_t>(call.arg(5));
    // Only when the init reports success does the owner turn toward the object's waypoint.
    if (goxx_init_script_attack_ribbons(object, ribbons)) owner.facing = actor_heading_to_waypoint(object);
}

} // namespace

AniEffectRequest ani_effect_request(const AniCall& call, const GoActor& owner)
{
    constexpr std::int32_t k_placed = 0;
    const float distance = call.arg_float(1);
    // MATH_DEGREE turns the script's degrees into radians.
    const float angle = call.arg_float(2) * MATH_DEGREE;
    const float height = call.arg_float(3);
    const float scale = call.arg_float(4);
    AniEffectRequest request{};
    request.effect_id = call.arg(0);
    request.scale = {scale, scale, scale};
    request.in_water = owner.submerged;
    request.side = attack_side(owner);
    request.status = &owner.status;
    request.power_a = call.arg_float(8);
    request.power_b = call.arg_float(9);
    request.strength = static_cast<std::uint8_t>(call.arg(6));
    request.ailments = static_cast<std::uint8_t>(call.arg(7));
    request.element = attack_element(owner);
    request.attach_mode = call.arg(5);
    // Placed mode adds the angle to the attack facing. With an attack facing of 0 and an angle of
    // 0, the effect sits straight along +x and its y rotation is minus a quarter turn.
    if (request.attach_mode == k_placed) {
        request.position = beside(owner, angle + owner.attack_facing, distance, height);
        request.rotation = {0.0f, angle - (owner.attack_facing + k_quarter_turn), 0.0f};
    } else {
        // The offset is taken in the owner's world matrix, with the distance on negative z.
        request.attach_offset = {0.0f, height, -distance};
        request.attach_rotation = {0.0f, angle, 0.0f};
    }
    return request;
}

AniSwordTrailRequest ani_sword_trail_request(const AniCall& call)
{
    AniSwordTrailRequest request{};
    request.value = call.arg(0);
    request.reaction_id = static_cast<std::uint32_t>(call.arg(1));
    // Each word is read as unsigned and then converted, so a word of 0xFFFFFFFF becomes about
    // 4.29e9 rather than -1.
    request.reaction_values[0] = static_cast<float>(static_cast<std::uint32_t>(call.arg(2)));
    request.reaction_values[1] = static_cast<float>(static_cast<std::uint32_t>(call.arg(3)));
    request.attack_from = call.arg(4);
    request.attack_to = call.arg(5);
    request.attack_values[0] = call.arg_float(6);
    request.attack_values[1] = call.arg_float(7);
    request.strength = call.arg(8);
    request.lifetime = call.arg(9);
    return request;
}

void ani_op_color_b(AniCall& call)
{
    if (call.owner == nullptr) return;
    // Words 0 to 2 give the first colour, words 3 to 5 the second, word 6 a float and word 7 an
    // integer.
    actor_set_color_blend_b(*call.owner, arg_colour(call, 0), arg_colour(call, 3), call.arg_float(6),
                            call.arg(7));
}

void ani_op_color_a(AniCall& call)
{
    if (call.owner == nullptr) return;
    actor_set_color_blend_a(*call.owner, arg_colour(call, 0), arg_colour(call, 3), call.arg_float(6),
                            call.arg(7));
}

void ani_jump_take_off(GoActor& owner, AniScript& script, float asked)
{
    // Clearing on_ground below means a second call made before the owner lands returns here.
    if (!owner.on_ground) return;
    // Only an exact 0 selects the owner's own jump speed.
    const float speed = asked == 0.0f ? owner.jump_speed : asked;
    owner.vertical_speed = speed;
    owner.jump_start_speed = speed;
    // _42 is the y translation of the world matrix, so the owner is raised by the speed at once.
    owner.world._42 += speed;
    owner.on_ground = 0;
    script.switches[ANI_SWITCH_JUMPED] = 1;
}

void ani_op_jump(AniCall& call)
{
    if (call.owner != nullptr) ani_jump_take_off(*call.owner, call.script, call.arg_float(0));
}

void ani_op_push(AniCall& call)
{
    GoActor* owner = call.owner;
    if (owner == nullptr) return;
    const float speed = call.arg_float(0);
    // Only x and z are set, from the facing; the y component of push_velocity keeps its value.
    owner->push_velocity.x = std::cos(owner->facing) * speed;
    owner->push_velocity.z = std::sin(owner->facing) * speed;
}

// An unknown kind makes nothing, so it takes no slot of the pool and no attack id.
void ani_op_spawn_xx(AniCall& call)
{
    GoActor* owner = call.owner;
    const std::int32_t kind = call.arg(0);
    // This check runs before the pool is touched, so a bad kind or a null owner takes no slot.
    if (owner == nullptr || kind < k_spawn_wave || kind > k_spawn_attached) return;
    GoXx* object = obj_create<GoXx>(g_pool_xx);
    // With the pool full, nothing is made and no attack id is used.
    if (object == nullptr) return;
    const std::uint32_t attack_id = go_next_object_id(GO_CLASS_ACTOR);
    // Kind 3 only attaches the object to the owner and never uses the attack id it took.
    if (kind == k_spawn_wave) spawn_wave(*object, *owner, call, attack_id);
    if (kind == k_spawn_ribbons) spawn_ribbons(*object, *owner, call, attack_id);
    if (kind == k_spawn_attached) goxx_init_script_attack_attached(*object, {ObjHandle<GoActor>(owner)});
}

void ani_op_land_event(AniCall& call)
{
    // Off the ground the call does nothing; the bit is only ever added here, never cleared.
    if (call.owner != nullptr && call.owner->on_ground) call.owner->event_bits |= ACTOR_EVENT_LANDED;
}

void ani_op_reg_on_ground(AniCall& call)
{
    // Copies on_ground into reg, where later conditional words read it.
    if (call.owner != nullptr) call.script.reg = call.owner->on_ground;
}

void ani_op_boost_add(AniCall& call)
{
    PlayState& ps = g_play_state;
    // The gauge lives in the global play state, but the call still needs an owner.
    if (call.owner == nullptr || !(ps.powerup_bits & k_boost_powerup)) return;
    ps.boost_gauge = std::min(ps.boost_gauge + call.arg_float(0) * k_boost_scale, k_boost_max);
}

void ani_op_set_attack(AniCall& call)
{
    GoActor* owner = call.owner;
    if (owner == nullptr) return;
    // combat_init_attack takes words 6, 7, 11, 12 and 1, the owner's attack id, words 9 and 10 as
    // bytes, and the element. The orbit, shape and end-on-hit words are written after it returns.
    combat_init_attack(*owner, call.arg(6), attack_side(*owner), call.arg(7), call.arg_float(11),
                       call.arg_float(12), call.arg_float(1), owner->attack_id,
                       static_cast<std::uint8_t>(call.arg(9)), static_cast<std::uint8_t>(call.arg(10)),
                       attack_element(*owner));
    AttackDesc& attack = owner->attack;
    attack.orbit_height = call.arg_float(4);
    // Word 2 is the radius, word 3 the angle in degrees and word 4 the height.
    attack.orbit_radius = call.arg_float(2);
    attack.orbit_angle = call.arg_float(3) * MATH_DEGREE;
    attack.shape.cylinder = call.arg(0);
    attack.shape.half_height = call.arg_float(5);
    // The end-on-hit flag is only ever added here; a word of 0 leaves any earlier flag set.
    if (call.arg(8) != 0) attack.flags |= ATTACK_ENDS_ON_HIT;
}

void ani_op_sword_trail(AniCall& call)
{
    if (call.owner == nullptr) return;
    actor_spawn_sword_trail(ani_sword_trail_request(call), *call.owner);
}

// An attached effect starts at the origin and then rides on the owner's matrix.
void ani_op_effect(AniCall& call)
{
    GoActor* owner = call.owner;
    if (owner == nullptr) return;
    const AniEffectRequest r = ani_effect_request(call, *owner);
    GoEffect* effect = eft_spawn(r.effect_id, r.position, r.rotation, r.scale, r.in_water, r.side, r.status,
                                 r.power_a, r.power_b, r.strength, r.ailments, r.element);
    // A failed spawn or a placed effect ends here; only an attached effect is tied to the owner.
    if (effect == nullptr || r.attach_mode == 0) return;
    // Follows the owner's world matrix from the request's offset, rotation and scale, in the
    // follow mode given by the attach mode.
    eft_attach(&r.attach_offset, &r.attach_rotation, *effect, &owner->world, &r.scale,
               eft_follow_mode(r.attach_mode));
}

void ani_op_drop_items(AniCall& call)
{
    GoActor* owner = call.owner;
    // Only the short form checks drops_withheld; the long form always drops.
    if (owner == nullptr || drops_withheld(owner->cast)) return;
    const std::vector<std::int32_t> list = drop_list(call);
    goxx_drop_items_short(debris_colour(owner->cast), actor_position(*owner), list, call.arg(0),
                          call.arg(1) != 0, call.arg(2) != 0, call.arg(3) != 0);
}

void ani_op_drop_items_long(AniCall& call)
{
    GoActor* owner = call.owner;
    if (owner == nullptr) return;
    const std::vector<std::int32_t> list = drop_list(call);
    goxx_drop_items_long(actor_position(*owner), call.arg(0), list, call.arg(1) != 0, call.arg(2) != 0,
                         call.arg(3) != 0);
}

// Ids past the table are ignored.
void ani_op_sound(AniCall& call)
{
    const std::int32_t id = call.arg(0);
    // A negative id or one at or past g_sound_count is ignored.
    if (call.owner == nullptr || id < 0 || id >= g_sound_count) return;
    // A buffer with 3D control is played from the owner's position; any other plays flat at full
    // volume.
    if (g_sound_table[id].buffer_flags & DSBCAPS_CTRL3D)
        actor_play_sound(*call.owner, id);
    else
        sound_play(id, AUDIO_VOLUME_MAX);
}

void ani_op_footstep(AniCall& call)
{
    if (call.owner != nullptr) actor_play_footstep(call.arg(0), *call.owner);
}

void ani_op_spawn_shot(AniCall& call)
{
    GoActor* owner = call.owner;
    if (owner == nullptr) return;
    // Word 4 is in degrees and is added to the attack facing; words 2 and 3 then give the spawn
    // point's distance and height along that heading.
    const float heading = call.arg_float(4) * MATH_DEGREE + owner->attack_facing;
    ShotSpawn shot{};
    shot.owner = ObjHandle<GoBase>(owner);
    shot.motion = call.arg(0);
    shot.effect_id = call.arg(1);
    shot.pos = beside(*owner, heading, call.arg_float(2), call.arg_float(3));
    Vec3 dir{call.arg_float(5), call.arg_float(6), call.arg_float(7)};
    // An all-zero direction falls back to the flat heading; motion 27 then replaces any direction.
    if (dir.x * dir.x + dir.y * dir.y + dir.z * dir.z == 0.0f)
        dir = {std::cos(heading), 0.0f, std::sin(heading)};
    if (shot.motion == k_shot_along_attack_facing)
        dir = {std::cos(owner->attack_facing), 0.0f, std::sin(owner->attack_facing)};
    shot.accel = call.arg_float(9);
    // The extra acceleration is drawn from 0 to 0.03.
    if (shot.effect_id == k_shot_jittered_effect && play_flag(GF_DIFFICULTY) > 0)
        shot.accel += math_rand_range(0.0f, k_shot_jitter);
    Vec3 unit;
    // dir is never zero here, since a zero vector was replaced above.
    vec3_normalize(unit, dir);
    shot.dir = {unit.x, unit.y, unit.z};
    shot.speed = call.arg_float(8);
    shot.drop = call.arg_float(10);
    shot.effect_time = call.arg_float(11);
    shot.effect_speed = call.arg_float(12);
    shot.trail_effect_id = call.arg(13);
    shot.trail_period = call.arg(14);
    shot.homing_period = call.arg(15);
    // Word 16 is a turn rate in degrees, turned into radians.
    shot.turn_rate = call.arg_float(16) * MATH_DEGREE;
    shot.motion_a = call.arg_float(17);
    shot.motion_b = call.arg_float(18);
    shot.motion_c = call.arg_float(19);
    shot.motion_d = call.arg_float(20);
    goxx_spawn_shot(shot);
}

void ani_op_reg_ai_byte(AniCall& call)
{
    // Copies the owner's AI byte into reg for later conditional words.
    if (call.owner != nullptr) call.script.reg = call.owner->ai_byte;
}
