/*
 * Connects three scene components to the C++ objects that do their work. Each component keeps an
 * untyped m_Peer pointer to heap data holding the GUI, the coroutine runner and the logic. A peer
 * is made by the first engine message that asks for it and deleted in OnDestroy; in between, the
 * messages fetch it and forward to it. The menu's peer sits behind a shared_ptr, and the manager's
 * peer takes a copy of that pointer when it is made. RegisterArScreenComponents ties the functions
 * to their message names.
 */
#include "scripts/app/ArScreenComponents.h"

#include <memory>
#include <string>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/app/AppAssembly.h"
#include "scripts/app/ArOptionsMenu.h"
#include "scripts/app/ArScreens.h"
#include "scripts/app/ArSessionKit.h"
#include "scripts/app/EngineGui.h"
#include "scripts/app/EngineValues.h"
#include "scripts/engine/Services.h"

namespace AppScripts
{
namespace
{
using namespace KovexEngine;

float Now()
{
    return Time_get_time(nullptr, nullptr);
}

// The menu's logic is shared with the screen manager that talks to it, so
// that either component may go first when the scene unloads.
struct OptionsMenuPeer
{
    // The logic is constructed from gui and behaviour, so they must stay declared before it:
    // members are built in this order and destroyed in reverse.
    EngineGui gui;
    BehaviourCoroutines behaviour;
    ArOptionsMenu logic{SceneKit(), gui, behaviour};
};
using OptionsMenuHandle = std::shared_ptr<OptionsMenuPeer>;

// m_Peer points to a heap-allocated shared_ptr, not to the peer itself. Returning the handle by
// reference lets the manager copy it and so share ownership.
OptionsMenuHandle& MenuPeerOf(ArOptionsMenuObject* self)
{
    zarvik::NullCheck(self);
    if (self->m_Peer == nullptr)
        self->m_Peer = new OptionsMenuHandle(std::make_shared<OptionsMenuPeer>());
    return *static_cast<OptionsMenuHandle*>(self->m_Peer);
}

void Menu_Update(ArOptionsMenuObject* self, const ZarvikMethod*)
{
    MenuPeerOf(self)->behaviour.Step(Now());
}
void Menu_OnDestroy(ArOptionsMenuObject* self, const ZarvikMethod*)
{
    // This drops the component's share only. If the manager's peer still holds its copy, the menu
    // logic lives on until that peer goes.
    delete static_cast<OptionsMenuHandle*>(self->m_Peer);
    self->m_Peer = nullptr;
}

// The destructor body runs before any member is destroyed, so logic.OnDestroy can still
// unsubscribe from the menu and unbind it through the raw menuHandler pointer that the menu handle
// keeps valid.
struct ScreenManagerPeer
{
    EngineGui gui;
    BehaviourCoroutines behaviour;
    OptionsMenuHandle menu;
    ArScreenManager logic{gui, behaviour};
    ~ScreenManagerPeer() { logic.OnDestroy(); }
};

// The component's stored fields are copied into the logic once, when the peer is made. Changing
// aboutTitle, splashSeconds or menuHandler on the component afterwards has no effect on a running
// screen.
ScreenManagerPeer& ManagerPeerOf(ArScreenManagerObject* self)
{
    zarvik::NullCheck(self);
    if (self->m_Peer == nullptr)
    {
        auto* peer = new ScreenManagerPeer();
        // A null title leaves the logic's own default in place.
        if (self->aboutTitle != nullptr)
            peer->logic.aboutTitle = zarvik::Utf8Of(self->aboutTitle);
        peer->logic.splashSeconds = self->splashSeconds;
        // Without a live menu component logic.menuHandler stays null, which ArScreenManager tests
        // before each use.
        if (IsAlive(self->menuHandler))
        {
            // MenuPeerOf makes the menu's peer if it has none yet, so it doesn't matter which of
            // the two components gets its first message earlier.
            peer->menu = MenuPeerOf(self->menuHandler);
            peer->logic.menuHandler = &peer->menu->logic;
        }
        self->m_Peer = peer;
    }
    return *static_cast<ScreenManagerPeer*>(self->m_Peer);
}

void Manager_ctor(ArScreenManagerObject* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
    self->aboutTitle = zarvik_string_new("About");
    self->splashSeconds = 4.0f;
}
void Manager_Start(ArScreenManagerObject* self, const ZarvikMethod*)
{
    ManagerPeerOf(self).logic.Start();
}
void Manager_Update(ArScreenManagerObject* self, const ZarvikMethod*)
{
    ManagerPeerOf(self).behaviour.Step(Now());
}
void Manager_OnGUI(ArScreenManagerObject* self, const ZarvikMethod*)
{
    ManagerPeerOf(self).logic.OnGUI();
}
void Manager_OnDestroy(ArScreenManagerObject* self, const ZarvikMethod*)
{
    // Deleting through the real type matters, since ~ScreenManagerPeer does the unsubscribing.
    // With no peer the delete does nothing.
    delete static_cast<ScreenManagerPeer*>(self->m_Peer);
    self->m_Peer = nullptr;
}

struct StartupScreenPeer
{
    EngineGui gui;
    BehaviourCoroutines behaviour;
    EngineTapInput taps;
    ArStartupScreen logic{SceneKit(), gui, behaviour, taps};
};

StartupScreenPeer& StartupPeerOf(ArStartupScreenObject* self)
{
    zarvik::NullCheck(self);
    if (self->m_Peer == nullptr)
        self->m_Peer = new StartupScreenPeer();
    return *static_cast<StartupScreenPeer*>(self->m_Peer);
}

void Startup_Awake(ArStartupScreenObject* self, const ZarvikMethod*)
{
    StartupPeerOf(self).logic.Awake();
}
void Startup_Start(ArStartupScreenObject* self, const ZarvikMethod*)
{
    StartupPeerOf(self).logic.Start();
}
void Startup_Update(ArStartupScreenObject* self, const ZarvikMethod*)
{
    // The peer's coroutines are not stepped here: ArStartupScreen hands behaviour to its error
    // dialog, which uses it just to quit.
    StartupPeerOf(self).logic.Update();
}
void Startup_OnGUI(ArStartupScreenObject* self, const ZarvikMethod*)
{
    StartupPeerOf(self).logic.OnGUI();
}
void Startup_OnDestroy(ArStartupScreenObject* self, const ZarvikMethod*)
{
    delete static_cast<StartupScreenPeer*>(self->m_Peer);
    self->m_Peer = nullptr;
}

void ScreenBehaviour_ctor(MonoBehaviour* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
}
}

// Unlike ManagerPeerOf this never makes a peer, so looking at a component doesn't change it.
ArScreenManager* ScreenManagerOf(ArScreenManagerObject* component)
{
    return component != nullptr && component->m_Peer != nullptr
               ? &static_cast<ScreenManagerPeer*>(component->m_Peer)->logic
               : nullptr;
}

ArOptionsMenu* OptionsMenuOf(ArOptionsMenuObject* component)
{
    return component != nullptr && component->m_Peer != nullptr
               ? &(*static_cast<OptionsMenuHandle*>(component->m_Peer))->logic
               : nullptr;
}

void RegisterArScreenComponents(ZarvikImage* image)
{
    constexpr const char* kNamespace = "";
    // The menu has no OnGUI of its own; its page is drawn from the manager's OnGUI through
    // UpdateView.
    zarvik::ClassDef<ArOptionsMenuObject>(image, kNamespace, "ArOptionsMenu", MonoBehaviour::zarvik_class)
        .field("m_Peer", &ArOptionsMenuObject::m_Peer, kZarvikFieldPrivate)
        .method<&ScreenBehaviour_ctor>(".ctor")
        .method<&Menu_Update>("Update")
        .method<&Menu_OnDestroy>("OnDestroy")
        .done();
    zarvik::ClassDef<ArScreenManagerObject>(image, kNamespace, "ArScreenManager", MonoBehaviour::zarvik_class)
        .field("aboutTitle", &ArScreenManagerObject::aboutTitle)
        .field("menuHandler", &ArScreenManagerObject::menuHandler)
        .field("splashSeconds", &ArScreenManagerObject::splashSeconds)
        .field("m_Peer", &ArScreenManagerObject::m_Peer, kZarvikFieldPrivate)
        .method<&Manager_ctor>(".ctor")
        .method<&Manager_Start>("Start")
        .method<&Manager_Update>("Update")
        .method<&Manager_OnGUI>("OnGUI")
        .method<&Manager_OnDestroy>("OnDestroy")
        .done();
    zarvik::ClassDef<ArStartupScreenObject>(image, kNamespace, "ArStartupScreen", MonoBehaviour::zarvik_class)
        .field("m_Peer", &ArStartupScreenObject::m_Peer, kZarvikFieldPrivate)
        .method<&ScreenBehaviour_ctor>(".ctor")
        .method<&Startup_Awake>("Awake")
        .method<&Startup_Start>("Start")
        .method<&Startup_Update>("Update")
        .method<&Startup_OnGUI>("OnGUI")
        .method<&Startup_OnDestroy>("OnDestroy")
        .done();
}
}
