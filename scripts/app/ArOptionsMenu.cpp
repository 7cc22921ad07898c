/*
 * Applies the choices made on the options page to the AR kit. Bind subscribes to the page's
 * elements and registers for the kit's started and pause events; Unbind undoes this and destroys
 * the page, which Page() makes again on demand. The option handlers drive the kit, can set a
 * toggle back when it refuses, and end by raising onClose. TriggerAutoFocus instead starts a
 * coroutine that uses the same page again after a wait, guarded by a token that Unbind replaces.
 */
#include "scripts/app/ArOptionsMenu.h"

#include "scripts/app/AppLog.h"
#include "scripts/app/TrackableHandlers.h"

namespace AppScripts
{
namespace
{
constexpr float kAutofocusHoldSeconds = 1.0f;

// Triggered autofocus, a second's wait, then continuous autofocus again
// when its toggle is on.
class AutofocusCycle : public ScreenCoroutine
{
public:
    AutofocusCycle(ArKitPort& kit, OptionsPage& page, std::weak_ptr<bool> menuAlive)
        : m_Kit(kit), m_Page(page), m_MenuAlive(std::move(menuAlive))
    {
    }

    // The first call triggers the focus and asks for a one second wait by returning true; the
    // second finishes the cycle and returns false.
    bool MoveNext(float& waitSeconds) override
    {
        if (m_Step == 0)
        {
            if (m_Kit.CameraSetFocusMode(kFocusModeTriggeredAuto))
                m_Page.focusMode = kFocusModeTriggeredAuto;
            waitSeconds = kAutofocusHoldSeconds;
            m_Step = 1;
            return true;
        }
        // The menu may have been unbound during the wait, which destroys the page m_Page refers
        // to; the expired token then keeps this step from touching it.
        if (m_Step == 1 && !m_MenuAlive.expired())
        {
            // With the toggle off the camera stays in the triggered mode set by the first step.
            if (m_Page.autofocus->GetValue() && m_Kit.CameraSetFocusMode(kFocusModeContinuousAuto))
                m_Page.focusMode = kFocusModeContinuousAuto;
            LogInfo("focus mode " + std::to_string(m_Page.focusMode));
        }
        m_Step = 2;
        return false;
    }

private:
    ArKitPort& m_Kit;
    OptionsPage& m_Page;
    std::weak_ptr<bool> m_MenuAlive;
    int m_Step = 0;
};

}

OptionsPage::OptionsPage(GuiHost& gui) : page(gui)
{
    const float w = static_cast<float>(gui.ScreenWidth());
    const float h = static_cast<float>(gui.ScreenHeight());
    title = page.AddTitle("Options");
    aboutRow = page.AddRow("About");
    page.AddSpace(2);
    extendedTracking = page.AddToggle("Extended tracking", false);
    page.AddSpace(2);
    autofocus = page.AddToggle("Autofocus", false);
    page.AddSpace(2);
    flash = page.AddToggle("Flash", false);
    page.AddSpace(16);
    cameraHeader = page.AddInfo("Camera");
    // The order of the names matters: OnCameraSelected takes index 0 as the front camera and any
    // other as the back one.
    camera = page.AddGroup({"Front camera", "Back camera"}, 1);
    page.AddSpace(14);
    dataSetHeader = page.AddInfo("Targets");
    // Index 0 stands for kFirstDataSetName in OnDataSetSelected, so the order must match there
    // too.
    dataSet = page.AddGroup({"Star cards", "Star posters"}, 0);
    // Sized by the screen's width but placed from its bottom: at 1080 by 1920 the top is 1920 -
    // 135 = 1785 and the height 94.5.
    close = page.AddButton("Close", {0, h - w * 100 / 800, w, w * 70 / 800});
}

ArOptionsMenu::~ArOptionsMenu()
{
    // Unbind leaves m_Page null, so a menu already unbound is not unbound a second time here.
    if (m_Page != nullptr)
        Unbind();
}

OptionsPage& ArOptionsMenu::Page()
{
    if (m_Page == nullptr)
        m_Page = std::make_unique<OptionsPage>(m_Gui);
    return *m_Page;
}

void ArOptionsMenu::Subscribe()
{
    OptionsPage& page = Page();
    m_Unsubscribers = {
        AppScripts::Subscribe(page.extendedTracking->onChange, [this](bool on) { OnExtendedTrackingChanged(on); }),
        AppScripts::Subscribe(page.autofocus->onChange, [this](bool on) { OnAutofocusChanged(on); }),
        AppScripts::Subscribe(page.flash->onChange, [this](bool on) { OnFlashChanged(on); }),
        AppScripts::Subscribe(page.camera->onSelect, [this](int index) { OnCameraSelected(index); }),
        AppScripts::Subscribe(page.dataSet->onSelect, [this](int index) { OnDataSetSelected(index); }),
        AppScripts::Subscribe(page.close->onClick, [this] { onClose(); }),
        AppScripts::Subscribe(page.aboutRow->onChange, [this](bool) { onAbout(); }),
    };
}

void ArOptionsMenu::Unsubscribe()
{
    for (const auto& unsubscribe : m_Unsubscribers)
        unsubscribe();
    m_Unsubscribers.clear();
}

// Must be paired with Unbind: a second Bind in a row would overwrite the tokens and unsubscribers
// needed to undo the first.
void ArOptionsMenu::Bind()
{
    Subscribe();
    // A kit that has already started answers at once, so OnArStarted can run inside this call,
    // before the token is stored.
    m_StartedToken = m_Kit.RegisterStartedCallback([this] { OnArStarted(); });
    m_PauseToken = m_Kit.RegisterPauseCallback([this](bool paused) { OnArPaused(paused); });
}

void ArOptionsMenu::Unbind()
{
    // Done while the page still exists, since the subscriptions are on its elements' events.
    Unsubscribe();
    ExtendedTrackingOn = false;
    m_Kit.Unregister(m_StartedToken);
    m_Kit.Unregister(m_PauseToken);
    m_StartedToken = m_PauseToken = 0;
    m_Page.reset();
    // Dropping the old token expires the weak pointers of autofocus cycles still waiting; the new
    // one serves cycles started after the next Bind.
    m_Alive = std::make_shared<bool>(true);
}

void ArOptionsMenu::UpdateView(bool visible)
{
    if (visible)
        Page().page.Draw();
}

void ArOptionsMenu::TriggerAutoFocus()
{
    m_Behaviour.StartCoroutine(std::make_unique<AutofocusCycle>(m_Kit, Page(), m_Alive));
}

void ArOptionsMenu::OnExtendedTrackingChanged(bool on)
{
    OptionsPage& page = Page();
    // The content variant changes only when every eligible target switched; after a partial
    // failure the toggle and the class-wide flag both go to off.
    if (SetExtendedTracking(m_Kit, on))
    {
        ExtendedTrackingOn = on;
        page.extendedTracking->SetValue(on);
        ShowContentVariant(on);
    }
    else
    {
        page.extendedTracking->SetValue(false);
        ExtendedTrackingOn = false;
    }
    // Raised last because a close handler that unbinds the menu would destroy the page that the
    // local reference points to.
    onClose();
}

void ArOptionsMenu::OnAutofocusChanged(bool on)
{
    OptionsPage& page = Page();
    if (on)
    {
        // focusMode is updated only once the kit has accepted the mode, so a refusal leaves the
        // last accepted one recorded.
        if (m_Kit.CameraSetFocusMode(kFocusModeContinuousAuto))
            page.focusMode = kFocusModeContinuousAuto;
        else
            page.autofocus->SetValue(false);
    }
    else if (m_Kit.CameraSetFocusMode(kFocusModeNormal))
        page.focusMode = kFocusModeNormal;
    onClose();
}

void ArOptionsMenu::OnFlashChanged(bool on)
{
    OptionsPage& page = Page();
    if (on)
    {
        // The front camera has no torch, whatever the kit answers.
        if (!m_Kit.CameraSetFlashTorchMode(true) || frontCameraActive)
            page.flash->SetValue(false);
    }
    else
        m_Kit.CameraSetFlashTorchMode(false);
    onClose();
}

void ArOptionsMenu::OnCameraSelected(int index)
{
    OptionsPage& page = Page();
    if (index != 0)
    {
        RestartCamera(kCameraDirectionBack);
        frontCameraActive = false;
    }
    else
    {
        page.flash->SetValue(false);
        if (RestartCamera(kCameraDirectionFront))
            frontCameraActive = true;
        else
        {
            // The front camera could not be initialised, so the back one is brought up again and
            // the group is moved to match.
            RestartCamera(kCameraDirectionBack);
            frontCameraActive = false;
            page.camera->Select(1);
        }
    }
    onClose();
}

void ArOptionsMenu::OnDataSetSelected(int index)
{
    ActivateDataSet(m_Kit, index == 0 ? kFirstDataSetName : kSecondDataSetName);
    onClose();
}

// Shuts the camera down fully before initialising it for the new direction, with the tracker
// stopped meanwhile if it was running. The result is CameraInit's alone, which OnCameraSelected
// uses to decide whether to fall back.
bool ArOptionsMenu::RestartCamera(int32_t direction)
{
    const bool trackerWasRunning = m_Kit.TrackerIsActive();
    if (trackerWasRunning)
        m_Kit.TrackerStop();
    m_Kit.CameraStop();
    m_Kit.CameraDeinit();
    const bool initialised = m_Kit.CameraInit(direction);
    m_Kit.CameraStart();
    // A tracker that was idle beforehand stays idle, and one that is already active again is not
    // started twice.
    if (trackerWasRunning && !m_Kit.TrackerIsActive())
        m_Kit.TrackerStart();
    return initialised;
}

void ArOptionsMenu::OnArStarted()
{
    OptionsPage& page = Page();
    // The toggle turns on only if the kit takes the mode, so a device without continuous autofocus
    // keeps its toggle as it was.
    if (m_Kit.CameraSetFocusMode(kFocusModeContinuousAuto))
    {
        page.focusMode = kFocusModeContinuousAuto;
        page.autofocus->SetValue(true);
    }
}

void ArOptionsMenu::OnArPaused(bool paused)
{
    OptionsPage& page = Page();
    // On resume the toggle tells whether continuous autofocus was wanted, and the mode is
    // requested again only then.
    if (!paused && page.autofocus->GetValue())
        m_Kit.CameraSetFocusMode(kFocusModeContinuousAuto);
    page.flash->SetValue(paused);
}

bool ArOptionsMenu::SetExtendedTracking(ArKitPort& kit, bool on)
{
    // Starts true, so having no eligible targets counts as success. A failure does not end the
    // loop; the remaining targets are still switched.
    bool all = true;
    for (TrackableBehaviourPort* behaviour : kit.TrackableBehaviours())
    {
        if (behaviour == nullptr || !behaviour->Alive() || !behaviour->IsDataSetTrackable())
            continue;
        if (!(on ? behaviour->StartExtendedTracking() : behaviour->StopExtendedTracking()))
            all = false;
    }
    if (!all)
        LogWarning("extended tracking could not be switched for every target");
    return all;
}

void ArOptionsMenu::ShowContentVariant(bool on)
{
    for (TargetContentTrackableHandler* handler : TargetContentTrackableHandler::All())
        if (handler->isTracked)
            handler->ShowVariant(on);
}

void ArOptionsMenu::ActivateDataSet(ArKitPort& kit, const std::string& name)
{
    // The kit returns the list by value, so deactivating sets does not disturb this loop.
    for (DataSetHandle active : kit.ActiveDataSets())
        kit.DeactivateDataSet(active);
    kit.TrackerStop();
    // The name is matched anywhere in the path, so several sets can be activated; if none matches,
    // the tracker is started with no set activated here.
    for (DataSetHandle dataSet : kit.AllDataSets())
        if (kit.DataSetPath(dataSet).find(name) != std::string::npos)
            kit.ActivateDataSet(dataSet);
    kit.TrackerStart();
}
}
