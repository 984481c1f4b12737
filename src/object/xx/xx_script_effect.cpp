#include "object/xx/go_xx.h"

void goxx_init_script_effect(GoXx& object, const ScriptEffectParams& params)
{
    goxx_set_subtype(object, GOXX_SCRIPT_EFFECT);
    object.area<ScriptEffect>() = ScriptEffect{.params = params, .ticks = 0};
}
