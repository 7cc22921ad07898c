#include "Runtime/Objects/CursorManager.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/InitCleanup.h"

namespace
{
CursorManager* g_CursorManager = nullptr;

void FreeCursorManager(void*)
{
    CursorManager::Release();
}

const InitCleanupRegistration g_CursorCleanup(nullptr, &FreeCursorManager);
}

CursorManager& CursorManager::Get()
{
    if (g_CursorManager == nullptr)
        g_CursorManager = KOVEX_NEW(CursorManager, MemLabel::BaseObject)();
    return *g_CursorManager;
}

CursorManager* CursorManager::GetIfCreated()
{
    return g_CursorManager;
}

void CursorManager::Release()
{
    KOVEX_DELETE(g_CursorManager, MemLabel::BaseObject);
    g_CursorManager = nullptr;
}

void CursorManager::SetDefaultCursor(int32_t textureInstanceID, const Vector2f& hotspot)
{
    if (textureInstanceID == 0)
        return;
    m_TextureInstanceID = textureInstanceID;
    m_Hotspot = hotspot;
    m_UseDefaultCursor = true;
}
