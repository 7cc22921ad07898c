#include "tools/make-engine-data/BuiltinResources.h"

#include "tools/make-engine-data/BuiltinSkin.h"
#include "tools/make-engine-data/GUIShaderTexts.h"
#include "tools/make-engine-data/HiddenShaders.h"
#include "tools/make-engine-data/LightVolumeMeshes.h"
#include "tools/make-engine-data/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
bool HasFactory(int classID)
{
    const RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->factory != nullptr;
}

template <class T>
T* ProduceBuiltin(int classID)
{
    T* object = dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (object != nullptr)
        object->Reset();
    return object;
}

bool MakeFontResources(BuiltinResources& resources, const std::string& fontFile, std::string& error)
{
    // Only a regular file is read: the stream throws on a folder.
    std::error_code failure;
    const bool regular = std::filesystem::is_regular_file(fontFile, failure);
    const uintmax_t size = regular ? std::filesystem::file_size(fontFile, failure) : 0;
    std::vector<char> data(failure ? 0 : size_t(size));
    std::ifstream in;
    if (!data.empty())
        in.open(fontFile, std::ios::binary);
    if (!in.is_open() || data.empty() || !in.read(data.data(), std::streamsize(data.size())))
    {
        error = "could not read the built-in font's file " + fontFile;
        return false;
    }
    // The atlas texture starts as one clear texel of the atlas's format
    // (an empty one reads back as a texture of no known format, and the
    // font material's main texture must be a 2D one): the font sizes it
    // when it first renders.
    Texture2D* texture = ProduceBuiltin<Texture2D>(Texture2D::kClassID);
    Font* font = ProduceBuiltin<Font>(kClassFont);
    if (texture != nullptr)
    {
        texture->InitTexture(1, 1, kTexFormatAlpha8, 0);
        texture->SetName("Font Texture");
        resources.objects.emplace_back(GetBuiltinResourceLocalID("Arial.ttf", Texture2D::kClassID), texture);
    }
    if (font != nullptr)
    {
        font->SetName("Arial");
        font->m_ConvertCase = Font::kDynamicConvertCase;
        font->m_FontSize = 16;
        font->m_FontNames = {EngineString("Arial")};
        font->m_FontData.assign(data.begin(), data.end());
        font->m_Texture = texture;
        resources.objects.emplace_back(GetBuiltinResourceLocalID("Arial.ttf", kClassFont), font);
    }
    return true;
}
// The shaders of the GUI's blit and blend materials, which scripts draw
// textures with.
void MakeGUIShaders(BuiltinResources& resources)
{
    for (const GUIShaderText& text : GetGUIShaderTexts())
        if (Shader* shader = MakeShaderOfOneProgram(text.shader, text.program))
            resources.objects.emplace_back(GetBuiltinResourceLocalID(text.resourceName, kClassShader), shader);
}

// "Soft.psd": white, its alpha falling smoothly from 1 at the middle to 0
// at the edge circle, the spot lights' default cookie and the halos' and
// flares' default texture.
bool MakeSoftTexture(BuiltinResources& resources)
{
    constexpr int kSize = 64;
    Texture2D* texture = ProduceBuiltin<Texture2D>(Texture2D::kClassID);
    if (texture == nullptr || !texture->InitTexture(kSize, kSize, kTexFormatRGBA32, 0))
    {
        if (texture != nullptr)
            DestroySingleObject(texture);
        return false;
    }
    std::vector<ColorRGBA32> pixels(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const float dx = (x + 0.5f) / kSize * 2 - 1;
            const float dy = (y + 0.5f) / kSize * 2 - 1;
            const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            const float alpha = t * t * (3 - 2 * t);
            pixels[size_t(y) * kSize + x] = ColorRGBA32(255, 255, 255, uint8_t(std::lround(alpha * 255)));
        }
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    texture->GetSettings().m_WrapMode = 1;
    texture->SetName("Soft");
    resources.objects.emplace_back(GetBuiltinResourceLocalID("Soft.psd", Texture2D::kClassID), texture);
    return true;
}

// "Sprites-Default.mat": the sprite renderers' material, over the built-in
// "Sprites-Default.shader" made with the other shaders.
bool MakeSpritesMaterial(BuiltinResources& resources)
{
    const int64_t shaderID = GetBuiltinResourceLocalID("Sprites-Default.shader", kClassShader);
    Shader* shader = nullptr;
    for (const auto& [localID, object] : resources.objects)
        if (localID == shaderID)
            shader = dynamic_cast<Shader*>(object);
    if (shader == nullptr)
        return false;
    Kovex::Material* material = Kovex::Material::CreateMaterial(*shader, 0);
    if (material == nullptr)
        return false;
    material->SetName("Sprites-Default");
    resources.objects.emplace_back(GetBuiltinResourceLocalID("Sprites-Default.mat", kClassMaterial), material);
    return true;
}

// The built-in font's material "Arial.ttf" over "Font.shader": its main
// texture is the font's atlas, which is how a text drawn with the font
// finds the atlas. The font moves after the material it now uses.
bool MakeFontMaterial(BuiltinResources& resources)
{
    const int64_t fontID = GetBuiltinResourceLocalID("Arial.ttf", kClassFont);
    const int64_t shaderID = GetBuiltinResourceLocalID("Font.shader", kClassShader);
    auto font = resources.objects.end();
    Shader* shader = nullptr;
    for (auto it = resources.objects.begin(); it != resources.objects.end(); ++it)
    {
        if (it->first == fontID)
            font = it;
        else if (it->first == shaderID)
            shader = dynamic_cast<Shader*>(it->second);
    }
    if (font == resources.objects.end() || shader == nullptr)
        return true; // without the font or the shader class there is nothing to draw
    auto* fontObject = static_cast<Font*>(font->second);
    Kovex::Material* material = Kovex::Material::CreateMaterial(*shader, 0);
    if (material == nullptr)
        return false;
    material->SetName("Font Material");
    if (Texture* atlas = fontObject->m_Texture)
        material->SetTexture(FastPropertyName(FastPropertyName::GetID("_MainTex")), atlas, atlas->GetInstanceID());
    fontObject->m_DefaultMaterial = material;
    resources.objects.erase(font);
    resources.objects.emplace_back(GetBuiltinResourceLocalID("Arial.ttf", kClassMaterial), material);
    resources.objects.emplace_back(fontID, fontObject);
    return true;
}
} // namespace

bool MakeBuiltinResources(BuiltinResources& resources, const std::string& fontFile, std::string& error)
{
    if (!IsGfxDevice())
    {
        resources.device = std::make_unique<NullGfxDevice>();
        SetGfxDevice(resources.device.get());
    }
    if (HasFactory(kClassFont) && HasFactory(Texture2D::kClassID) && !MakeFontResources(resources, fontFile, error))
    {
        DestroyBuiltinResources(resources);
        return false;
    }
    MakeLightVolumeMeshes(resources.objects);
    MakePrimitiveMeshes(resources.objects);
    MakeHiddenShaders(resources.objects);
    MakeGUIShaders(resources);
    if (HasFactory(Texture2D::kClassID) && !MakeSoftTexture(resources))
    {
        error = "could not make the built-in soft texture";
        DestroyBuiltinResources(resources);
        return false;
    }
    if (HasFactory(kClassShader) && HasFactory(kClassMaterial) && !MakeSpritesMaterial(resources))
    {
        error = "could not make the sprites' default material";
        DestroyBuiltinResources(resources);
        return false;
    }
    if (HasFactory(kClassShader) && HasFactory(kClassMaterial) && !MakeFontMaterial(resources))
    {
        error = "could not make the built-in font's material";
        DestroyBuiltinResources(resources);
        return false;
    }
    if (CanMakeBuiltinSkin())
    {
        Object* font = nullptr;
        for (const auto& [localID, object] : resources.objects)
            if (localID == GetBuiltinResourceLocalID("Arial.ttf", kClassFont))
                font = object;
        if (!MakeBuiltinSkin(resources.objects, font, error))
        {
            DestroyBuiltinResources(resources);
            return false;
        }
    }
    return true;
}

void DestroyBuiltinResources(BuiltinResources& resources)
{
    for (auto it = resources.objects.rbegin(); it != resources.objects.rend(); ++it)
        DestroySingleObject(it->second);
    resources.objects.clear();
    if (resources.device != nullptr)
    {
        SetGfxDevice(nullptr);
        resources.device.reset();
    }
}
