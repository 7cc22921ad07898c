// A fresh folder under the system's temporary folder, removed with
// everything in it when the test ends.
#pragma once

#include <string>

class TemporaryDirectory
{
public:
    TemporaryDirectory();
    ~TemporaryDirectory();

    const std::string& Path() const { return m_Path; }
    std::string Child(const std::string& relative) const { return m_Path + "/" + relative; }

private:
    std::string m_Path;
};

bool IsFolder(const std::string& path);
bool Exists(const std::string& path);
void WriteFile(const std::string& path);
int CountEntries(const std::string& folder);
