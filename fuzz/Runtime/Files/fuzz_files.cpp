// Runs sequences of file operations on the in-memory handler ("mem:/") and
// on the local handler (a folder of its own under the temporary folder) and
// checks every answer and every file against a small model of each: the
// memory handler keeps a flat map of keys whose folders need not exist, the
// disk a tree. A third mode checks the asset-catalog name rule and that no
// valid name reaches a file outside the catalog.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/Platform/DataAssetCatalog.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
// Empty until LLVMFuzzerInitialize sets it. Disk runs use its "w" subfolder and the name checks
// its "catalog".
std::string g_Scratch; // the disk folder of this process

// Aborts so that the fuzzer records the input as a crash. It is a plain function, not an assert,
// so the file operations passed as its argument run in every build type.
void Check(bool condition)
{
    if (!condition)
        abort();
}

// Files and folders by relative path ("a/b"); the work folder is "".
struct Model
{
    struct Node
    {
        bool folder = false;
        std::string data;
    };
    bool onDisk = false;
    // The sorted order matters: all paths under one folder are neighbours, which HasContents and
    // RemoveContents rely on. The work folder itself is never stored, so Find("") gives null and
    // callers handle "" apart.
    std::map<std::string, Node> nodes;

    const Node* Find(const std::string& path) const
    {
        const auto found = nodes.find(path);
        return found != nodes.end() ? &found->second : nullptr;
    }
    // "a/b/c" gives "a/b", and "a" gives "", the work folder.
    static std::string Parent(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    // The disk needs the parent folder; memory keys need none.
    bool ParentAllows(const std::string& path) const
    {
        if (!onDisk)
            return true;
        const std::string parent = Parent(path);
        const Node* node = Find(parent);
        // A parent that exists as a file refuses as well, while a one-segment path always passes
        // because the work folder exists for the whole run.
        return parent.empty() || (node != nullptr && node->folder);
    }
    bool HasContents(const std::string& path) const
    {
        // The trailing slash keeps the folder itself out: with keys "a", "a/b" and "b", the search
        // for "a/" lands on "a/b". The prefix test then rejects a hit that belongs to a later
        // sibling.
        const auto first = nodes.lower_bound(path + "/");
        return first != nodes.end() && first->first.compare(0, path.size() + 1, path + "/") == 0;
    }
    void RemoveContents(const std::string& path)
    {
        const std::string prefix = path + "/";
        for (auto it = nodes.lower_bound(prefix);
             it != nodes.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
            it = nodes.erase(it);
    }
    // Gives the direct children only. For "a", the key "a/b" yields "b", while "a/b/c" is skipped
    // because another slash follows the prefix.
    std::set<std::string> Children(const std::string& folder) const
    {
        std::set<std::string> names;
        const std::string prefix = folder.empty() ? std::string() : folder + "/";
        for (const auto& [path, node] : nodes)
            if (path.compare(0, prefix.size(), prefix) == 0 && path.size() > prefix.size() &&
                path.find('/', prefix.size()) == std::string::npos)
                names.insert(path.substr(prefix.size()));
        return names;
    }
};

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Empty() const { return at >= size; }
    // Past the end it yields zeros, so an operation cut short by the input still decodes to
    // something definite.
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

// Builds a path from one byte: the remainder by 3 sets the depth, and the bits from 2, 4 and 6
// upwards pick the segments. For 29 the depth is 3 and the picks are 7 % 3, 1 % 3 and 0, giving
// "b/b/a". So few names make later operations meet paths that earlier ones created.
std::string PathFrom(Input& input)
{
    static const char* const kSegments[] = {"a", "b", "c"};
    const uint8_t shape = input.Next();
    const int depth = 1 + shape % 3;
    std::string path;
    for (int i = 0; i < depth; ++i)
    {
        if (i != 0)
            path += '/';
        path += kSegments[(shape >> (2 + 2 * i)) % 3];
    }
    return path;
}

void RunOperations(Input& input, bool onDisk)
{
    const std::string root = onDisk ? g_Scratch + "/w" : std::string("mem:/w");
    if (onDisk)
    {
        std::error_code ignored;
        // The model starts empty, so the real folder must too. create_directory returns true only
        // for a folder it has just made, hence the removal of any leftover first.
        std::filesystem::remove_all(root, ignored);
        Check(std::filesystem::create_directory(root, ignored));
    }
    else
    {
        FileSystemEntry work(root.c_str());
        Check(work.handler->CreateAsDir(work));
    }
    Model model;
    model.onDisk = onDisk;
    FileSystem* fileSystem = GetFileSystem();

    for (int operations = 0; !input.Empty() && operations < 64; ++operations)
    {
        // Values 4 and 5 both fall to the default case, so reading back is twice as likely as any
        // other operation.
        const uint8_t operation = input.Next() % 6;
        const std::string relative = PathFrom(input);
        const std::string path = root + "/" + relative;
        const Model::Node* node = model.Find(relative);
        switch (operation)
        {
        case 0: // write a whole file
        {
            std::string data;
            for (size_t length = input.Next() % 48; length > 0 && !input.Empty(); --length)
                data += static_cast<char>(input.Next());
            // Expectations are worked out from the model before the real call, and the model
            // changes only when success was expected. Writing over an existing file replaces its
            // contents; writing over a folder must fail.
            const bool expected = (node == nullptr || !node->folder) && model.ParentAllows(relative);
            Check(WriteBytesToFile(data.data(), data.size(), path.c_str()) == expected);
            if (expected)
                model.nodes[relative] = Model::Node{false, data};
            break;
        }
        case 1: // create a folder
        {
            FileSystemEntry entry(path.c_str());
            // Anything already at the path, even a folder, makes creation fail.
            const bool expected = node == nullptr && model.ParentAllows(relative);
            Check(entry.handler->CreateAsDir(entry) == expected);
            if (expected)
                model.nodes[relative] = Model::Node{true, {}};
            break;
        }
        case 2: // delete
        {
            const bool recursive = (input.Next() & 1) != 0;
            const bool expected = node != nullptr && (!node->folder || recursive || !model.HasContents(relative));
            Check(fileSystem->Delete(path.c_str(), recursive) == expected);
            if (expected)
            {
                // Only a folder takes its contents along. In memory a file "a" may coexist with a
                // key "a/b", which survives the deletion of "a". The node pointer stays valid
                // here, since erasing other map entries does not disturb it.
                if (node->folder)
                    model.RemoveContents(relative);
                model.nodes.erase(relative);
            }
            break;
        }
        case 3: // list a folder (or the work folder)
        {
            const std::string folder = (input.Next() & 1) ? relative : std::string();
            const Model::Node* listed = model.Find(folder);
            // In memory a file key can be listed too, but a name without a key of its own cannot,
            // even when keys lie beneath it.
            const bool expected = folder.empty() || (listed != nullptr && (listed->folder || !onDisk));
            dynamic_array<FileEntryInfo> items(MemLabel::DynamicArray);
            const std::string listedPath = folder.empty() ? root : root + "/" + folder;
            const bool listedOk = fileSystem->Enumerate(listedPath.c_str(), items, false, 0);
            Check(listedOk == expected);
            if (!listedOk)
                break;
            std::set<std::string> names;
            for (const FileEntryInfo& item : items)
            {
                const std::string_view itemPath(item.path);
                const size_t slash = itemPath.rfind('/');
                names.insert(std::string(slash == std::string_view::npos ? itemPath : itemPath.substr(slash + 1)));
            }
            // Compared as sets of last path components, so the order of the listing is free.
            Check(names == model.Children(folder));
            break;
        }
        default: // read back what the model holds
        {
            Check(IsFileCreated(path.c_str()) == (node != nullptr && !node->folder));
            Check(IsDirectoryCreated(path.c_str()) == (node != nullptr && node->folder));
            if (node != nullptr && !node->folder)
            {
                EngineString text;
                Check(ReadTextFile(text, path.c_str()));
                // Compared by size, not as C strings, because the data may hold zero bytes.
                Check(std::string_view(text.c_str(), text.size()) == node->data);
                Check(GetFileLength(path.c_str()) == node->data.size());
            }
            break;
        }
        }
    }

    if (onDisk)
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    else
    {
        // No operation can delete the work folder, so this must succeed. It also clears the way
        // for the next run, whose CreateAsDir would fail on a folder that still exists.
        Check(fileSystem->Delete(root.c_str(), true));
    }
}

// The rule restated: not empty, not absolute, no empty, "." or ".."
// component and no backslash anywhere.
bool NameFollowsTheRule(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/' || name.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view component = name.substr(start, end - start);
        // "a//b" is refused here for the empty component between its slashes, "a/../b" for the
        // second one.
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

void CheckAssetName(Input& input)
{
    std::string name;
    while (!input.Empty() && name.size() < 256)
    {
        const char c = static_cast<char>(input.Next());
        // The name is passed on as a C string, so stopping at a zero byte keeps both rule checks
        // looking at the same text.
        if (c == '\0')
            break;
        name += c;
    }
    const bool valid = IsValidDataAssetName(name.c_str());
    Check(valid == NameFollowsTheRule(name));
    // Only the two assets inside the catalog are ever found.
    const int64_t length = DataAsset::LengthOf(EngineString((g_Scratch + "/catalog").c_str()), name.c_str());
    // A negative length means not found. "link" follows the rule, yet must not be found, since it
    // leads out of the catalog.
    Check(length < 0 || (valid && (name == "x" || name == "sub/y")));
    if (name == "x" || name == "sub/y")
        Check(length == (name == "x" ? 3 : 5));
}

void WriteFile(const std::string& path, const char* contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::SilenceConsole();
    CreateFileSystem();
    // Something that never goes keeps the memory handler mounted.
    GetFileSystem()->MountMemoryFileSystem();
    Check(WriteBytesToFile("k", 1, "mem:/keep"));

    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kovex_fuzz_files_XXXXXX";
    // mkdtemp replaces the X characters inside the string's own buffer, so the final name can be
    // copied only afterwards.
    Check(::mkdtemp(pattern.data()) != nullptr);
    g_Scratch = pattern;
    std::filesystem::create_directories(g_Scratch + "/catalog/sub");
    WriteFile(g_Scratch + "/catalog/x", "xxx");
    WriteFile(g_Scratch + "/catalog/sub/y", "yyyyy");
    WriteFile(g_Scratch + "/secret", "outside");
    // The target is resolved from the link's own folder, so it names the "secret" file beside the
    // catalog.
    std::filesystem::create_symlink("../secret", g_Scratch + "/catalog/link");
    // Registered after g_Scratch was constructed, so it runs before that string is destroyed.
    std::atexit(
        []
        {
            std::error_code ignored;
            std::filesystem::remove_all(g_Scratch, ignored);
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks only the mode, for example 7 % 3 = 1 for the disk; the operations or
    // the name are decoded from the rest.
    Input input{data + 1, size - 1};
    switch (data[0] % 3)
    {
    case 0:
        RunOperations(input, false);
        break;
    case 1:
        RunOperations(input, true);
        break;
    default:
        CheckAssetName(input);
        break;
    }
    return 0;
}
