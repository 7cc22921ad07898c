// A test with the engine file system and the read manager up, and a
// temporary folder on disk for the files it reads; both go at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "tests/support/sandbox/TemporaryFolder.h"

class FileSystemFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Temporary.emplace("kovex-serialize");
        ASSERT_FALSE(m_Temporary->path().empty());
        m_Folder = m_Temporary->path();
        CreateFileSystem();
        AsyncReadManager::Initialize();
    }
    void TearDown() override
    {
        AsyncReadManager::Cleanup();
        DestroyFileSystem();
        m_Temporary.reset();
    }

    std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_Folder + "/" + name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::optional<TemporaryFolder> m_Temporary;
    std::string m_Folder;
};
