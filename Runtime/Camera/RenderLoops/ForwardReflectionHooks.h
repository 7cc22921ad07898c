// What the forward loop needs of the reflection probes: the reflection
// cube values of each drawn renderer. The reflection-probe library sits
// above the render loops and installs this; with none installed, renderers
// get no reflection values.
#pragma once

class BaseRenderer;
struct ShaderPassContext;

struct ForwardReflectionHooks
{
    // Looks up the renderer's "kovex_SpecCube" values; true when they
    // differ from the previous renderer's (the pass must be applied again).
    bool (*findRendererValues)(BaseRenderer& renderer) = nullptr;
    // Sets the values found last, after the pending draws were flushed.
    void (*applyRendererValues)(ShaderPassContext& context) = nullptr;
    // Start of a list: forget the previous renderer's values.
    void (*beginList)() = nullptr;
};

void SetForwardReflectionHooks(const ForwardReflectionHooks& hooks);
const ForwardReflectionHooks& GetForwardReflectionHooks();
