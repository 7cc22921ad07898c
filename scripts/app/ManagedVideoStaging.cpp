/*
 * Exposes the video staging logic to managed scripts as an enumerator object. A script method goes
 * through NewStaging, which builds a StagingPeer (host, player logic, coroutine) and stores it in
 * the enumerator's m_Peer. MoveNext then advances the coroutine one step and puts the yielded
 * request's WWW in current, where get_Current reads it. Finish is the common end for completion,
 * an exception, a dead owner and Dispose, and a null m_Peer means finished from then on.
 * RegisterVideoStaging nests into and extends TargetVideoPlayback, so that class must be
 * registered first.
 */
#include "scripts/app/ManagedVideoStaging.h"

#include <filesystem>
#include <memory>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/app/DataFiles.h"
#include "scripts/app/EngineValues.h"
#include "scripts/app/VideoStaging.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/RenderingAssets.h"
#include "scripts/engine/WWW.h"

namespace AppScripts
{
namespace
{
using namespace KovexEngine;

// A staging request as the engine's WWW a script would make.
class EngineStagingRequest : public StagingRequest
{
public:
    explicit EngineStagingRequest(WWW* request) : www(request) {}
    std::string Error() override { return zarvik::Utf8Of(WWW_get_error(www, nullptr)); }
    std::vector<uint8_t> Bytes() override
    {
        ZarvikArray* bytes = WWW_get_bytes(www, nullptr);
        if (bytes == nullptr)
            return {};
        const auto* data = reinterpret_cast<const uint8_t*>(zarvik_array_data(bytes));
        return {data, data + zarvik_array_length32(bytes)};
    }
    void Dispose() override { WWW_Dispose(www, nullptr); }

    WWW* www;
};

// The application's folders, the engine's requests, the file system.
class EngineStagingHost : public StagingHost
{
public:
    std::string PersistentDataPath() override
    {
        return zarvik::Utf8Of(Application_get_persistentDataPath(nullptr, nullptr));
    }
    std::string StreamingAssetsPath() override
    {
        return zarvik::Utf8Of(Application_get_streamingAssetsPath(nullptr, nullptr));
    }
    std::shared_ptr<StagingRequest> StartRequest(const std::string& url) override
    {
        // Allocation and construction are separate steps: the object must go through WWW_ctor with
        // its URL before it is wrapped.
        auto* www = reinterpret_cast<WWW*>(zarvik_object_new(WWW::zarvik_class));
        WWW_ctor(www, zarvik_string_new(url.c_str()), nullptr);
        return std::make_shared<EngineStagingRequest>(www);
    }
    bool DirectoryExists(const std::string& path) override { return DirectoryExistsAt(path); }
    bool CreateDirectory(const std::string& path) override { return CreateDirectoryAt(path); }
    bool DeleteDirectory(const std::string& path) override
    {
        std::error_code error;
        // remove_all reports failure as the largest uintmax_t. A path that does not exist removes
        // 0 entries without an error, so deleting a missing folder counts as success.
        return std::filesystem::remove_all(path, error) != static_cast<std::uintmax_t>(-1) && !error;
    }
    bool FileExists(const std::string& path) override
    {
        std::error_code error;
        // With the error_code overload a missing or unreadable path answers false instead of
        // throwing.
        return std::filesystem::is_regular_file(path, error);
    }
    bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes) override
    {
        return WriteBytesTo(path, bytes);
    }
    void UnloadUnusedAssets() override { Resources_UnloadUnusedAssets(nullptr, nullptr); }
};

// Everything one running staging needs on the native side. The coroutine is given references to
// host and logic, so the peer stays at one heap address; coroutine is declared last and is
// therefore destroyed before the host it uses. The logic belongs to the player and is not owned
// here.
struct StagingPeer
{
    EngineStagingHost host;
    TargetVideoPlayback* logic = nullptr;
    std::unique_ptr<StagingCoroutine> coroutine;
};

// The managed IEnumerator the two operations return.
struct EnumeratorRef : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

// Null once the staging has finished; a null self is caught by NullCheck before the field is read.
StagingPeer* PeerOf(StagingEnumeratorObject* self)
{
    zarvik::NullCheck(self);
    return static_cast<StagingPeer*>(self->m_Peer);
}

// The player's logic the staging loads into is still the one it was made
// for: a destroyed player's logic is gone with it.
bool OwnerAlive(StagingEnumeratorObject* self, const StagingPeer& peer)
{
    return IsAlive(self->owner) && self->owner->m_Peer != nullptr && &PlaybackOf(self->owner) == peer.logic;
}

// Finished: a request still open is disposed, the logic goes.
void Finish(StagingEnumeratorObject* self)
{
    // Ownership moves into the local and m_Peer is cleared first, so a second Finish, such as
    // Dispose after the last MoveNext, finds null and does nothing more. The peer is deleted on
    // return, after the open request has been disposed.
    std::unique_ptr<StagingPeer> peer(PeerOf(self));
    self->m_Peer = nullptr;
    self->current = nullptr;
    if (peer == nullptr)
        return;
    if (std::shared_ptr<StagingRequest> open = peer->coroutine->Current())
        open->Dispose();
}

// Common to both staging operations, which differ only in the make function. Nothing is advanced
// here: the first step waits for MoveNext.
EnumeratorRef* NewStaging(TargetVideoPlaybackObject* self,
                          std::unique_ptr<StagingCoroutine> (*make)(StagingHost&, TargetVideoPlayback&,
                                                                    const std::string&),
                          ZarvikString* argument)
{
    zarvik::NullCheck(self);
    auto* enumerator =
        reinterpret_cast<StagingEnumeratorObject*>(zarvik_object_new(StagingEnumeratorObject::zarvik_class));
    auto peer = std::make_unique<StagingPeer>();
    peer->logic = &PlaybackOf(self);
    peer->coroutine = make(peer->host, *peer->logic, zarvik::Utf8Of(argument));
    enumerator->owner = self;
    // The enumerator owns the peer from here on; until this line the unique_ptr frees it if make
    // throws.
    enumerator->m_Peer = peer.release();
    return reinterpret_cast<EnumeratorRef*>(enumerator);
}

EnumeratorRef* Playback_StageFromUrl(TargetVideoPlaybackObject* self, ZarvikString* url, const ZarvikMethod*)
{
    return NewStaging(self, &StageFromUrl, url);
}
EnumeratorRef* Playback_StageFromStreamingAssets(TargetVideoPlaybackObject* self, ZarvikString* name,
                                                 const ZarvikMethod*)
{
    return NewStaging(self, &StageFromStreamingAssets, name);
}
void Playback_DeleteStagedVideos(ZarvikObject*, const ZarvikMethod*)
{
    // No enumerator is involved: a host that lives for this call is enough, as the deletion runs
    // to its end at once.
    EngineStagingHost host;
    DeleteStagedVideos(host);
}

bool StagingEnumerator_MoveNext(StagingEnumeratorObject* self, const ZarvikMethod*)
{
    StagingPeer* peer = PeerOf(self);
    if (peer == nullptr)
        return false;
    // Checked before every step, because the coroutine holds a reference to the player's logic and
    // would otherwise run on a deleted object once the player is destroyed between two steps.
    if (!OwnerAlive(self, *peer))
    {
        Finish(self);
        return false;
    }
    bool more = false;
    try
    {
        more = peer->coroutine->MoveNext();
    }
    catch (...)
    {
        // The exception ends the coroutine; the scheduler logs it.
        Finish(self);
        throw;
    }
    if (!more)
    {
        // Finish deletes what peer points to, so nothing may touch peer after this.
        Finish(self);
        return false;
    }
    std::shared_ptr<StagingRequest> yielded = peer->coroutine->Current();
    // The downcast holds because the coroutine gets its requests from EngineStagingHost, whose
    // StartRequest makes only EngineStagingRequest. A step that yields no request leaves current
    // null.
    self->current = yielded != nullptr ? static_cast<EngineStagingRequest&>(*yielded).www : nullptr;
    return true;
}
ZarvikObject* StagingEnumerator_get_Current(StagingEnumeratorObject* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    return self->current;
}
void StagingEnumerator_Reset(StagingEnumeratorObject* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    zarvik_raise_exception(zarvik_get_exception_not_supported("Specified method is not supported."));
}
void StagingEnumerator_Dispose(StagingEnumeratorObject* self, const ZarvikMethod*)
{
    Finish(self);
}
// Unreachable before it finished: the logic goes; the request is the
// engine's WWW, whose own finaliser releases it.
void StagingEnumerator_Finalize(StagingEnumeratorObject* self, const ZarvikMethod*)
{
    delete static_cast<StagingPeer*>(self->m_Peer);
    self->m_Peer = nullptr;
}
}

void RegisterVideoStaging(ZarvikImage* image)
{
    // EnumeratorRef stands for the core library's IEnumerator and has no class of its own, so its
    // pointer is filled in before the two methods returning it are registered below.
    EnumeratorRef::zarvik_class = zarvik::corlib().ienumerator;
    zarvik::ClassDef<StagingEnumeratorObject> def(image, "", "StagingEnumerator");
    def.nested_in(TargetVideoPlaybackObject::zarvik_class)
        .field("owner", &StagingEnumeratorObject::owner, kZarvikFieldPrivate)
        .field("current", &StagingEnumeratorObject::current, kZarvikFieldPrivate)
        .field("m_Peer", &StagingEnumeratorObject::m_Peer, kZarvikFieldPrivate)
        .virtual_method<&StagingEnumerator_MoveNext>("MoveNext");
    // last_method answers the method added most recently, so each one is fetched before the next
    // is added; implements needs them to bind the interface's members.
    const ZarvikMethod* moveNext = def.last_method();
    def.virtual_method<&StagingEnumerator_get_Current>("get_Current");
    const ZarvikMethod* current = def.last_method();
    def.virtual_method<&StagingEnumerator_Reset>("Reset");
    const ZarvikMethod* reset = def.last_method();
    def.virtual_method<&StagingEnumerator_Dispose>("Dispose");
    const ZarvikMethod* dispose = def.last_method();
    def.virtual_method<&StagingEnumerator_Finalize>("Finalize");
    def.implements(zarvik::corlib().ienumerator, {moveNext, current, reset})
        .implements(zarvik::corlib().idisposable, {dispose})
        .done();
    zarvik::ClassDef<TargetVideoPlaybackObject>::more()
        .method<&Playback_StageFromUrl>("StageFromUrl")
        .method<&Playback_StageFromStreamingAssets>("StageFromStreamingAssets")
        .static_method<&Playback_DeleteStagedVideos>("DeleteStagedVideos");
}
}
