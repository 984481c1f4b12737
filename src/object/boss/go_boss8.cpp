#include "object/boss/boss_local.h"

void GoBoss8::VisitSolidShapes(BossShapeVisit visit, void* user) const
{
    if (solid != 0) visit(hit_shape, user);
}
