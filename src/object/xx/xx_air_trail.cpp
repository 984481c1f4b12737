// The air trail (subtype 35): made by the hero's plunge under the strength power-up.
#include "object/actor/go_actor.h"
#include "object/xx/xx_local.h"

void goxx_init_air_trail(GoXx& object, GoActor& hero)
{
    goxx_set_subtype(object, GOXX_AIR_TRAIL);
    object.area<AirTrail>() = AirTrail{ObjHandle<GoActor>(&hero)};
}
