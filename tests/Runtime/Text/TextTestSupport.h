// What the text tests share: the object model with the texture, mesh and
// text classes and the text module, a recording device, the time manager
// for frame counts, fonts made from the system's font files or from a
// hand-made glyph table, and UTF-16 helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Text/Font.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

class TimeManager;
class Texture2D;

extern const char* const kDejaVuSansPath;
extern const char* const kDejaVuSansMonoPath;

std::vector<uint16_t> U16(const std::string& utf8);
std::vector<uint8_t> ReadFileBytes(const char* path);

class TextTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A dynamic font carrying the file's bytes, written by the stream writer
    // and loaded back through the stream reader and AwakeAfterLoad.
    Font* LoadDynamicFont(const char* path, int fontSize, std::vector<EngineString> names = {EngineString("Arial")});
    // A dynamic font with only family names (no data), awakened.
    Font* MakeNamedFont(std::vector<EngineString> names, int fontSize);
    // A static font: every printable ASCII character a 10 x 12 quad with
    // advance 10 (W: 30), m_FontSize 16 and a line spacing of 20.
    Font* MakeGridFont();
    Texture2D* MakeTexture();
    void NextFrame();

    static RecordingGfxDevice& SharedDevice();
    RecordingGfxDevice& device = SharedDevice();
    TimeManager* time = nullptr;
    std::vector<Object*> made;
};
