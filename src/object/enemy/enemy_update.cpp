// The one update of the enemy kinds.
#include "object/enemy/enemy.h"

// A kind whose think is not built yet stands, falls and is drawn as a person does, and never
// thinks or attacks.
void enemy_update(GoActor& actor)
{
    if (enemy_kind(actor.kind).think == nullptr) actor_kind01_update(actor);
}
