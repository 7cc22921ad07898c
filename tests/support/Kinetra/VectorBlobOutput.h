// A plain byte vector with the resize calls the blob builder makes on its
// output: an independent output beside the engine array, for tests that
// compare their bytes and for the build benchmark's peer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kinetra_test
{
struct VectorOutput
{
    std::vector<uint8_t> bytes;
    void clear() { bytes.clear(); }
    bool resize_initialized(size_t count, uint8_t value)
    {
        bytes.resize(count, value);
        return true;
    }
    bool resize_uninitialized(size_t count)
    {
        bytes.resize(count);
        return true;
    }
    uint8_t* data() { return bytes.data(); }
    size_t size() const { return bytes.size(); }
};
} // namespace kinetra_test
