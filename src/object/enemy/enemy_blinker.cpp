// The blinker: a fighter that vanishes after its attacks and reappears facing the hero.
#include "object/enemy/enemy_local.h"

namespace {

constexpr EnemyVanish k_kind54_vanish = {.ring_lo = 4.0f,
                                         .ring_hi = 7.5f,
                                         .attack_chance = 80,
                                         .blink_chance = 80,
                                         .attack_command = ACTOR_CMD_STOP_TURN,
                                         .attack_base = 95,
                                         .attack_span = 30,
                                         .faces_hero = true,
                                         .arrival_lift = 0.0f};

} // namespace

void actor_kind54_think(GoActor& actor)
{
    enemy_vanish_think(actor, k_kind54_vanish);
}
