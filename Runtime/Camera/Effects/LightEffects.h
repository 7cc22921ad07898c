// Lights reach the halo and flare managers through the hooks installed
// here. No flare asset class is registered in this player, so flare data is
// handed in under an instance ID, the one a light names as its flare.
#pragma once

#include <memory>

struct Flare;

// Null forgets the instance ID; lights naming it lose their flare on their
// next update.
void SetFlareData(int instanceID, std::shared_ptr<const Flare> flare);
std::shared_ptr<const Flare> FindFlareData(int instanceID);
void ClearFlareData();

void InstallLightEffectHooks();
