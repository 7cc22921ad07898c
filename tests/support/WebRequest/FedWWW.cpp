/*
 * Passes bytes from the caller into a download buffer under the partial-data lock, then lets the
 * asset bundle stream read on. SetExpectedLength and Append belong before Finish, which ends the
 * request.
 */
#include "tests/support/WebRequest/FedWWW.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

FedWWW* FedWWW::Create(const std::string& url)
{
    return KOVEX_NEW(FedWWW, MemLabel::WebRequest)(url);
}

FedWWW::FedWWW(const std::string& url)
    : WWW(false, Hash128(), 0), m_URL(url), m_Download(KOVEX_NEW(DownloadHandlerBuffer, MemLabel::WebRequest)())
{
}

FedWWW::~FedWWW()
{
    m_Download->Release();
}

void FedWWW::SetExpectedLength(uint64_t length)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_Download->OnReceiveContentLength(length);
}

bool FedWWW::Append(const void* bytes, size_t count)
{
    size_t taken;
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        taken = m_Download->OnReceiveData(bytes, count);
    }
    // The guard's block has ended here, so feeding the stream does not extend this method's hold
    // on the lock.
    FeedAssetBundleStream(false);
    return taken == count;
}

void FedWWW::Finish(const std::string& error)
{
    if (error.empty())
    {
        FeedAssetBundleStream(true);
        m_Download->OnCompleteContent();
    }
    else
    {
        SetError(error);
    }
    // Set last, after the content is completed or the error recorded.
    m_Done = true;
}

float FedWWW::GetProgress()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Download->GetProgress();
}
