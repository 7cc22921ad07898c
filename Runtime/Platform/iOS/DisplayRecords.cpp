/*
 * Answers the engine's and the scripts' questions about connected displays by passing them to
 * callbacks the shell installs. SetShellDisplayQueries has to run first: it keeps the callbacks
 * and, when the display count and rendering size are both there, points the RenderManager's
 * queries at functions here. A query by display index looks up the screen at that index and
 * refills its record. Scripts hold raw screen pointers instead, handed out by
 * KovexUpdateDisplayList, and their size calls match such a pointer against the current screens
 * before using it.
 */
#include "Runtime/Platform/iOS/DisplayRecords.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "platform/uikit/UIScreen.h"

#include <vector>

namespace
{

ShellDisplayQueries g_Queries;
KovexDisplayRecord g_Records[kMaxDisplayRecords];

int ConnectedDisplayCount()
{
    // Needs no null check: SetShellDisplayQueries gives the engine this function only when
    // displayCount is set.
    return g_Queries.displayCount();
}

bool DisplayRenderingSize(int display, int& width, int& height)
{
    const KovexDisplayRecord* record = KovexGetDisplayRecord(display);
    if (record == nullptr)
        return false;
    width = record->renderingWidth;
    height = record->renderingHeight;
    return true;
}

std::vector<UIScreen*> ConnectedScreens()
{
    std::vector<UIScreen*> connected;
    for (const auto& screen : UIScreen::screens())
        if (screen && g_Queries.displayAvailable != nullptr && g_Queries.displayAvailable(screen.get()))
            connected.push_back(screen.get());
    return connected;
}

// A script's display handle is one the display list handed it, looked up
// among the screens before the shell is asked about it; anything else (a
// stale or made-up handle) reads as 0 x 0.
void AskAboutKnownScreen(void (*query)(const UIScreen*, int*, int*), void* nativeDisplay, int* width, int* height)
{
    // Both sizes start at 0 and are written even when no screen matches, so a script never reads
    // its own uninitialized values.
    int w = 0, h = 0;
    if (nativeDisplay != nullptr && query != nullptr)
        for (const auto& screen : UIScreen::screens())
            if (screen.get() == nativeDisplay)
            {
                query(screen.get(), &w, &h);
                break;
            }
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}

void Display_CUSTOM_GetRenderingExtImpl(void* nativeDisplay, int* width, int* height)
{
    AskAboutKnownScreen(g_Queries.renderingResolution, nativeDisplay, width, height);
}

void Display_CUSTOM_GetSystemExtImpl(void* nativeDisplay, int* width, int* height)
{
    AskAboutKnownScreen(g_Queries.systemResolution, nativeDisplay, width, height);
}

// The calls of the managed classes' tables (scripts/engine/Display.bindings).
#include "Runtime/Platform/iOS/DisplayRecords.calls.inc"

void RegisterDisplayInternalCalls()
{
    RegisterModuleCalls(kDisplayRecordsCalls);
}

const bool s_DisplayCallsEntered = AddInternalCallRegistrar(&RegisterDisplayInternalCalls);

} // namespace

bool DisplayInternalCallsEntered()
{
    return s_DisplayCallsEntered;
}

void SetShellDisplayQueries(const ShellDisplayQueries& queries)
{
    g_Queries = queries;
    RenderManager::DisplayQueries& engine = RenderManager::GetDisplayQueries();
    // With either callback missing the engine goes back to its default queries, while g_Queries
    // still keeps whatever was passed.
    if (queries.displayCount == nullptr || queries.renderingResolution == nullptr)
    {
        engine = RenderManager::DisplayQueries();
        return;
    }
    engine.connectedDisplayCount = &ConnectedDisplayCount;
    engine.rendersCameras = &KovexDisplayRendersCameras;
    engine.renderingSize = &DisplayRenderingSize;
}

const KovexDisplayRecord* KovexGetDisplayRecord(int display)
{
    if (display < 0 || display >= kMaxDisplayRecords || g_Queries.renderingResolution == nullptr)
        return nullptr;
    const std::vector<std::shared_ptr<UIScreen>> screens = UIScreen::screens();
    // With two screens connected, index 2 passes the limit of 8 above and is turned away here.
    if (display >= static_cast<int>(screens.size()) || !screens[display])
        return nullptr;
    // The record is static, so the returned pointer stays valid, but the next query for the same
    // index overwrites its sizes.
    KovexDisplayRecord& record = g_Records[display];
    int width = 0, height = 0;
    g_Queries.renderingResolution(screens[display].get(), &width, &height);
    record.renderingWidth = width;
    record.renderingHeight = height;
    return &record;
}

void KovexUpdateDisplayList()
{
    // Raised before the checks below, so the engine hears of the change even when the script class
    // or manager is not there.
    KovexNotifyDisplayListChanged();
    const std::vector<UIScreen*> connected = ConnectedScreens();
    ScriptingInvocation invocation("KovexEngine.dll", "KovexEngine", "Display", "RecreateDisplayList");
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (invocation.method.method == nullptr || manager == nullptr)
        return;
    // The elements are pointer-sized integers holding screen addresses; the array does not keep
    // the screens alive.
    ScriptingArrayPtr list =
        scripting_array_new(manager->GetCommonClasses().intPtr, sizeof(void*), static_cast<uint32_t>(connected.size()));
    if (list == nullptr)
        return;
    for (size_t i = 0; i < connected.size(); ++i)
        *static_cast<UIScreen**>(scripting_array_element_ptr(list, static_cast<int32_t>(i), sizeof(void*))) =
            connected[i];
    invocation.arguments.AddArray(list);
    invocation.Invoke();
}
