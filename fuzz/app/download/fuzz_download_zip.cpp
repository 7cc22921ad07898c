// Arbitrary bytes as a downloaded AR pack, installed into a folder that
// already holds a pack, as the picture-pack button installs it. Whatever
// the zip holds, nothing may be written outside the target folder (the
// folder beside it holds only the zip and the target afterwards), nothing
// written may be a link, and a refused zip must leave the old pack whole.
#include "app/download/ZipArchive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const std::string kOldContent = "the pack installed before";

fs::path zipFuzzFolder()
{
    static const fs::path folder = []
    {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path made = base / ("velora-fuzz-zip-" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path folder = zipFuzzFolder();
    const fs::path zip = folder / "pack.zip";
    const fs::path target = folder / "Pack";
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        fs::remove_all(entry.path(), ignored);
    fs::create_directories(target / "old");
    std::ofstream(target / "old/keep.txt", std::ios::binary) << kOldContent;
    std::ofstream(zip, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    std::string error;
    const bool installed = ZipArchive::installZipInto(zip.string(), target.string(), &error);
    if (!installed)
    {
        if (error.empty())
            abort(); // every refusal says why
        if (readWhole(target / "old/keep.txt") != kOldContent)
            abort();
    }
    std::size_t beside = 0;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
    {
        ++beside;
        if (entry.path() != zip && entry.path() != target)
            abort();
    }
    if (beside != 2)
        abort();
    for (const auto& entry : fs::recursive_directory_iterator(target, ignored))
    {
        if (entry.is_symlink())
            abort();
    }
    return 0;
}
