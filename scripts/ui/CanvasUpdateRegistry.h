// CanvasUpdateRegistry: where UI elements ask to be rebuilt before the
// canvases draw. Once per frame, on the canvases' will-render event,
// the layout queue runs through Prelayout, Layout and PostLayout (parents
// before children), the clip sources are culled and clipped, and the
// graphic queue runs through PreRender and LatePreRender in queue order.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/zarvik/ManagedCode.h"
#include "scripts/ui/Collections.h"

namespace KovexEngine
{
struct Object;
}

namespace KovexEngine::UI
{
enum class CanvasUpdate : int32_t
{
    Prelayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4,
};

class ICanvasElement
{
public:
    virtual ~ICanvasElement() = default;
    virtual void Rebuild(CanvasUpdate stage) = 0;
    // The number of ancestors of the element's transform (0 for a root or
    // a missing transform): the layout queue's sort key.
    virtual int TransformDepth() const = 0;
    virtual void LayoutComplete() = 0;
    virtual void GraphicUpdateComplete() = 0;
    virtual bool IsDestroyed() const = 0;
    // An engine object's element is valid while its native object lives;
    // other elements are valid whenever they exist.
    virtual bool IsAliveEngineObject() const { return true; }
    // The element as it is named in messages.
    virtual std::string Describe() const = 0;
};

// Where the registry reports: refused registrations as errors, exceptions
// from Rebuild with the element as context. The assembly points these at
// the engine's log.
struct UILogSink
{
    std::function<void(const std::string& message)> logError;
    std::function<void(const std::exception_ptr& exception, ICanvasElement& context)> logException;
    // Warnings with the engine object they concern (none when null).
    std::function<void(const std::string& message, Object* context)> logWarning;
    // Errors with the engine object they concern.
    std::function<void(const std::string& message, Object* context)> logErrorFor;
};
UILogSink& UILog();

class CanvasUpdateRegistry
{
public:
    static CanvasUpdateRegistry& instance();

    static void RegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static bool TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static bool RegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    static void UnRegisterCanvasElementForRebuild(ICanvasElement* element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    // The per-frame pass (the will-render-canvases handler).
    void PerformUpdate();
    // The clipping pass between layout and graphics.
    std::function<void()> clipSourcesUpdateAll;
    // Around the layout stages when anything is queued for them: the
    // engine's rects read into the layout's tree before, what the layout
    // set written back after (still inside the stages).
    std::function<void()> layoutStagesBegin;
    std::function<void()> layoutStagesEnd;
    // After the whole pass, when no queued element holds a rect any more.
    std::function<void()> updateEnd;

    // Drops everything queued (between tests and on teardown).
    void Reset();

private:
    CanvasUpdateRegistry();
    bool InternalRegisterLayout(ICanvasElement* element);
    bool InternalRegisterGraphic(ICanvasElement* element);
    void InternalUnRegister(ICanvasElement* element);
    void CleanInvalidItems();
    void RunStages(IndexedSet<ICanvasElement*>& queue, CanvasUpdate first, CanvasUpdate last);

    bool m_PerformingLayoutUpdate = false;
    bool m_PerformingGraphicUpdate = false;
    IndexedSet<ICanvasElement*> m_LayoutRebuildQueue;
    IndexedSet<ICanvasElement*> m_GraphicRebuildQueue;
};

// The registry's managed class, whose static PerformUpdate the registry
// subscribes to the canvases' will-render event when it is made.
void RegisterCanvasUpdateRegistry(ZarvikImage* image);
}
