// The scene as the event system and the controls see it: game objects in
// a hierarchy, each with an active flag, a world transform, an optional
// rect (its rect transform's rect, in local space) and components in
// order. A destroyed object keeps its memory until its owner lets it go,
// so a reference to it still compares as none through Alive, the way a
// reference to a destroyed engine object does.
//
// The managed components fill these from the engine; tests build them by
// hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scripts/engine/Math/Quaternion.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Math/Vector3.h"

namespace KovexEngine::UI
{
class UIGameObject;

// A component. A behaviour takes part in events only while it is enabled
// on an object active in the hierarchy; any other component always does.
class SceneComponent
{
public:
    explicit SceneComponent(UIGameObject& gameObject, bool isBehaviour = true);
    virtual ~SceneComponent() = default;
    SceneComponent(const SceneComponent&) = delete;
    SceneComponent& operator=(const SceneComponent&) = delete;

    UIGameObject& gameObject() const { return *m_GameObject; }
    bool isBehaviour() const { return m_IsBehaviour; }
    bool enabled() const { return m_Enabled; }
    void set_enabled(bool value);
    // Enabled on an object that is active in the hierarchy, and not destroyed.
    bool IsActive() const;
    bool IsDestroyed() const { return m_Destroyed; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // The component's object stopped being active in the hierarchy, or the
    // component was destroyed, whether it was enabled or not: a behaviour's
    // coroutines end here, before OnDisable. Disabling the behaviour alone
    // leaves them running.
    virtual void StopCoroutines() {}

private:
    friend class UIGameObject;
    // Runs StopCoroutines when the object left the active hierarchy, then
    // OnEnable or OnDisable when IsActive changed.
    void Refresh();
    UIGameObject* m_GameObject;
    bool m_IsBehaviour;
    bool m_Enabled = true;
    bool m_Destroyed = false;
    bool m_Running = false;      // OnEnable ran without a matching OnDisable
    bool m_OnLiveObject = false; // alive on an object active in the hierarchy, at the last refresh
};

class UIGameObject
{
public:
    explicit UIGameObject(std::string name, UIGameObject* parent = nullptr);
    ~UIGameObject();
    UIGameObject(const UIGameObject&) = delete;
    UIGameObject& operator=(const UIGameObject&) = delete;

    std::string name;

    UIGameObject* parent() const { return m_Parent; }
    const std::vector<UIGameObject*>& children() const { return m_Children; }
    bool activeSelf() const { return m_ActiveSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool alive() const { return !m_Destroyed; }
    // Disables and destroys every component, then the object; the
    // children go with it.
    void Destroy();

    // A new component: constructed, woken, and enabled when the object is active.
    template <class T, class... Args>
    T& AddComponent(Args&&... args)
    {
        auto component = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& added = *component;
        m_Components.push_back(std::move(component));
        added.Awake();
        added.Refresh();
        return added;
    }
    // A component made elsewhere (its fields filled first): woken, and
    // enabled when it is and the object is active.
    template <class T>
    T& AddComponent(std::unique_ptr<T> component)
    {
        T& added = *component;
        m_Components.push_back(std::move(component));
        added.Awake();
        added.Refresh();
        return added;
    }
    // Disables and destroys one component; its memory stays with the object.
    void DestroyComponent(SceneComponent& component);
    // Moves the object under another parent (none: a root).
    void SetParent(UIGameObject* parent);
    const std::vector<std::unique_ptr<SceneComponent>>& components() const { return m_Components; }
    // The first live component of type T, or none.
    template <class T>
    T* GetComponent() const
    {
        for (const auto& component : m_Components)
            if (auto* found = dynamic_cast<T*>(component.get()); found != nullptr && !component->IsDestroyed())
                return found;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const
    {
        out.clear();
        for (const auto& component : m_Components)
            if (auto* found = dynamic_cast<T*>(component.get()); found != nullptr && !component->IsDestroyed())
                out.push_back(found);
    }

    // World transform (uniform or not, no shear): position, rotation, scale.
    Vector3 position{0, 0, 0};
    Quaternion rotation{0, 0, 0, 1};
    Vector3 scale{1, 1, 1};
    bool hasRect = false;
    Rect rect{0, 0, 0, 0};

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 forward() const;

private:
    void RefreshComponents();
    UIGameObject* m_Parent;
    std::vector<UIGameObject*> m_Children;
    std::vector<std::unique_ptr<SceneComponent>> m_Components;
    bool m_ActiveSelf = true;
    bool m_Destroyed = false;
};

// The engine-object truth test for the scene's references.
inline bool Alive(const UIGameObject* gameObject)
{
    return gameObject != nullptr && gameObject->alive();
}
inline bool Alive(const SceneComponent* component)
{
    return component != nullptr && !component->IsDestroyed();
}
// Engine-object equality: two references to destroyed objects (or none)
// are equal.
inline bool SameObject(const UIGameObject* a, const UIGameObject* b)
{
    return (Alive(a) ? a : nullptr) == (Alive(b) ? b : nullptr);
}

// Rotation helpers over the engine's quaternion.
Vector3 Rotate(Quaternion rotation, Vector3 v);
Quaternion Inverse(Quaternion rotation);
}
