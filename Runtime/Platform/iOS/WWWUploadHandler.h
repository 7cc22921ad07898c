// The upload handler of one engine web request, shared by reference count
// between the request and whoever else holds it (the connection's upload
// progress reaches it through the request's bridge). The last Release
// destroys it and frees its memory under WebRequest; holders on several
// threads may release at once.
#pragma once

#include <atomic>
#include <cstdint>

class iPhoneWWWUploadHandler
{
public:
    // Made under the WebRequest label with a count of 1.
    static iPhoneWWWUploadHandler* Create();
    static void Release(iPhoneWWWUploadHandler* handler);

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    int32_t RefCount() const { return m_RefCount.load(); }

    virtual ~iPhoneWWWUploadHandler() = default;

protected:
    iPhoneWWWUploadHandler() = default;

private:
    std::atomic<int32_t> m_RefCount{1};
};
