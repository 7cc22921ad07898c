// The fixture of the tests that boot the input-field level
// (tests/support/UIScene) with graphics on llvmpipe and type into its
// fields through a scripted on-screen keyboard in the shell's place.
#pragma once

#include <string>

#include "Runtime/Platform/iOS/TouchScreenKeyboard.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/InputFieldLevel.h"

namespace KovexEngine::UI::Testing
{
// The shell's keyboard as the test plays it: what the engine asked for,
// and what the person typed.
struct ScriptedKeyboard
{
    int opened = 0;
    std::string openedWith;
    bool secure = false;
    std::string text;
    bool active = false, done = false, canceled = false;
};
inline ScriptedKeyboard g_Keyboard;

inline void InstallScriptedKeyboard()
{
    g_Keyboard = ScriptedKeyboard();
    KeyboardShellCalls calls;
    calls.setParams = [](int, int, int, int secure, int, const char* text, const char*)
    {
        ++g_Keyboard.opened;
        g_Keyboard.openedWith = g_Keyboard.text = text != nullptr ? text : "";
        g_Keyboard.secure = secure != 0;
        g_Keyboard.active = true;
        g_Keyboard.done = g_Keyboard.canceled = false;
    };
    calls.hide = [] { g_Keyboard.active = false; };
    calls.setText = [](const char* text) { g_Keyboard.text = text != nullptr ? text : ""; };
    calls.getText = [] { return g_Keyboard.text; };
    calls.isActive = [] { return g_Keyboard.active; };
    calls.isDone = [] { return g_Keyboard.done; };
    calls.wasCanceled = [] { return g_Keyboard.canceled; };
    SetKeyboardShellCalls(calls);
}

class InputFieldSceneTest : public BootedUILevelTest
{
protected:
    // folderName: the test program's own temporary folder.
    explicit InputFieldSceneTest(const char* folderName)
        : BootedUILevelTest({folderName, InputFieldLevel::ScriptAssemblies(), &InputFieldLevel::Objects,
                             /*textClasses=*/true})
    {
    }
    void SetUp() override
    {
        InstallScriptedKeyboard();
        BootedUILevelTest::SetUp();
    }
    void TearDown() override
    {
        BootedUILevelTest::TearDown();
        SetKeyboardShellCalls(KeyboardShellCalls());
    }
};
}
