// What the activation of a single scene asks of the shell, which sits above
// loading, before the previous scenes are destroyed: the on-screen keyboard
// hidden, so that a keyboard a script of the old scene opened does not stay
// over the new one. The platform layer installs it with the shell's
// keyboard calls; with none installed the step is skipped.
#pragma once

struct SceneActivationHooks
{
    void (*hideKeyboard)() = nullptr;
};

SceneActivationHooks& GetSceneActivationHooks();
