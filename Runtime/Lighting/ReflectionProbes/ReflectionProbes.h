// The single manager of reflection environments: the scene's default
// reflection, the list of probes with their shader data, and the queues
// that render realtime probes into their cubes through the cubemap camera
// render. The forward loop asks it for each renderer's blend record. The
// list and its shader data live in ReflectionProbes.cpp, the realtime
// renders (bounces, card probes, target textures) in
// ReflectionProbeRendering.cpp.
#pragma once

#include <cstdint>
#include <deque>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbeBlend.h"

class BaseRenderer;
class Camera;
class RenderTexture;

// The fields of a probe the manager reads. The probe component is not
// registered in this program; whoever adds probes keeps them alive until
// they are removed.
struct ReflectionProbe
{
    enum Type
    {
        kCube = 0,
        kCard = 1
    };
    enum Mode
    {
        kBaked = 0,
        kRealtime = 1,
        kCustom = 2
    };
    enum TimeSlicing
    {
        kAllFacesAtOnce = 0,
        kIndividualFaces = 1,
        kNoTimeSlicing = 2
    };

    int32_t type = kCube;
    int32_t mode = kRealtime;
    int32_t refreshMode = 1; // 1 = every frame
    int32_t timeSlicing = kNoTimeSlicing;
    int32_t resolution = 128;
    int32_t importance = 1;
    Vector3f position = Vector3f(0, 0, 0);
    // The probe's turn and scale: a card probe faces along its forward
    // axis and covers its x and y scale.
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    Vector3f scale = Vector3f(1, 1, 1);
    Vector3f boxSize = Vector3f(10, 10, 10);
    Vector3f boxOffset = Vector3f(0, 0, 0);
    float nearClip = 0.3f, farClip = 1000.0f;
    float shadowDistance = 100.0f;
    uint32_t cullingMask = ~0u;
    int32_t clearFlags = 1;
    ColorRGBAf backgroundColor = ColorRGBAf(0.192f, 0.302f, 0.475f, 1);
    int32_t bakedTextureID = 0;  // device texture ID of mode 0
    int32_t customTextureID = 0; // device texture ID of mode 2
    float intensity = 1.0f;
    float blendDistance = 1.0f; // the deferred reflections grow the box by it
    bool hdr = false;
    bool boxProjection = false;

    bool queued = false;
    bool rendering = false;
    bool realtimeValid = false;
    uint32_t lastRenderedFrame = 0, queuedFrame = 0;
    int index = -1;
    RenderTexture* realtimeTexture = nullptr;
    // The pool entry held from the render of the faces to the finish.
    struct ProbeRenderData* renderData = nullptr;
    // Instance ID of a render texture the next render is copied into
    // instead of the realtime texture; 0 for none.
    int32_t targetTextureID = 0;
};

// What a card probe gives the renderers that would sample it: its frame
// and the axes of its face divided by its size. No render path reads them.
struct ReflectionProbeCardFrame
{
    Vector3f position, forward;
};
struct ReflectionProbeCardData
{
    Vector3f right, up;
    int32_t textureID;
    Vector4f hdrDecode;
};

// A pooled pair of textures, reused by probes of the same description: the
// probe's faces are drawn into the rendered one (so a probe never samples
// the texture it draws into), the filter steps work on it with the scratch.
struct ProbeRenderData
{
    int32_t type = 0, resolution = 0, colorSpace = 0;
    bool hdr = false, sRGB = false;
    bool free = true;
    RenderTexture* rendered = nullptr;
    RenderTexture* scratch = nullptr;
};

struct ProbeRenderRequest
{
    enum Step
    {
        kRenderFaces = 0,
        kConvolveFirst = 1,
        kConvolveRest = 2,
        kAllAtOnce = 3
    };
    ReflectionProbe* probe = nullptr;
    int32_t faceMask = 63;
    int32_t step = kAllAtOnce;
};

class ReflectionProbes
{
public:
    ReflectionProbes() = default;
    ~ReflectionProbes();
    ReflectionProbes(const ReflectionProbes&) = delete;
    ReflectionProbes& operator=(const ReflectionProbes&) = delete;
    // The scene's reflection settings are going: empties the list and
    // destroys the probe camera.
    void Cleanup();

    void SetDefaultReflection(int32_t textureID, float intensity);
    void AddProbe(ReflectionProbe& probe);
    // Also drops the probe's waiting requests and its realtime cube.
    void RemoveProbe(ReflectionProbe& probe);
    const dynamic_array<ReflectionProbe*>& GetProbes() const { return m_Probes; }

    // Once a frame, after the off-screen cameras.
    void Update();
    // target: the render texture the render is copied into instead of the
    // probe's realtime texture, or null.
    uint32_t QueueProbeRender(ReflectionProbe& probe, int timeSlicing, RenderTexture* target, bool force);
    void RebuildProbeData();

    const ReflectionProbeBlendData& GetDefaultBlendData() const { return m_DefaultBlendData; }
    void GetRendererBlendData(BaseRenderer& renderer, ReflectionProbeBlendData& out) const;
    // The device texture ID a probe is sampled with.
    int32_t GetProbeTextureID(const ReflectionProbe& probe) const;

    size_t GetQueuedRequestCount() const { return m_Immediate.size() + m_TimeSliced.size(); }
    const dynamic_array<ReflectionProbeCardFrame>& GetCardFrames() const { return m_CardFrames; }
    const dynamic_array<ReflectionProbeCardData>& GetCardData() const { return m_CardData; }

private:
    void QueueImmediateRender(ReflectionProbe& probe);
    void ProcessRequest(const ProbeRenderRequest& request);
    // Renders every bounce of the probe's faces, filter steps and finish.
    void RenderAllAtOnce(ReflectionProbe& probe);
    // The faces into the probe's render data; with one bounce every probe
    // is sampled black meanwhile.
    bool RenderProbeFaces(ReflectionProbe& probe, int faceMask);
    void SetProbeTexturesBlack(bool black);
    bool RenderCubeProbe(ReflectionProbe& probe, RenderTexture& target, int faceMask);
    bool RenderCardProbe(ReflectionProbe& probe, RenderTexture& target);
    void CopyRenderedProbe(ReflectionProbe& probe);
    // One filter step on the probe's cube; nothing while the hidden cube
    // shaders are missing (the probe is then sampled unfiltered).
    void ConvolveProbe(ReflectionProbe& probe, int startLevel, int endLevel, bool finish);
    ProbeRenderData* AcquireRenderData(const ReflectionProbe& probe);
    void ReleaseRenderData(ReflectionProbe& probe);
    void FinishProbeRender(ReflectionProbe& probe);
    void FillProbeData(ReflectionProbe& probe);
    static uint32_t CurrentFrameCount();
    Camera& GetProbeCamera();
    bool IsListed(const ReflectionProbe& probe) const;

    int32_t m_DefaultTextureID = 0;
    float m_DefaultIntensity = 1.0f;
    Camera* m_ProbeCamera = nullptr;
    dynamic_array<ReflectionProbe*> m_Probes;
    dynamic_array<ProbeRenderRequest> m_Immediate;
    std::deque<ProbeRenderRequest> m_TimeSliced;
    dynamic_array<AABB> m_CubeBounds;
    dynamic_array<ReflectionProbeCubeData> m_CubeData;
    dynamic_array<ReflectionProbeCardFrame> m_CardFrames;
    dynamic_array<ReflectionProbeCardData> m_CardData;
    dynamic_array<ProbeRenderData*> m_RenderDataPool;
    ReflectionProbeBlendData m_DefaultBlendData;
    bool m_ProbeTexturesBlack = false;
};

ReflectionProbes& GetReflectionProbes();
