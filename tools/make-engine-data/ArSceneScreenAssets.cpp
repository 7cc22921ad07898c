#include "tools/make-engine-data/ArSceneScreenAssets.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
struct Rgb
{
    float r, g, b;
};

constexpr Rgb Byte(int r, int g, int b)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f};
}

// The palette: the application's pink, dark and light greys, a green for
// "on" and a blue for the chosen row.
constexpr Rgb kPink = Byte(226, 64, 118);
constexpr Rgb kPinkDark = Byte(170, 38, 84);
constexpr Rgb kPinkLight = Byte(250, 210, 224);
constexpr Rgb kPurple = Byte(92, 52, 150);
constexpr Rgb kDark = Byte(28, 30, 40);
constexpr Rgb kRowLight = Byte(238, 240, 244);
constexpr Rgb kLine = Byte(196, 200, 210);
constexpr Rgb kInfoGrey = Byte(176, 182, 196);
constexpr Rgb kGreen = Byte(64, 180, 96);
constexpr Rgb kBlue = Byte(66, 120, 220);
constexpr Rgb kWhite = Byte(255, 255, 255);

// x, y from the top-left, in pixels.
using Painter = std::function<Rgb(int x, int y, int width, int height)>;

struct Picture
{
    const char* name;
    int width, height;
    Painter paint;
};

Painter Flat(Rgb colour)
{
    return [colour](int, int, int, int) { return colour; };
}

// A row: its fill with a separating line along the bottom.
Painter Row(Rgb fill)
{
    return [fill](int, int y, int, int height) { return y >= height - 2 ? kLine : fill; };
}

// A menu row is drawn across the design width (800 units) at its pixel
// height in units: a row picture half that wide is stretched twice as
// much across as down, so its marks are drawn half as wide.
constexpr int kRowWidth = 400;
constexpr float kRowStretch = 800.0f / kRowWidth;

// A row with a square box near its right end, empty or filled.
Painter RowWithBox(Rgb boxColour, bool filled)
{
    return [boxColour, filled](int x, int y, int width, int height)
    {
        if (y >= height - 2)
            return kLine;
        const float side = height / 2.0f, right = width - height / 2.0f / kRowStretch,
                    left = right - side / kRowStretch, top = (height - side) / 2;
        const float px = x + 0.5f, py = y + 0.5f, rim = 3;
        const bool inside = px >= left && px < right && py >= top && py < top + side;
        const bool edge = inside && (px < left + rim / kRowStretch || px >= right - rim / kRowStretch ||
                                     py < top + rim || py >= top + side - rim);
        return edge || (inside && filled) ? boxColour : kRowLight;
    };
}

// A row with a round mark near its right end: the chosen one of a group.
Painter RowWithDot(Rgb dot)
{
    return [dot](int x, int y, int width, int height)
    {
        if (y >= height - 2)
            return kLine;
        const float radius = height / 5.0f;
        const float cx = width - (height / 2.0f + radius) / kRowStretch, cy = height / 2.0f;
        const float dx = (x + 0.5f - cx) * kRowStretch, dy = y + 0.5f - cy;
        return dx * dx + dy * dy <= radius * radius ? dot : Byte(214, 228, 250);
    };
}

// The splash: a pink-to-purple gradient with a white ring in the middle.
Painter Splash()
{
    return [](int x, int y, int width, int height)
    {
        const float t = (y + 0.5f) / height;
        const float cx = width / 2.0f, cy = height * 0.45f, radius = width * 0.28f;
        const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
        if (std::fabs(d - radius) < width * 0.04f)
            return kWhite;
        return Rgb{kPink.r + (kPurple.r - kPink.r) * t, kPink.g + (kPurple.g - kPink.g) * t,
                   kPink.b + (kPurple.b - kPink.b) * t};
    };
}

// A button plate: its fill with a darker rim.
Painter Plate(Rgb fill, Rgb rim)
{
    return [fill, rim](int x, int y, int width, int height)
    { return x < 2 || y < 2 || x >= width - 2 || y >= height - 2 ? rim : fill; };
}

// The names match the fixed texture names of the screens' scripts; a
// menu row is 400 pixels wide so that it is hardly stretched across the
// design width, its height in pixels is its height in design units.
const std::vector<Picture>& Pictures()
{
    static const std::vector<Picture> pictures = {
        {"ar_splash_tall", 90, 195, Splash()},
        {"ar_splash_phone", 90, 160, Splash()},
        {"ar_splash_tablet", 120, 160, Splash()},
        {"ar_about_background", 4, 4, Flat(kRowLight)},
        {"ar_about_title", 4, 80, Flat(kPink)},
        {"ar_about_button", 256, 48, Plate(kPink, kPinkDark)},
        {"ar_dialog_header", 4, 50, Flat(kPink)},
        {"ar_dialog_body", 4, 4, Flat(kRowLight)},
        {"ar_dialog_button", 150, 50, Plate(kPink, kPinkDark)},
        {"ar_menu_background", 4, 4, Flat(kDark)},
        {"ar_menu_title", kRowWidth, 90, Row(kPinkLight)},
        {"ar_menu_row", kRowWidth, 80, Row(kRowLight)},
        {"ar_menu_toggle_off", kRowWidth, 80, RowWithBox(kInfoGrey, false)},
        {"ar_menu_toggle_on", kRowWidth, 80, RowWithBox(kGreen, true)},
        {"ar_menu_selected", kRowWidth, 80, RowWithDot(kBlue)},
        {"ar_menu_info", kRowWidth, 60, Flat(kInfoGrey)},
        {"ar_menu_button", kRowWidth, 48, Plate(kPink, kPinkDark)},
        {"ar_menu_button_pressed", kRowWidth, 48, Plate(kPinkDark, kPinkDark)},
    };
    return pictures;
}

constexpr const char* kAboutTextName = "ar_about";
constexpr const char* kAboutText =
    "Point the camera at a star card of the collection. When the card is found, its video plays on it.\n\n"
    "Tap the camera view for the options: extended tracking keeps the video in place when the card leaves "
    "the view, autofocus keeps the picture sharp, the flash lights the card, and the camera and card set "
    "can be changed. Tap twice to focus once. Back leaves the camera view.";

Texture2D* MakePicture(const Picture& picture)
{
    auto* texture =
        dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    if (!texture->InitTexture(picture.width, picture.height, kTexFormatRGBA32, 0))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    std::vector<ColorRGBAf> texels;
    texels.reserve(size_t(picture.width) * size_t(picture.height));
    // Texture rows run from the bottom; the painters count from the top.
    for (int row = 0; row < picture.height; ++row)
        for (int x = 0; x < picture.width; ++x)
        {
            const Rgb c = picture.paint(x, picture.height - 1 - row, picture.width, picture.height);
            texels.emplace_back(c.r, c.g, c.b, 1.0f);
        }
    texture->SetPixels(0, 0, picture.width, picture.height, int(texels.size()), texels.data(), 0, 0);
    texture->SetFilterMode(1);
    texture->SetWrapMode(1);
    texture->SetName(picture.name);
    return texture;
}
}

ArSceneScreenAssets::ArSceneScreenAssets()
{
    if (!IsGfxDevice())
    {
        m_Device = std::make_unique<NullGfxDevice>();
        SetGfxDevice(m_Device.get());
    }
    for (const Picture& picture : Pictures())
    {
        Texture2D* texture = MakePicture(picture);
        if (texture == nullptr)
        {
            for (Object* made : m_Objects)
                DestroySingleObject(made);
            m_Objects.clear();
            return;
        }
        m_Objects.push_back(texture);
    }
    auto* about =
        dynamic_cast<TextAsset*>(Object::Produce(kClassTextAsset, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (about != nullptr)
    {
        about->SetScript(EngineString(kAboutText), false);
        about->SetName(kAboutTextName);
        m_Objects.push_back(about);
    }
}

ArSceneScreenAssets::~ArSceneScreenAssets()
{
    for (Object* object : m_Objects)
        DestroySingleObject(object);
    m_Objects.clear();
    if (m_Device != nullptr)
    {
        SetGfxDevice(nullptr);
        m_Device.reset();
    }
}

std::vector<std::string> ArSceneScreenPictureNames()
{
    std::vector<std::string> names;
    for (const Picture& picture : Pictures())
        names.push_back(picture.name);
    return names;
}
