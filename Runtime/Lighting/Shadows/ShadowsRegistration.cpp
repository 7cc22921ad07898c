/*
 * Installs forward shadows, shadow caster culling and the shadow range in one start-up call.
 */
#include "Runtime/Lighting/Shadows/ShadowsRegistration.h"

#include "Runtime/Lighting/Shadows/ForwardShadows.h"
#include "Runtime/Lighting/Shadows/ShadowCullData.h"
#include "Runtime/Lighting/Shadows/ShadowedLights.h"

void RegisterShadows()
{
    InstallForwardShadows();
    InstallShadowCasterCulling();
    InstallShadowRange();
}
