// The placement of a GameObject and its place in the scene hierarchy: local
// rotation, position and scale relative to one parent, the ordered
// children, a cached local-to-world matrix and the change announcements
// ("OnTransformChanged") that keep readers of the placement up to date.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/EulerAngles.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameObject.h"

// Bits of the change mask carried by "OnTransformChanged".
enum TransformChangeMask : uint32_t
{
    kPositionChanged = 0x1,
    kRotationChanged = 0x2,
    kScaleChanged = 0x8,
    kAnimatedChange = 0x10,
    kParentChanged = 0x20,
    kRefreshChange = 0x40,
    kSiblingOrderChanged = 0x80,
    kChangedByAncestor = 0x100,
};

// Flags of Transform::SetParent.
enum SetParentFlags : unsigned
{
    kWorldPositionStays = 1,
    kLocalPositionStays = 2,
    kDisableTransformMessage = 8,
};

class Scene;
class Transform;

// A root transform's place in its scene's list of roots: linked at the
// head, unlinked when the transform gains a parent or is destroyed.
struct SceneRootListNode
{
    SceneRootListNode* next = nullptr;
    SceneRootListNode** previousLink = nullptr;
    Transform* owner = nullptr;
};

struct SceneRootList
{
    SceneRootListNode* head = nullptr;
};

// What the hierarchy asks of the scene list: where a new root goes and
// each scene's list of roots. The scene list installs itself; without one
// a root belongs to no scene.
class SceneRootProvider
{
public:
    virtual ~SceneRootProvider() = default;
    virtual Scene* GetActiveScene() const = 0;
    // The most recently loaded scene, or null.
    virtual Scene* GetLastLoadedScene() const = 0;
    virtual SceneRootList& GetSceneRootList(Scene& scene) = 0;
};

void SetSceneRootProvider(SceneRootProvider* provider);
SceneRootProvider* GetSceneRootProvider();

// Links the transform at the head of the scene's roots and records the
// scene; nothing when it is already linked.
void SceneRootListLink(Scene& scene, Transform& transform);
// Unlinks it when linked; the recorded scene stays.
void SceneRootListUnlink(Transform& transform);

// Aligned to a cache line (a heap object would get 16 bytes), so that the
// lines each walk touches are the same in every transform: the placement,
// flags, parent and children share one line and the cached world matrix
// fills one of its own.
class alignas(64) Transform : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassTransform;
    explicit Transform(MemLabel label);
    ~Transform() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Transform"; }

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    uint32_t GetSupportedMessages() override;
    void OnSupportedMessagesChanged(uint32_t mask) override;

    // Hierarchy.
    bool SetParent(Transform* newParent, unsigned flags = kWorldPositionStays);
    void SetSiblingIndex(int index, bool notify);
    void RemoveFromParent(bool notify);
    size_t FindChild(const Transform* child) const;
    void RemoveChild(const Transform* child);
    void SendBeforeParentChanged();
    void BroadcastMessage(const MessageIdentifier& message, MessageData& data);
    void MarkSubtreeChanged();

    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size() - m_RemovedChildren); }
    Transform& GetChild(int index) const
    {
        CloseRemovedChildren();
        return *m_Children[index];
    }
    dynamic_array<Transform*>& GetChildrenInternal()
    {
        CloseRemovedChildren();
        return m_Children;
    }
    // Starts loading the list of children, for a walk over the subtree soon.
    void PrefetchChildren() const { __builtin_prefetch(m_Children.data()); }
    // Appends a child without announcement; its m_Father is the caller's.
    void AppendChildInternal(Transform* child);
    void SetParentInternal(Transform* father) { m_Father = father; }
    Transform& GetRoot();
    int GetDepth() const;
    // The scene whose root list the transform was last linked into.
    Scene* GetScene() const { return m_Scene; }
    bool IsInSceneRootList() const { return m_SceneRootLink.previousLink != nullptr; }
    const SceneRootListNode& GetSceneRootLink() const { return m_SceneRootLink; }
    std::string GetPathRelativeTo(const Transform* ancestor) const;
    Transform* FindByPath(const char* path, bool activeOnly);

    // Placement: local values.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    int GetScaleKind() const { return m_ScaleKind; }
    void RecalculateScaleKind();
    Vector3f GetLocalEulerAngles(RotationOrder order = kRotationOrderZXY) const;

    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalRotationNormalized(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees, RotationOrder order = kRotationOrderZXY);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);

    // Placement: world values.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale() const;
    Vector3f GetLossyScale() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationUnnormalized(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionSilently(const Vector3f& position);
    void SetRotationSilently(const Quaternionf& rotation);
    void SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
    void SetWorldRotationAndScaleSilently(const Matrix3x3f& rotationAndScale);
    void CopyLocalPlacement(const Transform& source);

    // Conversions.
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    int GetLocalToWorldMatrixCached(Matrix4x4f& out) const;
    int GetLocalToWorldMatrix(Matrix4x4f& out) const { return GetLocalToWorldMatrixCached(out); }
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Matrix4x4f GetWorldScaleMatrix() const;
    bool IsWorldMatrixValid() const { return m_WorldMatrixValid != 0; }

    // Deferred setters: stored now, announced by FlushPendingChanges.
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);
    // Stored and marked whatever the value was: the animation's writes to
    // transforms that are not RectTransforms mark them on every frame.
    void StoreLocalPositionDeferred(const Vector3f& position);
    void StoreLocalRotationDeferred(const Quaternionf& rotation);
    void StoreLocalScaleDeferred(const Vector3f& scale);
    void FlushPendingChanges();

    void SendTransformChanged(uint32_t mask);
    uint32_t GetPendingChanges() const { return m_PendingChanges; }
    void AddPendingChanges(uint32_t mask) { m_PendingChanges = static_cast<uint8_t>(m_PendingChanges | mask); }
    bool GetHasChanged() const { return m_HasChanged != 0; }
    void SetHasChanged(bool changed) { m_HasChanged = changed; }
    bool WantsChangeMessage() const { return m_WantsChangeMessage != 0; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;

protected:
    Matrix4x4f GetLocalMatrix() const;
    int ResolveAncestorMatrix(Matrix4x4f& out) const;
    // Caches this transform's world matrix from its parent's (null: the
    // identity over a root), also into copy when given, and returns the
    // matrix's type. Defined where the reads are, for them only.
    inline int CacheWorldMatrix(const Matrix4x4f* above, int aboveType, Matrix4x4f* copy) const;
    int CacheChainMatrices(Matrix4x4f& out) const;

    // Laid out for the two walks that run after every move of a root: the
    // announcement reads the flags and the children, the matrix read the
    // placement, the flags and the parent, and writes the cache; side by
    // side they share cache lines.
    uint8_t m_WantsChangeMessage = 0;
    mutable uint8_t m_WorldMatrixType = 0;
    mutable uint8_t m_WorldMatrixValid = 0;
    uint8_t m_HasChanged = 1;
    uint8_t m_PendingChanges = kPositionChanged | kRotationChanged | kScaleChanged;
    uint8_t m_ScaleKind = 0;

private:
    friend void SceneRootListLink(Scene& scene, Transform& transform);
    friend void SceneRootListUnlink(Transform& transform);
    // A root joins the scene being loaded, else the active one.
    void LinkIntoSceneOnAwake();
    // Where child sits in m_Children, removed entries counted; the size
    // when it is not there.
    size_t LocateChild(const Transform* child) const;
    // Drops the entries of removed children, keeping the others' order.
    void CloseRemovedChildren() const
    {
        if (m_RemovedChildren != 0)
            CompactChildren();
    }
    void CompactChildren() const;
    // The two halves of SendTransformChanged: this transform's flags and
    // messages (returning its children's mask), then the subtree's. The
    // first is defined where the announcements are, for them only.
    inline uint32_t MarkChanged(uint32_t mask);
    void AnnounceToDescendants(uint32_t childMask);

    Transform* m_Father = nullptr;
    // A removed child leaves an entry pointing at this transform (never a
    // child of itself) until the next read by position closes the gaps:
    // removing many children of a wide parent then costs what each one
    // costs instead of moving the rest of the list every time.
    mutable dynamic_array<Transform*> m_Children;

    // What the frame's walks never read fills the line before the matrix.
    SceneRootListNode m_SceneRootLink;
    Scene* m_Scene = nullptr;
    mutable uint32_t m_RemovedChildren = 0;
    // The position in the parent's m_Children this transform was given;
    // checked before use, since direct edits of the list do not keep it.
    mutable uint32_t m_IndexInParent = 0;

protected:
    alignas(64) mutable Matrix4x4f m_WorldMatrixCache;
};

// True when ancestor is the transform itself or one of its ancestors.
bool IsSelfOrDescendantOf(const Transform* transform, const Transform* ancestor);
Transform* FindActiveObjectByPath(const char* path);

// Moves source's place among its siblings and its children into target
// (two Transforms found on one GameObject while loading); with
// copyPlacement also source's local placement.
void MergeTransformInto(Transform& source, Transform& target, bool copyPlacement);
