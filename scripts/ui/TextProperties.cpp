// The managed text's font, string and font settings: a getter reads the
// component's fields, a setter goes through the text's logic object, which
// stores a changed value and marks what it changes dirty.
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/Font.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/Text.h"

namespace KovexEngine::UI
{
namespace
{
// Reads one field of the component's font settings. T follows from the member pointer, so
// &FontDataObject::m_BestFit gives a bool and &FontDataObject::m_FontSize an int32_t. The
// component and its m_FontData are both null-checked before the field is touched.
template <class T>
T Read(TextObject* self, T FontDataObject::*field)
{
    return zarvik::NullCheck(zarvik::NullCheck(self)->m_FontData)->*field;
}

// Finds the logic object a setter works on. The cast gives null when GraphicOf returns null or
// something other than a Text, so callers must test the result.
Text* LogicOf(TextObject* self)
{
    return dynamic_cast<Text*>(GraphicOf(zarvik::NullCheck(self)));
}

// Hands a value to one of Text's setters. With no Text behind the component the call is dropped
// silently and nothing is stored.
template <class T>
void Write(TextObject* self, T value, void (Text::*set)(T))
{
    if (Text* text = LogicOf(self))
        (text->*set)(value);
}
}

Font* Text_get_font(TextObject* self, const ZarvikMethod*)
{
    // A static_cast is not checked at run time, so m_Font must hold nothing but a Font or null.
    return static_cast<Font*>(Read(self, &FontDataObject::m_Font));
}
void Text_set_font(TextObject* self, Font* value, const ZarvikMethod*)
{
    // T is named because it cannot be deduced: the value is a Font* while set_font takes an
    // Object*.
    Write<Object*>(self, value, &Text::set_font);
}
ZarvikString* Text_get_text(TextObject* self, const ZarvikMethod*)
{
    // The string lies on the component itself, so unlike the font settings it can be read without
    // m_FontData.
    return zarvik::NullCheck(self)->m_Text;
}
// A null string is stored as the empty one.
void Text_set_text(TextObject* self, ZarvikString* value, const ZarvikMethod*)
{
    // Does not use Write, because the managed string must first become UTF-8. The conversion runs
    // only when a Text was found.
    if (Text* text = LogicOf(self))
        text->set_text(value != nullptr ? zarvik::Utf8Of(value) : std::string());
}

bool Text_get_richText(TextObject* self, const ZarvikMethod*)
{
    return Read(self, &FontDataObject::m_RichText);
}
void Text_set_richText(TextObject* self, bool value, const ZarvikMethod*)
{
    Write(self, value, &Text::set_richText);
}
bool Text_get_bestFit(TextObject* self, const ZarvikMethod*)
{
    return Read(self, &FontDataObject::m_BestFit);
}
void Text_set_bestFit(TextObject* self, bool value, const ZarvikMethod*)
{
    Write(self, value, &Text::set_bestFit);
}
int32_t Text_get_bestFitMinSize(TextObject* self, const ZarvikMethod*)
{
    return Read(self, &FontDataObject::m_MinSize);
}
void Text_set_bestFitMinSize(TextObject* self, int32_t value, const ZarvikMethod*)
{
    // Passed on as given: nothing at this level clamps the size or compares it with the maximum.
    Write(self, value, &Text::set_bestFitMinSize);
}
int32_t Text_get_bestFitMaxSize(TextObject* self, const ZarvikMethod*)
{
    return Read(self, &FontDataObject::m_MaxSize);
}
void Text_set_bestFitMaxSize(TextObject* self, int32_t value, const ZarvikMethod*)
{
    Write(self, value, &Text::set_bestFitMaxSize);
}
int32_t Text_get_alignment(TextObject* self, const ZarvikMethod*)
{
    return Read(self, &FontDataObject::m_Alignment);
}
void Text_set_alignment(TextObject* self, int32_t value, const ZarvikMethod*)
{
    // The alignment travels as a plain integer in both directions, with no range check here.
    Write(self, value, &Text::set_alignment);
}
bool Text_get_alignByGeometry(TextObject* self, const ZarvikMethod*)
{
    return Read(self, &FontDataObject::m_AlignByGeometry);
}
void Text_set_alignByGeometry(TextObject* self, bool value, const ZarvikMethod*)
{
    Write(self, value, &Text::set_alignByGeometry);
}
int32_t Text_get_fontSize(TextObject* self, const ZarvikMethod*)
{
    return Read(self, &FontDataObject::m_FontSize);
}
void Text_set_fontSize(TextObject* self, int32_t value, const ZarvikMethod*)
{
    Write(self, value, &Text::set_fontSize);
}
int32_t Text_get_horizontalOverflow(TextObject* self, const ZarvikMethod*)
{
    return Read(self, &FontDataObject::m_HorizontalOverflow);
}
void Text_set_horizontalOverflow(TextObject* self, int32_t value, const ZarvikMethod*)
{
    Write(self, value, &Text::set_horizontalOverflow);
}
int32_t Text_get_verticalOverflow(TextObject* self, const ZarvikMethod*)
{
    return Read(self, &FontDataObject::m_VerticalOverflow);
}
void Text_set_verticalOverflow(TextObject* self, int32_t value, const ZarvikMethod*)
{
    Write(self, value, &Text::set_verticalOverflow);
}
float Text_get_lineSpacing(TextObject* self, const ZarvikMethod*)
{
    return Read(self, &FontDataObject::m_LineSpacing);
}
void Text_set_lineSpacing(TextObject* self, float value, const ZarvikMethod*)
{
    Write(self, value, &Text::set_lineSpacing);
}
int32_t Text_get_fontStyle(TextObject* self, const ZarvikMethod*)
{
    return Read(self, &FontDataObject::m_FontStyle);
}
void Text_set_fontStyle(TextObject* self, int32_t value, const ZarvikMethod*)
{
    Write(self, value, &Text::set_fontStyle);
}
}
