// The engine's global manager for buttons, keys and axes (slot 1): the
// named axes read from the global-managers file (a fixed default list when
// made or reset), the key state of the frame as three bit sets over the
// key codes, the mouse position and movement, and the joystick values.
// The shell and the touch-to-mouse emulation feed it before the player
// loop; the loop advances the axes once a frame and clears the frame's
// state at its end. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Objects/GameManager.h"

class KeyBitSet
{
public:
    static constexpr int kWords = (kKeyCodeCount + 31) / 32;
    bool Test(int key) const { return (m_Words[key >> 5] >> (key & 31)) & 1u; }
    void Set(int key) { m_Words[key >> 5] |= 1u << (key & 31); }
    void Reset(int key) { m_Words[key >> 5] &= ~(1u << (key & 31)); }
    void Clear()
    {
        for (uint32_t& word : m_Words)
            word = 0;
    }

private:
    uint32_t m_Words[kWords] = {};
};

class InputManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassInputManager;
    static constexpr int kJoystickRows = 12;
    static constexpr int kJoystickAxes = 28;

    explicit InputManager(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "InputManager"; }
    static void InitializeClass();
    static void CleanupClass();

    void CheckConsistency() override;
    void Reset() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void BuildDefaultAxes();
    void AddSubmitAndCancelAxes();

    // Codes outside the table are ignored.
    void SetKeyState(int key, bool down);
    bool GetKey(int key) const { return InTable(key) && (m_KeysHeld.Test(key) || m_KeysDownThisFrame.Test(key)); }
    bool GetKeyDown(int key) const { return InTable(key) && m_KeysDownThisFrame.Test(key); }
    bool GetKeyUp(int key) const { return InTable(key) && m_KeysUpThisFrame.Test(key); }

    // Rows 0..11 and axes 0..27; others are ignored on set and read as 0.
    void SetJoystickPosition(int row, int axis, float value);
    float GetJoystickPosition(int row, int axis) const;

    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;

    void ProcessInput();
    void ClearFrameState();
    void ResetInputAxes();

    std::vector<InputAxis> m_Axes;
    KeyBitSet m_KeysHeld;
    KeyBitSet m_KeysDownThisFrame;
    KeyBitSet m_KeysUpThisFrame;
    Vector2f m_MouseDelta;
    Vector2f m_ScrollDelta;
    Vector2f m_MousePosition;
    float m_JoystickAxes[kJoystickRows][kJoystickAxes] = {};
    std::string m_TypedText;
    std::string m_CompositionText;
    Vector2f m_CompositionCursor;
    int32_t m_CompositionMode = 0;
    // Set while the immediate-mode GUI takes the input; the player loop
    // resets the axes when it turns on during a frame, and the GUI's redraw
    // clears it.
    bool m_GUIFlag = false;

private:
    static bool InTable(int key) { return key >= 0 && key < kKeyCodeCount; }
    template <class Visit>
    void ForEachAxisNamed(const std::string& name, Visit visit) const;
};

// The manager in global slot 1; null when none is loaded.
InputManager* GetInputManagerPtr();
InputManager& GetInputManager();
