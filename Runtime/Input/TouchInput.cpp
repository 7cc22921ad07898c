/*
 * Turns UIKit touch callbacks into a per-frame list of fingers. Each callback goes through
 * ProcessTouchEvents, where FindSlot picks the slot, MergePhase folds the phase in and UpdateSlot
 * adds up movement and time. DeliverTouchesForFrame then copies the result for readers, advances
 * the frame counter and frees finished slots. All of it shares one TouchUnit, in which a slot
 * whose lastUpdateFrame equals the counter has already been updated since the last delivery.
 * InitTouchInput has to run first, since it numbers the slots and starts the counter at 1.
 */
#include "Runtime/Input/TouchInput.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Input/SensorStore.h"
#include "Runtime/Input/TouchMouseEmulation.h"
#include "Runtime/Player/ScreenManager.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"

namespace
{
struct TouchUnit
{
    TouchRecord table[kMaxTouchCount];
    // One past the highest occupied slot, not a count of touches: with slots 0 and 2 taken it is
    // 3.
    uint32_t inUse = 0;
    // Packed copy of the live slots, so an index here can differ from the fingerId: slots 0 and 2
    // land at 0 and 1.
    TouchRecord delivered[kMaxTouchCount];
    uint32_t deliveredCount = 0;
    uint32_t frame = 0;
    std::vector<std::shared_ptr<UIView>> redirectedViews;
    std::vector<std::shared_ptr<UIView>> ignoredViews;
    TouchInputShellHooks hooks;
};

TouchUnit& Unit()
{
    static TouchUnit unit;
    return unit;
}

bool IsEnd(int phase)
{
    return phase == kTouchEnded || phase == kTouchCancelled;
}

bool Contains(const std::vector<std::shared_ptr<UIView>>& views, const std::shared_ptr<UIView>& view)
{
    return view != nullptr && std::find(views.begin(), views.end(), view) != views.end();
}

void Remove(std::vector<std::shared_ptr<UIView>>& views, const std::shared_ptr<UIView>& view)
{
    std::erase(views, view);
}

// Starts a new frame's sums in the slot. The finger id, touch, position and timestamp stay,
// because the next update measures its time step from that timestamp.
void ResetSlot(TouchRecord& slot, int phase)
{
    slot.positionDelta = Vector2f(0.0f, 0.0f);
    slot.timeDelta = 0.0f;
    slot.tapCount = 0;
    slot.phase = phase;
    slot.pendingPhase = 0;
    slot.force = 1.0f;
    slot.maximumPossibleForce = 1.0f;
    slot.altitudeAngle = 0.0f;
    slot.azimuthAngle = 0.0f;
}

TouchRecord* FindSlot(TouchUnit& unit, const std::shared_ptr<UITouch>& touch)
{
    const uint32_t frame = unit.frame;
    for (uint32_t i = 0; i < unit.inUse; ++i)
    {
        TouchRecord& slot = unit.table[i];
        // A touch that already ended in this interval does not match, so if the same UITouch
        // object comes back it gets a fresh slot and the end is still delivered. Matching a slot
        // with a pending end would let MergePhase erase that end.
        if (slot.touch == touch && !IsEnd(slot.pendingPhase) && (slot.lastUpdateFrame < frame || !IsEnd(slot.phase)))
            return &slot;
    }
    // The lowest free slot wins, so finger ids are reused from 0 up.
    for (uint32_t i = 0; i < kMaxTouchCount; ++i)
    {
        TouchRecord& slot = unit.table[i];
        if (slot.touch == nullptr)
        {
            slot.touch = touch;
            unit.inUse = std::max(unit.inUse, i + 1);
            return &slot;
        }
    }
    return nullptr;
}

void MergePhase(TouchRecord& slot, int phase, float timestamp, uint32_t frame)
{
    if (phase == kTouchBegan)
    {
        // The timestamp is set before UpdateSlot subtracts it, so a new touch starts with a time
        // step of about 0 instead of the gap since the slot's last user.
        slot.timestamp = timestamp;
        ResetSlot(slot, phase);
    }
    else if (slot.lastUpdateFrame < frame)
        ResetSlot(slot, phase);
    else if (phase == kTouchMoved)
    {
        if (slot.phase == kTouchStationary)
            slot.phase = kTouchMoved;
    }
    else if (IsEnd(phase))
    {
        // A touch that began and ended between two deliveries is delivered
        // as began first, then as ended.
        if (slot.phase != kTouchBegan)
            slot.phase = phase;
        else
            slot.pendingPhase = phase;
    }
}

void UpdateSlot(TouchUnit& unit, TouchRecord& slot, const UITouch& touch)
{
    std::shared_ptr<UIView> view = touch.view();
    if (Contains(unit.redirectedViews, view) && unit.hooks.engineView != nullptr)
        view = unit.hooks.engineView();
    const CGPoint location = touch.locationInView(view);
    const CGPoint previous = touch.previousLocationInView(view);
    if (view != nullptr)
    {
        slot.position = ConvertViewPointToScreen(location, *view);
        const Vector2f before = ConvertViewPointToScreen(previous, *view);
        // Several callbacks can come between two deliveries; moves of 3 and 4 pixels add up to 7.
        slot.positionDelta.x += slot.position.x - before.x;
        slot.positionDelta.y += slot.position.y - before.y;
    }
    slot.rawPosition = Vector2f(static_cast<float>(location.x), static_cast<float>(location.y));
    if (unit.hooks.readsRadius)
    {
        slot.majorRadius = static_cast<float>(touch.majorRadius());
        slot.majorRadiusTolerance = static_cast<float>(touch.majorRadiusTolerance());
    }
    if (unit.hooks.readsType)
        slot.type = static_cast<int32_t>(touch.type());
    slot.tapCount = static_cast<int32_t>(touch.tapCount());
    // The stored time is a float and may have been rounded above the touch's double value, hence
    // the floor at 0.
    const double elapsed = touch.timestamp() - static_cast<double>(slot.timestamp);
    slot.timeDelta += static_cast<float>(elapsed > 0.0 ? elapsed : 0.0);
    slot.timestamp = static_cast<float>(touch.timestamp());
    slot.lastUpdateFrame = unit.frame;
    // No screen here senses force: both forces stay at 1 from the reset.
    slot.timeDelta = std::max(slot.timeDelta, 0.0f);
    slot.timestamp = std::max(slot.timestamp, 0.0f);
}

bool Listed(const UITouchSet& touches, const std::shared_ptr<UITouch>& touch)
{
    return std::find(touches.begin(), touches.end(), touch) != touches.end();
}
}

void SetTouchInputShellHooks(const TouchInputShellHooks& hooks)
{
    Unit().hooks = hooks;
}

void ProcessTouchEvents(const UITouchSet& touches, const UITouchSet& allTouches)
{
    TouchUnit& unit = Unit();
    for (const std::shared_ptr<UITouch>& touch : touches)
    {
        if (touch == nullptr || Contains(unit.ignoredViews, touch->view()))
            continue;
        TouchRecord* slot = FindSlot(unit, touch);
        if (slot == nullptr)
        {
            ReportDebugMessage("Out of free touches!", 0, "", 155, kLogModeError, 0);
            continue;
        }
        // The phase goes first: MergePhase recognises the interval's first callback by
        // lastUpdateFrame, which UpdateSlot overwrites.
        MergePhase(*slot, static_cast<int>(touch->phase()), static_cast<float>(touch->timestamp()), unit.frame);
        UpdateSlot(unit, *slot, *touch);
    }
    // A tracked touch that is missing from allTouches will get no end callback to close it;
    // without the cancel its slot would stay occupied. Slots that already have an end are left to
    // the delivery.
    for (uint32_t i = 0; i < unit.inUse; ++i)
    {
        TouchRecord& slot = unit.table[i];
        if (slot.touch == nullptr || IsEnd(slot.phase) || IsEnd(slot.pendingPhase))
            continue;
        if (!Listed(allTouches, slot.touch))
        {
            slot.phase = kTouchCancelled;
            ReportDebugMessage("Stale touch detected!", 0, "", 389, kLogModeError, 0);
        }
    }
}

void SetTouchViewMode(const std::shared_ptr<UIView>& view, int mode)
{
    TouchUnit& unit = Unit();
    // Removing first keeps a view in at most one list, and only once.
    RemoveTouchView(view);
    if (view == nullptr)
        return;
    if (mode == 1)
        unit.redirectedViews.push_back(view);
    else if (mode == 0)
        unit.ignoredViews.push_back(view);
}

void RemoveTouchView(const std::shared_ptr<UIView>& view)
{
    TouchUnit& unit = Unit();
    Remove(unit.redirectedViews, view);
    Remove(unit.ignoredViews, view);
}

void KovexSetTouchViewMode(const std::shared_ptr<UIView>& view, int mode)
{
    SetTouchViewMode(view, mode);
}
void KovexRemoveTouchView(const std::shared_ptr<UIView>& view)
{
    RemoveTouchView(view);
}

void DeliverTouchesForFrame()
{
    TouchUnit& unit = Unit();
    const uint32_t frame = unit.frame;
    const uint32_t inUse = unit.inUse;
    for (uint32_t i = 0; i < inUse; ++i)
    {
        TouchRecord& slot = unit.table[i];
        // Only touches without a callback in this interval are settled here. One that began and
        // ended in frame 5 is delivered as began then, with the end pending, and this loop turns
        // it into ended in frame 6.
        if (slot.lastUpdateFrame >= frame || slot.touch == nullptr || IsEnd(slot.phase))
            continue;
        if (IsEnd(slot.pendingPhase))
        {
            slot.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
        }
        else
            slot.phase = kTouchStationary;
        slot.positionDelta = Vector2f(0.0f, 0.0f);
        slot.lastUpdateFrame = frame;
    }
    uint32_t count = 0;
    for (uint32_t i = 0; i < inUse; ++i)
        if (unit.table[i].touch != nullptr)
            unit.delivered[count++] = unit.table[i];
    for (uint32_t i = count; i < kMaxTouchCount; ++i)
        unit.delivered[i].touch = nullptr;
    unit.deliveredCount = count;
    ++unit.frame;
    uint32_t highest = 0;
    for (uint32_t i = 0; i < inUse; ++i)
    {
        TouchRecord& slot = unit.table[i];
        // Ended slots are freed only after the copy, so readers see each end for exactly one
        // frame.
        if (slot.touch == nullptr || IsEnd(slot.phase))
            slot.touch = nullptr;
        else
            highest = i + 1;
    }
    unit.inUse = highest;
    EmulateMouseFromTouches(0);
    if (unit.hooks.pollGameControllers != nullptr)
        unit.hooks.pollGameControllers();
}

void InitTouchInput()
{
    // Slots restart with lastUpdateFrame 0, so the counter must be above that; at 0 an untouched
    // slot would look already updated.
    Unit().frame = 1;
    ResetTouches();
    ClearAccelerationHistory();
}

void ShutdownTouchInput()
{
    ResetTouches();
    ClearAccelerationHistory();
    const std::shared_ptr<UIDevice> device = UIDevice::currentDevice();
    if (device != nullptr && device->isGeneratingDeviceOrientationNotifications())
        device->endGeneratingDeviceOrientationNotifications();
}

void ResetTouches()
{
    TouchUnit& unit = Unit();
    unit.inUse = 0;
    unit.deliveredCount = 0;
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        TouchRecord& slot = unit.table[i];
        slot.fingerId = i;
        slot.touch = nullptr;
        slot.lastUpdateFrame = 0;
        slot.phase = kTouchCancelled;
        slot.pendingPhase = 0;
        unit.delivered[i].touch = nullptr;
    }
}

uint32_t GetActiveTouchCount()
{
    return Unit().deliveredCount;
}

bool GetActiveTouch(uint32_t index, TouchPublic& out)
{
    TouchUnit& unit = Unit();
    if (index >= unit.deliveredCount)
        return false;
    out = static_cast<const TouchPublic&>(unit.delivered[index]);
    return true;
}

const TouchRecord& GetDeliveredTouch(uint32_t index)
{
    return Unit().delivered[index];
}

int CountMouseTouches()
{
    TouchUnit& unit = Unit();
    int count = 0;
    for (uint32_t i = 0; i < unit.deliveredCount; ++i)
    {
        const TouchRecord& record = unit.delivered[i];
        if (record.touch != nullptr && !IsEnd(record.phase) && record.type != 1)
            ++count;
    }
    return count;
}

// Treats the view as filling the whole screen and flips y. In a view of 400 by 800 points on a
// screen of 800 by 1600 pixels, point (100, 200) becomes (200, 1200). Without a screen manager the
// result is (0, 0).
Vector2f ConvertViewPointToScreen(CGPoint point, const UIView& view)
{
    const CGRect bounds = view.bounds();
    const ScreenManager* screen = GetScreenManagerPtr();
    const double width = screen != nullptr ? screen->GetWidth() : 0.0;
    const double height = screen != nullptr ? screen->GetHeight() : 0.0;
    // A view without area has no point inside it.
    const double x = bounds.size.width > 0 ? point.x / bounds.size.width : 0.0;
    const double y = bounds.size.height > 0 ? point.y / bounds.size.height : 0.0;
    return Vector2f(static_cast<float>(width * x), static_cast<float>(height * (1.0 - y)));
}

uint32_t GetTouchFrameCounter()
{
    return Unit().frame;
}
