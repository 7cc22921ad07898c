/*
 * Makes textures sample more sharply during an enlarged capture and undoes it afterwards. Both
 * functions share g_Sharpening, whose active flag pairs them: a second sharpening before the
 * restore is ignored, so the saved values stay the unsharpened ones. A factor below 2 saves
 * nothing, and the restore then does nothing.
 */
#include "Runtime/Textures/CaptureTextureSharpening.h"

#include <cmath>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Textures/Texture.h"

namespace
{
struct SavedBias
{
    int instanceID;
    float mipBias;
};

// Main thread only, like the capture.
struct SharpeningState
{
    bool active = false;
    int anisoMinimum = 1;
    int anisoMaximum = 1;
    std::vector<SavedBias> biases;
};
SharpeningState g_Sharpening;
} // namespace

void SharpenTexturesForCapture(int factor)
{
    if (g_Sharpening.active || factor < 2)
        return;
    g_Sharpening.active = true;
    g_Sharpening.biases.clear();
    // Factor 2 lowers the bias by 2 and factor 4 by 3, so at factor 2 a bias of 0.5 becomes -1.5.
    const float lowerBy = 1.0f + std::log2(static_cast<float>(factor));
    dynamic_array<Object*> textures(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Texture::kClassID, textures);
    for (Object* object : textures)
    {
        auto* texture = static_cast<Texture*>(object);
        // Kept by instance ID, not pointer, because a texture may be destroyed before the restore.
        g_Sharpening.biases.push_back({texture->GetInstanceID(), texture->GetSettings().m_MipBias});
        if (texture->GetDimension() == kTexDim2D && texture->CountMipmaps() > 1)
        {
            texture->GetSettings().m_MipBias -= lowerBy;
            texture->ApplySettings();
        }
    }
    Texture::GetAnisoLimits(g_Sharpening.anisoMinimum, g_Sharpening.anisoMaximum);
    Texture::SetAnisoLimits(16, 16);
}

void RestoreTexturesAfterCapture()
{
    if (!g_Sharpening.active)
        return;
    Texture::SetAnisoLimits(g_Sharpening.anisoMinimum, g_Sharpening.anisoMaximum);
    for (const SavedBias& saved : g_Sharpening.biases)
    {
        Object* object = FindInstanceIDInMap(saved.instanceID);
        auto* texture = dynamic_cast<Texture*>(object);
        if (texture == nullptr)
            continue;
        texture->GetSettings().m_MipBias = saved.mipBias;
        texture->ApplySettings();
    }
    g_Sharpening.biases.clear();
    g_Sharpening.active = false;
}
