/*
 * Builds the surroundings a text test runs in and the fonts it measures with. A global test
 * environment registers the classes, then SetUp installs a recording device and a fresh time
 * manager for the test at hand. Objects from the Make and Load helpers are noted in the fixture's
 * list, which TearDown destroys while the device and time manager still exist. The font helpers
 * share one order: produce the object, fill its fields, then call AwakeAfterLoad.
 */
#include "tests/Runtime/Text/TextTestSupport.h"

#include <fstream>
#include <iterator>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Text/UTF16String.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Renderers/RendererClasses.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

const char* const kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuSansMonoPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

namespace
{
// Handed to the test environment below as its class registration hook. The fixture's helpers
// produce fonts and textures by class ID, so a class they come to need belongs in this list.
void RegisterClassesForText()
{
    RegisterTextureClasses();
    RegisterMeshClasses();
    RegisterRendererClasses();
    RegisterTextClasses();
}

::testing::Environment* const g_TextEnvironment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment(kInitCallbacks | kEngineModulesAfterClasses, &RegisterClassesForText));
} // namespace

std::vector<uint16_t> U16(const std::string& utf8)
{
    const UTF16String text(utf8);
    // The code units are copied out because the converted string dies with this function. The
    // count is in UTF-16 units, so a character above U+FFFF takes two entries.
    return std::vector<uint16_t>(text.characters, text.characters + text.length);
}

// A path that cannot be opened gives an empty vector and no error, so a machine without the font
// files shows up as a font without data.
std::vector<uint8_t> ReadFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators read raw bytes; formatted extraction would skip whitespace values
    // inside the font data.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Made on first use and not deleted, so the reference holds until the process ends, whatever order
// static objects are destroyed in.
RecordingGfxDevice& TextTest::SharedDevice()
{
    static RecordingGfxDevice* device = new RecordingGfxDevice();
    return *device;
}

void TextTest::SetUp()
{
    GetGraphicsCaps().maxTextureSize = 4096;
    // The device is shared between tests, so calls recorded by an earlier one must be dropped
    // before this one counts its own.
    device.ClearCalls();
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    time =
        dynamic_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    time->Reset();
    SetGlobalManager(kTimeManager, time);
}

void TextTest::TearDown()
{
    // The generator cache is emptied before the fonts go, so no cached generator outlasts the font
    // it was built with.
    ClearGeneratorCache();
    // Newest first. LoadDynamicFont lists the texture before the font, so there the font is
    // destroyed first; MakeNamedFont lists them the other way round.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroySingleObject(*it);
    made.clear();
    // The global slot is cleared before the object is destroyed, so it never points at a dead time
    // manager.
    SetGlobalManager(kTimeManager, nullptr);
    DestroySingleObject(time);
    // The devices are unset last, because destroying the objects above may still need them.
    SetRealGfxDevice(nullptr);
    SetGfxDevice(nullptr);
}

void TextTest::NextFrame()
{
    time->Update();
}

Texture2D* TextTest::MakeTexture()
{
    auto* texture =
        dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.push_back(texture);
    return texture;
}

Font* TextTest::LoadDynamicFont(const char* path, int fontSize, std::vector<EngineString> names)
{
    // A local font that serves only as the source of the serialized bytes. Its texture comes from
    // MakeTexture instead, since the loaded font goes on referring to it after this function
    // returns.
    Font written(MemLabel::Font);
    written.Reset();
    written.SetName("written");
    written.m_ConvertCase = Font::kDynamicConvertCase;
    written.m_FontSize = fontSize;
    written.m_FontNames = std::move(names);
    const std::vector<uint8_t> data = ReadFileBytes(path);
    written.m_FontData.assign(data.begin(), data.end());
    written.m_Texture = MakeTexture();
    const dynamic_array<uint8_t> bytes = WriteStream(written);

    auto* font = dynamic_cast<Font*>(Object::Produce(kClassFont, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.push_back(font);
    // The reader must consume exactly as many bytes as the writer produced; a field handled on one
    // side alone shows up here.
    EXPECT_EQ(ReadStream(*font, bytes), bytes.size());
    font->AwakeAfterLoad(0);
    return font;
}

Font* TextTest::MakeNamedFont(std::vector<EngineString> names, int fontSize)
{
    auto* font = dynamic_cast<Font*>(Object::Produce(kClassFont, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.push_back(font);
    font->Reset();
    font->m_ConvertCase = Font::kDynamicConvertCase;
    font->m_FontSize = fontSize;
    // With names and no font data, this font has to find its glyphs through the family names.
    font->m_FontNames = std::move(names);
    font->m_Texture = MakeTexture();
    font->AwakeAfterLoad(0);
    return font;
}

Font* TextTest::MakeGridFont()
{
    auto* font = dynamic_cast<Font*>(Object::Produce(kClassFont, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.push_back(font);
    font->Reset();
    font->m_FontSize = 16;
    font->m_LineSpacing = 20;
    // Codes 32 to 126, which makes 95 entries.
    for (int c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = uint32_t(c);
        info.uv = Rectf(0, 0, 0.1f, 0.1f);
        // The space gets an empty quad but still advances by 10. The height is negative, so a quad
        // runs from 0 to -12.
        info.vert = c == ' ' ? Rectf() : Rectf(0, 0, c == 'W' ? 30.0f : 10.0f, -12);
        info.advance = c == 'W' ? 30.0f : 10.0f;
        font->m_CharacterRects.push_back(info);
    }
    // Called once the glyph table is complete, so whatever the font derives from it on awakening
    // sees the full set.
    font->AwakeAfterLoad(0);
    return font;
}
