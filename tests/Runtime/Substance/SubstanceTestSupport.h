// What the substance tests share: the engine pieces procedural materials
// stand on (object model with the material, texture and procedural classes,
// a file system, a sandbox for the download cache), the recording device,
// a substance system made for each test, and materials of the tests'
// package with their textures.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

struct SubstanceHandleStats;

// The package UIDs of the tests' package outputs and the indices of its
// inputs (tests/support/Substance/SubstancePackageWriter.h).
constexpr uint32_t kDiffuseUID = 100, kNormalUID = 101, kHeightUID = 102;

struct MaterialOptions
{
    int loadingBehavior = 1;
    uint32_t flags = 0;
    uint8_t hashByte = 1; // the hash's first byte: the cache folder
    int format = 1;       // output format of every texture (1 RAW RGBA)
    int mipmaps = 0;
    int textureFormat = -1; // when set, replaces the texture format the output format gives
    const char* prototype = "bricks";
};

class SubstanceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    SubstanceArchive* MakePackage(const std::vector<uint8_t>& bytes);
    // A material of the package with textures for outputs 100, 101 and
    // 102, woken (which queues its generation).
    ProceduralMaterial* MakeMaterial(const MaterialOptions& options = {}, const char* name = "Bricks");
    ProceduralTexture* TextureOf(ProceduralMaterial& material, int index);
    // Runs the system's Update until nothing is in flight.
    void Finish() { system->WaitForAllProcessing(nullptr); }
    SubstanceHandleStats StatsOf(ProceduralMaterial& material);
    // The uploads the recording device saw for a texture, in order.
    std::vector<std::vector<uint8_t>> UploadsOf(const Texture& texture) const;
    void SetInput(ProceduralMaterial& material, const char* name, std::vector<float> value);
    void DestroyMaterial(ProceduralMaterial* material);

    // Off for tests that draw through a real device of their own.
    bool useRecordingDevice = true;
    RecordingGfxDevice& device = SharedDevice();
    SubstanceSystem* system = nullptr;
    SubstanceArchive* package = nullptr;
    std::vector<Object*> made;

private:
    static RecordingGfxDevice& SharedDevice();
};
