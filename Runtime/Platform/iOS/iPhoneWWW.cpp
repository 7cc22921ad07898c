#include "Runtime/Platform/iOS/iPhoneWWW.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Loading/Bundles/WWWAssetBundleStream.h"
#include "Runtime/Objects/Geometry/DownloadEstimate.h"
#include "platform/dispatch/NSRunLoop.h"
#include "platform/system/MonotonicClock.h"

#include <algorithm>

void iPhoneWWWUploadHandler::OnBytesSent(uint64_t totalBytesSent)
{
    const uint64_t length = GetLength();
    if (length != 0)
        m_Owner.m_UploadProgress = static_cast<float>(totalBytesSent) / static_cast<float>(length);
}

size_t iPhoneWWWDownloadBuffer::OnReceiveData(const void* bytes, size_t length)
{
    m_Owner.m_UploadDone = true;
    size_t taken;
    {
        std::lock_guard<std::recursive_mutex> guard(m_Owner.m_PartialData);
        taken = DownloadHandlerBuffer::OnReceiveData(bytes, length);
    }
    if (taken < length)
        return taken;
    const DownloadTimeEstimate estimate = EstimateDownloadTimes(
        static_cast<size_t>(GetSize()), static_cast<size_t>(m_ExpectedLength), m_Owner.m_StartTime);
    m_Owner.m_ETA = estimate.secondsLeft;
    m_Owner.FeedStream(false);
    return length;
}

void iPhoneWWWDownloadBuffer::OnReceiveContentLength(uint64_t length)
{
    if (length == 0)
    {
        WWWAssetBundleStream* stream = m_Owner.GetAssetBundleStream();
        length = stream != nullptr ? stream->GetArchiveSize() : 0;
    }
    // All 64 bits: a body may announce more than 4 GiB.
    m_ExpectedLength = length;
    std::lock_guard<std::recursive_mutex> guard(m_Owner.m_PartialData);
    DownloadHandlerBuffer::OnReceiveContentLength(m_ExpectedLength);
}

void iPhoneWWWDownloadBuffer::OnCompleteContent()
{
    m_Owner.FeedStream(true);
    DownloadHandlerBuffer::OnCompleteContent();
}

iPhoneWWW::iPhoneWWW(const std::string& url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                     bool cached, const Hash128& versionHash, uint32_t crc)
    : WWW(cached, versionHash, crc), m_URL(url), m_StartTime(GetTimeSinceStartup())
{
    m_StatusLink.status = &m_Status;
    m_StatusLink.headers = &m_ResponseHeaderMap;
    if (body != nullptr && bodyLength >= 1)
        m_Upload = KOVEX_NEW(iPhoneWWWUploadHandler, MemLabel::WebRequest)(*this, body, bodyLength);
    // Names that differ only in case are one header: the first in byte order.
    WWWHeaders sent;
    ResponseHeaderMap seen;
    for (const auto& [name, value] : headers)
        if (seen.emplace(name, value).second)
            sent.emplace(name, value);
    m_Download = KOVEX_NEW(iPhoneWWWDownloadBuffer, MemLabel::WebRequest)(*this);
    if (m_Download == nullptr)
    {
        SetError("Out of memory for a web request.");
        m_Bridge.Abort();
        return;
    }
    const int method = m_Upload != nullptr ? WWWConnectionBridge::kPost : WWWConnectionBridge::kGet;
    if (m_Bridge.Start(m_URL, -1, method, std::string(), sent, m_Upload, m_Download, &m_StatusLink, false) != 0)
        m_Bridge.SetErrorText("The request's body could not be read.");
}

iPhoneWWW::~iPhoneWWW()
{
    BlockUntilDone();
    m_Bridge.CancelConnection();
    if (m_Upload != nullptr)
        m_Upload->Release();
    if (m_Download != nullptr)
        m_Download->Release();
}

bool iPhoneWWW::IsDone()
{
    if (IsDownloadDone() && !m_StreamFinished && GetAssetBundleStream() != nullptr && !m_Download->IsComplete())
        FeedStream(true);
    return WWW::IsDone();
}

float iPhoneWWW::GetUploadProgress()
{
    return m_UploadDone ? 1.0f : static_cast<float>(m_UploadProgress);
}

const char* iPhoneWWW::GetError()
{
    const std::string& error = m_Bridge.GetErrorText();
    return !error.empty() ? error.c_str() : WWW::GetError();
}

void iPhoneWWW::BlockUntilDone()
{
    // The main thread is the one that ends a connection: waiting there for an
    // open one would never return, so it is cancelled instead. An aborted
    // request counts as done at once while its connection may still be open
    // (the abort takes effect with the next data), so the test is whether
    // the shell has finished with the connection, not whether the request
    // is done.
    if (NSRunLoop::currentRunLoop() != nullptr && !m_Bridge.RequestMissing())
        m_Bridge.CancelConnection();
    else
        m_Bridge.Wait();
    if (WWWAssetBundleStream* stream = GetAssetBundleStream())
    {
        if (!m_StreamFinished)
            FeedStream(true);
        stream->WaitUntilFinished();
    }
}

void iPhoneWWW::FeedStream(bool finished)
{
    if (m_StreamFinished)
        return;
    FeedAssetBundleStream(finished);
    m_StreamFinished = finished && GetAssetBundleStream() != nullptr;
}

WWW* CreateIPhoneWWW(const std::string& url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                     bool cached, const Hash128& versionHash, uint32_t crc)
{
    return KOVEX_NEW(iPhoneWWW, MemLabel::WebRequest)(url, body, bodyLength, headers, cached, versionHash, crc);
}
