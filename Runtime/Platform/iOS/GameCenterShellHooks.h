// What the game-services layer needs of the shell: the engine's root view
// controller, on which it presents the kit's sign-in screen and the
// service's own screen. The shell sits above the engine and installs this
// when it starts the engine; with none installed, neither screen is shown
// (the sign-in stays pending, the service's screen is dropped).
#pragma once

#include <memory>

class UIViewController;

struct GameCenterShellHooks
{
    std::shared_ptr<UIViewController> (*rootViewController)() = nullptr;
};

void SetGameCenterShellHooks(const GameCenterShellHooks& hooks);
const GameCenterShellHooks& GetGameCenterShellHooks();
