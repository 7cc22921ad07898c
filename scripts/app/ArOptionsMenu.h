// The AR scene's options menu, opened from the camera view by a single
// tap: extended tracking, continuous autofocus, the flash torch, the front
// or back camera and one of two target data sets, the about page and
// close. Every option drives the AR kit and closes the menu. It keeps
// autofocus going when the kit starts or resumes, and runs the autofocus
// cycle a double tap asks for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scripts/app/ArKitPort.h"
#include "scripts/app/Multicast.h"
#include "scripts/app/ScreenElements.h"

namespace AppScripts
{
// What the screen manager talks to.
class ArMenuHandler
{
public:
    virtual ~ArMenuHandler() = default;
    virtual int AddOnClose(std::function<void()> handler) = 0;
    virtual void RemoveOnClose(int token) = 0;
    virtual int AddOnAbout(std::function<void()> handler) = 0;
    virtual void RemoveOnAbout(int token) = 0;
    virtual void Bind() = 0;
    virtual void Unbind() = 0;
    virtual void UpdateView(bool visible) = 0;
    virtual void TriggerAutoFocus() = 0;
};

// The fixed names of the scene's two data sets, found in their paths.
constexpr const char* kFirstDataSetName = "StarCards";
constexpr const char* kSecondDataSetName = "StarPosters";

struct OptionsPage
{
    explicit OptionsPage(GuiHost& gui);

    MenuPage page;
    MenuLabel* title;
    MenuToggle* aboutRow;
    MenuToggle* extendedTracking;
    MenuToggle* autofocus;
    MenuToggle* flash;
    MenuLabel* cameraHeader;
    MenuGroup* camera;
    MenuLabel* dataSetHeader;
    MenuGroup* dataSet;
    MenuButton* close;
    int32_t focusMode = kFocusModeNormal;
};

class ArOptionsMenu : public ArMenuHandler
{
public:
    ArOptionsMenu(ArKitPort& kit, GuiHost& gui, BehaviourHost& behaviour)
        : m_Kit(kit), m_Gui(gui), m_Behaviour(behaviour)
    {
    }
    ~ArOptionsMenu() override;

    int AddOnClose(std::function<void()> handler) override { return onClose.Add(std::move(handler)); }
    void RemoveOnClose(int token) override { onClose.Remove(token); }
    int AddOnAbout(std::function<void()> handler) override { return onAbout.Add(std::move(handler)); }
    void RemoveOnAbout(int token) override { onAbout.Remove(token); }
    void Bind() override;
    void Unbind() override;
    void UpdateView(bool visible) override;
    void TriggerAutoFocus() override;

    void OnExtendedTrackingChanged(bool on);
    void OnAutofocusChanged(bool on);
    void OnFlashChanged(bool on);
    void OnCameraSelected(int index);
    void OnDataSetSelected(int index);
    void OnArStarted();
    void OnArPaused(bool paused);
    bool RestartCamera(int32_t direction);

    // Class-wide: every data-set trackable starts (or stops) extended
    // tracking; true only when all did.
    static bool SetExtendedTracking(ArKitPort& kit, bool on);
    // Class-wide: the tracked content handlers show their extended (or
    // normal) content.
    static void ShowContentVariant(bool on);
    // Class-wide: deactivates the active data sets and activates every one
    // whose path contains the name.
    static void ActivateDataSet(ArKitPort& kit, const std::string& name);

    // The page, made on first use.
    OptionsPage& Page();
    bool HasPage() const { return m_Page != nullptr; }

    bool frontCameraActive = false;
    Multicast<> onClose;
    Multicast<> onAbout;
    static inline bool ExtendedTrackingOn = false;

private:
    void Subscribe();
    void Unsubscribe();

    ArKitPort& m_Kit;
    GuiHost& m_Gui;
    BehaviourHost& m_Behaviour;
    std::unique_ptr<OptionsPage> m_Page;
    std::vector<std::function<void()>> m_Unsubscribers;
    int m_StartedToken = 0;
    int m_PauseToken = 0;
    // Keeps the autofocus cycle from outliving the menu.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
}
