// A view that hands every touch callback to the engine's touch input, as
// the engine view does: the tests that press and drag through the engine's
// input put one in their window.
#pragma once

#include "Runtime/Input/TouchInput.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"

class EngineTouchView : public UIView
{
public:
    using UIView::UIView;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override { Forward(touches, event); }
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override { Forward(touches, event); }
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override { Forward(touches, event); }
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override { Forward(touches, event); }

private:
    static void Forward(const UITouchSet& touches, UIEvent* event) { ProcessTouchEvents(touches, event->allTouches()); }
};
