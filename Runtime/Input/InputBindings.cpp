#include "Runtime/Input/InputBindings.h"

#include <string>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Input/TouchMouseEmulation.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
constexpr int kMouseButtonCount = 7;

// Code 0 is no key and reads false; codes outside the table raise.
bool KeyIsChecked(int key)
{
    if (key < 0 || key >= kKeyCodeCount)
        RaiseArgumentException("Invalid KeyCode enum.");
    return key != 0;
}

int MouseButtonKey(int button)
{
    if (static_cast<unsigned>(button) >= static_cast<unsigned>(kMouseButtonCount))
        RaiseArgumentException("Invalid mouse button index.");
    return kMouseButtonKey + button;
}

const InputManager* Input()
{
    return GetInputManagerPtr();
}

std::string NameOf(ScriptingStringPtr name)
{
    return std::string(ScriptingStringToUTF8(name).c_str());
}

bool Input_CUSTOM_GetKeyInt(int key)
{
    return KeyIsChecked(key) && Input() != nullptr && Input()->GetKey(key);
}

bool Input_CUSTOM_GetKeyDownInt(int key)
{
    return KeyIsChecked(key) && Input() != nullptr && Input()->GetKeyDown(key);
}

bool Input_CUSTOM_GetKeyUpInt(int key)
{
    return KeyIsChecked(key) && Input() != nullptr && Input()->GetKeyUp(key);
}

bool Input_CUSTOM_GetMouseButton(int button)
{
    const int key = MouseButtonKey(button);
    return Input() != nullptr && Input()->GetKey(key);
}

bool Input_CUSTOM_GetMouseButtonDown(int button)
{
    const int key = MouseButtonKey(button);
    return Input() != nullptr && Input()->GetKeyDown(key);
}

bool Input_CUSTOM_GetMouseButtonUp(int button)
{
    const int key = MouseButtonKey(button);
    return Input() != nullptr && Input()->GetKeyUp(key);
}

float Input_CUSTOM_GetAxis(ScriptingStringPtr name)
{
    return Input() != nullptr ? Input()->GetAxis(NameOf(name)) : 0.0f;
}

float Input_CUSTOM_GetAxisRaw(ScriptingStringPtr name)
{
    return Input() != nullptr ? Input()->GetAxisRaw(NameOf(name)) : 0.0f;
}

bool Input_CUSTOM_GetButtonDown(ScriptingStringPtr name)
{
    return Input() != nullptr && Input()->GetButtonDown(NameOf(name));
}

void Input_CUSTOM_INTERNAL_get_mousePosition(Vector3f* out)
{
    const Vector2f position = Input() != nullptr ? Input()->m_MousePosition : Vector2f(0.0f, 0.0f);
    *out = Vector3f(position.x, position.y, 0.0f);
}

void Input_CUSTOM_INTERNAL_get_mouseScrollDelta(Vector2f* out)
{
    *out = Input() != nullptr ? Input()->m_ScrollDelta : Vector2f(0.0f, 0.0f);
}

bool Input_Get_Custom_PropMousePresent()
{
    return GetMousePresent();
}

ScriptingStringPtr Input_Get_Custom_PropInputString()
{
    return scripting_string_new(Input() != nullptr ? Input()->m_TypedText.c_str() : "");
}

int Input_Get_Custom_PropTouchCount()
{
    return static_cast<int>(GetActiveTouchCount());
}

TouchPublic Input_CUSTOM_GetTouch(int index)
{
    if (index < 0 || static_cast<uint32_t>(index) >= GetActiveTouchCount())
        RaiseArgumentException("Index out of bounds.");
    TouchPublic touch;
    if (!GetActiveTouch(static_cast<uint32_t>(index), touch))
        RaiseKovexException("Internal error.");
    return touch;
}

void Input_Set_Custom_PropImeCompositionMode(int mode)
{
    if (InputManager* input = GetInputManagerPtr())
        input->m_CompositionMode = mode;
}

ScriptingStringPtr Input_Get_Custom_PropCompositionString()
{
    return scripting_string_new(Input() != nullptr ? Input()->m_CompositionText.c_str() : "");
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* position)
{
    if (InputManager* input = GetInputManagerPtr(); input != nullptr && position != nullptr)
        input->m_CompositionCursor = *position;
}

// The calls of the managed class's table (scripts/engine/Input.bindings).
#include "Runtime/Input/InputBindings.calls.inc"

void RegisterInputInternalCalls()
{
    RegisterModuleCalls(kInputBindingsCalls);
}

const bool s_InputCallsEntered = AddInternalCallRegistrar(&RegisterInputInternalCalls);
}

bool InputInternalCallsEntered()
{
    return s_InputCallsEntered;
}
