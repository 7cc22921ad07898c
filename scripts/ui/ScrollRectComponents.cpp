#include "scripts/ui/ScrollRectComponents.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/EngineRectNodes.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
namespace
{
bool SameEngineObject(const Object* a, const Object* b)
{
    return a->m_CachedPtr == b->m_CachedPtr;
}

// The scroll view over the engine's content and view: both read before it
// acts, the content's anchored position written back wherever it moves.
class BoundScrollRect : public ScrollRect
{
public:
    BoundScrollRect(UIGameObject& mirror, ScrollRectObject& stored) : ScrollRect(mirror), m_Stored(&stored) {}

    void Fill()
    {
        horizontal = m_Stored->m_Horizontal;
        vertical = m_Stored->m_Vertical;
        movementType = static_cast<MovementType>(m_Stored->m_MovementType);
        elasticity = m_Stored->m_Elasticity;
        inertia = m_Stored->m_Inertia;
        decelerationRate = m_Stored->m_DecelerationRate;
        scrollSensitivity = m_Stored->m_ScrollSensitivity;
        ReadRects();
    }

    void OnBeginDrag(PointerEventData& eventData) override
    {
        ReadRects();
        ScrollRect::OnBeginDrag(eventData);
    }
    void OnDrag(PointerEventData& eventData) override
    {
        ReadRects();
        ScrollRect::OnDrag(eventData);
    }
    void OnScroll(PointerEventData& eventData) override
    {
        ReadRects();
        ScrollRect::OnScroll(eventData);
    }
    void RunLateUpdate()
    {
        ReadRects();
        LateUpdate();
    }

protected:
    void MoveContentTo(Vector2 position) override
    {
        ScrollRect::MoveContentTo(position);
        WriteAnchoredPosition(m_Content, ContentRect());
    }

private:
    RectTransform* ContentRect() const { return Alive(m_Stored->m_Content) ? m_Stored->m_Content : nullptr; }

    // The view's rect is read as the content's area, so the view must be
    // the content's parent.
    bool ContentInView(RectTransform* contentRect) const
    {
        Transform* parent = Transform_get_parent(contentRect, nullptr);
        if (!Alive(parent))
            return false;
        if (Alive(m_Stored->m_Viewport))
            return SameEngineObject(parent, m_Stored->m_Viewport);
        GameObject* parentObject = Component_get_gameObject(parent, nullptr);
        GameObject* ownObject = Component_get_gameObject(m_Stored, nullptr);
        return Alive(parentObject) && Alive(ownObject) && SameEngineObject(parentObject, ownObject);
    }

    void ReadRects()
    {
        RectTransform* contentRect = ContentRect();
        RectNode* bound = nullptr;
        if (contentRect != nullptr && ContentInView(contentRect))
        {
            ReadRect(m_Content, contentRect);
            if (m_Content.node.parent() != nullptr)
                bound = &m_Content.node;
        }
        content = bound;
        if (viewport() != &m_Content.area)
            set_viewport(&m_Content.area);
    }

    ScrollRectObject* m_Stored;
    EngineRectNode m_Content;
};

// The position changes go out through the stored event.
std::unique_ptr<SceneComponent> MakeScrollRect(UIGameObject& mirror, ScrollRectObject& stored)
{
    auto scrollRect = std::make_unique<BoundScrollRect>(mirror, stored);
    ScrollRectObject* object = &stored;
    scrollRect->onValueChanged().AddListener(
        [object](Vector2 position)
        {
            if (object->m_OnValueChanged == nullptr)
                return;
            ZarvikObject* boxed = zarvik_value_box(Vector2::zarvik_class, &position);
            GenericScriptEvent_Invoke(object->m_OnValueChanged, &boxed, 1);
        });
    return scrollRect;
}

ScrollRect* BindScrollRect(ScrollRectObject* component)
{
    if (!Alive(component))
        return nullptr;
    return PeerLogic<ScrollRect>(BindComponent(component, component->m_Peer,
                                               [component](UIGameObject& mirror)
                                               { return MakeScrollRect(mirror, *component); }));
}

void ScrollRect_OnEnable(ScrollRectObject* self, const ZarvikMethod*)
{
    if (ScrollRect* logic = BindScrollRect(self))
    {
        static_cast<BoundScrollRect*>(logic)->Fill();
        EnableBound(self, self->m_Peer);
    }
}

void ScrollRect_OnDisable(ScrollRectObject* self, const ZarvikMethod*)
{
    DisableBound(self, self->m_Peer);
}

void ScrollRect_OnDestroy(ScrollRectObject* self, const ZarvikMethod*)
{
    DestroyBound(self->m_Peer);
}

void ScrollRect_LateUpdate(ScrollRectObject* self, const ZarvikMethod*)
{
    if (self->m_Peer != nullptr)
        static_cast<BoundScrollRect*>(PeerLogic<ScrollRect>(self->m_Peer))->RunLateUpdate();
}

template <class T, class M, class Owner>
zarvik::ClassDef<T>& StoredScrollRectField(zarvik::ClassDef<T>& def, const char* name, M Owner::*member)
{
    return def.field(name, member, kZarvikFieldPrivate).field_attribute(GetAttributeClasses().serializeField);
}
}

ScrollRect* ScrollRectOf(ScrollRectObject* component)
{
    return BindScrollRect(component);
}

void ScrollRectObject_ctor(ScrollRectObject* self, const ZarvikMethod*)
{
    self->m_Content = nullptr;
    self->m_Horizontal = true;
    self->m_Vertical = true;
    self->m_MovementType = static_cast<int32_t>(ScrollRect::MovementType::Elastic);
    self->m_Elasticity = 0.1f;
    self->m_Inertia = true;
    self->m_DecelerationRate = 0.135f;
    self->m_ScrollSensitivity = 1.0f;
    self->m_Viewport = nullptr;
    const ZarvikClass* argument = Vector2::zarvik_class;
    self->m_OnValueChanged = reinterpret_cast<ScriptEventOf<1>*>(NewGenericScriptEvent(&argument, 1));
    self->m_Peer = nullptr;
    MonoBehaviour_ctor(self, nullptr);
}

void RegisterScrollRectClass(ZarvikImage* image)
{
    zarvik::ClassDef<ScrollRectObject> def(image, "KovexEngine.UI", "ScrollRect", UIBehaviourObject::zarvik_class);
    StoredScrollRectField(def, "m_Content", &ScrollRectObject::m_Content);
    StoredScrollRectField(def, "m_Horizontal", &ScrollRectObject::m_Horizontal);
    StoredScrollRectField(def, "m_Vertical", &ScrollRectObject::m_Vertical);
    StoredScrollRectField(def, "m_MovementType", &ScrollRectObject::m_MovementType);
    StoredScrollRectField(def, "m_Elasticity", &ScrollRectObject::m_Elasticity);
    StoredScrollRectField(def, "m_Inertia", &ScrollRectObject::m_Inertia);
    StoredScrollRectField(def, "m_DecelerationRate", &ScrollRectObject::m_DecelerationRate);
    StoredScrollRectField(def, "m_ScrollSensitivity", &ScrollRectObject::m_ScrollSensitivity);
    StoredScrollRectField(def, "m_Viewport", &ScrollRectObject::m_Viewport);
    def.field("m_OnValueChanged", &ScrollRectObject::m_OnValueChanged, kZarvikFieldPrivate)
        .field("m_Peer", &ScrollRectObject::m_Peer, kZarvikFieldPrivate)
        .method<&ScrollRectObject_ctor>(".ctor")
        .virtual_method<&ScrollRect_OnEnable>("OnEnable")
        .virtual_method<&ScrollRect_OnDisable>("OnDisable")
        .virtual_method<&ScrollRect_OnDestroy>("OnDestroy")
        .method<&ScrollRect_LateUpdate>("LateUpdate")
        .done();
}
}
