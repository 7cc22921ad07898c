// The canvas renderer's setters (each marks what it changed), its slots in
// the canvas records, and the once-a-frame copy of the dirty parts into
// those records.
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/UISystem.h"

namespace
{
const char* const kMaterialIndexError = "Failed setting material. Index is out of bounds.";

// Receives the change mask as the message's integer. The cast is unchecked: it relies on
// InitializeClass registering these callbacks for this class's ID.
void OnRendererTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<UI::CanvasRenderer*>(receiver)->OnTransformChanged(static_cast<int>(data.data));
}

void OnRendererGroupChanged(Object* receiver, int, MessageData&)
{
    static_cast<UI::CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

void OnRendererHierarchyChanged(Object* receiver, int, MessageData&)
{
    static_cast<UI::CanvasRenderer*>(receiver)->OnCanvasHierarchyChanged();
}

// No object becomes 0, the same value that a grown material list and a record's unused entries
// hold.
int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// A world space canvas does not count as pixel perfect even with the setting on, and neither does
// no canvas at all.
bool IsPixelPerfect(UI::Canvas* canvas)
{
    return canvas != nullptr && canvas->GetEffectiveRenderMode() != UI::kWorldSpace && canvas->GetPixelPerfect();
}
} // namespace

namespace UI
{
CanvasRenderer::CanvasRenderer(MemLabel label) : Kovex::Component(label) {}

// Gives back the renderer's own reference. The records count theirs apart, and UnlinkSlot or the
// canvas data's Clear releases those.
CanvasRenderer::~CanvasRenderer()
{
    if (m_MeshData != nullptr)
        m_MeshData->Release(MemLabel::VertexData);
}

// Passes on the base component's data alone: colour, mesh, materials, texture and clipping are not
// serialized here, so they have to be set again through the setters.
template <class TransferFunction>
void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Kovex::Component::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasRenderer)
INSTANTIATE_OBJECT_TRANSFER(CanvasRenderer)

void CanvasRenderer::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(kClassID, kOnTransformChanged, &OnRendererTransformChanged, kMessageDataInt);
    handler.RegisterMessageCallback(kClassID, kOnCanvasGroupChanged, &OnRendererGroupChanged, 0);
    handler.RegisterMessageCallback(kClassID, kOnCanvasHierarchyChanged, &OnRendererHierarchyChanged, 0);
}

// Finds the canvas but takes no slot: it flags the hierarchy of that canvas and of its ancestors,
// and RegisterSlot makes the links. A renderer whose main slot is already linked is left as it is.
void CanvasRenderer::AwakeAfterLoad(int mode)
{
    Kovex::Component::AwakeAfterLoad(mode);
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || (mode & 1) != 0 || m_MainSlot.owner != nullptr)
        return;
    m_Canvas = FindCanvasInParents(gameObject);
    if (m_Canvas != nullptr)
    {
        m_Canvas->GetRenderData().SetFlags(kCanvasRebuildHierarchy);
        MarkCanvasAncestorsHierarchyDirty(m_Canvas);
    }
}

void CanvasRenderer::CheckConsistency()
{
    Kovex::Component::CheckConsistency();
    if (m_MainSlot.owner != nullptr)
        m_MainSlot.owner->SetFlags(kCanvasRebuildHierarchy);
}

void CanvasRenderer::CleanupBeforeDestroy()
{
    // The order matters. The slots go first, while their indices still lead to the records. Clear
    // then marks the renderer dirty through its setters, so UnmarkDirty has to follow it, or the
    // UI system would be left with an entry for a destroyed renderer. The canvas pointer is needed
    // for that call and is dropped after it.
    UnlinkSlot(m_MainSlot);
    UnlinkSlot(m_PopSlot);
    Clear();
    if (UISystem* system = GetUISystem())
        system->UnmarkDirty(m_Canvas, this);
    m_Canvas = nullptr;
    Kovex::Component::CleanupBeforeDestroy();
}

// Bits add up over any number of setter calls until SyncDirtyFlags copies them into the records
// and zeroes them. Nothing reaches a record before then.
void CanvasRenderer::Mark(uint16_t bits)
{
    m_DirtyFlags = uint16_t(m_DirtyFlags | bits);
    if (UISystem* system = GetUISystem())
        system->MarkDirty(m_Canvas, this);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    Mark(0x840);
}

// The early return needs clipping to be on as well as the rectangle to match: DisableRectClipping
// leaves the old rectangle in place, so enabling the same one again must still mark the change.
void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    if (m_ClipEnabled && rect == m_ClipRect)
        return;
    m_ClipRect = rect;
    m_ClipEnabled = true;
    Mark(0x810);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_ClipEnabled)
        return;
    m_ClipEnabled = false;
    Mark(0x810);
}

// Goes to the canvas's flags directly and sets no dirty bit on the renderer. Without a canvas just
// the value is kept.
void CanvasRenderer::SetHasPopInstruction(bool value)
{
    if (value == m_HasPopInstruction)
        return;
    m_HasPopInstruction = value;
    if (m_Canvas != nullptr)
        m_Canvas->GetRenderData().SetFlags(kCanvasRebuildHierarchy);
}

// True when the size changed, which tells the caller to mark the materials. Entries that remain
// keep their IDs, and added ones start at 0, no material. Asking for the present count changes
// nothing.
bool CanvasRenderer::SetMaterialListCount(std::vector<int32_t>& list, int count)
{
    // A negative count has no meaning; refusing it keeps the list intact.
    if (count < 0)
    {
        ErrorStringObject(FormatString("Material count must not be negative (%d).", count), this);
        return false;
    }
    if (size_t(count) == list.size())
        return false;
    list.resize(size_t(count), 0);
    return true;
}

void CanvasRenderer::SetMaterialCount(int count)
{
    if (SetMaterialListCount(m_Materials, count))
        Mark(0x808);
}

void CanvasRenderer::SetPopMaterialCount(int count)
{
    if (SetMaterialListCount(m_PopMaterials, count))
        Mark(0x808);
}

// Serves both the main and the pop list. The index must lie inside the count set before: the list
// does not grow here, and an index outside it logs an error and changes nothing. Setting the ID
// already there marks nothing, so the canvas is not disturbed.
void CanvasRenderer::SetMaterialEntry(std::vector<int32_t>& list, Kovex::Material* material, int index)
{
    if (index < 0 || size_t(index) >= list.size())
    {
        ErrorStringObject(kMaterialIndexError, this);
        return;
    }
    const int32_t id = InstanceIDOf(material);
    if (list[size_t(index)] == id)
        return;
    list[size_t(index)] = id;
    Mark(0x808);
}

void CanvasRenderer::SetMaterial(Kovex::Material* material, int index)
{
    SetMaterialEntry(m_Materials, material, index);
}

void CanvasRenderer::SetPopMaterial(Kovex::Material* material, int index)
{
    SetMaterialEntry(m_PopMaterials, material, index);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    const TextureID id = texture != nullptr ? texture->GetTextureID() : 0;
    // The cast gives null for no texture and for a texture of another type, and both then count as
    // not alpha-only.
    const auto* texture2D = dynamic_cast<const Texture2D*>(texture);
    const bool alphaOnly = texture2D != nullptr && texture2D->GetTextureFormat() == kTexFormatAlpha8;
    // The format is compared as well as the ID, so a texture that keeps its ID but changes to or
    // from an alpha-only format is still taken up.
    if (id == m_Texture && alphaOnly == m_TextureIsAlphaOnly)
        return;
    m_Texture = id;
    m_TextureIsAlphaOnly = alphaOnly;
    Mark(0x808);
}

bool CanvasRenderer::HoldsMeshAsItIs(const Mesh& mesh) const
{
    // While this renderer holds a reference, any write to the mesh's
    // geometry or sub-meshes copies the data first: the same data means the
    // same geometry. The bounds live on the mesh itself and are compared.
    if (m_MeshData == nullptr || &mesh.GetSharedData() != m_MeshData)
        return false;
    const AABB& bounds = mesh.GetLocalAABB();
    return bounds.GetMin() == m_LocalBounds.min && bounds.GetMax() == m_LocalBounds.max;
}

void CanvasRenderer::SetMesh(Mesh* mesh)
{
    // A mesh set again unchanged changes nothing: it returns at once, so an
    // element that regenerates the same geometry every frame does not make
    // its canvas rebuild.
    if (mesh != nullptr && HoldsMeshAsItIs(*mesh))
        return;
    if (m_MeshData != nullptr)
        m_MeshData->Release(MemLabel::VertexData);
    m_MeshData = nullptr;
    m_SubMeshes.clear();
    // Back to the empty box, so that a null mesh leaves no bounds of the mesh before it.
    m_LocalBounds = CanvasBounds();
    if (mesh != nullptr)
    {
        m_MeshData = mesh->AcquireSharedMeshData();
        const AABB& bounds = mesh->GetLocalAABB();
        m_LocalBounds.min = bounds.GetMin();
        m_LocalBounds.max = bounds.GetMax();
        const int count = mesh->GetSubMeshCount();
        if (count > kMaxCanvasDrawEntries)
            WarningStringObject(FormatString("Mesh has more than the %d submeshes. Extra submeshes will be ignored.",
                                             kMaxCanvasDrawEntries),
                                this);
        // Sub-meshes past the limit are kept in this list too. Whatever reads it
        // (UpdateVertexTotals, SyncRecord, MeshFitsInPlace) cuts the count to
        // kMaxCanvasDrawEntries, and a new reader must do the same before it fills a record's
        // fixed arrays.
        for (int i = 0; i < count; ++i)
            m_SubMeshes.push_back(mesh->GetSubMesh(std::min(i, count - 1)));
    }
    Mark(0x825);
}

// Pop materials, clipping and culling keep their values. The count and texture setters mark
// nothing when already at their defaults, so the last Mark does not depend on them.
void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    m_Color = ColorRGBAf(1, 1, 1, 1);
    SetMaterialCount(0);
    SetTexture(nullptr);
    Mark(0xc6d);
}

void CanvasRenderer::SetCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    Mark(0xa00);
}

// Appends one record and one slot pointer to the canvas and links them to the renderer. The canvas
// keeps the slot's address, so the renderer must not move, and must unlink, while it is
// registered.
void CanvasRenderer::RegisterSlot(Canvas& canvas, bool pop)
{
    CanvasRenderData& data = canvas.GetRenderData();
    m_Canvas = &canvas;
    CanvasRendererSlot& slot = pop ? m_PopSlot : m_MainSlot;
    slot.owner = &data;
    // Both indices are the sizes before the append, which is where the new entries land: with 5
    // records present the new one gets index 5.
    slot.slotIndex = int(data.slots.size());
    slot.recordIndex = int(data.records.size());
    data.records.emplace_back();
    data.records.back().recordIndex = slot.recordIndex;
    data.slots.push_back(&slot);
    data.SetFlags(kCanvasRebuildBatches | kCanvasRebuildHierarchy);
    // Nothing of this renderer is counted in the totals from here on, so the next
    // UpdateVertexTotals adds its full counts instead of a difference.
    m_VertexContribution = 0;
    m_IndexContribution = 0;
    Mark(0xbff);
}

// The pointer in the slots array is set to null and the record stays, without its mesh, since
// erasing either would shift the indices that other renderers' slots hold. An unlinked slot is
// left alone, so a second call does no harm.
void CanvasRenderer::UnlinkSlot(CanvasRendererSlot& slot)
{
    // Kept in a local because Reset clears the slot's owner before the flags are set.
    CanvasRenderData* owner = slot.owner;
    if (owner == nullptr)
        return;
    if (slot.recordIndex >= 0 && size_t(slot.recordIndex) < owner->records.size())
        owner->records[size_t(slot.recordIndex)].ReleaseMesh();
    if (slot.slotIndex >= 0 && size_t(slot.slotIndex) < owner->slots.size())
        owner->slots[size_t(slot.slotIndex)] = nullptr;
    slot.Reset();
    owner->SetFlags(kCanvasRebuildBatches | kCanvasRebuildHierarchy);
}

// Replaces this renderer's share of the canvas totals instead of summing all renderers again. The
// main slot must be linked. With a total of 100, an old share of 8 and a new mesh of 8 vertices
// drawn by a pop slot too, the share becomes 16 and the total 100 + 16 - 8 = 108. A culled
// renderer's share is 0.
void CanvasRenderer::UpdateVertexTotals()
{
    int vertices = 0, indices = 0;
    if (!m_Cull)
    {
        const size_t count = std::min<size_t>(m_SubMeshes.size(), kMaxCanvasDrawEntries);
        for (size_t i = 0; i < count; ++i)
        {
            vertices += int(m_SubMeshes[i].vertexCount);
            indices += int(m_SubMeshes[i].indexCount);
        }
        if (m_HasPopInstruction)
        {
            vertices *= 2;
            indices *= 2;
        }
    }
    CanvasRenderData& data = *m_MainSlot.owner;
    data.vertexTotal = uint32_t(int64_t(data.vertexTotal) + vertices - m_VertexContribution);
    data.indexTotal = uint32_t(int64_t(data.indexTotal) + indices - m_IndexContribution);
    m_VertexContribution = vertices;
    m_IndexContribution = indices;
}

// Copies the parts named in flags into one record. SyncDirtyFlags calls it once for each linked
// slot with the same flags. Main and pop records differ in their material list and index, and
// share mesh, texture, colour and clipping.
void CanvasRenderer::SyncRecord(CanvasElementRecord& record, bool pop, uint16_t flags)
{
    const std::vector<int32_t>& list = pop ? m_PopMaterials : m_Materials;
    const int subMeshCount = int(std::min<size_t>(m_SubMeshes.size(), kMaxCanvasDrawEntries));
    // A draw needs both a sub-mesh and a material: 3 sub-meshes with 2 materials give 2 draws, and
    // 10 with 9 give 8, the limit.
    const int drawCount = std::min({int(m_SubMeshes.size()), int(list.size()), kMaxCanvasDrawEntries});
    const CanvasRendererSlot& slot = pop ? m_PopSlot : m_MainSlot;
    if (flags & kDirtyRecord)
        record.recordIndex = slot.recordIndex;
    // The canvas bounds depend on the matrix and the local bounds alone: when
    // those of them that were marked came out the same (a regenerating
    // element sets its mesh, with the same bounds, every frame), the bounds
    // are kept. A new record always works them out.
    bool boundsInputsChanged = (flags & kDirtyRecord) != 0 || (flags & (kDirtyTransform | kDirtyLocalBounds)) == 0;
    if (flags & kDirtyTransform)
    {
        Matrix4x4f world;
        if (auto* transform = static_cast<Transform*>(GetGameObject().GetTransform()))
            transform->GetLocalToWorldMatrixCached(world);
        // Element to world first, then world to canvas. The canvas's matrix is read at this
        // moment, so it must be current before the renderers are synced.
        Matrix4x4f matrix = slot.owner->worldToCanvas;
        matrix *= world;
        // Compared before the record's matrix is overwritten; afterwards the two would be equal
        // and the bounds would never be seen as changed.
        boundsInputsChanged = boundsInputsChanged || std::memcmp(&matrix, &record.matrix, sizeof(matrix)) != 0;
        record.matrix = matrix;
    }
    if (flags & kDirtyCull)
        record.cull = m_Cull ? 1 : 0;
    if (flags & kDirtyMesh)
    {
        // The record's reference is counted apart from the renderer's, so SetMesh can drop its own
        // while the record goes on holding the data until the next sync.
        if (m_MeshData != nullptr)
            m_MeshData->AddRef();
        record.ReleaseMesh();
        record.meshData = m_MeshData;
        // Entries past the ones a mesh gave are default already.
        std::copy_n(m_SubMeshes.data(), subMeshCount, record.subMeshes);
        // Going from 3 sub-meshes to 1 resets entries 1 and 2. When the count grows or stays the
        // loop does not run.
        for (int i = subMeshCount; i < record.meshSubMeshCount; ++i)
            record.subMeshes[i] = SubMesh();
        record.meshSubMeshCount = subMeshCount;
        record.drawCount = drawCount;
    }
    if (flags & kDirtyLocalBounds)
    {
        boundsInputsChanged =
            boundsInputsChanged || std::memcmp(&m_LocalBounds, &record.localBounds, sizeof(m_LocalBounds)) != 0;
        record.localBounds = m_LocalBounds;
    }
    // Has to come after the matrix and the local bounds are stored, as the canvas bounds are
    // worked out from the record's own copies.
    if ((flags & kDirtyWorldBounds) && boundsInputsChanged)
        record.UpdateCanvasBounds();
    if (flags & kDirtyClipping)
    {
        record.clipEnabled = m_ClipEnabled ? 1 : 0;
        record.clipRect = m_ClipRect;
    }
    if (flags & kDirtyColor)
        record.color = m_Color;
    if (flags & kDirtyGroupAlpha)
    {
        Transform* canvasTransform =
            m_Canvas != nullptr ? static_cast<Transform*>(m_Canvas->GetGameObject().GetTransform()) : nullptr;
        record.groupAlpha =
            GetInheritedGroupAlpha(static_cast<Transform*>(GetGameObject().GetTransform()), canvasTransform, 1.0f);
    }
    if (flags & kDirtyMaterials)
    {
        const size_t count = std::min<size_t>(list.size(), kMaxCanvasDrawEntries);
        // Runs over the whole array so that a shortened list leaves no old material behind: 2
        // materials fill entries 0 and 1, and entries 2 to 7 become 0.
        for (size_t i = 0; i < size_t(kMaxCanvasDrawEntries); ++i)
            record.materials[i] = i < count ? list[i] : 0;
        // Set here as well as with the mesh, because a change to either the materials or the
        // sub-meshes can change the number of draws.
        record.drawCount = drawCount;
        record.texture = m_Texture;
        record.textureIsAlphaOnly = m_TextureIsAlphaOnly ? 1 : 0;
    }
}

// Compares the renderer's new mesh with what the record still holds from the last sync, so it must
// run before SyncRecord. An element that gains or loses its mesh does not fit, since its draws
// appear or vanish.
bool CanvasRenderer::MeshFitsInPlace(const CanvasElementRecord& record, bool pop) const
{
    const std::vector<int32_t>& list = pop ? m_PopMaterials : m_Materials;
    const int subMeshCount = int(std::min<size_t>(m_SubMeshes.size(), kMaxCanvasDrawEntries));
    const int drawCount = std::min({int(m_SubMeshes.size()), int(list.size()), kMaxCanvasDrawEntries});
    if (m_MeshData == nullptr || record.meshData == nullptr || record.meshSubMeshCount != subMeshCount ||
        record.drawCount != drawCount || std::memcmp(&m_LocalBounds, &record.localBounds, sizeof(m_LocalBounds)) != 0)
        return false;
    // The build reads these of a sub-mesh (its bounds only through the
    // element's, compared above).
    for (int i = 0; i < subMeshCount; ++i)
    {
        // Equal ranges mean the new vertices and indices take exactly the room of the old ones. A
        // quad of 4 vertices that becomes 8 fails on vertexCount and goes through a batch rebuild.
        const SubMesh& a = record.subMeshes[i];
        const SubMesh& b = m_SubMeshes[size_t(i)];
        if (a.topology != b.topology || a.firstByte != b.firstByte || a.indexCount != b.indexCount ||
            a.firstVertex != b.firstVertex || a.vertexCount != b.vertexCount)
            return false;
    }
    return true;
}

// Moves everything marked since the last sync into the records, then tells the canvas how much of
// its last build still holds: a mesh rewrite, a batch rebuild or neither. With no main slot, or on
// an inactive object without kCleared, it returns with the bits kept, so the changes wait for a
// later call.
void CanvasRenderer::SyncDirtyFlags()
{
    if (m_MainSlot.owner == nullptr || m_DirtyFlags == 0)
        return;
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || (!gameObject->IsActive() && (m_DirtyFlags & kCleared) == 0))
        return;
    const uint16_t flags = m_DirtyFlags;
    if (flags & (kDirtyCull | kDirtyMesh))
        UpdateVertexTotals();
    // Indexed by the pop flag: 0 is the main record, 1 the pop record. A slot that is not linked
    // stays null and is passed over below. The pointers last because nothing here adds records.
    CanvasElementRecord* linked[2] = {};
    for (const bool pop : {false, true})
    {
        CanvasRendererSlot& slot = pop ? m_PopSlot : m_MainSlot;
        if (slot.owner != nullptr && slot.recordIndex >= 0 && size_t(slot.recordIndex) < slot.owner->records.size())
            linked[pop] = &slot.owner->records[size_t(slot.recordIndex)];
    }
    // A new mesh alone (a regenerating element's, of the same layout) leaves
    // the records where the last build put them.
    const uint16_t meshOnly = kDirtyMesh | kDirtyLocalBounds | kDirtyWorldBounds | kRebuildBatches;
    // One bit outside meshOnly, such as a colour change, rules the rewrite out. Both linked
    // records must fit as well, since one that does not needs a rebuild for the whole renderer.
    bool inPlace = (flags & kDirtyMesh) != 0 && (flags & ~meshOnly) == 0;
    for (const bool pop : {false, true})
        inPlace = inPlace && (linked[pop] == nullptr || MeshFitsInPlace(*linked[pop], pop));
    // Starts after both fit tests are done, as it overwrites the values they compare.
    for (const bool pop : {false, true})
        if (linked[pop] != nullptr)
            SyncRecord(*linked[pop], pop, flags);
    m_DirtyFlags = 0;
    if (inPlace)
    {
        // Lists the records by index and returns before the code that would ask for a batch
        // rebuild.
        for (const bool pop : {false, true})
            if (linked[pop] != nullptr)
            {
                const CanvasRendererSlot& slot = pop ? m_PopSlot : m_MainSlot;
                slot.owner->meshesChangedInPlace.push_back(slot.recordIndex);
                slot.owner->SetFlags(kCanvasRewriteMeshes);
            }
        return;
    }
    // Transform, world bounds and clipping alone move vertices or clip only
    // when the setter asked for a rebuild.
    const uint16_t alwaysRebuild =
        kDirtyRecord | kDirtyCull | kDirtyMesh | kDirtyLocalBounds | kDirtyColor | kDirtyGroupAlpha | kDirtyMaterials;
    const uint16_t rebuildOnRequest = kDirtyTransform | kDirtyWorldBounds | kDirtyClipping;
    // A transform change without kRebuildBatches therefore updates the record's matrix, and its
    // bounds if marked, while the last batches stay in use.
    if ((flags & alwaysRebuild) != 0 || ((flags & kRebuildBatches) != 0 && (flags & rebuildOnRequest) != 0))
        m_MainSlot.owner->SetFlags(kCanvasRebuildBatches);
}

// Starts at the parent of the given canvas, so callers flag that canvas themselves. Ancestors
// without records are flagged and passed through, and the first one that has records is flagged
// and ends the walk. Null does nothing.
void CanvasRenderer::MarkCanvasAncestorsHierarchyDirty(Canvas* from)
{
    for (Canvas* canvas = from != nullptr ? from->GetParentCanvas() : nullptr; canvas != nullptr;
         canvas = canvas->GetParentCanvas())
    {
        canvas->GetRenderData().SetFlags(kCanvasRebuildHierarchy);
        if (!canvas->GetRenderData().records.empty())
            break;
    }
}

// Looks for the canvas again after a parent change. False means a hierarchy rebuild has been asked
// for, so the caller need not mark the renderer; true means there is neither a canvas above nor a
// linked one.
bool CanvasRenderer::FindCanvas()
{
    // Done while m_Canvas is still the old canvas, the one the renderer was marked under.
    if (UISystem* system = GetUISystem())
        system->UnmarkDirty(m_Canvas, this);
    m_Canvas = FindCanvasInParents(GetGameObjectPtr());
    if (m_Canvas != nullptr)
    {
        m_Canvas->GetRenderData().SetFlags(kCanvasRebuildHierarchy);
        // After a move between canvases the old one must rebuild too, as its records still include
        // this renderer.
        if (m_MainSlot.owner != nullptr && m_MainSlot.owner != &m_Canvas->GetRenderData())
            m_MainSlot.owner->SetFlags(kCanvasRebuildHierarchy);
        MarkCanvasAncestorsHierarchyDirty(m_Canvas);
        return false;
    }
    if (m_MainSlot.owner != nullptr)
    {
        m_MainSlot.owner->SetFlags(kCanvasRebuildHierarchy);
        return false;
    }
    return true;
}

// Sorts a transform message into a hierarchy flag on the canvas, dirty bits on the renderer, or
// both a flag and a dimensions message. Parent changes are handled first so that the later tests
// see the new canvas.
void CanvasRenderer::OnTransformChanged(int mask)
{
    // Used up by the first message, whatever its mask. If that message came from an ancestor and
    // the canvas is not pixel perfect, it marks fewer bits than the last line does and ends here.
    if (m_FirstChangePending)
    {
        m_FirstChangePending = false;
        if ((mask & kChangedByAncestor) != 0 && !IsPixelPerfect(m_Canvas))
        {
            Mark(0x13);
            return;
        }
    }
    bool rebuild = true;
    if (mask & kParentChanged)
        rebuild = FindCanvas();
    // The hierarchy rebuild asked for here stands in for the renderer's own marks, so the last
    // line is skipped.
    if ((mask & kSiblingOrderChanged) != 0 && m_MainSlot.owner != nullptr)
    {
        m_MainSlot.owner->SetFlags(kCanvasRebuildHierarchy);
        rebuild = false;
    }
    if ((mask & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0 && IsPixelPerfect(m_Canvas))
        SendMessage(kOnRectTransformDimensionsChange);
    if (rebuild)
        Mark(0x813);
}

// Lets go of the canvas; the slots are not touched. The pointer is cleared last because both the
// walk up the ancestors and UnmarkDirty start from it.
void CanvasRenderer::OnCanvasHierarchyChanged()
{
    MarkCanvasAncestorsHierarchyDirty(m_Canvas);
    if (m_Canvas != nullptr)
        if (UISystem* system = GetUISystem())
            system->UnmarkDirty(m_Canvas, this);
    m_Canvas = nullptr;
}
} // namespace UI
