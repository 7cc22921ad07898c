// A test with the engine file system and the read manager up, and a
// temporary folder on disk for the files it reads; both go at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"

class FileSystemFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kovex_serialize_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        CreateFileSystem();
        AsyncReadManager::Initialize();
    }
    void TearDown() override
    {
        AsyncReadManager::Cleanup();
        DestroyFileSystem();
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_Folder + "/" + name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::string m_Folder;
};
