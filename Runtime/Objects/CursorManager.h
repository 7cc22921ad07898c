// The process-wide record of the default cursor: the texture the player
// settings name and its hotspot. Created on first use, freed by the
// engine's clean-up; nothing in the player draws the cursor from it.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"

class CursorManager
{
public:
    // The record, created when first asked for.
    static CursorManager& Get();
    // The record, or null while nobody has asked for it.
    static CursorManager* GetIfCreated();
    // Engine clean-up (and tests): frees the record.
    static void Release();

    // Keeps the texture and hotspot and marks the default cursor for use.
    // A null texture (instance ID 0) leaves the record as it was.
    void SetDefaultCursor(int32_t textureInstanceID, const Vector2f& hotspot);

    int32_t GetDefaultCursorTexture() const { return m_TextureInstanceID; }
    const Vector2f& GetDefaultCursorHotspot() const { return m_Hotspot; }
    bool IsDefaultCursorInUse() const { return m_UseDefaultCursor; }

private:
    int32_t m_TextureInstanceID = 0;
    Vector2f m_Hotspot = Vector2f(0.0f, 0.0f);
    bool m_UseDefaultCursor = false;
};
