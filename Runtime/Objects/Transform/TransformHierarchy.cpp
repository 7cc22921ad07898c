// Parent, children and sibling order of transforms, and the searches by
// name path. Every operation runs on the main thread.
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform/RectTransform.h"

namespace
{
// Nesting of FindByPath across every caller; bounds the recursion.
int g_FindByPathDepth = 0;
// FindByPath counts itself before comparing, so 2000 nested calls run and the 2001st returns null.
constexpr int kMaxFindByPathDepth = 2000;

// False for null and for a transform without a GameObject, so SetParent can pass a null new parent
// straight in.
bool IsBeingDestroyed(const Transform* transform)
{
    return transform != nullptr && transform->GetGameObjectPtr() != nullptr &&
           transform->GetGameObjectPtr()->IsBeingDestroyed();
}

bool IsActivating(const Transform* transform)
{
    return transform != nullptr && transform->GetGameObjectPtr() != nullptr &&
           transform->GetGameObjectPtr()->IsActivating();
}

void SendToGameObject(Transform* transform, const MessageIdentifier& message)
{
    if (transform != nullptr && transform->GetGameObjectPtr() != nullptr)
        transform->GetGameObject().SendMessage(message);
}

// The segment is not null-terminated, it runs on into the rest of the path, so the lengths are
// compared first. For "Arm/Hand" the length is 3 and a child named "Armor" is rejected.
bool NameMatches(const Transform& transform, const char* segment, size_t length)
{
    if (transform.GetGameObjectPtr() == nullptr)
        return false;
    const char* name = transform.GetGameObject().GetName();
    return std::strlen(name) == length && std::strncmp(name, segment, length) == 0;
}

// Counts by scope, so every return of FindByPath gives its level back, the one taken at the limit
// included.
struct FindDepthGuard
{
    FindDepthGuard() { ++g_FindByPathDepth; }
    ~FindDepthGuard() { --g_FindByPathDepth; }
};
}

Transform::Transform(MemLabel label) : Kovex::Component(label), m_Children(label)
{
    m_SceneRootLink.owner = this;
}

namespace
{
SceneRootProvider* g_SceneRootProvider = nullptr;
}

void SetSceneRootProvider(SceneRootProvider* provider)
{
    g_SceneRootProvider = provider;
}
SceneRootProvider* GetSceneRootProvider()
{
    return g_SceneRootProvider;
}

// previousLink holds the address of whichever pointer leads to the node: the list's head, or the
// next field of the node before it.
void SceneRootListLink(Scene& scene, Transform& transform)
{
    if (transform.IsInSceneRootList() || g_SceneRootProvider == nullptr)
        return;
    SceneRootList& list = g_SceneRootProvider->GetSceneRootList(scene);
    SceneRootListNode& node = transform.m_SceneRootLink;
    node.next = list.head;
    // The old head is now reached through this node. Were its previousLink left at list.head,
    // unlinking it later would overwrite the head and drop this node from the list.
    if (list.head != nullptr)
        list.head->previousLink = &node.next;
    node.previousLink = &list.head;
    list.head = &node;
    transform.m_Scene = &scene;
}

void SceneRootListUnlink(Transform& transform)
{
    // Writing through previousLink serves the first node and the later ones alike, so neither the
    // list nor the provider is needed here.
    SceneRootListNode& node = transform.m_SceneRootLink;
    if (node.previousLink == nullptr)
        return;
    *node.previousLink = node.next;
    if (node.next != nullptr)
        node.next->previousLink = node.previousLink;
    // A null previousLink is what IsInSceneRootList reads as not linked; it makes a second unlink
    // do nothing and lets the transform be linked again.
    node.next = nullptr;
    node.previousLink = nullptr;
}

void Transform::LinkIntoSceneOnAwake()
{
    if (IsInSceneRootList() || m_Father != nullptr || g_SceneRootProvider == nullptr)
        return;
    Scene* scene = g_SceneRootProvider->GetLastLoadedScene();
    if (scene == nullptr)
        scene = g_SceneRootProvider->GetActiveScene();
    if (scene != nullptr)
        SceneRootListLink(*scene, *this);
}

Transform::~Transform()
{
    // Runs on the batch-delete thread too: touches nothing but its own array.
}

void Transform::CleanupBeforeDestroy()
{
    // The destroy rules detach a transform before destroying it; one
    // destroyed without them must not leave links to freed memory behind.
    // This runs on the main thread, before the destructor may run elsewhere.
    if (m_Father != nullptr)
        m_Father->RemoveChild(this);
    // RemoveChild edits only the parent's list, so the pointer up is cleared here.
    m_Father = nullptr;
    CloseRemovedChildren();
    // Only children that still name this transform as their father are cut loose; one that has
    // been given another parent keeps it.
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i] != nullptr && m_Children[i]->m_Father == this)
            m_Children[i]->m_Father = nullptr;
    m_Children.clear();
    m_RemovedChildren = 0;
    SceneRootListUnlink(*this);
}

// The 8 is a bit of the supported-message mask, the one OnSupportedMessagesChanged tests and
// MergeTransformInto passes; it is not kScaleChanged from the change mask.
uint32_t Transform::GetSupportedMessages()
{
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChanged) ? 8u : 0u;
}

void Transform::OnSupportedMessagesChanged(uint32_t mask)
{
    m_WantsChangeMessage = (mask & 8u) != 0;
}

// Returns true when the parent is already the requested one, and false for a refusal. The refusals
// all come before the first message and the first edit, so a refused call leaves the hierarchy as
// it was.
bool Transform::SetParent(Transform* newParent, unsigned flags)
{
    if (newParent == m_Father)
        return true;
    if (IsBeingDestroyed(this) || IsBeingDestroyed(newParent))
        return false;
    if (IsActivating(m_Father) || IsActivating(newParent))
    {
        ReportDebugMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0,
                           __FILE__, __LINE__, kLogError, GetInstanceID());
        return false;
    }
    // A parent taken from the transform's own subtree would close a loop, and walks up the fathers
    // such as GetRoot would never end.
    if (newParent != nullptr && IsSelfOrDescendantOf(newParent, this))
        return false;

    const bool notify = (flags & kDisableTransformMessage) == 0;
    const bool keepWorld = (flags & kWorldPositionStays) != 0;
    if (notify)
        SendBeforeParentChanged();

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    UI::RectTransform* rect = AsRectTransform(this);
    Vector3f rectWorldPosition;
    Rectf rectBefore;
    if (keepWorld)
    {
        // World values are computed through m_Father, so they must be read before the old link is
        // cut.
        GetPositionAndRotation(worldPosition, worldRotation);
        worldRotationAndScale = GetWorldRotationAndScale();
        if (rect != nullptr)
            rect->CaptureForReparent(rectWorldPosition, rectBefore);
    }

    Transform* oldParent = m_Father;
    if (oldParent != nullptr)
        oldParent->RemoveChild(this);
    if (newParent != nullptr)
        newParent->AppendChildInternal(this);
    // Must be set before the silent setters below, which turn world values into local ones through
    // the new parent. With world x = 10 and an unrotated, unscaled parent at x = 4, the local x
    // becomes 6.
    m_Father = newParent;

    if (notify)
    {
        uint32_t mask = kPositionChanged | kRotationChanged | kScaleChanged | kParentChanged;
        if (keepWorld)
        {
            SetPositionAndRotationSilently(worldPosition, worldRotation);
            // Comes after the rotation is stored, because the scale is worked out against the new
            // parent and that rotation: without rotations, a world scale of 6 under a parent of
            // scale 2 gives a local scale of 3.
            SetWorldRotationAndScaleSilently(worldRotationAndScale);
            if (rect != nullptr)
                rect->RestoreAfterReparent(rectWorldPosition, rectBefore);
            // The world placement was kept, so this transform reports only the new parent, along
            // with changes still pending. Its descendants also receive kPositionChanged, which
            // MarkChanged adds.
            mask = kParentChanged;
        }
        SendTransformChanged(mask);
        SendToGameObject(oldParent, kOnTransformChildrenChanged);
        SendToGameObject(newParent, kOnTransformChildrenChanged);
    }

    // Only roots are listed in a scene; a new root joins the active scene.
    if (oldParent == nullptr)
        SceneRootListUnlink(*this);
    else if (m_Father == nullptr && g_SceneRootProvider != nullptr)
        if (Scene* active = g_SceneRootProvider->GetActiveScene())
            SceneRootListLink(*active, *this);

    // Runs with or without messages. Under kDisableTransformMessage it is the only step that drops
    // the matrices cached under the old parent.
    MarkSubtreeChanged();
    return true;
}

void Transform::SetSiblingIndex(int index, bool notify)
{
    if (m_Father == nullptr)
        return;
    // The index counts real children, so gaps left by removals must be closed before positions are
    // compared.
    m_Father->CloseRemovedChildren();
    dynamic_array<Transform*>& siblings = m_Father->m_Children;
    // A negative index becomes a huge position here (-1 gives 4294967295) and so matches no slot;
    // below it means the last place.
    const size_t position = static_cast<size_t>(static_cast<unsigned>(index));
    if (position < siblings.size() && siblings[position] == this)
        return;
    const size_t found = m_Father->FindChild(this);
    if (found != siblings.size())
        siblings.erase(siblings.begin() + found);
    // Measured after this transform was taken out. In A, B, C, moving A to 2 leaves B, C with size
    // 2, so A goes to the end: B, C, A. Moving it to 1 gives B, A, C.
    size_t target = siblings.empty() ? 0 : siblings.size();
    // Clamped to the last position of the list with this transform in it.
    if (index >= 0 && static_cast<size_t>(index) < target)
        target = static_cast<size_t>(index);
    siblings.insert(siblings.begin() + target, this);
    for (size_t i = 0; i < siblings.size(); ++i)
        siblings[i]->m_IndexInParent = static_cast<uint32_t>(i);
    if (notify)
        SendTransformChanged(kSiblingOrderChanged);
}

// Takes the entry out of the parent's list but leaves m_Father set; the last message still reaches
// the old parent through it.
void Transform::RemoveFromParent(bool notify)
{
    if (m_Father == nullptr)
        return;
    const bool announce = notify && GetGameObjectPtr() != nullptr;
    if (announce)
        SendBeforeParentChanged();
    m_Father->RemoveChild(this);
    if (announce)
    {
        SendTransformChanged(kParentChanged);
        SendToGameObject(m_Father, kOnTransformChildrenChanged);
    }
}

// Closing the gaps first makes the result a position among real children, and makes "not found"
// equal GetChildrenCount(), which MergeTransformInto compares it with.
size_t Transform::FindChild(const Transform* child) const
{
    CloseRemovedChildren();
    return LocateChild(child);
}

size_t Transform::LocateChild(const Transform* child) const
{
    // The remembered position is only a hint: it counts when the entry there really is the child,
    // and otherwise the scan below finds it. For a null child slot 0 is tried.
    const size_t hint = child != nullptr ? child->m_IndexInParent : 0;
    if (hint < m_Children.size() && m_Children[hint] == child)
        return hint;
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i] == child)
            return i;
    return m_Children.size();
}

void Transform::RemoveChild(const Transform* child)
{
    // An entry equal to this marks a gap, so a search for this would find a gap and count it
    // twice.
    if (child == this)
        return;
    const size_t index = LocateChild(child);
    if (index == m_Children.size())
        return;
    // From A, B, C, removing B leaves A, gap, C with one removed entry. Removing C then pops it
    // and the gap before it, leaving A and a count of 0. The last entry is thus never a gap, so an
    // empty list means no children, as AnnounceToDescendants assumes.
    if (index + 1 < m_Children.size())
    {
        m_Children[index] = this;
        ++m_RemovedChildren;
        return;
    }
    m_Children.pop_back();
    while (!m_Children.empty() && m_Children.back() == this)
    {
        m_Children.pop_back();
        --m_RemovedChildren;
    }
}

void Transform::AppendChildInternal(Transform* child)
{
    // Gaps past half the list are closed as children come, so that the
    // list stays within twice its children.
    if (m_RemovedChildren * 2 > m_Children.size())
        CompactChildren();
    // Taken after any compaction and before the push, so it is the slot the child is about to
    // fill.
    child->m_IndexInParent = static_cast<uint32_t>(m_Children.size());
    m_Children.push_back(child);
}

// Works in place: kept never passes i, so no entry is overwritten before it is read. A, gap, C
// becomes A, C, and C's remembered position goes from 2 to 1.
void Transform::CompactChildren() const
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (child == this)
            continue;
        if (child != nullptr)
            child->m_IndexInParent = static_cast<uint32_t>(kept);
        m_Children[kept++] = child;
    }
    m_Children.resize_uninitialized(kept);
    m_RemovedChildren = 0;
}

// Parent before children, and sent while the old links still stand, so handlers see the hierarchy
// as it was. A gap entry is skipped because it points back here and would recurse without end.
void Transform::SendBeforeParentChanged()
{
    SendToGameObject(this, kOnBeforeTransformParentChanged);
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i] != this)
            m_Children[i]->SendBeforeParentChanged();
}

void Transform::BroadcastMessage(const MessageIdentifier& message, MessageData& data)
{
    if (GetGameObjectPtr() != nullptr)
        GetGameObject().SendMessage(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i] != this)
            m_Children[i]->BroadcastMessage(message, data);
}

// Sends no message and leaves pending changes alone. It does not stop at a transform whose matrix
// is already invalid: ResolveAncestorMatrix caches its result without caching the ancestors
// between, so a valid matrix can lie below an invalid one.
void Transform::MarkSubtreeChanged()
{
    m_WorldMatrixValid = false;
    m_HasChanged = true;
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i] != this)
            m_Children[i]->MarkSubtreeChanged();
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return *root;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* up = m_Father; up != nullptr; up = up->m_Father)
        ++depth;
    return depth;
}

bool IsSelfOrDescendantOf(const Transform* transform, const Transform* ancestor)
{
    for (const Transform* up = transform; up != nullptr; up = up->GetParent())
        if (up == ancestor)
            return true;
    return false;
}

// The ancestor's own name is left out: Hand under Arm under Root gives "Arm/Hand" relative to
// Root. With null, or a transform that is not above this one, the path starts at the root;
// relative to itself it is empty.
std::string Transform::GetPathRelativeTo(const Transform* ancestor) const
{
    std::string path;
    for (const Transform* up = this; up != nullptr && up != ancestor; up = up->m_Father)
    {
        const char* name = up->GetGameObjectPtr() != nullptr ? up->GetGameObject().GetName() : "";
        path = path.empty() ? std::string(name) : std::string(name) + "/" + path;
    }
    return path;
}

// An empty path means the transform itself, so "Arm/" finds the child Arm. A leading slash leaves
// this subtree and searches the active objects, which also happens to the rest of "Arm//Hand".
Transform* Transform::FindByPath(const char* path, bool activeOnly)
{
    FindDepthGuard guard;
    if (g_FindByPathDepth > kMaxFindByPathDepth)
        return nullptr;
    if (*path == '\0')
        return this;
    // The third character is checked so that a child named "..x" is still looked up by name.
    if (path[0] == '.' && path[1] == '.' && (path[2] == '\0' || path[2] == '/'))
    {
        if (path[2] == '\0' || m_Father == nullptr)
            return m_Father;
        return m_Father->FindByPath(path + 3, false);
    }
    if (path[0] == '/')
        return FindActiveObjectByPath(path);

    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (child == this)
            continue;
        // Applies to this level only, since the deeper calls pass false.
        if (activeOnly && (child->GetGameObjectPtr() == nullptr || !child->GetGameObject().IsActive()))
            continue;
        if (!NameMatches(*child, path, length))
            continue;
        if (slash == nullptr)
            return child;
        // A failed branch does not end the search: with two children named Arm, "Arm/Hand" is
        // found even if only the second has a Hand.
        if (Transform* found = child->FindByPath(slash + 1, false))
            return found;
    }
    return nullptr;
}

// With a leading slash the first name must belong to a root; without one, an active object at any
// depth can match it. "/" alone finds nothing.
Transform* FindActiveObjectByPath(const char* path)
{
    const bool rootsOnly = path[0] == '/';
    if (rootsOnly)
        ++path;
    if (*path == '\0')
        return nullptr;
    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);

    // Tagged objects are searched first, so one of them wins over an untagged object that matches
    // the same path.
    Kovex::ActiveListLink* lists[] = {Kovex::GameObject::GetTaggedActiveList(),
                                      Kovex::GameObject::GetUntaggedActiveList()};
    for (Kovex::ActiveListLink* head : lists)
    {
        if (head == nullptr || head->next == nullptr)
            continue;
        // The list is a ring whose head is not an entry, so the walk starts after the head and
        // stops on coming back to it.
        for (Kovex::ActiveListLink* link = head->next; link != head && link != nullptr; link = link->next)
        {
            Kovex::GameObject* gameObject = link->owner;
            if (gameObject == nullptr)
                continue;
            const char* name = gameObject->GetName();
            if (std::strlen(name) != length || std::strncmp(name, path, length) != 0)
                continue;
            Transform* transform = static_cast<Transform*>(gameObject->GetTransform());
            if (transform == nullptr || (rootsOnly && transform->GetParent() != nullptr))
                continue;
            if (slash == nullptr)
                return transform;
            // For "/A/B/C", A comes from the active lists and B must be active too, but C may be
            // inactive.
            if (Transform* found = transform->FindByPath(slash + 1, true))
                return found;
        }
    }
    return nullptr;
}

void MergeTransformInto(Transform& source, Transform& target, bool copyPlacement)
{
    // The source's wish for change messages is only ever added, never taken
    // away: a target that wants them already (a RectTransform always does)
    // keeps them, and removing the source's entry recomputes the mask anyway.
    if (source.WantsChangeMessage() && !target.WantsChangeMessage())
        target.OnSupportedMessagesChanged(8);
    if (Transform* father = source.GetParent())
    {
        source.SetParentInternal(nullptr);
        dynamic_array<Transform*>& siblings = father->GetChildrenInternal();
        // A target that already has a parent stays there, and only source's entry is dropped.
        if (target.GetParent() != nullptr)
        {
            father->RemoveChild(&source);
        }
        else
        {
            // Target takes over source's slot, which keeps the sibling order. Its m_IndexInParent
            // is not updated here; LocateChild falls back to its scan when the hint is wrong.
            for (size_t i = 0; i < siblings.size(); ++i)
                if (siblings[i] == &source)
                    siblings[i] = &target;
            target.SetParentInternal(father);
        }
    }
    dynamic_array<Transform*>& children = source.GetChildrenInternal();
    for (size_t i = 0; i < children.size(); ++i)
    {
        // Skips children target already has, and target itself when it was a child of source: an
        // entry for itself would read as a gap.
        if (target.FindChild(children[i]) != static_cast<size_t>(target.GetChildrenCount()) || children[i] == &target)
            continue;
        children[i]->SetParentInternal(&target);
        target.AppendChildInternal(children[i]);
    }
    children.clear();
    if (copyPlacement)
    {
        target.CopyLocalPlacement(source);
        if (UI::RectTransform* rect = AsRectTransform(&target))
            rect->m_AnchoredPosition = Vector2f(source.m_LocalPosition.x, source.m_LocalPosition.y);
        // The placement changed: the target and everything under it hear it.
        target.AddPendingChanges(kPositionChanged | kRotationChanged | kScaleChanged);
        // The mask can be 0 because MarkChanged merges in the pending bits set above, so 0x1 | 0x2
        // | 0x8 = 0xB goes out. The same walk invalidates the cached matrices.
        target.SendTransformChanged(0);
        return;
    }
    // No placement was copied, so nothing is announced, but target may have a new parent and new
    // children, whose cached matrices no longer hold.
    target.MarkSubtreeChanged();
}
