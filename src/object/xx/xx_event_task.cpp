#include "object/xx/xx_local.h"

void goxx_init_event_task(GoXx& object, std::int32_t sub_kind, const D3DXVECTOR3& parameters)
{
    goxx_set_subtype(object, GOXX_EVENT_TASK);
    object.area<EventTask>() =
        EventTask{.sub_kind = sub_kind, .ticks = 0, .effect = {}, .parameters = parameters};
}
