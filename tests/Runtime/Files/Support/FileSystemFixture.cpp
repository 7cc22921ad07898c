/*
 * Gives a test a temporary folder on the real disk and a newly created file system, with helpers
 * that reach the disk through the standard library and POSIX calls instead. SetUp makes the folder
 * first; TearDown destroys the file system before the folder goes.
 */
#include "tests/Runtime/Files/Support/FileSystemFixture.h"

#include "Runtime/Files/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

void FileSystemFixture::SetUp()
{
    m_Temporary.emplace("kovex-files");
    ASSERT_FALSE(m_Temporary->path().empty());
    m_Folder = m_Temporary->path();
    CreateFileSystem();
}

void FileSystemFixture::TearDown()
{
    DestroyFileSystem();
    m_Temporary.reset();
}

void WriteDiskFile(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::string ReadDiskFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool DiskPathExists(const std::string& path)
{
    struct stat info;
    // lstat does not follow a symbolic link, so a dangling link still exists here, while
    // IsDiskFolder judges the link's target.
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsDiskFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void MakeDiskFolder(const std::string& path)
{
    std::filesystem::create_directories(path);
}

std::string RepeatedBytes(size_t size)
{
    std::string bytes(size, '\0');
    // The i / 251 term shifts the 26-letter cycle by one every 251 bytes: byte 251 is (1757 + 1) %
    // 26 = 16, a 'q', where the plain cycle would give 'p'.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}
