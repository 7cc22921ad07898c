/*
 * Turns one URL into either an opened bundle or a plain string of data. Start first tries an entry
 * of the download cache and sends a request only when that fails. From then on OnProgress and
 * OnCompletion pull the new bytes out of the scratch file through ReadNewBytes, decide once from
 * the first bytes whether the body is an archive, and pass them to the stream or append them to
 * m_Data. m_Identified records that the decision was made, m_Finished that no more bytes will
 * come.
 */
#include "Runtime/Loading/Bundles/BundleDownload.h"

#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Files/Memory/MemoryFileEntry.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Loading/Bundles/BundleDownloadCache.h"
#include "Runtime/Loading/Bundles/WWWAssetBundleStream.h"
#include "platform/net/HTTPOperation.h"

#include <cstdio>
#include <utility>

namespace
{
// Enough for the longest signature and its terminating byte.
constexpr size_t kSignatureBytes = 13;
constexpr size_t kReadPiece = 1 << 20;

// Wraps the bytes in a memory file so that the archive reader's own signature check can be used. A
// failed open counts as no archive, and the body is then kept as plain data.
bool BeginsWithArchiveSignature(std::string& head)
{
    FileAccessor file;
    const bool opened = file.Open(
        CreateMemoryFileEntry(MemLabel::TempAlloc, kFileOpenRead, head.data(), head.size(), false), kFileOpenRead, 0);
    const bool archive = opened && ArchiveStorageHeader::IdentifySignature(file);
    file.Close();
    return archive;
}
}

BundleDownload::BundleDownload(std::string url, const Hash128& versionHash, uint32_t crc, bool useCache,
                               std::string scratchPath)
    : m_URL(std::move(url)), m_VersionHash(versionHash), m_CRC(crc), m_UseCache(useCache),
      m_ScratchPath(std::move(scratchPath)), m_Owner(std::make_shared<int>(0))
{
}

// The transfer is cancelled before the stream it feeds is released and the scratch file it writes
// is removed.
BundleDownload::~BundleDownload()
{
    if (m_Operation != nullptr)
        m_Operation->cancel();
    m_Owner.reset();
    if (m_Stream != nullptr)
        m_Stream->Release();
    if (m_CachedLoad != nullptr)
    {
        m_CachedLoad->Release();
        m_CachedLoad->Release();
    }
    std::remove(m_ScratchPath.c_str());
}

// An entry counts only when both "__data" and "__info" exist and "__lock" does not. False sends
// Start on to the download. On success both flags are set here, so IsDone is true at once without
// a request.
bool BundleDownload::OpenFromCache()
{
    IBundleDownloadCache* cache = GetBundleDownloadCache();
    if (!m_UseCache || cache == nullptr)
        return false;
    const std::string entry = cache->GetCachedPath(cache->GetCachedName(m_URL, m_VersionHash), false);
    const EngineString folder(entry.c_str());
    const EngineString data = AppendPathName(folder, "__data");
    if (entry.empty() || !IsFileCreated(data.c_str()) || !IsFileCreated(AppendPathName(folder, "__info").c_str()) ||
        IsFileCreated(AppendPathName(folder, "__lock").c_str()))
        return false;
    AssetBundleLoadFromAsyncOperation* load = new AssetBundleLoadFromAsyncOperation(m_URL);
    load->SetExpectedCRC(m_CRC);
    if (load->OpenArchive(data.c_str(), false) != 0)
    {
        // A damaged entry is downloaded again, which replaces it.
        load->Release();
        load->Release();
        return false;
    }
    m_CachedLoad = load;
    m_Identified = true;
    m_Finished = true;
    return true;
}

// For a streamed bundle this is already non-null while bytes are still arriving, so callers need
// IsDone before using the archive.
AssetBundleLoadFromAsyncOperation* BundleDownload::GetLoadOperation() const
{
    if (m_CachedLoad != nullptr)
        return m_CachedLoad;
    return m_Stream != nullptr ? m_Stream->GetOperation() : nullptr;
}

void BundleDownload::Start()
{
    if (m_Operation != nullptr || m_Finished)
        return;
    if (OpenFromCache())
        return;
    // ReadNewBytes starts at offset 0, so a leftover file at this path would be taken for the
    // start of the new body.
    std::remove(m_ScratchPath.c_str());
    HTTPRequest request;
    request.URL = m_URL;
    request.acceptsCompressedReply = false;
    request.setOwner(m_Owner);
    m_Operation = HTTPOperation::operationWithRequest(std::move(request));
    m_Operation->setDownloadFile(m_ScratchPath, false);
    // Both handlers capture this and must not run once the download is destroyed; the destructor
    // cancels the operation and drops the owner token for that.
    m_Operation->setDownloadProgressHandler([this](int64_t, int64_t) { OnProgress(); });
    m_Operation->setCompletionHandler([this](const HTTPOperationResult& result) { OnCompletion(result); });
    m_Operation->start();
}

// Reads from offset m_Read to the current end of the file and moves m_Read on by what it got. With
// exactly 1 MiB of new bytes the first fread fills the piece and the second returns 0, which ends
// the loop.
bool BundleDownload::ReadNewBytes(std::string& bytes)
{
    bytes.clear();
    FILE* file = std::fopen(m_ScratchPath.c_str(), "rb");
    if (file == nullptr)
        return false;
    bool fine = std::fseek(file, static_cast<long>(m_Read), SEEK_SET) == 0;
    std::string piece(kReadPiece, '\0');
    while (fine)
    {
        const size_t got = std::fread(piece.data(), 1, piece.size(), file);
        bytes.append(piece.data(), got);
        if (got < piece.size())
        {
            // A short read is either the end of the file or an error; only ferror tells them
            // apart.
            fine = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    m_Read += bytes.size();
    return fine;
}

void BundleDownload::OnProgress()
{
    if (m_Finished)
        return;
    std::string bytes;
    if (!ReadNewBytes(bytes) || bytes.empty())
        return;
    if (!m_Identified)
    {
        // Decided on the first bytes, as soon as a signature can be told.
        std::string head = m_Data + bytes;
        // Too few bytes to decide: they wait in m_Data and are put in front of the next ones.
        // Reports of 5 and then 10 bytes keep 5 the first time and test 15 the second.
        if (head.size() < kSignatureBytes)
        {
            m_Data = head;
            return;
        }
        m_Identified = true;
        if (BeginsWithArchiveSignature(head))
        {
            m_Stream = new WWWAssetBundleStream(m_URL, m_VersionHash, m_CRC, m_UseCache);
            m_Stream->Retain();
            // The whole head goes in, including bytes held back by earlier reports, and m_Data is
            // emptied so that GetData holds nothing for a bundle.
            m_Stream->Feed(head.data(), head.size(), false);
            m_Data.clear();
            return;
        }
        m_Data = head;
        return;
    }
    if (m_Stream != nullptr)
        m_Stream->Feed(bytes.data(), bytes.size(), false);
    else
        m_Data += bytes;
}

void BundleDownload::OnCompletion(const HTTPOperationResult& result)
{
    if (result.error.has_value())
    {
        m_Error = result.error->description();
        // The last-piece flag lets the stream end too; without it IsDone would keep waiting for a
        // stream that gets no more bytes. GetError still reports the transfer's message first.
        if (m_Stream != nullptr)
            m_Stream->Feed(nullptr, 0, true);
        m_Finished = true;
        return;
    }
    // Has to run before m_Finished is set, because OnProgress returns at once after that. The read
    // below picks up anything written in between.
    OnProgress();
    std::string rest;
    ReadNewBytes(rest);
    // Still undecided here means a body shorter than 13 bytes, so the test is made on what there
    // is.
    if (!m_Identified)
    {
        std::string head = m_Data + rest;
        // Emptied because head already contains these bytes; otherwise the append below would add
        // them to m_Data twice.
        rest.clear();
        m_Identified = true;
        if (BeginsWithArchiveSignature(head))
        {
            m_Stream = new WWWAssetBundleStream(m_URL, m_VersionHash, m_CRC, m_UseCache);
            m_Stream->Retain();
            rest = head;
            m_Data.clear();
        }
        else
        {
            m_Data = head;
        }
    }
    if (m_Stream != nullptr)
        m_Stream->Feed(rest.data(), rest.size(), true);
    else
        m_Data += rest;
    m_Finished = true;
}

bool BundleDownload::IsDone() const
{
    // A stream that did not fail becomes done only at an Update after its last piece, so this can
    // stay false for a while after the transfer ends.
    return m_Finished && (m_Stream == nullptr || m_Stream->IsDone());
}

bool BundleDownload::IsCached() const
{
    return m_CachedLoad != nullptr || (m_Stream != nullptr && m_Stream->IsCached());
}

std::string BundleDownload::GetError() const
{
    if (!m_Error.empty())
        return m_Error;
    return m_Stream != nullptr && m_Stream->IsFailed() ? m_Stream->GetError() : std::string();
}
