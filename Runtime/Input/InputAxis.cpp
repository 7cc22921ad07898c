#include "Runtime/Input/InputAxis.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Core/Hash/HashCString.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Objects/ObjectSerialize.h"

InputAxis InputAxis::MakeKeyAxis(const char* name, const char* positive, const char* negative, const char* altPositive,
                                 const char* altNegative)
{
    InputAxis made;
    made.SetName(name);
    made.positiveButton = StringToKey(positive);
    made.negativeButton = StringToKey(negative);
    made.altPositiveButton = StringToKey(altPositive);
    made.altNegativeButton = StringToKey(altNegative);
    made.gravity = 3.0f;
    made.sensitivity = 3.0f;
    made.snap = true;
    return made;
}

InputAxis InputAxis::MakeButtonAxis(const char* name, const char* positive, const char* altPositive)
{
    InputAxis made;
    made.SetName(name);
    made.positiveButton = StringToKey(positive);
    made.altPositiveButton = StringToKey(altPositive);
    made.gravity = 1000.0f;
    made.sensitivity = 1000.0f;
    return made;
}

InputAxis InputAxis::MakeMouseAxis(const char* name, int mouseAxis)
{
    InputAxis made;
    made.SetName(name);
    made.type = kMouseMovement;
    made.axis = mouseAxis;
    made.dead = 0.0f;
    made.sensitivity = 0.1f;
    return made;
}

InputAxis InputAxis::MakeJoystickAxis(const char* name, int joystickAxis)
{
    InputAxis made;
    made.SetName(name);
    made.type = kJoystickAxis;
    made.axis = joystickAxis;
    made.gravity = 0.0f;
    made.dead = 0.19f;
    made.sensitivity = 1.0f;
    return made;
}

void InputAxis::SetName(const char* name)
{
    m_Name = EngineString(name);
    RehashName();
}

void InputAxis::RehashName()
{
    m_NameHash = HashCString(m_Name.c_str());
}

bool InputAxis::IsHeld(const InputManager& input, int key, int alternative) const
{
    return input.GetKey(key) || input.GetKey(alternative);
}

void InputAxis::ApplyGravity(float dt)
{
    if (gravity == 0.0f)
        return;
    if (m_Value > 0.0f)
        m_Value = std::max(0.0f, m_Value - gravity * dt);
    else if (m_Value < 0.0f)
        m_Value = std::min(0.0f, m_Value + gravity * dt);
}

void InputAxis::Update(const InputManager& input, float dt)
{
    // The value is kept inverted between frames: undo it first.
    if (invert)
        m_Value = -m_Value;
    if (type == kJoystickAxis)
    {
        const float r = input.GetJoystickPosition(joyNum, axis);
        m_RawValue = r;
        const float v = sensitivity * r;
        if (v > 1.0f)
            m_Value = 1.0f;
        else if (v < -1.0f)
            m_Value = -1.0f;
        else if (v > -dead && v < dead)
            m_Value = 0.0f;
        else if (v > 0.0f)
            m_Value = (v - dead) / (1.0f - dead);
        else
            m_Value = -((-v - dead) / (1.0f - dead));
    }
    else if (type == kMouseMovement)
    {
        const float d = axis == 0   ? input.m_MouseDelta.x
                        : axis == 1 ? input.m_MouseDelta.y
                        : axis == 3 ? input.m_ScrollDelta.x
                                    : input.m_ScrollDelta.y;
        m_RawValue = d;
        m_Value = sensitivity * d;
    }
    else
    {
        const bool positive = IsHeld(input, positiveButton, altPositiveButton);
        const bool negative = IsHeld(input, negativeButton, altNegativeButton);
        m_RawValue = 0.0f;
        if (positive && negative)
        {
        }
        else if (positive)
        {
            if (snap && m_Value < 0.0f)
                m_Value = 0.0f;
            else
            {
                m_Value += dt * sensitivity;
                if (m_Value < 0.0f)
                    m_Value += dt * gravity;
            }
            m_Value = std::min(m_Value, 1.0f);
            m_RawValue = 1.0f;
        }
        else if (negative)
        {
            if (snap && m_Value > 0.0f)
                m_Value = 0.0f;
            else
            {
                m_Value -= dt * sensitivity;
                if (m_Value > 0.0f)
                    m_Value -= dt * gravity;
            }
            m_Value = std::max(m_Value, -1.0f);
            m_RawValue = -1.0f;
        }
        else
            ApplyGravity(dt);
    }
    if (invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

namespace
{
// Buttons are stored by their key names.
template <class TransferFunction>
void TransferKey(TransferFunction& transfer, int32_t& key, const char* name)
{
    EngineString text;
    if constexpr (!TransferFunction::kIsReading)
        text = EngineString(KeyToString(key).c_str());
    transfer.Transfer(text, name, 0x800);
    if constexpr (TransferFunction::kIsReading)
        key = StringToKey(std::string(text.c_str()));
}
}

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKey(transfer, negativeButton, "negativeButton");
    TransferKey(transfer, positiveButton, "positiveButton");
    TransferKey(transfer, altNegativeButton, "altNegativeButton");
    TransferKey(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", 0x800);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", 0x800);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
    RehashName();
}

template void InputAxis::Transfer<StreamWriteTransfer>(StreamWriteTransfer&);
template void InputAxis::Transfer<StreamReadTransfer>(StreamReadTransfer&);
template void InputAxis::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
template void InputAxis::Transfer<StreamReadSwappedTransfer>(StreamReadSwappedTransfer&);
template void InputAxis::Transfer<SafeReadTransfer>(SafeReadTransfer&);
