/*
 * Keeps the registered lights in a circular list threaded through nodes that the lights own, so
 * linking allocates nothing. A sentinel inside the manager closes the ring, which spares adding
 * and removing any special case for an empty list. The one global manager exists between its
 * create and destroy calls. The falloff functions further down use none of this state.
 */
#include "Runtime/Lighting/LightManager.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Lighting/Light.h"

namespace
{
LightManager* g_LightManager = nullptr;
}

void LightListNode::Unlink()
{
    if (!IsLinked())
        return;
    previous->next = next;
    next->previous = previous;
    previous = next = nullptr;
}

LightManager::LightManager()
{
    m_Sentinel.previous = m_Sentinel.next = &m_Sentinel;
}

LightManager::~LightManager()
{
    // Lights outliving the manager keep no pointer into it.
    while (!empty())
        m_Sentinel.next->Unlink();
}

void LightManager::AddLight(Light& light)
{
    LightListNode& node = light.GetListNode();
    // Without this, the old neighbours of a node already linked would still point at it after it
    // moves.
    node.Unlink();
    node.light = &light;
    node.previous = m_Sentinel.previous;
    node.next = &m_Sentinel;
    m_Sentinel.previous->next = &node;
    m_Sentinel.previous = &node;
}

void LightManager::RemoveLight(Light& light)
{
    light.GetListNode().Unlink();
}

size_t LightManager::size() const
{
    size_t count = 0;
    for (const LightListNode* node = m_Sentinel.next; node != &m_Sentinel; node = node->next)
        ++count;
    return count;
}

LightManager* GetLightManagerPtr()
{
    return g_LightManager;
}

LightManager& GetLightManager()
{
    Assert(g_LightManager != nullptr);
    return *g_LightManager;
}

void CreateLightManager()
{
    if (g_LightManager == nullptr)
        g_LightManager = new LightManager();
}

void DestroyLightManager()
{
    delete g_LightManager;
    g_LightManager = nullptr;
}

float LightAttenuation(float x)
{
    // One unit in the last place above 0.64, as the falloff texture was made.
    const float fadeStart = 0.64000005f;
    const float fadeSpan = -0.35999995f;
    const float a = 1.0f / (1.0f + 25.0f * x);
    if (x < fadeStart)
        return a;
    // At x = 0.82 the fade is (0.82 - 0.64) / -0.36 + 1 = 0.5, so the result is half of 1 / 21.5.
    if (x <= 1.0f)
        return a * ((x - fadeStart) / fadeSpan + 1.0f);
    return 0.0f;
}

float LightAttenuationAtSquaredDistance(float squaredDistance, float range)
{
    return 1.0f / (25.0f / (range * range) * squaredDistance + 1.0f);
}

bool LightHasEffect(const SharedLightData& light)
{
    if (light.m_Type == kLightPoint)
        return light.m_Range >= 1e-8f;
    if (light.m_Type == kLightSpot)
        return light.m_Range >= 0.001f && light.m_SpotAngle >= 0.001f;
    return true;
}
