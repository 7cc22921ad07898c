// The UI assembly's process-wide pieces: its log sink (the engine's error
// log by default), the pools' double-release report and the graphic
// registry.

#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Logging.h"
#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/GraphicRegistry.h"
#include "scripts/ui/UIAssembly.h"

namespace KovexEngine::UI
{
namespace
{
// The message passes through c_str, so text after an embedded null character is cut off.
void EngineLogError(const std::string& message)
{
    Debug_LogError(nullptr, reinterpret_cast<ZarvikObject*>(zarvik_string_new(message.c_str())), nullptr);
}

void EngineLogErrorFor(const std::string& message, Object* context)
{
    Debug_LogErrorContext(nullptr, reinterpret_cast<ZarvikObject*>(zarvik_string_new(message.c_str())), context,
                          nullptr);
}

void EngineLogWarning(const std::string& message, Object* context)
{
    Debug_LogWarningContext(nullptr, reinterpret_cast<ZarvikObject*>(zarvik_string_new(message.c_str())), context,
                            nullptr);
}
}

UILogSink& UILog()
{
    // Built on the first call and returned by mutable reference, so a function replaced in it
    // changes the logging for the whole process. A function may also be left empty, which is why
    // callers test it before the call.
    static UILogSink sink{&EngineLogError,
                          [](const std::exception_ptr& exception, ICanvasElement& context)
                          {
                              try
                              {
                                  // Rethrowing is how the exception behind the pointer is reached,
                                  // so the pointer must not be empty. A std::exception is logged
                                  // with its own text and the element's description, anything else
                                  // with the description alone.
                                  std::rethrow_exception(exception);
                              }
                              catch (const std::exception& e)
                              {
                                  EngineLogError(std::string(e.what()) + " (" + context.Describe() + ")");
                              }
                              catch (...)
                              {
                                  EngineLogError("Exception in rebuild of " + context.Describe());
                              }
                          },
                          &EngineLogWarning, &EngineLogErrorFor};
    return sink;
}

void ReportPoolDoubleRelease()
{
    if (UILog().logError)
        UILog().logError("Internal error. Trying to destroy object that is already released to pool.");
}

GraphicRegistry& GraphicRegistry::instance()
{
    // Never deleted, so graphics that unregister while statics are destroyed still find it.
    static GraphicRegistry* registry = new GraphicRegistry();
    return *registry;
}

void GraphicRegistry::RegisterGraphicForCanvas(CanvasKey canvas, Graphic* graphic)
{
    if (canvas.canvas == nullptr || !canvas.alive)
        return;
    // The index operator creates the canvas's set on its first registration, and AddUnique keeps a
    // repeated registration from adding a second entry.
    instance().m_Graphics[canvas.canvas].AddUnique(graphic);
}

void GraphicRegistry::UnregisterGraphicForCanvas(CanvasKey canvas, Graphic* graphic)
{
    if (canvas.canvas == nullptr || !canvas.alive)
        return;
    // Uses find so that unregistering from an unknown canvas creates no entry. The set itself
    // stays in the map when its last graphic leaves.
    auto found = instance().m_Graphics.find(canvas.canvas);
    if (found != instance().m_Graphics.end())
        found->second.Remove(graphic);
}

// Looks up by the canvas pointer alone, without the liveness test made on registration. The result
// is a reference to the live set, so a caller that registers or unregisters graphics while
// iterating should copy it first. Canvases with no entry share one empty set.
const IndexedSet<Graphic*>& GraphicRegistry::GetGraphicsForCanvas(CanvasKey canvas)
{
    static const IndexedSet<Graphic*> empty;
    auto found = instance().m_Graphics.find(canvas.canvas);
    return found == instance().m_Graphics.end() ? empty : found->second;
}
}
