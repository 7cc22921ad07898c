/*
 * Gathers an HTTP download into one memory buffer and records how it ended. Start opens a
 * connection whose callbacks reach the download through a feeder: the response sets the expected
 * length, chunks are appended, and the end or an error finishes it. The buffer, expected length
 * and error are written under the lock, while the done flag and reference count are atomic.
 */
#include "Runtime/Audio/WWW.h"

#include "platform/net/NSURLConnection.h"

namespace
{
// Feeds the download from the connection (main thread). It holds the
// download weakly: the download cancels the connection before it goes.
class DownloadFeeder : public NSURLConnectionDataDelegate
{
public:
    explicit DownloadFeeder(WWW* download) : m_Download(download) {}
    void connectionDidReceiveResponse(NSURLConnection& connection, const HTTPResponse& response) override
    {
        if (response.statusCode >= 400)
        {
            // Finish keeps the first outcome, so the status error is recorded before the
            // connection is cancelled.
            m_Download->Finish("HTTP " + std::to_string(response.statusCode));
            connection.cancel();
            return;
        }
        m_Download->SetExpectedLength(response.expectedContentLength());
    }
    void connectionDidReceiveData(NSURLConnection& connection, const Value::Bytes& chunk) override
    {
        if (!m_Download->Append(chunk.data(), chunk.size()))
            connection.cancel();
    }
    void connectionDidFinishLoading(NSURLConnection&) override { m_Download->Finish(""); }
    void connectionDidFailWithError(NSURLConnection&, const HTTPError& error) override
    {
        m_Download->Finish(error.localizedDescription.empty() ? "download failed" : error.localizedDescription);
    }

private:
    WWW* m_Download;
};
} // namespace

WWW* WWW::Start(const std::string& url)
{
    WWW* download = new WWW(url);
    HTTPRequest request;
    request.URL = url;
    // Byte positions the kit seeks to are those of the file itself.
    request.acceptsCompressedReply = false;
    download->m_Connection =
        NSURLConnection::connectionWithRequestDelegate(request, std::make_shared<DownloadFeeder>(download));
    return download;
}

WWW* WWW::CreateFed(const std::string& url)
{
    return new WWW(url);
}

WWW::~WWW()
{
    if (m_Connection != nullptr)
        m_Connection->cancel();
}

void WWW::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (m_References.fetch_sub(1) == 1)
        delete this;
}

float WWW::GetProgress() const
{
    if (m_Done.load())
        return 1.0f;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_ExpectedLength <= 0)
        return 0.0f;
    const float progress =
        static_cast<float>(static_cast<double>(m_Data.size()) / static_cast<double>(m_ExpectedLength));
    // Only m_Done yields 1: 300 of 400 bytes gives 0.75, but 400 of 400 gives 0.999 until Finish
    // has run.
    return progress < 1.0f ? progress : 0.999f;
}

void WWW::SetExpectedLength(int64_t length)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ExpectedLength = length;
}

bool WWW::Append(const uint8_t* bytes, size_t count)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Data.size() + count <= kMaximumBytes)
        {
            m_Data.insert(m_Data.end(), bytes, bytes + count);
            return true;
        }
    }
    // Finish takes the same non-recursive mutex, so the guard's scope has to end before this call.
    Finish("the download is larger than audio keeps");
    return false;
}

void WWW::Finish(const std::string& error)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Done.load())
            return;
        m_Error = error;
    }
    // Stored after the error is written, so a reader that sees the download done also sees its
    // error.
    m_Done.store(true);
}
