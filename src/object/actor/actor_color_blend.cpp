// The two timed colour blends of an actor, advanced once a logic step.
#include "object/actor/actor_local.h"

#include <algorithm>
#include <iterator>

namespace {

// A rate of 0 marks the blend as off, and both colours are cleared on every step. Otherwise
// progress rises by rate times step; with rate 0.25 and step 1 it reaches 1 on the fourth step. It
// then holds at 1, each whole tick spends one repeat, and with no repeats left the blend turns
// itself off.
void blend_step(ActorColourBlend& blend, float step, bool whole_tick)
{
    if (blend.rate == 0.0f) {
        std::fill(std::begin(blend.from), std::end(blend.from), 0.0f);
        std::fill(std::begin(blend.to), std::end(blend.to), 0.0f);
        blend.progress = 0.0f;
        blend.repeats = 0;
        return;
    }
    blend.progress += blend.rate * step;
    if (blend.progress < 1.0f) return;
    blend.progress = 1.0f;
    if (blend.repeats > 0) {
        if (whole_tick) --blend.repeats;
        return;
    }
    blend.rate = 0.0f;
    blend.progress = 0.0f;
}

} // namespace

void actor_color_blend_step(GoActor& actor, float step, bool whole_tick)
{
    blend_step(actor.colour_blend_a, step, whole_tick);
    blend_step(actor.colour_blend_b, step, whole_tick);
}
