// The teleporters and burrowers: kinds that hide from the hero between their attacks.
#include "object/enemy/enemy_local.h"

namespace {

// Fades out after its attacks and comes back 0.1 above the hero's floor.
constexpr EnemyVanish k_kind14_vanish = {.ring_lo = 3.5f,
                                         .ring_hi = 5.5f,
                                         .attack_chance = 90,
                                         .blink_chance = 90,
                                         .attack_command = ACTOR_CMD_STOP,
                                         .attack_base = 110,
                                         .attack_span = 30,
                                         .faces_hero = false,
                                         .arrival_lift = 0.1f};

} // namespace

void actor_kind14_think(GoActor& actor)
{
    enemy_vanish_think(actor, k_kind14_vanish);
}
