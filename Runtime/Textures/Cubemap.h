// A cube texture (class 89): a 2D texture whose data holds six square
// faces, each with its own mip chain, uploaded as one cube.
#pragma once

#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

class Cubemap : public Texture2D
{
public:
    static constexpr int kClassID = 89;
    explicit Cubemap(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Cubemap"; }
    static const char* GetTypeString() { return "Cubemap"; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int GetDimension() const override { return kTexDimCube; }
    bool InitTexture(int width, int height, TextureFormat format, int flags, int imageCount = 6, int mipCount = -1,
                     intptr_t nativeTexture = 0) override;
    void UploadTexture(bool dontUseSubImage) override;
    void RebuildMipMap() override;
    // Six faces read whole, clamped, never converted or copied unscaled.
    bool PrepareAsyncUpload(AsyncUploadRequest& request) override;

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
