// The Renderer base through MeshRenderer: scene registration batched through
// the pending lists, removal at once, material slots and subsets, the
// sorting key and the stored settings.
#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "tests/Runtime/Renderers/RendererTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
class RendererBaseTest : public RendererTest
{
protected:
    MeshRenderer* MakeRenderer() { return Get<MeshRenderer>(MakeGameObject({"MeshFilter", "MeshRenderer"})); }
    // A renderer holds a valid handle only while it is registered, so the handle alone answers the
    // question.
    static bool InScene(const Renderer& r) { return r.GetSceneHandle() != kInvalidSceneHandle; }
};

TEST_F(RendererBaseTest, AdditionWaitsForProcessingRemovalIsImmediate)
{
    MeshRenderer* renderer = MakeRenderer();
    // A new renderer is merely queued; the next pass over the pending list registers it, even
    // without the flush of deferred ones.
    EXPECT_FALSE(InScene(*renderer));
    Renderer::ProcessPendingSceneUpdates(false);
    ASSERT_TRUE(InScene(*renderer));
    EXPECT_EQ(GetRendererScene().GetNode(renderer->GetSceneHandle()).renderer, renderer);

    renderer->SetEnabled(false);
    EXPECT_FALSE(InScene(*renderer));
    // Enabling queues the renderer and disabling it again happens before any pass, so the pass
    // must go by the state it finds and not by the fact that it was queued.
    renderer->SetEnabled(true);
    renderer->SetEnabled(false);
    Renderer::ProcessPendingSceneUpdates(true);
    EXPECT_FALSE(InScene(*renderer));

    renderer->SetEnabled(true);
    // Enabled is not enough: the GameObject has to be active too when the pass runs.
    renderer->GetGameObject().SetActive(false);
    Renderer::ProcessPendingSceneUpdates(true);
    EXPECT_FALSE(InScene(*renderer));
    renderer->GetGameObject().SetActive(true);
    Renderer::ProcessPendingSceneUpdates(true);
    EXPECT_TRUE(InScene(*renderer));
}

// The player loop's per-frame update list is the renderers' pending walk
// with the deferred ones flushed.
TEST_F(RendererBaseTest, TheLoopsUpdateListProcessesEveryPendingRenderer)
{
    void (*update)() = GetPlayerLoopSteps().updateRenderers;
    ASSERT_NE(update, nullptr) << "installed with the renderer classes";
    MeshRenderer* renderer = MakeRenderer();
    EXPECT_FALSE(InScene(*renderer));
    update();
    EXPECT_TRUE(InScene(*renderer));
    // Each switch off removes the renderer at once and each switch on queues it again. However
    // often that happens between two frames, one update has to leave it registered.
    renderer->GetGameObject().SetActive(false);
    renderer->GetGameObject().SetActive(true);
    renderer->SetEnabled(false);
    renderer->SetEnabled(true);
    update();
    EXPECT_TRUE(InScene(*renderer));
}

TEST_F(RendererBaseTest, RendererQueuedDuringProcessingWaitsForTheDeferredFlush)
{
    MeshRenderer* first = MakeRenderer();
    MeshRenderer* second = MakeRenderer();
    Renderer::ProcessPendingSceneUpdates(true);
    // The first renderer has to be visible and in the scene, and the second out of it, so that the
    // removal during the walk raises an event that can enable the second.
    first->BecameVisible();
    second->SetEnabled(false);

    // The first renderer loads as disabled with an awake that leaves its
    // membership to the pending walk; leaving the scene there makes it
    // invisible, and that enables the second renderer mid-walk.
    MeshRenderer* disabled = MakeRenderer();
    disabled->SetEnabled(false);
    // Loading the stream changes the enabled flag without going through SetEnabled, so the
    // renderer is now disabled yet still registered. The awake after it queues the correction.
    ReadStream(*first, WriteStream(*disabled));
    first->AwakeAfterLoad(1);
    auto enable = [](void* user, Object*, int kind)
    {
        // Kind 1 is sent when a renderer becomes invisible, which here happens inside the pending
        // walk.
        if (kind == 1)
            static_cast<MeshRenderer*>(user)->SetEnabled(true);
    };
    Object::AddEvent(first, enable, second);
    Renderer::ProcessPendingSceneUpdates(false);
    Object::RemoveEvent(first, enable, second);
    EXPECT_FALSE(InScene(*first));
    // The walk has taken the first renderer out, while the second, queued during that walk, stays
    // in the list instead of being handled in the same pass.
    EXPECT_TRUE(second->IsInPendingList());
    Renderer::ProcessPendingSceneUpdates(false);
    EXPECT_FALSE(InScene(*second)) << "deferred: only a flushing pass picks it up";
    // Passing true includes the deferred renderers; the pass with false just before left the
    // second one waiting.
    Renderer::ProcessPendingSceneUpdates(true);
    EXPECT_TRUE(InScene(*second));
}

TEST_F(RendererBaseTest, DetachedRendererIsNeverRegistered)
{
    // Produced directly, the renderer has no GameObject, so it can never count as active.
    MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(
        Object::Produce(MeshRenderer::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    // The fixture did not make this object itself, so it has to be entered in the list by hand to
    // be destroyed.
    made.push_back(renderer);
    renderer->AwakeAfterLoad(0);
    Renderer::ProcessPendingSceneUpdates(true);
    EXPECT_FALSE(InScene(*renderer));
}

TEST_F(RendererBaseTest, RemovingAVisibleRendererMakesItInvisible)
{
    MeshRenderer* renderer = MakeRenderer();
    Renderer::ProcessPendingSceneUpdates(true);
    std::vector<int> kinds;
    auto record = [](void* user, Object*, int kind) { static_cast<std::vector<int>*>(user)->push_back(kind); };
    Object::AddEvent(renderer, record, &kinds);
    renderer->BecameVisible();
    EXPECT_TRUE(renderer->IsVisible());
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsVisible());
    // The listener points at a local vector, so it has to go before the test ends; otherwise
    // destroying the renderer in TearDown could call back into a vector that no longer exists.
    Object::RemoveEvent(renderer, record, &kinds);
    // Visible, then invisible on removal, then the membership change.
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 1}));
}

TEST_F(RendererBaseTest, MaterialCountKeepsSubsetsInStep)
{
    MeshRenderer* renderer = MakeRenderer();
    // The renderer must be registered first, as the dirty marks checked further down live on its
    // scene node.
    Renderer::ProcessPendingSceneUpdates(true);
    renderer->SetMaterialCount(2);
    renderer->SetSubsetIndex(0, 5);
    renderer->SetSubsetIndex(7, 9); // outside: nothing
    // Growing keeps the indices already set and gives each new slot its own number: slot 0 keeps
    // 5, and slots 2 and 3 get 2 and 3.
    renderer->SetMaterialCount(4);
    ASSERT_EQ(renderer->GetSubsetIndices().size(), 4u);
    EXPECT_EQ(renderer->GetSubsetIndex(0), 5);
    EXPECT_EQ(renderer->GetSubsetIndex(1), 1);
    EXPECT_EQ(renderer->GetSubsetIndex(2), 2);
    EXPECT_EQ(renderer->GetSubsetIndex(3), 3);

    // Unchanged count: no dirty mark.
    GetRendererScene().UpdateDirtyBounds();
    // Updating the bounds has just cleared the mark, so a mark seen from here on comes from the
    // calls below.
    const SceneHandle handle = renderer->GetSceneHandle();
    EXPECT_EQ(GetRendererScene().GetNode(handle).boundsDirty, 0);
    renderer->SetMaterialCount(4);
    EXPECT_EQ(GetRendererScene().GetNode(handle).boundsDirty, 0);
    renderer->SetMaterialCount(3);
    EXPECT_EQ(GetRendererScene().GetNode(handle).boundsDirty, 1);
}

TEST_F(RendererBaseTest, AStaticBatchedRendererWithoutItsRootDrawsWithTheHiddenIdentityTransform)
{
    // One hidden Transform exists from start-up, at the origin.
    dynamic_array<Object*> transforms(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassTransform, transforms);
    Transform* hidden = nullptr;
    // Counting guards the test against a second match, which would make the pointer merely the
    // last one found.
    int hiddenCount = 0;
    for (Object* object : transforms)
        if (object->GetHideFlags() == 61)
        {
            hidden = dynamic_cast<Transform*>(object);
            ++hiddenCount;
        }
    ASSERT_EQ(hiddenCount, 1);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->GetGameObject().GetHideFlags(), 61u);
    EXPECT_EQ(hidden->GetPosition(), Vector3f(0, 0, 0));

    MeshRenderer* renderer = MakeRenderer();
    Transform& own = *dynamic_cast<Transform*>(renderer->GetGameObject().GetTransform());
    // Moving the renderer's own transform off the origin makes it possible to tell its matrix from
    // the hidden one's at the end.
    own.SetLocalPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(renderer->GetTransformForRendering(), &own);

    Kovex::GameObject* root = MakeGameObject({"Transform"});
    Transform* rootTransform = dynamic_cast<Transform*>(root->GetTransform());
    renderer->SetMaterialCount(1);
    renderer->SetSubsetIndex(0, 0);
    renderer->SetStaticBatchRoot(rootTransform->GetInstanceID());
    EXPECT_EQ(renderer->GetTransformForRendering(), rootTransform);

    // The root is gone: the combined mesh draws in world space, not at the
    // renderer's own transform.
    renderer->SetStaticBatchRoot(0);
    EXPECT_EQ(renderer->GetTransformForRendering(), hidden);
    // The world matrix is cached, so it has to be marked and updated before it shows the new
    // transform. It then stands at the origin and not at (5, 0, 0).
    renderer->MarkTransformInfoDirty();
    renderer->UpdateTransformInfo();
    EXPECT_EQ(renderer->GetWorldMatrix().GetPosition(), Vector3f(0, 0, 0));
}

TEST_F(RendererBaseTest, SortingKeyOrdersByLayerThenOrder)
{
    struct Case
    {
        int16_t order;
        uint32_t expected;
    };
    // The upper 16 bits are the layer, 0x8000 for the default one, and the lower 16 are the order
    // plus 32768. So -32768 gives 0x0000, 0 gives 0x8000, 1 gives 0x8001 and 32767 gives 0xFFFF,
    // and comparing the keys as unsigned numbers puts negative orders first.
    const Case cases[] = {{0, 0x80008000u}, {-32768, 0x80000000u}, {32767, 0x8000FFFFu}, {1, 0x80008001u}};
    for (const Case& c : cases)
    {
        MeshRenderer* renderer = MakeRenderer();
        renderer->SetSortingOrder(c.order);
        // The layer half is worked out in this awake, so the key is read only after it.
        renderer->AwakeAfterLoad(4);
        EXPECT_EQ(renderer->GetSortingKey(), c.expected) << c.order;
    }
}

// The layer half of the key is the sorting layer's place relative to the
// default layer, read from the tag manager only at awakes of modes 1, 4
// or 8: a layer just below the default gives 0x7FFF.
TEST_F(RendererBaseTest, SortingKeyTakesTheLayersPlaceAtLoadingAwakes)
{
    TagManager* tags = GetTagManager();
    // Set only when this test has to produce the manager itself, and then used at the end to
    // decide on its removal. It hides the fixture's list of the same name.
    TagManager* made = nullptr;
    if (tags == nullptr)
    {
        made =
            dynamic_cast<TagManager*>(Object::Produce(kClassTagManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
        ASSERT_NE(made, nullptr);
        SetGlobalManager(kTagManager, made);
        tags = made;
    }
    // A manager that was already there is used by others as well, so its layers are kept and put
    // back.
    const std::vector<SortingLayerEntry> saved = tags->GetSortingLayers();
    // A layer's place in this list counts, not its ID. With Default at place 1, Back lies at -1
    // and Front at +1, which gives 0x7FFF and 0x8001 around the default's 0x8000.
    tags->SetSortingLayersForTests({SortingLayerEntry{EngineString("Back"), 7, false},
                                    SortingLayerEntry{EngineString("Default"), 0, false},
                                    SortingLayerEntry{EngineString("Front"), 9, false}});
    MeshRenderer* renderer = MakeRenderer();
    renderer->SetSortingLayerID(7);
    renderer->AwakeAfterLoad(4);
    EXPECT_EQ(renderer->GetSortingKey(), 0x7FFF8000u);
    renderer->SetSortingLayerID(9);
    renderer->AwakeAfterLoad(2);
    EXPECT_EQ(renderer->GetSortingKey(), 0x7FFF8000u) << "mode 2 keeps the cached layer";
    renderer->AwakeAfterLoad(1);
    EXPECT_EQ(renderer->GetSortingKey(), 0x80018000u);
    tags->SetSortingLayersForTests(saved);
    if (made != nullptr)
    {
        // The global entry is cleared before the object is destroyed, so that it never points at a
        // dead manager.
        SetGlobalManager(kTagManager, nullptr);
        DestroySingleObject(made);
    }
}

TEST_F(RendererBaseTest, StoredSettingsRoundTrip)
{
    MeshRenderer* source = MakeRenderer();
    source->SetMaterialCount(2);
    source->SetMaterial(1234, 1);
    // Slot 1 would have index 1 by itself, so storing 0 shows that the value was really read.
    source->SetSubsetIndex(1, 0);
    source->SetSortingOrder(-7);
    source->SetCastShadows(3);
    TypeTree tree;
    // The tree describes the stored layout. The safe read finds fields through it, while the plain
    // read relies on the stream having the same order as the reader.
    BuildTypeTree(*source, tree);
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe);
        MeshRenderer* read = MakeRenderer();
        if (safe)
            SafeRead(*read, tree, WriteStream(*source));
        else
            ReadStream(*read, WriteStream(*source));
        ASSERT_EQ(read->GetMaterialCount(), 2);
        EXPECT_EQ(read->GetMaterialID(1), 1234);
        EXPECT_EQ(read->GetSubsetIndex(1), 0);
        EXPECT_EQ(read->GetSortingOrder(), -7);
        EXPECT_EQ(read->GetCastShadows(), 3);
        // The source never sets this, so 1 is the value a new renderer starts with and has to
        // survive storing.
        EXPECT_EQ(read->GetLightProbeUsage(), 1);
    }
}

// The stored renderer settings after the component's, as declared: type
// names, sizes and meta flags (the lightmap fields internal and not
// animated, their vectors in flow style; the padding marks after the
// enabled flag, the shadow flags, the probe flag, the anchor and the order).
TEST_F(RendererBaseTest, TheStoredSettingsAreDeclaredWithTheirTypesAndFlags)
{
    MeshRenderer* renderer = MakeRenderer();
    TypeTree tree;
    BuildTypeTree(*renderer, tree);
    struct Expected
    {
        const char* name;
        const char* type;
        int32_t byteSize;
        uint32_t metaFlags;
    };
    const Expected rows[] = {
        {"m_Enabled", "bool", 1, 0x4001},
        {"m_CastShadows", "UInt8", 1, 0},
        {"m_ReceiveShadows", "bool", 1, 0x4000},
        {"m_LightmapIndex", "UInt16", 2, 0x800001},
        {"m_LightmapIndexDynamic", "UInt16", 2, 0x800001},
        {"m_LightmapTilingOffset", "Vector4f", 16, 0xA00001},
        {"m_LightmapTilingOffsetDynamic", "Vector4f", 16, 0xA00001},
        {"m_Materials", "vector", -1, 0},
        {"m_SubsetIndices", "vector", -1, 1},
        {"m_StaticBatchRoot", "PPtr<Transform>", 12, 1},
        {"m_UseLightProbes", "bool", 1, 0x4000},
        {"m_ReflectionProbeUsage", "int", 4, 0},
        {"m_ProbeAnchor", "PPtr<Transform>", 12, 0x4000},
        {"m_SortingLayerID", "int", 4, 1},
        {"m_SortingOrder", "SInt16", 2, 0x4001},
    };
    // Starts at the first renderer field and moves on by one sibling per row, so the rows must be
    // in declared order without a gap; an inserted or moved field makes the rows after it fail. A
    // byte size of -1 marks the arrays, whose length varies.
    TypeTreeIterator field = TypeTree::FindNodeByPath(tree.Root(), "m_Enabled");
    for (const Expected& row : rows)
    {
        // Stops the test when the fields run out before the rows do, as the checks below need a
        // node to read.
        ASSERT_TRUE(field) << row.name;
        EXPECT_STREQ(field.Name(), row.name);
        EXPECT_STREQ(field.Type(), row.type) << row.name;
        EXPECT_EQ(field.GetNode().byteSize, row.byteSize) << row.name;
        EXPECT_EQ(field.GetNode().metaFlags, row.metaFlags) << std::hex << row.name;
        field = field.Next();
    }
    const TypeTreeIterator material = TypeTree::FindNodeByPath(tree.Root(), "m_Materials.Array.data");
    ASSERT_TRUE(material);
    EXPECT_STREQ(material.Type(), "PPtr<Material>");
    EXPECT_EQ(TypeTree::FindNodeByPath(material, "m_FileID").GetNode().metaFlags, 1u);
    EXPECT_EQ(TypeTree::FindNodeByPath(material, "m_PathID").GetNode().metaFlags, 1u);

    // A stored probe flag of false reads as usage 0, true as 1; a stored
    // disabled flag reads back disabled.
    for (int usage : {0, 1})
    {
        MeshRenderer* source = MakeRenderer();
        source->SetLightProbeUsage(usage);
        source->SetEnabled(usage == 1);
        MeshRenderer* read = MakeRenderer();
        // The reader starts from the opposite value, so the expected one can only come from the
        // stream.
        read->SetLightProbeUsage(1 - usage);
        SafeRead(*read, tree, WriteStream(*source));
        EXPECT_EQ(read->GetLightProbeUsage(), usage);
        EXPECT_EQ(read->GetEnabled(), usage == 1);
    }
}

TEST_F(RendererBaseTest, PropertySheetIsCopiedWhileARenderNodeHoldsIt)
{
    MeshRenderer* renderer = MakeRenderer();
    ShaderPropertySheet* sheet = renderer->GetPropertySheetForWriting();
    // With the renderer as the sole holder, the sheet can be written in place and the same one is
    // returned.
    EXPECT_EQ(renderer->GetPropertySheetForWriting(), sheet);
    sheet->AddRef(); // a render node's reference
    // The added reference brings the count to 2, so writing in place would change what the render
    // node sees. The renderer gets a sheet of its own and gives up its hold on the old one,
    // leaving that at 1.
    ShaderPropertySheet* own = renderer->GetPropertySheetForWriting();
    EXPECT_NE(own, sheet);
    EXPECT_EQ(sheet->GetRefCount(), 1);
    // This gives back the last reference, so the old sheet must not be used from here on.
    sheet->Release(MemLabel::Renderer);
    renderer->ClearPropertyBlock();
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
}
} // namespace
