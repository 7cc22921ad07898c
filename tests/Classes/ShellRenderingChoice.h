// The rendering API chosen as the shell's start-up chooses it, for tests of
// what is made over the chosen API: OpenGL ES 3 with the main display made
// over the main screen, or Metal on a recording device.
#pragma once

#include <gtest/gtest.h>

#include "Classes/DisplayManager.h"
#include "Classes/KovexAppController.h"
#include "Classes/KovexStartup.h"
#include "Classes/UI/KovexView.h"
#include "platform/quartz/RecordingMetal.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <memory>

// Undone by KovexResetRenderingState and KovexRenderingView::InitializeForAPI(0).
inline void ChooseGLESWithMainDisplay()
{
    int api = apiOpenGLES3;
    const bool kept = iosVersionAtLeast70;
    iosVersionAtLeast70 = true;
    ASSERT_EQ(KovexChooseRenderingAPI(&api, 1), api);
    iosVersionAtLeast70 = kept;
    KovexRenderingView::InitializeForAPI(api);
    DisplayManager::Instance().mainDisplay()->createWithWindowAndView(
        std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds()), KovexView::initFromMainScreen());
    KovexInitMainDisplayRendering();
    ASSERT_TRUE(KovexGetMainDisplayEAGLContext());
}

// Undone by KovexResetRenderingState.
inline void ChooseMetal(RecordingMetal& metal)
{
    metal.makeSystemDefault();
    const bool kept80 = iosVersionAtLeast80;
    iosVersionAtLeast80 = true;
    const int api = apiMetal;
    ASSERT_EQ(KovexChooseRenderingAPI(&api, 1), apiMetal);
    iosVersionAtLeast80 = kept80;
}
