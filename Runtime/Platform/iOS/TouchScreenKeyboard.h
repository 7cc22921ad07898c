// The engine's side of the on-screen keyboard: the native record of a
// script's keyboard and the calls that forward to the shell's keyboard.
// The shell's keyboard sits above the engine, so it installs its calls
// here at launch; without them every call does nothing or answers false
// or empty. Main thread only.
#pragma once

#include <string>

#include "Runtime/Core/Strings/EngineString.h"

struct KeyboardShellCalls
{
    void (*setParams)(int type, int autocorrection, int multiline, int secure, int alert, const char* text,
                      const char* placeholder) = nullptr;
    void (*show)() = nullptr;
    void (*hide)() = nullptr;
    void (*setText)(const char* text) = nullptr;
    std::string (*getText)() = nullptr;
    bool (*isActive)() = nullptr;
    bool (*isDone)() = nullptr;
    bool (*wasCanceled)() = nullptr;
    void (*setInputHidden)(int hidden) = nullptr;
};
void SetKeyboardShellCalls(const KeyboardShellCalls& calls);

class TouchScreenKeyboard
{
public:
    // Keeps the parameters, hands them to the shell and asks for the
    // keyboard at the next tick.
    void Create(const EngineString& text, int type, bool autocorrection, bool multiline, bool secure, bool alert,
                const EngineString& placeholder);
    static void SetActive(bool active);
    static bool IsActive();
    static bool IsDone();
    static bool WasCanceled();
    static void SetInputHidden(bool hidden);
    static EngineString GetText();
    static void SetText(const EngineString& text);
    static void HideForSceneLoad();

    int keyboardType = 0;
    EngineString placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

// The keyboard-show-pending flag: raised by Create, taken once.
bool TakeKeyboardShowPending();
void ShowKeyboardThroughShell();

// Whether the scripts' keyboard calls are in the bridge's list.
bool TouchScreenKeyboardInternalCallsEntered();
