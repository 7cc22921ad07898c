// The managed image's properties and native size: a getter reads the
// component's fields (or asks its logic object what it derives from the
// sprite), a setter goes through the image's logic object, which stores a
// changed value and marks what it changes dirty; a level's persistent call
// reaches the setters the same way.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/RenderingAssets.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/Image.h"

namespace KovexEngine::UI
{
namespace
{
Image* LogicOf(ImageObject* self)
{
    return dynamic_cast<Image*>(GraphicOf(zarvik::NullCheck(self)));
}

template <class T>
void Write(ImageObject* self, T value, void (Image::*set)(T))
{
    if (Image* image = LogicOf(self))
        (image->*set)(value);
}

Sprite* AsSprite(Object* object)
{
    return reinterpret_cast<Sprite*>(object);
}
}

Sprite* Image_get_sprite(ImageObject* self, const ZarvikMethod*)
{
    return AsSprite(zarvik::NullCheck(self)->m_Sprite);
}
void Image_set_sprite(ImageObject* self, Sprite* value, const ZarvikMethod*)
{
    Write<Object*>(self, value, &Image::set_sprite);
}
// The override while it is alive, else the sprite.
Sprite* Image_get_overrideSprite(ImageObject* self, const ZarvikMethod*)
{
    ImageObject* image = zarvik::NullCheck(self);
    return AsSprite(Alive(image->m_OverrideSprite) ? image->m_OverrideSprite : image->m_Sprite);
}
void Image_set_overrideSprite(ImageObject* self, Sprite* value, const ZarvikMethod*)
{
    Write<Object*>(self, value, &Image::set_overrideSprite);
}
int32_t Image_get_type(ImageObject* self, const ZarvikMethod*)
{
    return static_cast<int32_t>(zarvik::NullCheck(self)->m_Type);
}
void Image_set_type(ImageObject* self, int32_t value, const ZarvikMethod*)
{
    Write(self, static_cast<ImageType>(value), &Image::set_type);
}
bool Image_get_preserveAspect(ImageObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_PreserveAspect;
}
void Image_set_preserveAspect(ImageObject* self, bool value, const ZarvikMethod*)
{
    Write(self, value, &Image::set_preserveAspect);
}
bool Image_get_fillCenter(ImageObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_FillCenter;
}
void Image_set_fillCenter(ImageObject* self, bool value, const ZarvikMethod*)
{
    Write(self, value, &Image::set_fillCenter);
}
int32_t Image_get_fillMethod(ImageObject* self, const ZarvikMethod*)
{
    return static_cast<int32_t>(zarvik::NullCheck(self)->m_FillMethod);
}
void Image_set_fillMethod(ImageObject* self, int32_t value, const ZarvikMethod*)
{
    Write(self, static_cast<FillMethod>(value), &Image::set_fillMethod);
}
float Image_get_fillAmount(ImageObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_FillAmount;
}
void Image_set_fillAmount(ImageObject* self, float value, const ZarvikMethod*)
{
    Write(self, value, &Image::set_fillAmount);
}
bool Image_get_fillClockwise(ImageObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_FillClockwise;
}
void Image_set_fillClockwise(ImageObject* self, bool value, const ZarvikMethod*)
{
    Write(self, value, &Image::set_fillClockwise);
}
int32_t Image_get_fillOrigin(ImageObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_FillOrigin;
}
void Image_set_fillOrigin(ImageObject* self, int32_t value, const ZarvikMethod*)
{
    Write(self, value, &Image::set_fillOrigin);
}
// The threshold is read by the hit test at each raycast: a plain store.
float Image_get_alphaHitThreshold(ImageObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_AlphaHitThreshold;
}
void Image_set_alphaHitThreshold(ImageObject* self, float value, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_AlphaHitThreshold = value;
}
bool Image_get_hasBorder(ImageObject* self, const ZarvikMethod*)
{
    Image* image = LogicOf(self);
    return image != nullptr && image->hasBorder();
}
// Without a logic object (a component whose native object is gone) the
// sprite and the canvas count as missing: 100 / 100.
float Image_get_pixelsPerUnit(ImageObject* self, const ZarvikMethod*)
{
    Image* image = LogicOf(self);
    return image != nullptr ? image->pixelsPerUnit() : 1.0f;
}
// A gone image's is the graphic's white texture.
Texture* Image_get_mainTexture(ImageObject* self, const ZarvikMethod*)
{
    if (Image* image = LogicOf(self))
        return reinterpret_cast<Texture*>(image->mainTexture());
    return Graphic_get_mainTexture(self, nullptr);
}
void Image_SetNativeSize(ImageObject* self, const ZarvikMethod*)
{
    if (Image* image = LogicOf(self))
        image->SetNativeSize();
}
}
