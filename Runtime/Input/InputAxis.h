// One named input axis of the input manager: two key pairs, a mouse
// movement or a joystick axis, smoothed by gravity and sensitivity into a
// value in -1..1 (mouse axes are not clamped).
#pragma once

#include <cstdint>

#include "Runtime/Core/Strings/EngineString.h"

class InputManager;

class InputAxis
{
public:
    enum Type
    {
        kKeyOrButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    static const char* GetTypeString() { return "InputAxis"; }

    static InputAxis MakeKeyAxis(const char* name, const char* positive, const char* negative, const char* altPositive,
                                 const char* altNegative);
    static InputAxis MakeButtonAxis(const char* name, const char* positive, const char* altPositive);
    static InputAxis MakeMouseAxis(const char* name, int axis);
    static InputAxis MakeJoystickAxis(const char* name, int axis);

    void SetName(const char* name);
    const EngineString& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return m_NameHash; }
    void RehashName();

    // One frame of dt seconds against the manager's keys, mouse and joysticks.
    void Update(const InputManager& input, float dt);
    void ApplyGravity(float dt);
    float GetValue() const { return m_Value; }
    // The raw value for key axes, the value for the others.
    float GetValueRaw() const { return type == kKeyOrButton ? m_RawValue : m_Value; }
    void ResetValues() { m_Value = m_RawValue = 0.0f; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    EngineString m_Name;
    uint32_t m_NameHash = 0;
    EngineString descriptiveName;
    EngineString descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;
    int32_t type = kKeyOrButton;
    float m_Value = 0.0f;
    float m_RawValue = 0.0f;
    int32_t axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    bool IsHeld(const InputManager& input, int key, int alternative) const;
};
