// What the quality settings set in the texture library, which lies above
// the player and installs these when its classes register. Unset entries
// are skipped.
#pragma once

struct QualityTextureTargets
{
    void (*setAnisoFilterMode)(int mode) = nullptr;
    int (*getMasterTextureLimit)() = nullptr;
    // Textures reload when the limit changes.
    void (*setMasterTextureLimit)(int limit) = nullptr;
};

QualityTextureTargets& GetQualityTextureTargets();
