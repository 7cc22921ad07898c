// The player's staging of video files as scripts reach it:
// TargetVideoPlayback.StageFromUrl(url) and StageFromStreamingAssets(name)
// return an enumerator (TargetVideoPlayback+StagingEnumerator) that a
// behaviour starts on the engine's coroutine scheduler, and the static
// DeleteStagedVideos() removes the staging folder. The enumerator runs the
// staging logic of VideoStaging.h over the engine's WWW (yielded, so that
// the scheduler resumes it when the request is done), the application's
// persistent data and streaming-assets paths, the file system and the
// engine's unloading of unused assets. Its Reset raises
// NotSupportedException; its Dispose marks it finished and lets the
// request go.
#pragma once

#include "platform/zarvik/ManagedCode.h"
#include "scripts/app/AppAssembly.h"

namespace KovexEngine
{
struct WWW;
}

namespace AppScripts
{
struct StagingEnumeratorObject : ZarvikObject
{
    TargetVideoPlaybackObject* owner;
    KovexEngine::WWW* current; // the request yielded last, kept reachable
    void* m_Peer;              // the staging logic while it runs
    static inline ZarvikClass* zarvik_class;
};

// Adds the staging members to the registered TargetVideoPlayback and
// registers its enumerator.
void RegisterVideoStaging(ZarvikImage* image);
}
