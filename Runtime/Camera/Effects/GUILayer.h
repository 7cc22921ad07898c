// The camera component that draws the scene's screen-space GUI elements
// over the camera's picture, back to front by their transforms' local z,
// and finds the element under a screen point.
#pragma once

#include <cstdint>
#include <deque>
#include <set>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Behaviour.h"

class Camera;

// What a GUI element (a textured or text rectangle placed in viewport
// coordinates) offers the layer. No element class is registered in this
// player; a component that implements this and registers its instance ID
// takes part.
class GUIElement
{
public:
    virtual ~GUIElement() = default;
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    virtual Rectf GetGUIElementScreenRect(const Rectf& cameraRect) = 0;
    virtual uint32_t GetGUIElementLayer() const = 0;
    virtual float GetGUIElementDepth() const = 0; // the transform's local z
};

class GUIElementRegistry
{
public:
    void QueueAdd(int32_t instanceID) { m_Pending.push_back({true, instanceID}); }
    void QueueRemove(int32_t instanceID) { m_Pending.push_back({false, instanceID}); }
    void ApplyPending();
    const std::set<int32_t>& GetElements() const { return m_Elements; }

private:
    struct Change
    {
        bool add;
        int32_t instanceID;
    };
    std::set<int32_t> m_Elements;
    std::deque<Change> m_Pending;
};

// Exists from the GUI layer class's start-up to its clean-up; null outside.
GUIElementRegistry* GetGUIElementRegistry();
void CreateGUIElementRegistry();
void DestroyGUIElementRegistry();

class GUILayer : public Behaviour
{
public:
    static constexpr int kClassID = 92;
    explicit GUILayer(MemLabel label) : Behaviour(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "GUILayer"; }
    // Only the Behaviour fields are stored.
    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void AddToManager() override {}
    void RemoveFromManager() override {}

    void RenderGUILayer();
    GUIElement* HitTest(const Vector2f& screenPoint);
};

// The camera render's step: the GUI layer of the camera's GameObject when
// it has an enabled one.
void RenderCameraGUILayer(Camera& camera);
