/*
 * Gives UI code one access point for input and time, with a replaceable source behind it.
 * UIInput::current picks the source on each call: the pointer set through SetCurrent if there is
 * one, otherwise a shared adapter that forwards to the engine's static calls. The adapter stores
 * nothing, so its answers come straight from the engine.
 */
#include "scripts/ui/UIInput.h"

#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Services.h"

namespace KovexEngine::UI
{
namespace
{
// Builds a new managed string on each call; text after an embedded null character is dropped,
// since c_str() is read as a C string.
ZarvikString* Name(const std::string& text)
{
    return zarvik_string_new(text.c_str());
}

// The engine's managed input and time API.
class EngineInput final : public UIInput
{
public:
    bool mousePresent() const override { return Input_get_mousePresent(nullptr, nullptr); }
    Vector2 mousePosition() const override
    {
        const Vector3 p = Input_get_mousePosition(nullptr, nullptr);
        return {p.x, p.y};
    }
    Vector2 mouseScrollDelta() const override { return Input_get_mouseScrollDelta(nullptr, nullptr); }
    bool GetMouseButton(int b) const override { return Input_GetMouseButton(nullptr, b, nullptr); }
    bool GetMouseButtonDown(int b) const override { return Input_GetMouseButtonDown(nullptr, b, nullptr); }
    bool GetMouseButtonUp(int b) const override { return Input_GetMouseButtonUp(nullptr, b, nullptr); }
    bool touchSupported() const override { return Input_get_touchSupported(nullptr, nullptr); }
    int touchCount() const override { return Input_get_touchCount(nullptr, nullptr); }
    Touch GetTouch(int index) const override { return Input_GetTouch(nullptr, index, nullptr); }
    float GetAxisRaw(const std::string& axis) const override { return Input_GetAxisRaw(nullptr, Name(axis), nullptr); }
    bool GetButtonDown(const std::string& button) const override
    {
        return Input_GetButtonDown(nullptr, Name(button), nullptr);
    }
    float unscaledTime() const override { return Time_get_unscaledTime(nullptr, nullptr); }
    float unscaledDeltaTime() const override { return Time_get_unscaledDeltaTime(nullptr, nullptr); }
    float deltaTime() const override { return Time_get_deltaTime(nullptr, nullptr); }
    float realtimeSinceStartup() const override { return Time_get_realtimeSinceStartup(nullptr, nullptr); }
};

// Returns the slot itself by reference, so SetCurrent can assign through it. The pointer is not
// owned: a replacement must stay alive until another source or null is set.
UIInput*& Replacement()
{
    static UIInput* input = nullptr;
    return input;
}
}

UIInput& UIInput::current()
{
    static EngineInput engine;
    return Replacement() != nullptr ? *Replacement() : engine;
}

void UIInput::SetCurrent(UIInput* input)
{
    Replacement() = input;
}
}
