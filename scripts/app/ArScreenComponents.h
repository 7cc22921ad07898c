// The AR scene's screens as behaviours of the scene: ArScreenManager (the
// splash, about page and camera view, whose single tap opens the options
// menu), ArOptionsMenu (the menu page and its options over the device's AR
// kit) and ArStartupScreen (the tap input once a frame, and the error
// dialog that replaces everything when the kit fails to start). Each is a
// struct of its stored fields whose engine messages (Start, Update, OnGUI,
// OnDestroy) drive the logic object over the engine's GUI, input and time.
// The manager's and the menu's coroutines are stepped by their Update.
#pragma once

#include "platform/zarvik/ManagedCode.h"
#include "scripts/engine/Behaviour.h"

namespace AppScripts
{
using KovexEngine::MonoBehaviour;

struct ArOptionsMenuObject : MonoBehaviour
{
    void* m_Peer; // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct ArScreenManagerObject : MonoBehaviour
{
    ZarvikString* aboutTitle;
    ArOptionsMenuObject* menuHandler;
    float splashSeconds;
    void* m_Peer;
    static inline ZarvikClass* zarvik_class;
};

struct ArStartupScreenObject : MonoBehaviour
{
    void* m_Peer;
    static inline ZarvikClass* zarvik_class;
};

void RegisterArScreenComponents(ZarvikImage* image);

// The logic objects behind live components (none before their first use):
// for tests that look at what the screens hold.
class ArScreenManager;
class ArOptionsMenu;
ArScreenManager* ScreenManagerOf(ArScreenManagerObject* component);
ArOptionsMenu* OptionsMenuOf(ArOptionsMenuObject* component);
}
