// Helpers of the kit's tests: a form-factor set as the visibility file
// stores it, and the objects of one system under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gi/GIKit.h"

// Appends the value low byte first by shifting, so the bytes are the same whatever the host's byte
// order: 0x01020304 goes in as 04 03 02 01.
inline void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}
// Copies the float's bit pattern unchanged, so negative weights and NaN reach the reader exactly
// as given; 0.5f is 0x3F000000 and goes in as 00 00 00 3F.
inline void PutF32(std::vector<uint8_t>& bytes, float value) {
    uint32_t word;
    std::memcpy(&word, &value, 4);
    PutU32(bytes, word);
}

// Layout: tag, row count, total link count, one count per row, then the source and weight pairs in
// row order. Two rows of one link each take 12 + 8 + 16 = 36 bytes. Nothing is checked here, which
// lets tests build sets that the reader must refuse.
inline std::vector<uint8_t> FormFactorBytes(const std::vector<std::vector<std::pair<uint32_t, float>>>& rows) {
    std::vector<uint8_t> bytes;
    uint32_t links = 0;
    for (const auto& row : rows) links += uint32_t(row.size());
    PutU32(bytes, Enlighten::kFormFactorTag);
    PutU32(bytes, uint32_t(rows.size()));
    PutU32(bytes, links);
    for (const auto& row : rows) PutU32(bytes, uint32_t(row.size()));
    for (const auto& row : rows)
        for (auto [source, weight] : row) {
            PutU32(bytes, source);
            PutF32(bytes, weight);
        }
    return bytes;
}

// The kit objects around one system, released (the manager first) when the
// holder goes.
struct KitSystemObjects {
    // All start null because a fixture's setup may stop part way, and the destructor still runs
    // then.
    Enlighten::RadSystemCore* core = nullptr;
    Enlighten::InputWorkspace* workspace = nullptr;
    Enlighten::PrecomputedVisibilityData* visibility = nullptr;
    Enlighten::MultithreadCpuUpdateManager* manager = nullptr;
    Enlighten::BaseSystem* system = nullptr;
    Enlighten::AlbedoBuffer* albedo = nullptr;
    Enlighten::AlbedoBuffer* emission = nullptr;

    KitSystemObjects() = default;
    // The destructor releases what the pointers name, so a copy would release the same objects
    // twice.
    KitSystemObjects(const KitSystemObjects&) = delete;
    KitSystemObjects& operator=(const KitSystemObjects&) = delete;
    ~KitSystemObjects() {
        if (manager != nullptr) manager->Release();
        for (Enlighten::AlbedoBuffer* buffer : {albedo, emission}) Geo::GeoFree(buffer, __FILE__, __LINE__, "buffer");
        Enlighten::ReleasePrecomputedVisibilityData(visibility);
        Enlighten::ReleaseInputWorkspace(workspace);
        Enlighten::ReleaseRadSystemCore(core);
    }
};
