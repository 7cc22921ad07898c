// The engine's web request: one URL fetched with an optional body and request
// headers. It offers the bytes received, the response headers, the error
// text, progress and an estimate of the time left, and hands a body that
// turns out to be a bundle archive to an asset-bundle stream as it arrives.
//
// WWW moves no bytes itself: a platform backend derives from it and does the
// transfer (on this system iPhoneWWW, over the shell's URL connection); the
// platform layer installs the function that makes one (SetWWWBackend).
//
// Reference counted: every holder (the managed wrapper, an audio clip that
// streams from the request, a completion callback, a waiting coroutine) holds
// one reference, and the last Release destroys the request. Everything but
// the reference count and the partial data (LockPartialData, for the audio
// kit's threads) is touched on the main thread only.
#pragma once

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Networking/WebRequest/WebRequestHeaders.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class AudioClip;
class Object;
class WWWAssetBundleStream;

class WWW
{
public:
    // Every request to a URL beginning with "http" carries this header.
    static constexpr const char* kVersionHeader = "X-Kovex-Version";
    static constexpr const char* kVersion = "5.3.1f1";

    typedef WWW* Backend(const std::string& url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                         bool cached, const Hash128& versionHash, uint32_t crc);

    // A new request, already started, that the caller owns (one reference);
    // null when no backend is installed. A body length below 1 means no
    // body. The flag is accepted and has no effect on this platform.
    static WWW* Create(const std::string& url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                       bool flag, bool cached, const Hash128& versionHash, uint32_t crc);

    typedef void DoneCallback(Object* behaviour, void* userData);
    typedef void DoneCleanup(void* userData);
    // Runs callback once, with the behaviour and the user data, on the first
    // frame on which the request is done; cleanup runs with the user data
    // when the registration ends (after the callback, or with the
    // behaviour). The request is retained for as long.
    static void CallWhenDone(WWW* request, DoneCallback* callback, Object* behaviour, void* userData,
                             DoneCleanup* cleanup);

    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;
    // Only through Release.
    virtual ~WWW();

    void Retain() { m_References.fetch_add(1); }
    void Release();

    virtual const uint8_t* GetData() = 0;
    virtual size_t GetSize() = 0;
    virtual double GetETA() = 0;
    // Around reading GetData and GetSize from another thread than the main
    // one while the body still arrives.
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // The stream's done state for a bundle, else IsDownloadDone.
    virtual bool IsDone();
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // The error text, else the failure of the bundle stream with the URL
    // appended; null when there is none.
    virtual const char* GetError();
    virtual void SetError(const std::string& error) { m_Error = error; }
    virtual const char* GetUrl() = 0;
    virtual std::string GetResponseHeaders() { return m_ResponseHeaders; }
    virtual bool IsDownloadComplete() = 0;
    virtual void BlockUntilDone() = 0;
    virtual int GetSecurityPolicy() { return 1; }
    // 2 marks a request served from the download cache.
    virtual int GetType() = 0;
    virtual WWWAssetBundleStream* GetAssetBundleStream() { return m_AssetBundleStream; }
    virtual bool IsCached();
    virtual int GetThreadPriority() { return m_ThreadPriority; }
    virtual void SetThreadPriority(int priority);
    virtual AudioClip* GetAudioClip() { return m_AudioClip; }
    virtual void SetAudioClip(AudioClip* clip) { m_AudioClip = clip; }
    virtual bool IsDownloadDone() = 0;

protected:
    WWW(bool cached, const Hash128& versionHash, uint32_t crc);

    // After each chunk with finished false, once at the end with true: the
    // first chunk decides whether the body is a bundle archive; a bundle's
    // bytes then go to its stream as they arrive.
    void FeedAssetBundleStream(bool finished);

private:
    WWWAssetBundleStream* m_AssetBundleStream = nullptr;
    bool m_ArchiveCheckDone = false;
    uint64_t m_BytesFedToStream = 0;
    AudioClip* m_AudioClip = nullptr;
    std::string m_Error;
    bool m_Cached;
    Hash128 m_VersionHash;
    uint32_t m_CRC;
    int32_t m_ThreadPriority = 2;

protected:
    std::string m_ResponseHeaders;

private:
    std::atomic<int32_t> m_References{1};
};

// Installed by the platform layer at start-up; null removes it.
void SetWWWBackend(WWW::Backend* backend);

