// The pool of temporary render textures: a texture given back in one frame
// is handed out again to a matching request in a later one; free textures
// unused for more than a number of frames are destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <set>

class RenderTexture;

enum TempBufferFlags
{
    kTempBufferCube = 1,
    kTempBufferFromScript = 2,
    kTempBufferDepthSurfaceFlag = 4,
};

class RenderBufferManager
{
public:
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite,
                                 int antiAliasing);
    void ReleaseTempBuffer(RenderTexture* texture);
    void GarbageCollect(int framesToKeep);
    // Destroys every texture, taken and free.
    void Cleanup();

    size_t GetFreeCount() const { return m_Free.size(); }
    size_t GetTakenCount() const { return m_Taken.size(); }

private:
    struct FreeEntry
    {
        int32_t instanceID;
        int32_t releaseFrame;
    };
    std::list<FreeEntry> m_Free; // oldest release first
    std::set<int32_t> m_Taken;
    int32_t m_CreatedCount = 0;
    int32_t m_Frame = 0;
};

RenderBufferManager* GetRenderBufferManager();
