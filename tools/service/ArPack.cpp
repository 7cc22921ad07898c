/*
 * Builds the AR pack as one zip from generated pictures and videos read from disk. buildArPack()
 * reads the videos first, then sends the folder entry, the pictures and the videos through
 * addEntry() into a TemporaryFile, closes the zip and reads it back. One flag carries success
 * through all the entries, so a single failed entry loses the whole pack, while a video that
 * cannot be opened only leaves itself out.
 */
#include "tools/service/ArPack.h"

#include "tools/service/PictureMaker.h"

#include <minizip/zip.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velora::service
{

namespace
{

// A fixed date, so that the same fixtures give the same bytes.
zip_fileinfo entryInfo(bool directory)
{
    zip_fileinfo info{};
    info.tmz_date = tm_zip{0, 0, 12, 1, 0, 2024};
    // The upper 16 bits hold the Unix mode (folder 0755 or plain file 0644); 0x10 is the DOS
    // folder bit.
    info.external_fa = directory ? ((040755u << 16) | 0x10u) : (0100644u << 16);
    return info;
}

bool addEntry(zipFile zip, const std::string& name, const std::string& bytes, bool directory)
{
    const zip_fileinfo info = entryInfo(directory);
    if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, directory ? 0 : Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK)
    {
        return false;
    }
    const bool written =
        bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // The close comes first in the condition so that the entry is closed even after a failed
    // write.
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// minizip writes to files only: the zip is made in a temporary file that is
// read back and removed.
struct TemporaryFile
{
    std::filesystem::path path;
    TemporaryFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velora-arpack-XXXXXX").string();
        // mkstemp() creates the file and fills in the X's in place. On failure path stays empty,
        // which buildArPack() checks.
        const int fd = mkstemp(pattern.data());
        if (fd >= 0)
        {
            close(fd);
            path = pattern;
        }
    }
    ~TemporaryFile()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove(path, ignored);
    }
};

} // namespace

std::optional<std::string> buildArPack(const std::string& folder, const std::vector<std::string>& pictures,
                                       std::string& error, const std::vector<std::string>& videos,
                                       const std::filesystem::path& videoDir, std::vector<std::string>* missingVideos)
{
    std::vector<std::pair<std::string, std::string>> videoBytes;
    for (const std::string& name : videos)
    {
        std::ifstream in(videoDir / (name + ".mp4"), std::ios::binary);
        if (!in)
        {
            if (missingVideos)
                missingVideos->push_back(name);
            continue;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        videoBytes.emplace_back(name, bytes.str());
    }
    TemporaryFile file;
    if (file.path.empty())
    {
        error = "AR pack: no temporary file";
        return std::nullopt;
    }
    zipFile zip = zipOpen64(file.path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
    {
        error = "AR pack: cannot create the zip";
        return std::nullopt;
    }
    bool ok = addEntry(zip, folder + "/", std::string(), true);
    for (const std::string& name : pictures)
    {
        const std::optional<std::string> jpeg = makePicture(name);
        ok = ok && jpeg && addEntry(zip, folder + "/" + name + ".jpg", *jpeg, false);
    }
    for (const auto& [name, bytes] : videoBytes)
        ok = ok && addEntry(zip, folder + "/" + name + ".mp4", bytes, false);
    // zipClose() stands before ok so that it runs after a failed entry too. It also writes the
    // zip's central directory, so the file is complete only from here on.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok)
    {
        error = "AR pack: writing the zip failed";
        return std::nullopt;
    }
    std::ifstream in(file.path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace velora::service
