#include "tools/make-engine-data/BuiltinResources.h"

#include "tools/make-engine-data/BuiltinSkin.h"
#include "tools/make-engine-data/HiddenShaders.h"
#include "tools/make-engine-data/LightVolumeMeshes.h"

#include <filesystem>
#include <fstream>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/BuiltinResourceManager.h"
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
    // The atlas texture starts empty: the font sizes it when it first renders.
    Texture2D* texture = ProduceBuiltin<Texture2D>(Texture2D::kClassID);
    Font* font = ProduceBuiltin<Font>(kClassFont);
    if (texture != nullptr)
    {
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
    MakeHiddenShaders(resources.objects);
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
