// A fresh file system and a fresh temporary folder for every test, both
// gone when it ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/sandbox/TemporaryFolder.h"

class FileSystemFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& Folder() const { return m_Folder; }
    std::string Child(const std::string& relative) const { return m_Folder + "/" + relative; }

private:
    std::optional<TemporaryFolder> m_Temporary;
    std::string m_Folder;
};

// Plain disk helpers, so that a test checks the file system against the
// system and not against itself.
void WriteDiskFile(const std::string& path, const std::string& contents);
std::string ReadDiskFile(const std::string& path);
bool DiskPathExists(const std::string& path);
bool IsDiskFolder(const std::string& path);
void MakeDiskFolder(const std::string& path);
std::string RepeatedBytes(size_t size);
