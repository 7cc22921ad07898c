/*
 * Forwards each keyboard request through one table of function pointers, testing each pointer
 * before its call. Creating a keyboard only hands over its parameters and raises a flag; the show
 * itself comes when the flag is taken later. The table and the flag are shared, so all records
 * drive the same shell keyboard.
 */
#include "Runtime/Platform/iOS/TouchScreenKeyboard.h"

#include "Runtime/Loading/SceneActivationHooks.h"

namespace
{
KeyboardShellCalls g_Shell;
// One flag, not a count: two keyboards created before it is taken lead to one show, with the
// parameters sent last.
bool g_ShowPending = false;
}

void SetKeyboardShellCalls(const KeyboardShellCalls& calls)
{
    // Replaces the whole table, so a pointer left null in the new one silences that call.
    g_Shell = calls;
    GetSceneActivationHooks().hideKeyboard = &TouchScreenKeyboard::HideForSceneLoad;
    // The scripts' calls come with the shell's keyboard.
    (void)TouchScreenKeyboardInternalCallsEntered();
}

void TouchScreenKeyboard::Create(const EngineString& text, int type, bool autocorrect, bool isMultiline, bool isSecure,
                                 bool isAlert, const EngineString& placeholderText)
{
    keyboardType = type;
    autocorrection = autocorrect;
    multiline = isMultiline;
    secure = isSecure;
    alert = isAlert;
    placeholder = placeholderText;
    // The initial text goes only to the shell and is not kept in the record. Both pointers belong
    // to the engine's strings, so a shell that needs them after the call has to copy them.
    if (g_Shell.setParams != nullptr)
        g_Shell.setParams(type, autocorrect, isMultiline, isSecure, isAlert, text.c_str(), placeholder.c_str());
    g_ShowPending = true;
}

void TouchScreenKeyboard::SetActive(bool active)
{
    void (*call)() = active ? g_Shell.show : g_Shell.hide;
    if (call != nullptr)
        call();
}

bool TouchScreenKeyboard::IsActive()
{
    return g_Shell.isActive != nullptr && g_Shell.isActive();
}
bool TouchScreenKeyboard::IsDone()
{
    return g_Shell.isDone != nullptr && g_Shell.isDone();
}
bool TouchScreenKeyboard::WasCanceled()
{
    return g_Shell.wasCanceled != nullptr && g_Shell.wasCanceled();
}

void TouchScreenKeyboard::SetInputHidden(bool hidden)
{
    if (g_Shell.setInputHidden != nullptr)
        g_Shell.setInputHidden(hidden ? 1 : 0);
}

EngineString TouchScreenKeyboard::GetText()
{
    if (g_Shell.getText == nullptr)
        return EngineString();
    // The returned temporary lives to the end of this statement, which keeps its c_str valid while
    // the copy is made.
    return EngineString(g_Shell.getText().c_str());
}

void TouchScreenKeyboard::SetText(const EngineString& text)
{
    if (g_Shell.setText != nullptr)
        g_Shell.setText(text.c_str());
}

void TouchScreenKeyboard::HideForSceneLoad()
{
    if (g_Shell.hide != nullptr)
        g_Shell.hide();
}

bool TakeKeyboardShowPending()
{
    const bool pending = g_ShowPending;
    g_ShowPending = false;
    return pending;
}

void ShowKeyboardThroughShell()
{
    if (g_Shell.show != nullptr)
        g_Shell.show();
}
