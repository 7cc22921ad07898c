// Lens flares: one entry per flaring light; per camera with an enabled
// flare layer a brightness per entry that fades in while the light is in
// view and unblocked and out at half that speed; the flare's elements are
// drawn as camera-facing quads along the line from the light to the
// screen centre.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/Camera/Effects/EffectGeometry.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class Camera;
class Texture;
namespace Kovex
{
class Material;
}

struct FlareElement
{
    uint32_t imageIndex = 0;
    float position = 0.0f; // 0 at the light, 1 at the screen centre
    float size = 1.0f;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    bool useLightColor = false;
    bool rotate = false;
    bool zoom = false;
    bool fade = false;
};

// The flare asset's data the drawing reads. No flare class is registered
// in this player, so lights that flare hand the data in shared.
struct Flare
{
    PPtr<Texture> texture;
    int textureLayout = 0; // 0..5
    bool useFog = false;
    std::vector<FlareElement> elements;
};

struct FlareEntry
{
    ColorRGBAf color;
    Vector3f position = Vector3f(0, 0, 0); // or direction
    std::shared_ptr<const Flare> flare;
    uint32_t layerMask = 0xFFFFFFFFu;
    uint32_t ignoreLayers = 0xFFFFFFFFu;
    float strength = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool used = true;
};

// One fade step: up by fade speed x dt (at most 1), down at half speed (at
// least 0).
float FadeFlareBrightness(float current, float target, float fadeSpeed, float deltaTime);
// The texture rectangle (uMin, uMax, vMin, vMax) of an image of a layout.
void FlareImageRect(int layout, uint32_t image, float halfTexelU, float halfTexelV, float out[4]);

struct FlareElementDraw
{
    Vector3f cameraPosition; // of the flare
    float brightness = 0.0f;
    ColorRGBAf lightColor;
    int layout = 0;
    float halfTexelU = 0.0f, halfTexelV = 0.0f;
    FlareElement element;
};
void WriteFlareElementQuad(const FlareElementDraw& draw, bool linearColorSpace, EffectVertex out[4]);

class FlareManager
{
public:
    int AddFlare();
    void UpdateFlare(int handle, std::shared_ptr<const Flare> flare, const Vector3f& position, bool directional,
                     const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float strength,
                     float fadeSpeed);
    void RemoveFlare(int handle);
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    // The camera's brightness of an entry; -1 when the camera has no layer.
    float GetBrightness(const Camera& camera, int handle) const;
    void UpdateVisibility(Camera& camera, float deltaTime);
    // For the render manager's current camera.
    void RenderFlares();
    const std::vector<FlareEntry>& GetEntries() const { return m_Entries; }

private:
    std::map<const Camera*, std::vector<float>> m_Brightness;
    std::vector<FlareEntry> m_Entries;
    Kovex::Material* m_Material = nullptr;
    bool m_MaterialTried = false;
};

FlareManager& GetFlareManager();
void DestroyFlareManager();

// The camera component that draws its camera's lens flares.
class FlareLayer : public Behaviour
{
public:
    static constexpr int kClassID = 124;
    explicit FlareLayer(MemLabel label) : Behaviour(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "FlareLayer"; }
    // Only the Behaviour fields are stored.
    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void AddToManager() override;
    void RemoveFromManager() override;
};
