#include "scripts/ui/LayoutComponents.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/EngineRectNodes.h"
#include "scripts/ui/EngineRectTree.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/GridLayoutGroup.h"
#include "scripts/ui/LayoutQueries.h"
#include "scripts/ui/LayoutRebuilder.h"
#include "scripts/ui/StoredEnum.h"
#include "scripts/ui/UIObjects.h"
#include "scripts/ui/EngineScene.h"

namespace KovexEngine::UI
{
namespace
{
// Set once a layout component is bound: until then no graphic's change
// reaches the rect tree.
bool g_LayoutBound = false;
// While the layout stages write their results back: the size changes the
// engine sends meanwhile are the layout's own.
bool g_WritingLayout = false;

// What a bound layout component's m_Peer holds: its logic object, how its
// stored fields are read into it, and whether it places its children.
struct LayoutPeer
{
    UIBehaviourObject* component = nullptr;
    void** slot = nullptr; // the component's m_Peer
    uint32_t handle = 0;   // keeps the managed object, so a destroyed one reads as destroyed
    std::unique_ptr<UIComponent> logic;
    std::function<void()> fill;
    bool placesChildren = false;

    LayoutPeer() = default;
    LayoutPeer(const LayoutPeer&) = delete;
    LayoutPeer& operator=(const LayoutPeer&) = delete;
    ~LayoutPeer()
    {
        logic.reset();
        if (handle != 0)
            zarvik_gchandle_free(handle);
    }
};

// Keyed by the native object, which a managed reference stays bound to.
std::map<const void*, std::unique_ptr<LayoutPeer>>& LayoutPeers()
{
    static auto* peers = new std::map<const void*, std::unique_ptr<LayoutPeer>>();
    return *peers;
}

// A bound graphic's sizes on its rect's node, where the layout queries
// look for them: the graphic's own node is in the mask tree.
class GraphicSizeSource final : public UIComponent, public ILayoutSizeSource
{
public:
    explicit GraphicSizeSource(GraphicObject* graphic)
        : m_Graphic(graphic), m_Handle(zarvik_gchandle_new(graphic, false))
    {
    }
    ~GraphicSizeSource() override { zarvik_gchandle_free(m_Handle); }
    GraphicSizeSource(const GraphicSizeSource&) = delete;
    GraphicSizeSource& operator=(const GraphicSizeSource&) = delete;

    GraphicObject* graphic() const { return m_Graphic; }

    void CalculateHorizontalInput() override
    {
        if (ILayoutSizeSource* source = Source())
            source->CalculateHorizontalInput();
    }
    void CalculateVerticalInput() override
    {
        if (ILayoutSizeSource* source = Source())
            source->CalculateVerticalInput();
    }
    float minWidth() const override { return Value(&ILayoutSizeSource::minWidth); }
    float preferredWidth() const override { return Value(&ILayoutSizeSource::preferredWidth); }
    float flexibleWidth() const override { return Value(&ILayoutSizeSource::flexibleWidth); }
    float minHeight() const override { return Value(&ILayoutSizeSource::minHeight); }
    float preferredHeight() const override { return Value(&ILayoutSizeSource::preferredHeight); }
    float flexibleHeight() const override { return Value(&ILayoutSizeSource::flexibleHeight); }
    int layoutPriority() const override
    {
        ILayoutSizeSource* source = Source();
        return source != nullptr ? source->layoutPriority() : 0;
    }

private:
    ILayoutSizeSource* Source() const
    {
        return Alive(m_Graphic) ? dynamic_cast<ILayoutSizeSource*>(GraphicOf(m_Graphic)) : nullptr;
    }
    float Value(float (ILayoutSizeSource::*get)() const) const
    {
        ILayoutSizeSource* source = Source();
        return source != nullptr ? (source->*get)() : -1;
    }

    GraphicObject* m_Graphic;
    uint32_t m_Handle;
};

std::map<const void*, std::unique_ptr<GraphicSizeSource>>& GraphicSizeSources()
{
    static auto* sources = new std::map<const void*, std::unique_ptr<GraphicSizeSource>>();
    return *sources;
}

RectTransform* OwnRectOf(Component* component)
{
    return Alive(component) ? RectTransformOf(Component_get_transform(component, nullptr)) : nullptr;
}

// The node of the component's rect, as active as its object is now.
RectNode* OwnNodeOf(Component* component)
{
    RectNode* node = RectNodeOf(OwnRectOf(component));
    if (node != nullptr)
        node->activeSelf = GameObject_get_activeSelf(Component_get_gameObject(component, nullptr), nullptr);
    return node;
}

LayoutElement* BindElement(LayoutElementObject* component);

// What the object's components give the layout on its node: its graphic's
// sizes and its layout element (bound even while disabled, since it still
// takes its rect out of the layout then).
void ReadLayoutInputsOn(GameObject* gameObject, RectNode& node)
{
    GraphicObject* graphic = GameObject_GetComponentT<GraphicObject>(gameObject);
    if (Alive(graphic) && GraphicOf(graphic) != nullptr)
    {
        std::unique_ptr<GraphicSizeSource>& source = GraphicSizeSources()[graphic->m_CachedPtr];
        if (!source || source->graphic() != graphic)
            source = std::make_unique<GraphicSizeSource>(graphic);
        if (source->node() != &node)
        {
            if (source->node() != nullptr)
                source->node()->RemoveComponent(*source);
            node.AddComponent(*source);
        }
        source->enabled = Behaviour_get_enabled(graphic, nullptr);
    }
    if (auto* element = GameObject_GetComponentT<LayoutElementObject>(gameObject); Alive(element))
        BindElement(element);
}

// The peers of objects destroyed without their hook (as a level's are
// when its writer ends) go, their components left without them.
void EraseDestroyedPeers()
{
    for (auto at = LayoutPeers().begin(); at != LayoutPeers().end();)
    {
        if (Alive(at->second->component))
        {
            ++at;
            continue;
        }
        *at->second->slot = nullptr;
        at = LayoutPeers().erase(at);
    }
}

void EraseDestroyedSources()
{
    for (auto at = GraphicSizeSources().begin(); at != GraphicSizeSources().end();)
        at = Alive(at->second->graphic()) ? std::next(at) : GraphicSizeSources().erase(at);
}

// Before the layout stages: the engine's rects, each bound component's
// stored fields, and a group's children with their inputs.
void ReadLayoutScene()
{
    ReadRectNodes();
    EraseDestroyedPeers();
    EraseDestroyedSources();
    std::vector<LayoutPeer*> peers; // binding a child's element adds to the map
    for (const auto& entry : LayoutPeers())
        peers.push_back(entry.second.get());
    for (LayoutPeer* peer : peers)
    {
        RectTransform* rect = OwnRectOf(peer->component);
        RectNode* node = OwnNodeOf(peer->component);
        if (node == nullptr)
            continue;
        peer->fill();
        ReadLayoutInputsOn(Component_get_gameObject(peer->component, nullptr), *node);
        if (!peer->placesChildren)
            continue;
        ReadRectChildren(rect);
        const int count = Transform_get_childCount(rect, nullptr);
        for (int i = 0; i < count; ++i)
        {
            RectTransform* childRect = RectTransformOf(Transform_GetChild(rect, i, nullptr));
            if (RectNode* child = MadeRectNodeOf(childRect))
                ReadLayoutInputsOn(Component_get_gameObject(childRect, nullptr), *child);
        }
    }
}

// After them, still inside: what the layout set goes to the engine.
void WriteLayoutScene()
{
    g_WritingLayout = true;
    WriteRectNodes();
    g_WritingLayout = false;
}

const ZarvikMethod* g_OnDrivenPropertiesReapplied = nullptr;

// The engine asks the layout to reapply what it drives on a rect it loaded
// or deactivated: a rect gone from a group (a plain one too, which tells
// nothing else) has the group's layout rebuilt without it.
void ListenForReappliedDrivenProperties()
{
    if (g_OnDrivenPropertiesReapplied == nullptr)
        return;
    static const uint32_t handle =
        zarvik_gchandle_new(reinterpret_cast<ZarvikObject*>(zarvik::NewDelegate(
                                ReapplyDrivenProperties::zarvik_class, nullptr, g_OnDrivenPropertiesReapplied)),
                            false);
    RectTransform_add_reapplyDrivenProperties(
        nullptr, reinterpret_cast<ReapplyDrivenProperties*>(zarvik_gchandle_get_target(handle)), nullptr);
}

void UseEngineLayout()
{
    if (g_LayoutBound)
        return;
    g_LayoutBound = true;
    CanvasUpdateRegistry& registry = CanvasUpdateRegistry::instance();
    registry.layoutStagesBegin = &ReadLayoutScene;
    registry.layoutStagesEnd = &WriteLayoutScene;
    ListenForReappliedDrivenProperties();
}

template <class Stored>
LayoutPeer* PeerOf(Stored* component)
{
    return component != nullptr ? static_cast<LayoutPeer*>(component->m_Peer) : nullptr;
}

template <class Logic, class Stored>
Logic* LogicOf(Stored* component)
{
    LayoutPeer* peer = PeerOf(component);
    return peer != nullptr ? static_cast<Logic*>(peer->logic.get()) : nullptr;
}

// Made disabled, with its stored fields, on its rect's node: the engine's
// enable hook enables it.
template <class Logic, class Stored>
Logic* BindLayoutPeer(Stored* component, std::unique_ptr<Logic> logic, std::function<void(Stored&, Logic&)> fill,
                      bool placesChildren)
{
    RectNode* node = OwnNodeOf(component);
    if (node == nullptr)
        return nullptr;
    UseEngineLayout();
    Logic* made = logic.get();
    made->enabled = false;
    fill(*component, *made); // not yet active: asks for no layout
    node->AddComponent(*made);
    auto peer = std::make_unique<LayoutPeer>();
    peer->component = component;
    peer->slot = &component->m_Peer;
    peer->handle = zarvik_gchandle_new(component, false);
    peer->logic = std::move(logic);
    peer->fill = [component, made, fill]
    {
        if (Alive(component))
            fill(*component, *made);
    };
    peer->placesChildren = placesChildren;
    component->m_Peer = peer.get();
    LayoutPeers()[component->m_CachedPtr] = std::move(peer);
    return made;
}

template <class Stored>
bool NeedsBinding(Stored* component)
{
    return component != nullptr && Alive(component) && component->m_Peer == nullptr;
}

template <class Stored>
void DestroyLayoutPeer(Stored* component)
{
    LayoutPeer* peer = PeerOf(component);
    if (peer == nullptr)
        return;
    peer->logic->SetEnabled(false);
    peer->logic->alive = false;
    component->m_Peer = nullptr;
    LayoutPeers().erase(component->m_CachedPtr);
}

// The engine enabled it: fields read, then enabled on a node as active as
// its object is.
template <class Stored>
void EnableLayoutPeer(Stored* component)
{
    LayoutPeer* peer = PeerOf(component);
    if (peer == nullptr)
        return;
    OwnNodeOf(component);
    peer->fill();
    peer->logic->SetEnabled(true);
}

// Disabled while its node still reads active, so that it asks for the
// layout that closes its gap.
template <class Stored>
void DisableLayoutPeer(Stored* component)
{
    if (LayoutPeer* peer = PeerOf(component))
    {
        peer->logic->SetEnabled(false);
        OwnNodeOf(component);
    }
}

void FillGroup(LayoutGroupObject& stored, LayoutGroup& group)
{
    RectOffset padding;
    if (stored.m_Padding != nullptr)
        padding = {RectOffset_get_left(stored.m_Padding), RectOffset_get_right(stored.m_Padding),
                   RectOffset_get_top(stored.m_Padding), RectOffset_get_bottom(stored.m_Padding)};
    group.set_padding(padding);
    group.set_childAlignment(static_cast<TextAnchor>(stored.m_ChildAlignment));
}

void FillLinearGroup(LayoutGroupObject& stored, LayoutGroup& group)
{
    FillGroup(stored, group);
    auto& linearStored = static_cast<LinearLayoutGroupObject&>(stored);
    auto& linear = static_cast<LinearLayoutGroup&>(group);
    linear.set_spacing(linearStored.m_Spacing);
    linear.set_childForceExpandWidth(linearStored.m_ChildForceExpandWidth);
    linear.set_childForceExpandHeight(linearStored.m_ChildForceExpandHeight);
}

void FillGridGroup(LayoutGroupObject& stored, LayoutGroup& group)
{
    FillGroup(stored, group);
    auto& gridStored = static_cast<GridLayoutGroupObject&>(stored);
    auto& grid = static_cast<GridLayoutGroup&>(group);
    grid.set_startCorner(static_cast<GridStartCorner>(gridStored.m_StartCorner));
    grid.set_startAxis(static_cast<GridStartAxis>(gridStored.m_StartAxis));
    grid.set_cellSize(gridStored.m_CellSize);
    grid.set_spacing(gridStored.m_Spacing);
    grid.set_constraint(static_cast<GridConstraint>(gridStored.m_Constraint));
    grid.set_constraintCount(gridStored.m_ConstraintCount);
}

LayoutElement* BindElement(LayoutElementObject* component)
{
    if (!NeedsBinding(component))
        return component != nullptr && Alive(component) ? LogicOf<LayoutElement>(component) : nullptr;
    return BindLayoutPeer<LayoutElement, LayoutElementObject>(
        component, std::make_unique<LayoutElement>(),
        [](LayoutElementObject& stored, LayoutElement& element)
        {
            element.set_excludeFromLayout(stored.m_ExcludeFromLayout);
            element.set_minWidth(stored.m_MinWidth);
            element.set_minHeight(stored.m_MinHeight);
            element.set_preferredWidth(stored.m_PreferredWidth);
            element.set_preferredHeight(stored.m_PreferredHeight);
            element.set_flexibleWidth(stored.m_FlexibleWidth);
            element.set_flexibleHeight(stored.m_FlexibleHeight);
        },
        false);
}

// Hooks of the group, the element and the content fitter.
void Group_OnEnable(LayoutGroupObject* self, const ZarvikMethod*)
{
    LayoutGroupOf(self);
    EnableLayoutPeer(self);
}
void Group_OnDisable(LayoutGroupObject* self, const ZarvikMethod*)
{
    DisableLayoutPeer(self);
}
void Group_OnDestroy(LayoutGroupObject* self, const ZarvikMethod*)
{
    DestroyLayoutPeer(self);
}
void Group_OnRectTransformDimensionsChange(LayoutGroupObject* self, const ZarvikMethod*)
{
    if (LayoutGroup* group = LogicOf<LayoutGroup>(self); group != nullptr && !g_WritingLayout)
        group->OnRectTransformDimensionsChange();
}
void Group_OnTransformChildrenChanged(LayoutGroupObject* self, const ZarvikMethod*)
{
    if (LayoutGroup* group = LogicOf<LayoutGroup>(self))
        group->OnTransformChildrenChanged();
}
void Group_OnDidApplyAnimationProperties(LayoutGroupObject* self, const ZarvikMethod*)
{
    if (LayoutGroup* group = LogicOf<LayoutGroup>(self))
        group->OnDidApplyAnimationProperties();
}

void Element_OnEnable(LayoutElementObject* self, const ZarvikMethod*)
{
    BindElement(self);
    EnableLayoutPeer(self);
}
void Element_OnDisable(LayoutElementObject* self, const ZarvikMethod*)
{
    DisableLayoutPeer(self);
}
void Element_OnDestroy(LayoutElementObject* self, const ZarvikMethod*)
{
    DestroyLayoutPeer(self);
}
// Moved: the tree follows the engine, which tells the element on its node
// before and after, so that both the old and the new layout are rebuilt.
void Element_OnTransformParentChanged(LayoutElementObject* self, const ZarvikMethod*)
{
    if (LayoutElement* element = LogicOf<LayoutElement>(self))
    {
        ReadRectNodes();
        element->OnTransformParentChanged();
    }
}
void Element_OnDidApplyAnimationProperties(LayoutElementObject* self, const ZarvikMethod*)
{
    if (LayoutElement* element = LogicOf<LayoutElement>(self))
        element->OnDidApplyAnimationProperties();
}

void ContentFitter_OnEnable(ContentSizeFitterObject* self, const ZarvikMethod*)
{
    ContentSizeFitterOf(self);
    EnableLayoutPeer(self);
}
void ContentFitter_OnDisable(ContentSizeFitterObject* self, const ZarvikMethod*)
{
    DisableLayoutPeer(self);
}
void ContentFitter_OnDestroy(ContentSizeFitterObject* self, const ZarvikMethod*)
{
    DestroyLayoutPeer(self);
}
void ContentFitter_OnRectTransformDimensionsChange(ContentSizeFitterObject* self, const ZarvikMethod*)
{
    if (ContentSizeFitter* fitter = LogicOf<ContentSizeFitter>(self); fitter != nullptr && !g_WritingLayout)
        fitter->OnRectTransformDimensionsChange();
}

// The aspect fitter sizes its rect at once, outside the layout stages: the
// engine's rects are read before and what it set written back after. Its
// own write sends it a size change, which finds nothing more to do.
bool g_ApplyingAspect = false;

template <class Step>
void ApplyAspectNow(AspectRatioFitterObject* self, Step step)
{
    AspectRatioFitter* fitter = AspectRatioFitterOf(self);
    if (fitter == nullptr || g_ApplyingAspect)
        return;
    g_ApplyingAspect = true;
    ReadRectNodes();
    step(*fitter);
    WriteRectNodes();
    g_ApplyingAspect = false;
}

void AspectFitter_OnEnable(AspectRatioFitterObject* self, const ZarvikMethod*)
{
    ApplyAspectNow(self, [self](AspectRatioFitter&) { EnableLayoutPeer(self); });
}
void AspectFitter_OnDisable(AspectRatioFitterObject* self, const ZarvikMethod*)
{
    DisableLayoutPeer(self);
}
void AspectFitter_OnDestroy(AspectRatioFitterObject* self, const ZarvikMethod*)
{
    DestroyLayoutPeer(self);
}
void AspectFitter_OnRectTransformDimensionsChange(AspectRatioFitterObject* self, const ZarvikMethod*)
{
    if (self->m_Peer == nullptr || g_WritingLayout)
        return;
    ApplyAspectNow(self, [](AspectRatioFitter& fitter) { fitter.OnRectTransformDimensionsChange(); });
}

// The canvas scaler: its logic object and the canvas it scales.
struct ScalerPeer
{
    CanvasScaler logic;
};

ScalerPeer* ScalerPeerOf(CanvasScalerObject* component)
{
    return static_cast<ScalerPeer*>(component->m_Peer);
}

Canvas* CanvasOn(CanvasScalerObject* component)
{
    if (!Alive(component))
        return nullptr;
    Canvas* canvas = Component_GetComponentT<Canvas>(component);
    return Alive(canvas) ? canvas : nullptr;
}

// The stored fields, the canvas and the screen as they are now.
void ReadScaler(CanvasScalerObject* component, CanvasScaler& scaler)
{
    scaler.scaleMode = static_cast<CanvasScaler::CanvasScaleMode>(component->m_ScaleMode);
    scaler.referencePixelsPerUnit = component->m_ReferencePixelsPerUnit;
    scaler.scaleFactor = component->m_ScaleFactor;
    scaler.set_referenceResolution(component->m_ReferenceResolution);
    scaler.screenMatchMode = static_cast<CanvasScaler::ScreenMatchMode>(component->m_ScreenMatchMode);
    scaler.matchWidthOrHeight = component->m_MatchWidthOrHeight;
    scaler.physicalUnit = static_cast<CanvasScaler::PhysicalUnit>(component->m_PhysicalUnit);
    scaler.fallbackScreenDpi = component->m_FallbackScreenDpi;
    scaler.defaultSpriteDpi = component->m_DefaultSpriteDpi;
    scaler.dynamicPixelsPerUnit = component->m_DynamicPixelsPerUnit;

    CanvasScalerHost& host = scaler.host;
    Canvas* canvas = CanvasOn(component);
    component->m_Canvas = canvas;
    host.hasCanvas = canvas != nullptr;
    host.isRootCanvas = canvas != nullptr && Canvas_get_isRootCanvas(canvas, nullptr);
    host.worldSpace = canvas != nullptr && Canvas_get_renderMode(canvas, nullptr) == 2;
    host.targetDisplay = canvas != nullptr ? Canvas_get_targetDisplay(canvas, nullptr) : 0;
    host.screenSize = {static_cast<float>(Screen_get_width(nullptr, nullptr)),
                       static_cast<float>(Screen_get_height(nullptr, nullptr))};
    host.screenDpi = Screen_get_dpi(nullptr, nullptr);
    host.fullScreen = Screen_get_fullScreen(nullptr, nullptr);
    host.displayRenderingSizes.clear();
    // Only a full screen shows on a display's rendering size.
    if (ZarvikArray* displays = GetDisplayStatics().displays; displays != nullptr && host.fullScreen)
        for (uint32_t i = 0; i < zarvik_array_length(displays); ++i)
        {
            Display* display = zarvik::ArrayAt<Display*>(displays, i);
            host.displayRenderingSizes.push_back(
                display != nullptr ? Vector2{static_cast<float>(Display_get_renderingWidth(display, nullptr)),
                                             static_cast<float>(Display_get_renderingHeight(display, nullptr))}
                                   : host.screenSize);
        }
}

ScalerPeer* BindScaler(CanvasScalerObject* component)
{
    if (component == nullptr || !Alive(component))
        return nullptr;
    if (component->m_Peer != nullptr)
        return ScalerPeerOf(component);
    auto* peer = new ScalerPeer();
    peer->logic.host.setScaleFactor = [component](float value)
    {
        if (Canvas* canvas = CanvasOn(component))
            Canvas_set_scaleFactor(canvas, value, nullptr);
    };
    peer->logic.host.setReferencePixelsPerUnit = [component](float value)
    {
        if (Canvas* canvas = CanvasOn(component))
            Canvas_set_referencePixelsPerUnit(canvas, value, nullptr);
    };
    component->m_Peer = peer;
    return peer;
}

void Scaler_OnEnable(CanvasScalerObject* self, const ZarvikMethod*)
{
    if (ScalerPeer* peer = BindScaler(self))
    {
        ReadScaler(self, peer->logic);
        peer->logic.OnEnable();
    }
}
void Scaler_OnDisable(CanvasScalerObject* self, const ZarvikMethod*)
{
    if (ScalerPeer* peer = ScalerPeerOf(self))
    {
        ReadScaler(self, peer->logic);
        peer->logic.OnDisable();
    }
}
void Scaler_OnDestroy(CanvasScalerObject* self, const ZarvikMethod*)
{
    delete ScalerPeerOf(self);
    self->m_Peer = nullptr;
}
void Scaler_Update(CanvasScalerObject* self, const ZarvikMethod*)
{
    if (ScalerPeer* peer = ScalerPeerOf(self))
    {
        ReadScaler(self, peer->logic);
        peer->logic.Update();
    }
}
}

namespace
{
// The managed list the group's scripts read: the engine rects of the
// children its logic gathered, in order, in the same list each time.
void ListGatheredChildren(LayoutGroupObject* component, const std::vector<RectNode*>& children)
{
    if (!Alive(component) || component->m_RectChildren == nullptr)
        return;
    zarvik::ObjectList_Clear(component->m_RectChildren);
    for (RectNode* child : children)
        if (RectTransform* rect = EngineRectOf(child))
            zarvik::ObjectList_Add(component->m_RectChildren, rect);
}

LayoutGroup* BindGroup(LayoutGroupObject* component)
{
    using Fill = std::function<void(LayoutGroupObject&, LayoutGroup&)>;
    if (ZarvikIsInst(component, GridLayoutGroupObject::zarvik_class) != nullptr)
        return BindLayoutPeer<LayoutGroup, LayoutGroupObject>(component, std::make_unique<GridLayoutGroup>(),
                                                              Fill(&FillGridGroup), true);
    if (ZarvikIsInst(component, VerticalLayoutGroupObject::zarvik_class) != nullptr)
        return BindLayoutPeer<LayoutGroup, LayoutGroupObject>(component, std::make_unique<VerticalLayoutGroup>(),
                                                              Fill(&FillLinearGroup), true);
    if (ZarvikIsInst(component, HorizontalLayoutGroupObject::zarvik_class) != nullptr)
        return BindLayoutPeer<LayoutGroup, LayoutGroupObject>(component, std::make_unique<HorizontalLayoutGroup>(),
                                                              Fill(&FillLinearGroup), true);
    return nullptr;
}
}

LayoutGroup* LayoutGroupOf(LayoutGroupObject* component)
{
    if (!NeedsBinding(component))
        return component != nullptr && Alive(component) ? LogicOf<LayoutGroup>(component) : nullptr;
    LayoutGroup* group = BindGroup(component);
    if (group != nullptr)
        group->childrenGathered = [component](const std::vector<RectNode*>& children)
        { ListGatheredChildren(component, children); };
    return group;
}

LayoutElement* LayoutElementOf(LayoutElementObject* component)
{
    return BindElement(component);
}

ContentSizeFitter* ContentSizeFitterOf(ContentSizeFitterObject* component)
{
    if (!NeedsBinding(component))
        return component != nullptr && Alive(component) ? LogicOf<ContentSizeFitter>(component) : nullptr;
    return BindLayoutPeer<ContentSizeFitter, ContentSizeFitterObject>(
        component, std::make_unique<ContentSizeFitter>(),
        [](ContentSizeFitterObject& stored, ContentSizeFitter& fitter)
        {
            using Mode = ContentSizeFitter::FitMode;
            const std::string name = NameOf(&stored);
            fitter.set_horizontalFit(
                StoredEnum(stored.m_HorizontalFit, Mode::None, Mode::Preferred, Mode::None, "m_HorizontalFit", name));
            fitter.set_verticalFit(
                StoredEnum(stored.m_VerticalFit, Mode::None, Mode::Preferred, Mode::None, "m_VerticalFit", name));
        },
        false);
}

AspectRatioFitter* AspectRatioFitterOf(AspectRatioFitterObject* component)
{
    if (!NeedsBinding(component))
        return component != nullptr && Alive(component) ? LogicOf<AspectRatioFitter>(component) : nullptr;
    return BindLayoutPeer<AspectRatioFitter, AspectRatioFitterObject>(
        component, std::make_unique<AspectRatioFitter>(),
        [](AspectRatioFitterObject& stored, AspectRatioFitter& fitter)
        {
            // A mode outside the listed ones does nothing, as the fitter
            // handles it.
            fitter.set_aspectMode(static_cast<AspectRatioFitter::AspectMode>(stored.m_AspectMode));
            fitter.set_aspectRatio(stored.m_AspectRatio);
        },
        false);
}

CanvasScaler* CanvasScalerOf(CanvasScalerObject* component)
{
    ScalerPeer* peer = BindScaler(component);
    return peer != nullptr ? &peer->logic : nullptr;
}

LayoutGroup* BoundLayoutGroupOf(LayoutGroupObject* component)
{
    return Alive(component) ? LogicOf<LayoutGroup>(component) : nullptr;
}

LayoutElement* BoundLayoutElementOf(LayoutElementObject* component)
{
    return Alive(component) ? LogicOf<LayoutElement>(component) : nullptr;
}

ContentSizeFitter* BoundContentSizeFitterOf(ContentSizeFitterObject* component)
{
    return Alive(component) ? LogicOf<ContentSizeFitter>(component) : nullptr;
}

void ChangeAspectRatioFitter(AspectRatioFitterObject* component, const std::function<void(AspectRatioFitter&)>& change)
{
    if (Alive(component) && component->m_Peer != nullptr)
        ApplyAspectNow(component, change);
}

void RequestEngineLayoutRebuild(Component* component)
{
    if (!g_LayoutBound || !Alive(component))
        return;
    RectTransform* rect = OwnRectOf(component);
    if (rect == nullptr)
        return;
    RectNode* node = MadeRectNodeOf(rect);
    if (node != nullptr)
        node->activeSelf = GameObject_get_activeSelf(Component_get_gameObject(component, nullptr), nullptr);
    else // not yet among a group's children: the parent's layout gathers it
        node = MadeRectNodeOf(RectTransformOf(Transform_get_parent(rect, nullptr)));
    if (node != nullptr)
        LayoutRootRebuilder::RequestLayoutRebuild(node);
}

void LayoutRootRebuilder_OnDrivenPropertiesReapplied(ZarvikObject*, RectTransform* driven, const ZarvikMethod*)
{
    RequestEngineLayoutRebuild(driven);
}

// A script's call: the engine's rects read first, so that the walk up to
// the layout root follows the hierarchy as it is now.
void LayoutRootRebuilder_RequestLayoutRebuild(ZarvikObject*, RectTransform* rect, const ZarvikMethod*)
{
    if (!g_LayoutBound || !Alive(rect))
        return;
    ReadRectNodes();
    RequestEngineLayoutRebuild(rect);
}

// The layout under the root at once, as the layout stages run it: the
// scene read before, what the layout set written to the engine after.
// Without a bound layout component there is nothing to drive.
void LayoutRootRebuilder_RebuildLayoutNow(ZarvikObject*, RectTransform* root, const ZarvikMethod*)
{
    if (!g_LayoutBound || !Alive(root))
        return;
    ReadLayoutScene();
    if (RectNode* node = MadeRectNodeOf(root))
        LayoutRootRebuilder::RebuildLayoutNow(node);
    WriteLayoutScene();
}

namespace
{
// A query reads the rect's inputs as the layout stages would: the engine's
// rects, the bound components' stored fields and the sizes the rect's own
// components report. A null rect yields 0.
template <class Query>
float QueryLayout(RectTransform* rect, Query query)
{
    if (!Alive(rect))
        return 0;
    ReadLayoutScene();
    RectNode* node = MadeRectNodeOf(rect);
    if (node == nullptr)
        return 0;
    ReadLayoutInputsOn(Component_get_gameObject(rect, nullptr), *node);
    return query(node);
}
}

float LayoutQueries_MinWidthOf(ZarvikObject*, RectTransform* rect, const ZarvikMethod*)
{
    return QueryLayout(rect, &LayoutQueries::MinWidthOf);
}
float LayoutQueries_MinHeightOf(ZarvikObject*, RectTransform* rect, const ZarvikMethod*)
{
    return QueryLayout(rect, &LayoutQueries::MinHeightOf);
}
float LayoutQueries_PreferredWidthOf(ZarvikObject*, RectTransform* rect, const ZarvikMethod*)
{
    return QueryLayout(rect, &LayoutQueries::PreferredWidthOf);
}
float LayoutQueries_PreferredHeightOf(ZarvikObject*, RectTransform* rect, const ZarvikMethod*)
{
    return QueryLayout(rect, &LayoutQueries::PreferredHeightOf);
}
float LayoutQueries_FlexibleWidthOf(ZarvikObject*, RectTransform* rect, const ZarvikMethod*)
{
    return QueryLayout(rect, &LayoutQueries::FlexibleWidthOf);
}
float LayoutQueries_FlexibleHeightOf(ZarvikObject*, RectTransform* rect, const ZarvikMethod*)
{
    return QueryLayout(rect, &LayoutQueries::FlexibleHeightOf);
}
float LayoutQueries_MinSizeOf(ZarvikObject*, RectTransform* rect, int32_t axis, const ZarvikMethod*)
{
    return QueryLayout(rect, [axis](const RectNode* node) { return LayoutQueries::MinSizeOf(node, axis); });
}
float LayoutQueries_PreferredSizeOf(ZarvikObject*, RectTransform* rect, int32_t axis, const ZarvikMethod*)
{
    return QueryLayout(rect, [axis](const RectNode* node) { return LayoutQueries::PreferredSizeOf(node, axis); });
}
float LayoutQueries_FlexibleSizeOf(ZarvikObject*, RectTransform* rect, int32_t axis, const ZarvikMethod*)
{
    return QueryLayout(rect, [axis](const RectNode* node) { return LayoutQueries::FlexibleSizeOf(node, axis); });
}

#include "scripts/ui/AspectRatioFitter.bindings.inc"
#include "scripts/ui/CanvasScaler.bindings.inc"
#include "scripts/ui/ContentSizeFitter.bindings.inc"
#include "scripts/ui/LayoutElement.bindings.inc"
#include "scripts/ui/LayoutGroup.bindings.inc"
#include "scripts/ui/LayoutQueries.bindings.inc"
#include "scripts/ui/LayoutRootRebuilder.bindings.inc"

void RegisterLayoutRootRebuilder(ZarvikImage* image)
{
    ZarvikClass* rebuilder = DeclareLayoutRootRebuilderClass(image);
    g_OnDrivenPropertiesReapplied = zarvik_class_get_method_from_name(rebuilder, "OnDrivenPropertiesReapplied", 1);
    DeclareLayoutQueriesClass(image);
}
}
