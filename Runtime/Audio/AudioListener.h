// The ears of the scene: while enabled and active it is in the manager's
// listener list, sends its position, velocity and orientation to the kit's
// listener 0, and pulls the filters of its GameObject into the group that
// processes everything the listener hears.
#pragma once

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class AudioListener : public AudioBehaviour, public AudioListenerNode
{
public:
    static constexpr int kClassID = kClassAudioListener;
    explicit AudioListener(MemLabel label);
    ~AudioListener() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "AudioListener"; }

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The manager's frame and fixed-step calls.
    void UpdateListener() override { Update(); }
    void FixedUpdateListener() override { FixedUpdate(); }
    void ReleaseKitObjects() override { ReleaseFilterUnits(); }
    void ReattachFilters() override { ApplyFilters(); }

    void ApplyFilters();
    void UpdateAttributes();
    void ReleaseFilterUnits();

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }

    static void RegisterMessages();

private:
    void ResolveVelocityUpdateMode();

    Vector3f m_LastPosition{0, 0, 0};
    int m_VelocityUpdateMode = 0;
    Matrix4x4f m_WorldToLocal;
};

// The world position of a component's GameObject (zero without a
// Transform).
Vector3f AudioWorldPosition(const Kovex::Component& component);
