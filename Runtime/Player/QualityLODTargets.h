// What the quality settings set in the level-of-detail manager of the
// culling library, which lies above the player and installs these when the
// camera classes register. Unset entries are skipped.
#pragma once

struct QualityLODTargets
{
    void (*setLODBias)(float bias) = nullptr;
    void (*setMaximumLODLevel)(int level) = nullptr;
};

QualityLODTargets& GetQualityLODTargets();
