// The two concrete input modules. StandaloneInputModule sends
// update-selected, navigation moves with key repeat, submit and cancel to
// the selection, then processes touches, or the mouse when no finger is
// down. TouchInputModule, kept for older scenes, processes touches only.
#pragma once

#include <cstdint>

#include "scripts/ui/BaseInputModule.h"

namespace KovexEngine::UI
{
class StandaloneInputModule : public PointerInputModule
{
public:
    using PointerInputModule::PointerInputModule;

    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    std::string submitButton = "Submit";
    std::string cancelButton = "Cancel";
    float inputActionsPerSecond = 10;
    float repeatDelay = 0.5f;
    bool forceModuleActive = false;

    // The former names and settings, kept for older scripts.
    // clang-format off
    [[deprecated("allowActivationOnMobileDevice has been deprecated. "
                 "Use forceModuleActive instead (KovexUpgradable) -> forceModuleActive")]]
    bool allowActivationOnMobileDevice() const { return forceModuleActive; }
    [[deprecated("allowActivationOnMobileDevice has been deprecated. "
                 "Use forceModuleActive instead (KovexUpgradable) -> forceModuleActive")]]
    void set_allowActivationOnMobileDevice(bool value) { forceModuleActive = value; }
    enum class [[deprecated("Mode is no longer needed on input module "
                            "as it handles both mouse and keyboard simultaneously.")]]
    InputMode : int32_t { Mouse = 0, Buttons = 1 };
    // Always Mouse (0).
    [[deprecated("Mode is no longer needed on input module "
                 "as it handles both mouse and keyboard simultaneously.")]]
    InputMode inputMode() const { return {}; }
    // clang-format on

    void UpdateModule() override;
    bool IsModuleSupported() const override;
    bool ShouldActivateModule() const override;
    void ActivateModule() override;
    void DeactivateModule() override;
    void Process() override;

    bool ProcessTouchEvents();
    void ProcessTouchPress(PointerEventData& pointerEvent, bool pressed, bool released);
    bool SendSubmitEventToSelectedObject();
    Vector2 GetRawMoveVector() const;
    bool SendMoveEventToSelectedObject();
    void ProcessMouseEvent() { ProcessMouseEvent(0); }
    void ProcessMouseEvent(int id);
    bool SendUpdateEventToSelectedObject();
    void ProcessMousePress(const MouseButtonEventData& data);

private:
    float m_PrevActionTime = 0;
    Vector2 m_LastMoveVector{0, 0};
    int m_ConsecutiveMoveCount = 0;
    Vector2 m_LastMousePosition{0, 0};
    Vector2 m_MousePosition{0, 0};
};

// Kept for older scenes; the standalone module handles touches too.
class [[deprecated("TouchInputModule is no longer required as Touch input is now handled in "
                   "StandaloneInputModule.")]] TouchInputModule;
class TouchInputModule : public PointerInputModule
{
public:
    using PointerInputModule::PointerInputModule;

    bool forceModuleActive = false;
    // The former name, kept for older scripts.
    // clang-format off
    [[deprecated("allowActivationOnStandalone has been deprecated. "
                 "Use forceModuleActive instead (KovexUpgradable) -> forceModuleActive")]]
    bool allowActivationOnStandalone() const { return forceModuleActive; }
    [[deprecated("allowActivationOnStandalone has been deprecated. "
                 "Use forceModuleActive instead (KovexUpgradable) -> forceModuleActive")]]
    void set_allowActivationOnStandalone(bool value) { forceModuleActive = value; }
    // clang-format on

    void UpdateModule() override;
    bool IsModuleSupported() const override;
    bool ShouldActivateModule() const override;
    void Process() override;
    void DeactivateModule() override { ClearSelection(); }
    std::string ToString() const override;

    bool UseFakeInput() const;
    void FakeTouches();
    void ProcessTouchEvents();
    void ProcessTouchPress(PointerEventData& pointerEvent, bool pressed, bool released)
    {
        ProcessPress(pointerEvent, pressed, released, true);
    }

private:
    Vector2 m_LastMousePosition{0, 0};
    Vector2 m_MousePosition{0, 0};
};

// Whether some touch is in phase began, moved or stationary.
bool AnyTouchDown(const UIInput& input);
}
