#include "Runtime/Lighting/Shadows/ShadowsRegistration.h"

#include "Runtime/Lighting/Shadows/ForwardShadows.h"

void RegisterShadows()
{
    InstallForwardShadows();
}
