// What a web connection reports to the engine's web request that started
// it. The engine's request implements it and passes itself as the bridge
// pointer; every call comes on the main thread.
#pragma once

#include <cstdint>

class WWWConnectionBridge
{
public:
    virtual ~WWWConnectionBridge() = default;
    // HTTP status 400 and above with its text, or a connection failure with
    // its (negative) error code and description.
    virtual void OnStatus(int64_t status, const char* message) = 0;
    // Every response, after any OnStatus; header is null for a response that is not HTTP.
    virtual void OnResponse(int64_t status, uint64_t expectedLength, const char* header) = 0;
    virtual void OnReceiveData(const void* bytes, uint64_t length, uint32_t expectedLength) = 0;
    // The whole body has arrived.
    virtual void OnFinished() = 0;
    virtual void OnSentBodyData(int64_t totalWritten, int64_t totalExpected) = 0;
};
