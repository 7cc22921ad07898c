/*
 * Holds the one table of texture targets, built on first use.
 */
#include "Runtime/Player/QualityTextureTargets.h"

QualityTextureTargets& GetQualityTextureTargets()
{
    static QualityTextureTargets targets;
    return targets;
}
