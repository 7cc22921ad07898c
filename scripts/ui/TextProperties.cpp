// The managed text's font settings: a getter reads the component's font
// data, a setter goes through the text's logic object, which stores a
// changed value and marks what it changes dirty.
#include "platform/zarvik/ClassDef.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/Text.h"

namespace KovexEngine::UI
{
namespace
{
template <class T>
T Read(TextObject* self, T FontDataObject::*field)
{
    return zarvik::NullCheck(zarvik::NullCheck(self)->m_FontData)->*field;
}

template <class T>
void Write(TextObject* self, T value, void (Text::*set)(T))
{
    if (auto* text = dynamic_cast<Text*>(GraphicOf(zarvik::NullCheck(self))))
        (text->*set)(value);
}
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
