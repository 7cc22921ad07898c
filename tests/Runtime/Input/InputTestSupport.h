// The input tests' world: the object model with the engine's classes (the
// real input manager among them) for the whole run, and a fixture that
// puts a fresh input manager, time manager and a 750 x 1334 screen in
// place and clears the touch unit, the mouse emulation and the GUI queue.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/TimeManager.h"

class UIView;
class UIWindow;

class InputFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The frame time the axes advance by.
    void SetDeltaTime(float seconds);

    InputManager* input = nullptr;
    TimeManager* time = nullptr;
    std::unique_ptr<ScreenManager> screen;
};

// A window of 375 x 667 points with a full-size view that forwards its
// touches to the touch unit, as the engine view does.
class TouchFixture : public InputFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> view;
};

constexpr int kTestScreenWidth = 750;
constexpr int kTestScreenHeight = 1334;
