#include "scripts/ui/GraphicComponents.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/RenderingAssets.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/CanvasBinding.h"
#include "scripts/ui/EngineTextGenerator.h"
#include "scripts/ui/EngineMaskTree.h"
#include "scripts/ui/EngineRectNodes.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/LayoutComponents.h"
#include "scripts/ui/MaskComponents.h"
#include "scripts/ui/MeshEffectComponents.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
namespace
{

GraphicPeer* PeerOf(GraphicObject* component)
{
    return static_cast<GraphicPeer*>(component->m_Peer);
}

std::unique_ptr<Graphic> MakeGraphic(GraphicObject* component)
{
    if (auto* image = reinterpret_cast<ImageObject*>(ZarvikIsInst(component, ImageObject::zarvik_class)))
        return std::make_unique<Image>(*image);
    if (auto* raw = reinterpret_cast<RawImageObject*>(ZarvikIsInst(component, RawImageObject::zarvik_class)))
        return std::make_unique<RawImage>(*raw);
    if (auto* object = reinterpret_cast<TextObject*>(ZarvikIsInst(component, TextObject::zarvik_class)))
    {
        auto text = std::make_unique<Text>(*object);
        UseEngineText(*text);
        return text;
    }
    return nullptr;
}

// The texture's bilinear alpha; the engine's refusal to read it (a texture
// not kept readable) is told apart from every other failure.
float SampleAlpha(Texture2D* texture, float u, float v)
{
    try
    {
        return Texture2D_GetPixelBilinear(texture, u, v, nullptr).a;
    }
    catch (const zarvik::ManagedException& raised)
    {
        ZarvikException* exception = raised.exception();
        if (!ZarvikIsInst(reinterpret_cast<ZarvikObject*>(exception), KovexException::zarvik_class))
            throw;
        throw UnreadableSpriteTexture(zarvik::Utf8Of(exception->message));
    }
}

// The sprite's geometry as the image reads it, kept in the peer.
const SpriteData* ReadSprite(GraphicPeer& peer, Object* object)
{
    auto* sprite = reinterpret_cast<Sprite*>(object);
    SpriteData& data = peer.sprite;
    data = SpriteData{};
    data.rect = Sprite_get_rect(sprite, nullptr);
    data.textureRect = Sprite_get_textureRect(sprite, nullptr);
    data.pixelsPerUnit = Sprite_get_pixelsPerUnit(sprite, nullptr);
    data.border = Sprite_get_border(sprite, nullptr);
    data.outerUV = DataUtility_GetOuterUV(nullptr, sprite, nullptr);
    data.innerUV = DataUtility_GetInnerUV(nullptr, sprite, nullptr);
    data.padding = DataUtility_GetPadding(nullptr, sprite, nullptr);
    data.minSize = DataUtility_GetMinSize(nullptr, sprite, nullptr);
    Texture2D* texture = Sprite_get_texture(sprite, nullptr);
    data.texture = texture;
    if (Alive(texture))
    {
        data.textureWidth = Texture_get_width(texture, nullptr);
        data.textureHeight = Texture_get_height(texture, nullptr);
        data.sampleAlpha = [texture](float u, float v) { return SampleAlpha(texture, u, v); };
    }
    return &data;
}

int DepthOf(Transform* transform)
{
    int depth = 0;
    for (Transform* parent = Transform_get_parent(transform, nullptr); Alive(parent);
         parent = Transform_get_parent(parent, nullptr))
        ++depth;
    return depth;
}

CanvasRenderer* RendererOf(GraphicObject* component)
{
    CanvasRenderer* renderer = Component_GetComponentT<CanvasRenderer>(component);
    if (Alive(renderer))
        return renderer;
    return GameObject_AddComponentT<CanvasRenderer>(Component_get_gameObject(component, nullptr));
}

void Fill(GraphicObject* component, GraphicPeer& peer)
{
    GraphicHost& host = peer.graphic->host;
    host.alive = Alive(component);
    if (!host.alive)
        return;
    host.activeAndEnabled = Behaviour_get_isActiveAndEnabled(component, nullptr);
    Transform* transform = Component_get_transform(component, nullptr);
    auto* rect = reinterpret_cast<RectTransform*>(ZarvikIsInstSealed(transform, RectTransform::zarvik_class));
    host.rect = Rect{0, 0, 0, 0};
    if (rect != nullptr)
    {
        host.rect = RectTransform_get_rect(rect, nullptr);
        host.pivot = RectTransform_get_pivot(rect, nullptr);
    }
    host.transformDepth = DepthOf(transform);
    host.gameObject = MirrorOf(component); // what the raycaster's hits and the controls name
    CanvasRenderer* renderer = RendererOf(component);
    if (!peer.renderer || peer.renderer->renderer() != renderer)
        peer.renderer = std::make_unique<EngineCanvasRenderer>(renderer);
    host.renderer = peer.renderer.get();
    Canvas* canvas = Component_GetComponentInParentT<Canvas>(component);
    UseCanvas(host, canvas, rect);
    if (auto* text = dynamic_cast<Text*>(peer.graphic.get()))
        text->canvasScaleFactor = host.canvas.alive ? Canvas_get_scaleFactor(canvas, nullptr) : 1.0f;
}

GraphicPeer* BoundPeer(GraphicObject* component)
{
    return GraphicOf(component) != nullptr ? PeerOf(component) : nullptr;
}
}

void Graphic_OnEnable(GraphicObject* self, const ZarvikMethod*)
{
    if (GraphicPeer* peer = BoundPeer(self))
    {
        Fill(self, *peer);
        peer->graphic->OnEnable();
    }
}

void Graphic_OnDisable(GraphicObject* self, const ZarvikMethod*)
{
    if (GraphicPeer* peer = PeerOf(self))
    {
        peer->graphic->host.activeAndEnabled = false;
        peer->graphic->OnDisable();
    }
}

void Graphic_OnDestroy(GraphicObject* self, const ZarvikMethod*)
{
    if (GraphicPeer* peer = PeerOf(self))
        ForgetGraphicInControls(peer->graphic.get());
    delete PeerOf(self);
    self->m_Peer = nullptr;
}

void Graphic_OnRectTransformDimensionsChange(GraphicObject* self, const ZarvikMethod*)
{
    if (GraphicPeer* peer = PeerOf(self))
    {
        Fill(self, *peer);
        peer->graphic->OnRectTransformDimensionsChange();
    }
}

void Graphic_OnBeforeTransformParentChanged(GraphicObject* self, const ZarvikMethod*)
{
    if (GraphicPeer* peer = PeerOf(self))
        peer->graphic->OnBeforeTransformParentChanged();
}

// Moved, or a canvas above changed: a maskable graphic counts the stencil
// masks above it again and looks for its rect mask, on the mask tree as
// the engine's objects are now.
void FindMasksAgain(Graphic& graphic)
{
    if (auto* maskable = dynamic_cast<MaskableGraphic*>(&graphic); maskable != nullptr && maskable->node() != nullptr)
    {
        SyncMaskTree();
        maskable->RecalculateClipping();
        maskable->RecalculateMasking();
    }
}

void Graphic_OnTransformParentChanged(GraphicObject* self, const ZarvikMethod*)
{
    if (GraphicPeer* peer = PeerOf(self))
    {
        const CanvasKey before = peer->graphic->host.canvas;
        Fill(self, *peer);
        const CanvasKey found = peer->graphic->host.canvas;
        peer->graphic->host.canvas = before; // the graphic moves itself between canvases
        peer->graphic->OnTransformParentChanged(found);
        FindMasksAgain(*peer->graphic);
    }
}

void Graphic_OnCanvasHierarchyChanged(GraphicObject* self, const ZarvikMethod*)
{
    if (GraphicPeer* peer = PeerOf(self))
    {
        const CanvasKey before = peer->graphic->host.canvas;
        Fill(self, *peer);
        const CanvasKey found = peer->graphic->host.canvas;
        peer->graphic->host.canvas = before;
        peer->graphic->OnCanvasHierarchyChanged(found);
        FindMasksAgain(*peer->graphic);
    }
}

void Graphic_OnDidApplyAnimationProperties(GraphicObject* self, const ZarvikMethod*)
{
    if (GraphicPeer* peer = PeerOf(self))
        peer->graphic->OnDidApplyAnimationProperties();
}

// Loaded data is corrected before any logic object reads it.
void Image_OnAfterDeserialize(ImageObject* self, const ZarvikMethod*)
{
    ImageObject* image = zarvik::NullCheck(self);
    Image::CorrectLoadedFill(image->m_FillMethod, image->m_FillOrigin, image->m_FillAmount);
}

namespace
{
// Whether the image lets a pointer at the screen point through: the point
// projected into its rect and tested against its sprite's alpha. A point
// whose ray misses the rect's plane lies over no pixel of it.
bool ImageAcceptsPoint(ImageObject* component, Vector2 point, Camera* camera)
{
    if (!Alive(component) || component->m_AlphaHitThreshold >= 1.0f)
        return true;
    auto* image = dynamic_cast<Image*>(GraphicOf(component));
    RectTransform* rect = RectTransformOf(Component_get_transform(component, nullptr));
    if (image == nullptr || rect == nullptr)
        return true;
    Vector2 local{0, 0};
    if (!RectTransformUtility_ScreenPointToLocalPointInRectangle(nullptr, rect, point, camera, &local, nullptr))
        return false;
    return image->IsRaycastLocationValid(local);
}

// The images on the object and on each parent up to the root, which
// refuse a point over their sprites' transparent pixels (an alpha
// threshold below 1). Read at each raycast, like the canvas groups.
RaycastFilter ImagesAboveFilter(Component* component)
{
    RaycastFilter filter;
    filter.isRaycastLocationValid = [component](Vector2 point, const EventCamera* eventCamera)
    {
        if (!Alive(component))
            return true;
        Camera* camera = EngineCameraOf(eventCamera);
        for (Transform* at = Component_get_transform(component, nullptr); Alive(at);
             at = Transform_get_parent(at, nullptr))
        {
            ZarvikArray* images = GameObject_GetComponentsT<ImageObject>(Component_get_gameObject(at, nullptr));
            const int32_t count = images != nullptr ? zarvik_array_length32(images) : 0;
            for (int32_t i = 0; i < count; ++i)
                if (!ImageAcceptsPoint(zarvik::ArrayAt<ImageObject*>(images, i), point, camera))
                    return false;
        }
        return true;
    };
    return filter;
}
}

Texture* Graphic_get_mainTexture(GraphicObject* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    if (!Alive(Graphic::whiteTexture()))
        Graphic::whiteTexture() = Texture2D_get_whiteTexture(nullptr, nullptr);
    return reinterpret_cast<Texture*>(Graphic::whiteTexture());
}

Graphic* GraphicOf(GraphicObject* component)
{
    if (component == nullptr || !Alive(component))
        return nullptr;
    if (GraphicPeer* peer = PeerOf(component))
        return peer->graphic.get();
    std::unique_ptr<Graphic> graphic = MakeGraphic(component);
    if (!graphic)
        return nullptr;
    // What a graphic without a texture of its own draws with.
    if (!Alive(Graphic::whiteTexture()))
        Graphic::whiteTexture() = Texture2D_get_whiteTexture(nullptr, nullptr);
    auto* peer = new GraphicPeer{std::move(graphic), nullptr, {}};
    GraphicHost& host = peer->graphic->host;
    host.name = NameOf(component);
    host.materialMainTexture = [](Object* material)
    { return static_cast<Object*>(Material_get_mainTexture(reinterpret_cast<Material*>(material), nullptr)); };
    host.spriteData = [peer](Object* sprite) { return ReadSprite(*peer, sprite); };
    host.setEnabled = [component](bool enabled)
    {
        if (Alive(component))
            Behaviour_set_enabled(component, enabled, nullptr);
    };
    // Its sizes count in the layout of the engine's rects it sits in.
    host.markLayoutForRebuild = [component] { RequestEngineLayoutRebuild(component); };
    host.setSizeAtAnchorMin = [component](Vector2 sizeDelta)
    {
        if (RectTransform* rect = RectTransformOf(Component_get_transform(component, nullptr)))
        {
            RectTransform_set_anchorMax(rect, RectTransform_get_anchorMin(rect, nullptr), nullptr);
            RectTransform_set_sizeDelta(rect, sizeDelta, nullptr);
        }
    };
    host.getMeshModifiers = [component, scripts = std::make_shared<ScriptMeshModifiers>()](
                                std::vector<MeshEffect*>& into) { FindMeshModifiers(component, *scripts, into); };
    component->m_Peer = peer;
    // Among the masks of the engine's objects, which may refuse a pointer.
    if (auto* maskable = dynamic_cast<MaskableGraphic*>(peer->graphic.get()))
        if (RectNode* node = MaskNodeOf(component))
        {
            maskable->PlaceInMaskTree(*node);
            host.raycastFilters.push_back({MaskRaycastFilter(*maskable)});
        }
    // The engine's canvas groups above, which may refuse it too, and the
    // images (this one among them) that refuse transparent pixels.
    host.raycastFilters.push_back({CanvasGroupsAboveFilter(component), ImagesAboveFilter(component)});
    // Filled at once, not only when enabled: a control enabled before its
    // graphic (a toggle above its check mark) fades it through its renderer.
    Fill(component, *peer);
    return peer->graphic.get();
}
}
