#include "object/boss/boss_local.h"

#include "object/xx/go_xx.h"

void GoBoss5::VisitSolidShapes(BossShapeVisit visit, void* user) const
{
    for (const ObjHandle<GoXx>& slot : part_slots) {
        const GoXx* part = slot.get();
        if (part && !(part->flags & GO_FLAG_DEAD)) visit(hit_shape, user);
    }
}
