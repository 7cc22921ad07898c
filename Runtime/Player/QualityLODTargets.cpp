/*
 * Keeps one shared set of level-of-detail callbacks, created on first use.
 */
#include "Runtime/Player/QualityLODTargets.h"

QualityLODTargets& GetQualityLODTargets()
{
    static QualityLODTargets targets;
    return targets;
}
