// The registered lights (enabled, on an active GameObject) in the order they
// were added, and the light falloff every lighting path shares.
#pragma once

#include <cstddef>

class Light;
class SharedLightData;

// A link in the manager's list; unlinked while both pointers are null.
struct LightListNode
{
    LightListNode* previous = nullptr;
    LightListNode* next = nullptr;
    Light* light = nullptr;

    bool IsLinked() const { return next != nullptr; }
    void Unlink();
};

class LightManager
{
public:
    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Moves the light to the end when it is linked already.
    void AddLight(Light& light);
    void RemoveLight(Light& light);

    class Iterator
    {
    public:
        explicit Iterator(const LightListNode* node) : m_Node(node) {}
        Light& operator*() const { return *m_Node->light; }
        Iterator& operator++()
        {
            m_Node = m_Node->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_Node != other.m_Node; }

    private:
        const LightListNode* m_Node;
    };
    Iterator begin() const { return Iterator(m_Sentinel.next); }
    Iterator end() const { return Iterator(&m_Sentinel); }
    bool empty() const { return m_Sentinel.next == &m_Sentinel; }
    size_t size() const;

private:
    LightListNode m_Sentinel;
};

// Null before the render settings class is initialised and after its clean-up.
LightManager* GetLightManagerPtr();
LightManager& GetLightManager();
void CreateLightManager();
void DestroyLightManager();

// x = squared distance / squared range: 1 / (1 + 25 x), faded linearly to 0
// between x = 0.64 and 1; 0 beyond.
float LightAttenuation(float x);
// 1 / (25 / range^2 x squaredDistance + 1); no fade to zero.
float LightAttenuationAtSquaredDistance(float squaredDistance, float range);
// Whether a spot or point light reaches anything at all.
bool LightHasEffect(const SharedLightData& light);
