/*
 * Draws the default GUI skin's small pictures in memory and builds the skin object that uses them.
 * DrawSkinImage maps a texture name to one of the drawing helpers, which paint on a Canvas through
 * signed distances, so edges come out smooth at any radius. MakeBuiltinSkin turns those pictures
 * into textures, makes the script and the scripted skin, lets managed code create the styles, then
 * has DressStyles fill the native styles behind them. Backgrounds are linked by texture instance
 * ID, so the textures must exist before the styles are dressed. CanMakeBuiltinSkin is to be asked
 * first, as later steps rely on what it checks.
 */
#include "tools/make-engine-data/BuiltinSkin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// ---- drawing ----

struct Shade
{
    float r, g, b, a;
};

// Straight line blend of all four channels, alpha included: t 0 gives a and t 1 gives b. t is not
// clamped here, so callers keep it within 0 to 1.
Shade Mix(Shade a, Shade b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Shade Grey(float v, float a = 1)
{
    return {v, v, v, a};
}

// Signed distance from the pixel centre (px, py) to a rectangle with
// rounded corners (negative inside).
float RoundedDistance(float px, float py, float x0, float y0, float x1, float y1, float radius)
{
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half the size of the rectangle left when the radius is taken off each side. The distance is
    // measured to this smaller box and the radius subtracted at the end, which is what rounds the
    // corners.
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    // For a 12 x 12 box of radius 4, the corner pixel centre (0.5, 0.5) has q = 5.5 - 2 = 3.5 on
    // both axes, so 4.95 - 4 = 0.95: outside. The next pixel on the diagonal gives 3.54 - 4 =
    // -0.46: inside.
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // Within the smaller box both q are negative and the first term is 0; the larger q then gives
    // the depth, so the result keeps falling towards the centre.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Coverage(float distance)
{
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// An image being drawn. Shapes visit every pixel and leave it to Paint to drop those they don't
// cover; later shapes lie over earlier ones. Take moves the pixels out, so it comes last.
class Canvas
{
public:
    Canvas(int width, int height) : m_Image{width, height, std::vector<ColorRGBA32>(size_t(width) * height)} {}

    // Paints over what is there ("over" blending, straight alpha).
    void Paint(int x, int y, Shade colour, float coverage)
    {
        const float a = colour.a * coverage;
        // Besides skipping pixels that are off the image or not covered, this keeps the division
        // by out below from being by zero: out is never less than a.
        if (a <= 0 || x < 0 || y < 0 || x >= m_Image.width || y >= m_Image.height)
            return;
        ColorRGBA32& p = m_Image.pixels[size_t(y) * m_Image.width + x];
        const float da = p.a / 255.0f;
        // With straight alpha, each colour is weighted by its own alpha and the sum divided by the
        // resulting alpha. Half coverage over a clear pixel gives out 0.5 and the source colour
        // unchanged, so smoothed edges don't darken towards the clear pixel's colour.
        const float out = a + da * (1 - a);
        auto channel = [&](float source, uint8_t dest)
        { return uint8_t(std::lround((source * a + dest / 255.0f * da * (1 - a)) / out * 255)); };
        p = ColorRGBA32(channel(colour.r, p.r), channel(colour.g, p.g), channel(colour.b, p.b),
                        uint8_t(std::lround(out * 255)));
    }

    // A rounded rectangle: an outline one pixel wide around a fill running
    // from top to bottom colour.
    void RoundedBox(float x0, float y0, float x1, float y1, float radius, Shade top, Shade bottom, Shade outline)
    {
        for (int y = 0; y < m_Image.height; ++y)
            for (int x = 0; x < m_Image.width; ++x)
            {
                const float px = x + 0.5f, py = y + 0.5f;
                const float outer = Coverage(RoundedDistance(px, py, x0, y0, x1, y1, radius));
                // The fill is the same shape drawn in by one pixel on each side. Its radius
                // shrinks by one as well, so that the outline stays equally wide round the
                // corners.
                const float inner =
                    Coverage(RoundedDistance(px, py, x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(radius - 1, 0.0f)));
                // Gradient position of the row's centre: in a box 12 high the first row gets 0.5 /
                // 12, about 0.04, and the last about 0.96. The inner max avoids dividing by a
                // height of zero.
                const float t = std::clamp((py - y0) / std::max(y1 - y0, 1.0f), 0.0f, 1.0f);
                // The outline is painted as a full shape and the fill goes over it, so the order
                // matters. A translucent fill lets the outline colour through: in Box, 0.75 over
                // 0.7 ends at an alpha of 0.75 + 0.7 * 0.25 = 0.925.
                Paint(x, y, outline, outer);
                Paint(x, y, Mix(top, bottom, t), inner);
            }
    }

    // A line of the given width with round ends.
    void Stroke(float ax, float ay, float bx, float by, float width, Shade colour)
    {
        // The squared length is a divisor below, so the two ends must differ.
        const float dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
        for (int y = 0; y < m_Image.height; ++y)
            for (int x = 0; x < m_Image.width; ++x)
            {
                const float px = x + 0.5f - ax, py = y + 0.5f - ay;
                // Position along the line of the point nearest to this pixel. Clamping it to the
                // ends makes the distance there run from a single point, which gives the round
                // ends.
                const float t = std::clamp((px * dx + py * dy) / length2, 0.0f, 1.0f);
                const float distance = std::hypot(px - t * dx, py - t * dy) - width / 2;
                Paint(x, y, colour, Coverage(distance));
            }
    }

    SkinImage Take() { return std::move(m_Image); }

private:
    SkinImage m_Image;
};

// The skin's palette: dark translucent panels, grey controls, a blue for
// what is switched on or held.
const Shade kOutline = Grey(0.08f, 0.9f);
const Shade kBlueTop{0.36f, 0.55f, 0.86f, 1}, kBlueBottom{0.22f, 0.40f, 0.70f, 1};

// The radius of 4 stays within the 6 pixel border that DressStyles gives the button, so the
// rounded corners belong to the border. A larger radius needs a larger border there.
SkinImage Button(Shade top, Shade bottom, Shade outline)
{
    Canvas canvas(12, 12);
    canvas.RoundedBox(0, 0, 12, 12, 4, top, bottom, outline);
    return canvas.Take();
}

// The toggle's box in the top-left 14 x 14 of a 16 x 16 image, the rest
// clear (the style's border keeps the box at its size).
SkinImage Toggle(Shade fill, Shade outline, bool on)
{
    Canvas canvas(16, 16);
    canvas.RoundedBox(0, 0, 14, 14, 3, fill, Mix(fill, Grey(0), 0.25f), outline);
    if (on)
    {
        const Shade tick = Grey(0.97f);
        // The two strokes of the tick share the point (6.0, 10.2); their round ends overlap there
        // and close the joint.
        canvas.Stroke(3.2f, 7.2f, 6.0f, 10.2f, 2.2f, tick);
        canvas.Stroke(6.0f, 10.2f, 11.0f, 3.6f, 2.2f, tick);
    }
    return canvas.Take();
}

SkinImage Track(bool horizontal, float thickness)
{
    Canvas canvas(12, 12);
    // Centres the bar across the image: a thickness of 4 runs from 4 to 8, with 4 clear pixels on
    // either side. The slider styles fix that dimension at 12, the image's own size, so the bar
    // keeps its thickness.
    const float lo = (12 - thickness) / 2, hi = lo + thickness;
    if (horizontal)
        canvas.RoundedBox(0, lo, 12, hi, thickness / 2, Grey(0.10f), Grey(0.16f), Grey(0.35f));
    else
        canvas.RoundedBox(lo, 0, hi, 12, thickness / 2, Grey(0.10f), Grey(0.16f), Grey(0.35f));
    return canvas.Take();
}

// A box 11 wide with a radius of 5.5 is a full circle, centred in the image with half a pixel free
// all round for its smoothed edge.
SkinImage Thumb(Shade top, Shade bottom)
{
    Canvas canvas(12, 12);
    canvas.RoundedBox(0.5f, 0.5f, 11.5f, 11.5f, 5.5f, top, bottom, Grey(0.15f));
    return canvas.Take();
}

SkinImage ScrollTrack()
{
    Canvas canvas(12, 12);
    canvas.RoundedBox(0, 0, 12, 12, 5, Grey(0.12f, 0.85f), Grey(0.14f, 0.85f), Grey(0.05f, 0.6f));
    return canvas.Take();
}

// Drawn one pixel in from the image's edge, so that the track shows round the thumb although both
// styles have the same thickness.
SkinImage ScrollThumb()
{
    Canvas canvas(12, 12);
    canvas.RoundedBox(1, 1, 11, 11, 4.5f, Grey(0.62f), Grey(0.50f), Grey(0.20f));
    return canvas.Take();
}

// A frame with a title bar over the top 20 rows and a body below.
SkinImage Window(Shade title)
{
    Canvas canvas(24, 34);
    canvas.RoundedBox(0, 0, 24, 34, 5, Grey(0.17f, 0.96f), Grey(0.13f, 0.96f), Grey(0.03f, 0.95f));
    for (int y = 1; y < 20; ++y)
        for (int x = 1; x < 23; ++x)
        {
            // The mask runs down to 40, far below the title bar, so only its top corners are
            // rounded; the sides go straight down to the separator.
            const float inside = Coverage(RoundedDistance(x + 0.5f, y + 0.5f, 1, 1, 23, 40, 4));
            // The gradient is also spread over 40 rows: the bar's last row, 19, reaches 18 / 40 =
            // 0.45, so the title colour never fades halfway to the dark grey.
            canvas.Paint(x, y, Mix(title, Grey(0.1f), (y - 1) / 40.0f), inside);
        }
    // A separator under the title bar. It leaves out the first and last columns, where the frame's
    // outline runs.
    for (int x = 1; x < 23; ++x)
        canvas.Paint(x, 20, Grey(0.05f), 1);
    return canvas.Take();
}

SkinImage Box()
{
    Canvas canvas(12, 12);
    canvas.RoundedBox(0, 0, 12, 12, 4, Grey(0.20f, 0.75f), Grey(0.16f, 0.75f), Grey(0.05f, 0.7f));
    return canvas.Take();
}

SkinImage TextField(Shade outline)
{
    Canvas canvas(12, 12);
    canvas.RoundedBox(0, 0, 12, 12, 3, Grey(0.06f), Grey(0.09f), outline);
    return canvas.Take();
}

// ---- the skin ----

enum SlotIndex
{
    kBox,
    kButton,
    kToggle,
    kLabel,
    kTextField,
    kTextArea,
    kWindow,
    kHSlider,
    kHSliderThumb,
    kVSlider,
    kVSliderThumb,
    kHScrollbar,
    kHScrollbarThumb,
    kHScrollbarLeft,
    kHScrollbarRight,
    kVScrollbar,
    kVScrollbarThumb,
    kVScrollbarUp,
    kVScrollbarDown,
    kScrollView,
    // Sizes both kSlotFields and the array of styles. A new slot goes before this one, with its
    // field name at the same position in kSlotFields; a name left out would shift or leave a null
    // entry.
    kSlotCount
};

// The managed skin's stored field of each slot, in slot order.
constexpr const char* kSlotFields[kSlotCount] = {
    "m_Box",
    "m_Button",
    "m_Toggle",
    "m_Label",
    "m_TextField",
    "m_TextArea",
    "m_Window",
    "m_HSlider",
    "m_HSliderKnob",
    "m_VSlider",
    "m_VSliderKnob",
    "m_HorizontalScrollbar",
    "m_HorizontalScrollbarKnob",
    "m_HorizontalScrollbarLeft",
    "m_HorizontalScrollbarRight",
    "m_VerticalScrollbar",
    "m_VerticalScrollbarKnob",
    "m_VerticalScrollbarUp",
    "m_VerticalScrollbarDown",
    "m_ScrollView",
};

ScriptingClassPtr SkinClass()
{
    return FindScriptingClassInAssemblies("KovexEngine.dll", "KovexEngine", "GUISkin");
}

bool SkinHasFactory(int classID)
{
    const RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->factory != nullptr;
}

// Produces an object of the class and resets it to its defaults before anything is set on it. Null
// when none could be produced or it is not a T.
template <class T>
T* ProduceSkinObject(int classID)
{
    T* object = dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (object != nullptr)
        object->Reset();
    return object;
}

// Gives direct access to a field's storage inside a managed object, by its offset. T must be the
// type really stored there and the name must exist in the class: neither is checked.
template <class T>
T& FieldOf(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(klass, name);
    return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(object) + scripting_field_get_offset(field));
}

// The texture instance IDs by name.
class SkinTextures
{
public:
    void Add(const char* name, int32_t instanceID) { m_IDs.emplace_back(name, instanceID); }
    int32_t operator[](const char* name) const
    {
        for (const auto& [known, id] : m_IDs)
            if (known == name)
                return id;
        // An unknown name gives 0, the same value that Backgrounds stores for a state without a
        // picture.
        return 0;
    }

private:
    std::vector<std::pair<std::string, int32_t>> m_IDs;
};

void Backgrounds(GUIStyle& style, const SkinTextures& textures, const char* normal, const char* hover,
                 const char* active, const char* onNormal = nullptr, const char* onHover = nullptr,
                 const char* onActive = nullptr)
{
    // Listed in the order of the style's states; null means no picture. Every state is written, so
    // a state set by hand, such as the text fields' kFocused, must be set after this call.
    const char* names[GUIStyle::kStateCount] = {normal, hover, active, nullptr, onNormal, onHover, onActive, nullptr};
    for (int state = 0; state < GUIStyle::kStateCount; ++state)
        style.states[state].background = names[state] != nullptr ? textures[names[state]] : 0;
}

void TextColour(GUIStyle& style, float normal, float hover = -1)
{
    for (int state = 0; state < GUIStyle::kStateCount; ++state)
    {
        const bool bright = state == GUIStyle::kHover || state == GUIStyle::kOnHover;
        const float v = bright && hover >= 0 ? hover : normal;
        style.states[state].textColor = ColorRGBAf(v, v, v, 1);
    }
}

RectOffset Offset(int left, int right, int top, int bottom)
{
    return RectOffset{left, right, top, bottom};
}

// Alignments as the style stores them: upper left 0, upper centre 1,
// middle left 3, middle centre 4.
void DressStyles(GUIStyle* styles[kSlotCount], const SkinTextures& t)
{
    GUIStyle& box = *styles[kBox];
    Backgrounds(box, t, "GameSkin/box.png", nullptr, nullptr);
    TextColour(box, 0.85f);
    box.border = Offset(6, 6, 6, 6);
    box.padding = Offset(4, 4, 4, 4);
    box.margin = Offset(4, 4, 4, 4);
    box.alignment = 1;

    GUIStyle& button = *styles[kButton];
    Backgrounds(button, t, "GameSkin/button.png", "GameSkin/button hover.png", "GameSkin/button active.png",
                "GameSkin/button on.png", "GameSkin/button on hover.png", "GameSkin/button active.png");
    TextColour(button, 0.92f, 1.0f);
    button.border = Offset(6, 6, 6, 6);
    button.margin = Offset(4, 4, 4, 4);
    button.padding = Offset(8, 8, 4, 4);
    button.alignment = 4;

    GUIStyle& toggle = *styles[kToggle];
    Backgrounds(toggle, t, "GameSkin/toggle.png", "GameSkin/toggle hover.png", "GameSkin/toggle active.png",
                "GameSkin/toggle on.png", "GameSkin/toggle on hover.png", "GameSkin/toggle on active.png");
    TextColour(toggle, 0.9f, 1.0f);
    // The box keeps its 16 x 16 at the top left; the text starts after it.
    toggle.border = Offset(16, 0, 16, 0);
    toggle.overflow = Offset(0, 0, -2, 0);
    toggle.margin = Offset(4, 4, 4, 4);
    // 20 on the left is the 16 of the image plus a gap of 4 before the text.
    toggle.padding = Offset(20, 0, 1, 2);
    toggle.alignment = 0;

    GUIStyle& label = *styles[kLabel];
    TextColour(label, 0.92f);
    label.padding = Offset(2, 2, 2, 2);
    label.margin = Offset(4, 4, 4, 4);

    // Both text styles share one look; only the text area wraps its words.
    for (int slot : {kTextField, kTextArea})
    {
        GUIStyle& field = *styles[slot];
        Backgrounds(field, t, "GameSkin/textfield.png", "GameSkin/textfield hover.png", nullptr,
                    "GameSkin/textfield on.png", "GameSkin/textfield on.png");
        field.states[GUIStyle::kFocused].background = t["GameSkin/textfield on.png"];
        TextColour(field, 0.9f, 1.0f);
        field.border = Offset(4, 4, 4, 4);
        field.margin = Offset(4, 4, 4, 4);
        field.padding = Offset(4, 4, 3, 3);
        field.textClipping = 1;
        field.wordWrap = slot == kTextArea;
    }

    GUIStyle& window = *styles[kWindow];
    Backgrounds(window, t, "GameSkin/window.png", nullptr, nullptr, "GameSkin/window on.png");
    TextColour(window, 0.95f);
    // The 22 at the top takes in the title bar and the separator in row 20, so neither is
    // stretched. Of the 24 x 34 picture this leaves 8 columns and 4 rows in the middle to stretch.
    // Changing the bar's height in Window means changing this, the padding and the offset too.
    window.border = Offset(8, 8, 22, 8);
    window.padding = Offset(8, 8, 24, 8);
    // With the top padding of 24 this puts the title 2 pixels below the window's top edge.
    window.contentOffset = Vector2f(0, -22); // the title in the bar, above the padding
    window.alignment = 1;

    GUIStyle& hSlider = *styles[kHSlider];
    Backgrounds(hSlider, t, "GameSkin/horizontalslider.png", nullptr, nullptr);
    hSlider.border = Offset(4, 4, 0, 0);
    hSlider.margin = Offset(4, 4, 4, 4);
    hSlider.fixedHeight = 12;
    GUIStyle& vSlider = *styles[kVSlider];
    Backgrounds(vSlider, t, "GameSkin/verticalslider.png", nullptr, nullptr);
    vSlider.border = Offset(0, 0, 4, 4);
    vSlider.margin = Offset(4, 4, 4, 4);
    // The upright slider swaps the roles: its width is fixed and its height stretches.
    vSlider.fixedWidth = 12;
    vSlider.stretchWidth = false;
    vSlider.stretchHeight = true;
    for (int slot : {kHSliderThumb, kVSliderThumb})
    {
        GUIStyle& thumb = *styles[slot];
        Backgrounds(thumb, t, "GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png",
                    "GameSkin/slider thumb active.png");
        thumb.border = Offset(5, 5, 5, 5);
        thumb.fixedWidth = 12;
        thumb.fixedHeight = 12;
        thumb.stretchWidth = false;
    }

    GUIStyle& hScrollbar = *styles[kHScrollbar];
    Backgrounds(hScrollbar, t, "GameSkin/horizontal scrollbar.png", nullptr, nullptr);
    hScrollbar.border = Offset(5, 5, 5, 5);
    // The margin is 1 rather than 4 on top here, and on the left for the vertical scrollbar, so
    // each bar sits close to what it scrolls.
    hScrollbar.margin = Offset(4, 4, 1, 4);
    hScrollbar.fixedHeight = 14;
    GUIStyle& hThumb = *styles[kHScrollbarThumb];
    Backgrounds(hThumb, t, "GameSkin/horizontal scrollbar thumb.png", nullptr, nullptr);
    hThumb.border = Offset(5, 5, 5, 5);
    hThumb.fixedHeight = 14;
    GUIStyle& vScrollbar = *styles[kVScrollbar];
    Backgrounds(vScrollbar, t, "GameSkin/vertical scrollbar.png", nullptr, nullptr);
    vScrollbar.border = Offset(5, 5, 5, 5);
    vScrollbar.margin = Offset(1, 4, 4, 4);
    vScrollbar.fixedWidth = 14;
    vScrollbar.stretchWidth = false;
    vScrollbar.stretchHeight = true;
    GUIStyle& vThumb = *styles[kVScrollbarThumb];
    Backgrounds(vThumb, t, "GameSkin/vertical scrollbar thumb.png", nullptr, nullptr);
    vThumb.border = Offset(5, 5, 5, 5);
    vThumb.fixedWidth = 14;
    vThumb.stretchWidth = false;
    // The scrollbars carry no arrow buttons: their buttons take no room.
    for (int slot : {kHScrollbarLeft, kHScrollbarRight, kVScrollbarUp, kVScrollbarDown})
    {
        styles[slot]->fixedWidth = 0;
        styles[slot]->fixedHeight = 0;
        styles[slot]->stretchWidth = false;
    }

    GUIStyle& scrollView = *styles[kScrollView];
    Backgrounds(scrollView, t, "GameSkin/box.png", nullptr, nullptr);
    scrollView.border = Offset(6, 6, 6, 6);
    // One pixel keeps the content off the outline of the box picture.
    scrollView.padding = Offset(1, 1, 1, 1);
}
} // namespace

SkinImage DrawSkinImage(const std::string& name)
{
    // The prefix counts only at the very start of the name. Without it n is empty, matches none of
    // the names below and ends in the empty image.
    const std::string n = name.rfind("GameSkin/", 0) == 0 ? name.substr(9) : std::string();
    const Shade plainTop = Grey(0.42f), plainBottom = Grey(0.30f);
    if (n == "box.png")
        return Box();
    if (n == "button.png")
        return Button(plainTop, plainBottom, kOutline);
    if (n == "button hover.png")
        return Button(Grey(0.52f), Grey(0.38f), kOutline);
    // The gradient is turned round, darker at the top than at the bottom, which makes the button
    // look pressed in.
    if (n == "button active.png")
        return Button(Grey(0.22f), Grey(0.30f), kOutline);
    if (n == "button on.png")
        return Button(kBlueTop, kBlueBottom, kOutline);
    if (n == "button on hover.png")
        return Button(Mix(kBlueTop, Grey(1), 0.15f), Mix(kBlueBottom, Grey(1), 0.15f), kOutline);
    if (n == "horizontal scrollbar.png" || n == "vertical scrollbar.png")
        return ScrollTrack();
    if (n == "horizontal scrollbar thumb.png" || n == "vertical scrollbar thumb.png")
        return ScrollThumb();
    if (n == "horizontalslider.png")
        return Track(true, 4);
    if (n == "verticalslider.png")
        return Track(false, 4);
    if (n == "slider thumb.png")
        return Thumb(Grey(0.85f), Grey(0.68f));
    if (n == "slidert humb hover.png")
        return Thumb(Grey(0.95f), Grey(0.78f));
    if (n == "slider thumb active.png")
        return Thumb(kBlueTop, kBlueBottom);
    if (n == "toggle.png")
        return Toggle(Grey(0.14f), Grey(0.55f), false);
    if (n == "toggle hover.png")
        return Toggle(Grey(0.18f), Grey(0.75f), false);
    if (n == "toggle active.png")
        return Toggle(Grey(0.28f), Grey(0.75f), false);
    if (n == "toggle on.png")
        return Toggle(kBlueBottom, Grey(0.55f), true);
    if (n == "toggle on hover.png")
        return Toggle(kBlueTop, Grey(0.75f), true);
    if (n == "toggle on active.png")
        return Toggle(Mix(kBlueBottom, Grey(0), 0.3f), Grey(0.75f), true);
    if (n == "window.png")
        return Window(Grey(0.30f));
    if (n == "window on.png")
        return Window(Shade{0.25f, 0.38f, 0.60f, 1});
    if (n == "textfield.png")
        return TextField(Grey(0.35f));
    if (n == "textfield hover.png")
        return TextField(Grey(0.55f));
    if (n == "textfield on.png")
        return TextField(kBlueTop);
    return SkinImage();
}

// MakeBuiltinSkin uses the script, the behaviour and the GUI module without testing them again, so
// this has to hold before it is called.
bool CanMakeBuiltinSkin()
{
    IIMGUI* imgui = GetIIMGUI();
    return imgui != nullptr && imgui->GetGUIStyleClass() != nullptr && SkinClass() != nullptr &&
           SkinHasFactory(Texture2D::kClassID) && SkinHasFactory(kClassMonoScript) &&
           SkinHasFactory(kClassMonoBehaviour);
}

bool MakeBuiltinSkin(std::vector<std::pair<int64_t, Object*>>& objects, Object* font, std::string& error)
{
    SkinTextures textures;
    for (int i = 0; i < GetBuiltinSkinTextureCount(); ++i)
    {
        const char* name = GetBuiltinSkinTextureName(i);
        const SkinImage image = DrawSkinImage(name);
        Texture2D* texture = ProduceSkinObject<Texture2D>(Texture2D::kClassID);
        // An empty picture means that DrawSkinImage does not know the name, so a texture name
        // added to the built-in list needs a drawing there as well.
        if (texture == nullptr || image.pixels.empty() ||
            !texture->InitTexture(image.width, image.height, kTexFormatRGBA32, 0))
        {
            // This texture is not in objects yet, so it is destroyed here; those appended before
            // it stay in the caller's list.
            if (texture != nullptr)
                DestroySingleObject(texture);
            error = std::string("could not make the skin texture ") + name;
            return false;
        }
        // Stored bottom row first.
        std::vector<ColorRGBA32> rows(image.pixels.size());
        // Turns the picture upside down, since it is drawn from the top: with a height of 12,
        // stored row 0 is drawn row 11.
        for (int y = 0; y < image.height; ++y)
            std::copy_n(&image.pixels[size_t(image.height - 1 - y) * image.width], image.width,
                        &rows[size_t(y) * image.width]);
        texture->SetPixels32(0, rows.data(), int(rows.size()));
        texture->GetSettings().m_WrapMode = 1;
        // Drops the nine characters of "GameSkin/" and then the four of ".png", so
        // "GameSkin/box.png" is named "box". The local ID below is still looked up by the full
        // name.
        const std::string base = std::string(name).substr(9);
        texture->SetName(base.substr(0, base.size() - 4).c_str());
        objects.emplace_back(GetBuiltinResourceLocalID(name, Texture2D::kClassID), texture);
        textures.Add(name, texture->GetInstanceID());
    }

    MonoScript* script = ProduceSkinObject<MonoScript>(kClassMonoScript);
    script->Init(EngineString(), EngineString("GUISkin"), EngineString("KovexEngine"), EngineString("KovexEngine.dll"),
                 false);
    script->SetName("GUISkin");
    // Done once Init has named the class and before SetScript below, so that the skin is bound to
    // a script that has been resolved.
    script->RebuildCache();
    objects.emplace_back(GetBuiltinResourceLocalID("GUISkin", kClassMonoScript), script);

    MonoBehaviour* skin = ProduceSkinObject<MonoBehaviour>(kClassMonoBehaviour);
    skin->SetName("GameSkin");
    skin->SetScript(PPtr<MonoScript>(script));
    // Appended before the checks that follow: when one of them fails, the script and the skin are
    // already in the caller's list.
    objects.emplace_back(GetBuiltinResourceLocalID("GameSkin/GameSkin.guiskin", kClassMonoBehaviour), skin);
    ScriptingObjectPtr instance = skin->GetInstance();
    ScriptingClassPtr klass = SkinClass();
    ScriptingMethodPtr build = scripting_class_find_method(klass, "BuildStyleCache", 0, kScriptingMethodInstanceOnly);
    if (instance == nullptr || build == nullptr)
    {
        error = "the managed runtime could not make the built-in skin";
        return false;
    }
    ScriptingExceptionPtr exception = nullptr;
    // Has the managed skin run its own set-up before its style fields are read. An exception ends
    // up in the variable, which stops the loop below and is reported as an error.
    scripting_method_invoke(build, instance, nullptr, &exception);
    ScriptingClassPtr styleClass = GetIIMGUI()->GetGUIStyleClass();
    // Each managed style holds a pointer to its native GUIStyle in this field; the offset is the
    // same for all of them, so it is looked up once.
    const int nativeOffset = scripting_field_get_offset(scripting_class_get_field_from_name(styleClass, "m_Ptr"));
    GUIStyle* styles[kSlotCount] = {};
    for (int slot = 0; slot < kSlotCount && exception == nullptr; ++slot)
        if (ScriptingObjectPtr style = FieldOf<ScriptingObjectPtr>(instance, klass, kSlotFields[slot]))
            styles[slot] = *reinterpret_cast<GUIStyle**>(reinterpret_cast<uint8_t*>(style) + nativeOffset);
    // DressStyles dereferences every slot, so one missing style, managed or native, is enough to
    // give up.
    if (exception != nullptr || std::count(std::begin(styles), std::end(styles), nullptr) != 0)
    {
        error = "the built-in skin's styles could not be made";
        return false;
    }
    // Works on the native styles that the managed ones point to, so nothing needs copying back
    // into the skin.
    DressStyles(styles, textures);
    // No custom styles (a new skin's one empty place would load as an
    // unnamed style).
    FieldOf<ZarvikArray*>(instance, klass, "m_CustomStyles") = zarvik_array_new(styleClass, 0);
    // The field holds a managed reference, so it takes the font's wrapper and not the native
    // object. Without a font it is left as it is.
    if (font != nullptr)
        FieldOf<ScriptingObjectPtr>(instance, klass, "m_Font") = GetOrCreateScriptingWrapper(font);
    return true;
}
