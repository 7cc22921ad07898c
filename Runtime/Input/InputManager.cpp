#include "Runtime/Input/InputManager.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Core/Hash/HashCString.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Player/TimeManager.h"

InputManager::InputManager(MemLabel label)
    : GlobalGameManager(label), m_MouseDelta(0.0f, 0.0f), m_ScrollDelta(0.0f, 0.0f), m_MousePosition(0.0f, 0.0f),
      m_CompositionCursor(0.0f, 0.0f)
{
    BuildDefaultAxes();
}

void InputManager::InitializeClass()
{
    BuildKeyNameMap();
}

void InputManager::CleanupClass()
{
    DestroyKeyNameMap();
}

void InputManager::CheckConsistency()
{
    ResetInputAxes();
}

void InputManager::Reset()
{
    GlobalGameManager::Reset();
    m_Axes.clear();
    m_CompositionText.clear();
    BuildDefaultAxes();
}

void InputManager::BuildDefaultAxes()
{
    m_Axes.push_back(InputAxis::MakeKeyAxis("Horizontal", "right", "left", "d", "a"));
    m_Axes.push_back(InputAxis::MakeKeyAxis("Vertical", "up", "down", "w", "s"));
    m_Axes.push_back(InputAxis::MakeButtonAxis("Fire1", "left ctrl", "mouse 0"));
    m_Axes.push_back(InputAxis::MakeButtonAxis("Fire2", "left alt", "mouse 1"));
    m_Axes.push_back(InputAxis::MakeButtonAxis("Fire3", "left shift", "mouse 2"));
    m_Axes.push_back(InputAxis::MakeButtonAxis("Jump", "space", ""));
    m_Axes.push_back(InputAxis::MakeMouseAxis("Mouse X", 0));
    m_Axes.push_back(InputAxis::MakeMouseAxis("Mouse Y", 1));
    m_Axes.push_back(InputAxis::MakeMouseAxis("Mouse ScrollWheel", 2));
    m_Axes.push_back(InputAxis::MakeJoystickAxis("Horizontal", 0));
    m_Axes.push_back(InputAxis::MakeJoystickAxis("Vertical", 1));
    m_Axes.back().invert = true;
    m_Axes.push_back(InputAxis::MakeButtonAxis("Fire1", "joystick button 0", ""));
    m_Axes.push_back(InputAxis::MakeButtonAxis("Fire2", "joystick button 1", ""));
    m_Axes.push_back(InputAxis::MakeButtonAxis("Fire3", "joystick button 2", ""));
    m_Axes.push_back(InputAxis::MakeButtonAxis("Jump", "joystick button 3", ""));
    AddSubmitAndCancelAxes();
}

void InputManager::AddSubmitAndCancelAxes()
{
    m_Axes.push_back(InputAxis::MakeButtonAxis("Submit", "return", "joystick button 0"));
    m_Axes.push_back(InputAxis::MakeButtonAxis("Submit", "enter", "space"));
    m_Axes.push_back(InputAxis::MakeButtonAxis("Cancel", "escape", "joystick button 1"));
}

void InputManager::SetKeyState(int key, bool down)
{
    if (!InTable(key))
        return;
    if (down)
    {
        if (!m_KeysHeld.Test(key))
            m_KeysDownThisFrame.Set(key);
        m_KeysHeld.Set(key);
    }
    else
    {
        if (m_KeysHeld.Test(key))
            m_KeysUpThisFrame.Set(key);
        m_KeysHeld.Reset(key);
    }
}

void InputManager::SetJoystickPosition(int row, int axis, float value)
{
    if (row < 0 || row >= kJoystickRows || axis < 0 || axis >= kJoystickAxes)
        return;
    m_JoystickAxes[row][axis] = value;
}

float InputManager::GetJoystickPosition(int row, int axis) const
{
    if (row < 0 || row >= kJoystickRows || axis < 0 || axis >= kJoystickAxes)
        return 0.0f;
    return m_JoystickAxes[row][axis];
}

template <class Visit>
void InputManager::ForEachAxisNamed(const std::string& name, Visit visit) const
{
    const uint32_t hash = HashCString(name.c_str());
    for (const InputAxis& axis : m_Axes)
        if (axis.GetNameHash() == hash && axis.GetName() == std::string_view(name))
            visit(axis);
}

float InputManager::GetAxis(const std::string& name) const
{
    float result = 0.0f;
    ForEachAxisNamed(name,
                     [&](const InputAxis& axis)
                     {
                         if (std::fabs(axis.GetValue()) > std::fabs(result))
                             result = axis.GetValue();
                     });
    return result;
}

float InputManager::GetAxisRaw(const std::string& name) const
{
    float result = 0.0f;
    ForEachAxisNamed(name,
                     [&](const InputAxis& axis)
                     {
                         if (std::fabs(axis.GetValueRaw()) > std::fabs(result))
                             result = axis.GetValueRaw();
                     });
    return result;
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    bool down = false;
    ForEachAxisNamed(name,
                     [&](const InputAxis& axis)
                     {
                         if (axis.type == InputAxis::kKeyOrButton &&
                             (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
                              GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton)))
                             down = true;
                     });
    return down;
}

void InputManager::ProcessInput()
{
    // Row 0 combines the joysticks: the largest magnitude wins, ties keep
    // the lower joystick.
    for (float& value : m_JoystickAxes[0])
        value = 0.0f;
    for (int row = 1; row < kJoystickRows; ++row)
        for (int axis = 0; axis < kJoystickAxes; ++axis)
            if (std::fabs(m_JoystickAxes[row][axis]) > std::fabs(m_JoystickAxes[0][axis]))
                m_JoystickAxes[0][axis] = m_JoystickAxes[row][axis];
    const TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, dt);
}

void InputManager::ClearFrameState()
{
    m_KeysDownThisFrame.Clear();
    m_KeysUpThisFrame.Clear();
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
    m_TypedText.clear();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValues();
    m_KeysHeld.Clear();
    m_KeysDownThisFrame.Clear();
    m_KeysUpThisFrame.Clear();
    for (auto& row : m_JoystickAxes)
        for (float& value : row)
            value = 0.0f;
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
}

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // No references: only the names' hashes are refreshed.
        for (InputAxis& axis : m_Axes)
            axis.RehashName();
        return;
    }
    else
    {
        transfer.Transfer(m_Axes, "m_Axes", 0x800);
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (transfer.IsVersionSmallerOrEqual(1))
                AddSubmitAndCancelAxes();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager* GetInputManagerPtr()
{
    return dynamic_cast<InputManager*>(GetGlobalManager(kInputManager));
}

InputManager& GetInputManager()
{
    return *GetInputManagerPtr();
}
