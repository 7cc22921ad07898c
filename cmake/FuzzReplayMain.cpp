// Runs the files of a fuzz target's seed corpus through its entry point, one
// call per file, as the fuzzer would: the target's own checks abort, and the
// sanitizers of the test build catch the rest. Folders are walked; a run that
// finds no input fails, since a target without seeds tests nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

// As under the fuzzer (tools/run-fuzzers' malloc limit): one allocation
// above 1 GiB is a runaway the input caused, and fails the replay.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=1024";
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{

bool replayFuzzInput(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A buffer of exactly the input's size, so that a read past its end is
    // caught as it would be under the fuzzer.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
    if (!bytes.empty())
        std::memcpy(exact.get(), bytes.data(), bytes.size());
    LLVMFuzzerTestOneInput(exact.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path root(argv[i]);
        std::error_code error;
        if (std::filesystem::is_regular_file(root, error))
        {
            inputs.push_back(root);
            continue;
        }
        for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
             it.increment(error))
        {
            if (it->is_regular_file())
                inputs.push_back(it->path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty())
    {
        std::fprintf(stderr, "no seed inputs found in the given folders\n");
        return 1;
    }
    for (const auto& input : inputs)
    {
        if (!replayFuzzInput(input))
            return 1;
    }
    std::printf("%zu seed inputs replayed\n", inputs.size());
    return 0;
}
