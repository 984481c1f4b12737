#include "object/xx/xx_local.h"

void goxx_init_script_effect(GoXx& object, const ScriptEffectParams& params)
{
    goxx_set_subtype(object, GOXX_SCRIPT_EFFECT);
    object.area<ScriptEffect>() = ScriptEffect{.params = params, .ticks = 0};
}

void goxx_init_script_weather(GoXx& object, GoXxSubtype subtype, const D3DXVECTOR3& position,
                              std::int32_t duration)
{
    goxx_set_subtype(object, subtype);
    ScriptWeather& weather = object.area<ScriptWeather>();
    weather.position = position;
    weather.duration = duration;
}
