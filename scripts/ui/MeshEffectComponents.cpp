/*
 * Connects managed mesh effect components to the native objects that do their work. A graphic's
 * mesh update collects its modifiers through FindMeshModifiers, which hands back either a built-in
 * effect's peer or a wrapper that invokes a script's own method. The BaseMeshEffect and Shadow
 * functions are the bodies of managed methods and forward to the same peers. A peer belongs to its
 * component through the raw pointer m_Peer, from the first MeshEffectOf call that can make one
 * until BaseMeshEffect_OnDestroy. An exception thrown by an invoked managed method is collected at
 * the call and raised again from here.
 */
#include "scripts/ui/MeshEffectComponents.h"

#include <memory>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Component.h"
#include "scripts/ui/CanvasBinding.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/ScriptMesh.h"
#include "scripts/ui/ScriptVertexList.h"
#include "scripts/ui/VertexHelperObject.h"

namespace KovexEngine::UI
{
namespace
{
MeshEffect* PeerOf(MeshEffectObject* component)
{
    return static_cast<MeshEffect*>(component->m_Peer);
}

std::unique_ptr<MeshEffect> MakeEffect(MeshEffectObject* component)
{
    // An outline object is also a shadow object (Outline binds it through Shadow's constructor),
    // so it is tested first; in the other order an outline would get a plain Shadow and draw one
    // copy instead of four.
    if (auto* outline = reinterpret_cast<OutlineObject*>(ZarvikIsInst(component, OutlineObject::zarvik_class)))
        return std::make_unique<Outline>(*outline);
    if (auto* shadow = reinterpret_cast<ShadowObject*>(ZarvikIsInst(component, ShadowObject::zarvik_class)))
        return std::make_unique<Shadow>(*shadow);
    if (ZarvikIsInst(component, PositionAsUV1Object::zarvik_class) != nullptr)
        return std::make_unique<PositionAsUV1>();
    // Any other effect class has no native logic; m_Peer then stays null and the next MeshEffectOf
    // call tries again.
    return nullptr;
}

// The Graphic beside the effect, looked up on first use.
Graphic* GraphicBeside(MeshEffectObject* component)
{
    if (!Alive(component))
        return nullptr;
    // The cached graphic is tested for life and not just for null, so one that was destroyed and
    // replaced on the same object is found again at the next call.
    if (!Alive(component->m_Graphic))
        component->m_Graphic = Component_GetComponentT<GraphicObject>(component);
    return GraphicOf(component->m_Graphic);
}

// Each source a shadow reads is in the list when it is read (the copies
// appended meanwhile count): else the list's index error.
void CheckShadowRange(const std::vector<UIVertex>& verts, int32_t start, int32_t end)
{
    // Testing start alone is enough, because each step reads one index and appends one vertex, so
    // the list grows as fast as the index. With 6 vertices and the range 4 to 10, index 6 is read
    // when the list already holds 8. A start of 6 raises, while an empty range reads nothing and
    // passes.
    if (end > start && (start < 0 || static_cast<size_t>(start) >= verts.size()))
        ZarvikRaiseException(zarvik_get_exception_index_out_of_range());
}

// IMeshModifier's slots: the obsolete mesh form, then the helper form.
constexpr int32_t kMeshFormSlot = 0;
// Both values index the interface's methods, so they must follow the order in which IMeshModifier
// declares them.
constexpr int32_t kHelperFormSlot = 1;

// The form the component's class calls: the interface's method, as the
// class overrides it.
const ZarvikMethod* ModifierForm(ZarvikObject* component, int32_t slot)
{
    const ZarvikMethod* declared = zarvik_interface_method(IMeshModifier::zarvik_class, slot, component);
    return zarvik_object_get_virtual_method(component, declared);
}

// A built-in effect whose class (maybe a script's, derived from it) keeps
// the effect's own helper form: its logic object does the work.
bool KeepsTheBuiltInHelperForm(ZarvikObject* component)
{
    // The class that owns the resolved method shows whether it was overridden: a script class
    // derived from Shadow that leaves ModifyMesh alone resolves to Shadow's own, while one that
    // overrides it is itself the owner and takes the script route.
    const ZarvikMethod* form = ModifierForm(component, kHelperFormSlot);
    const ZarvikClass* owner = form != nullptr ? zarvik_method_get_class(form) : nullptr;
    return owner == ShadowObject::zarvik_class || owner == OutlineObject::zarvik_class ||
           owner == PositionAsUV1Object::zarvik_class;
}

// A modifier's raise ends the graphic's rebuild, as the rebuild's own would.
void CallModifier(ZarvikObject* component, int32_t slot, void* argument)
{
    void* args[] = {argument};
    ZarvikException* thrown = nullptr;
    zarvik_runtime_invoke(ModifierForm(component, slot), component, args, &thrown);
    if (thrown != nullptr)
        ZarvikRaiseException(thrown);
}

Shadow* ShadowOf(ShadowObject* component)
{
    // A component that is no longer alive, or whose peer is not a Shadow, gives null, and the
    // callers then skip the effect.
    return dynamic_cast<Shadow*>(MeshEffectOf(zarvik::NullCheck(component)));
}
}

MeshEffect* MeshEffectOf(MeshEffectObject* component)
{
    if (component == nullptr || !Alive(component))
        return nullptr;
    // The peer is handed out only after the life test above; OnDisable and OnDestroy read it
    // through PeerOf, without that test.
    if (MeshEffect* peer = PeerOf(component))
        return peer;
    std::unique_ptr<MeshEffect> effect = MakeEffect(component);
    if (!effect)
        return nullptr;
    // This is only the starting state: the enable and disable messages change it, and it is read
    // again before each mesh modification that comes from a graphic's update or a managed call.
    effect->active = Behaviour_get_isActiveAndEnabled(component, nullptr);
    // The callback keeps a plain pointer to the component that owns this peer; the peer is deleted
    // in that component's OnDestroy, and GraphicBeside tests the component's life on each call.
    effect->graphicSetVerticesDirty = [component]
    {
        if (Graphic* graphic = GraphicBeside(component))
            graphic->SetVerticesDirty();
    };
    // Ownership leaves the unique_ptr here; from now on only BaseMeshEffect_OnDestroy deletes the
    // peer.
    component->m_Peer = effect.release();
    return PeerOf(component);
}

void FindMeshModifiers(GraphicObject* graphic, ScriptMeshModifiers& scripts, std::vector<MeshEffect*>& into)
{
    if (!Alive(graphic))
        return;
    ZarvikArray* found = GameObject_GetComponentsT<MonoBehaviour>(Component_get_gameObject(graphic, nullptr));
    const int32_t count = found != nullptr ? zarvik_array_length32(found) : 0;
    size_t scriptsUsed = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* component = zarvik::ArrayAt<MonoBehaviour*>(found, i);
        if (ZarvikIsInst(component, IMeshModifier::zarvik_class) == nullptr)
            continue;
        // The cast is made before the class is known, but the pointer is used only when
        // KeepsTheBuiltInHelperForm has shown the component to be a built-in effect.
        auto* effectObject = reinterpret_cast<MeshEffectObject*>(component);
        MeshEffect* effect = KeepsTheBuiltInHelperForm(component) ? MeshEffectOf(effectObject) : nullptr;
        if (effect != nullptr)
        {
            effect->active = Behaviour_get_isActiveAndEnabled(component, nullptr);
            into.push_back(effect);
            continue;
        }
        // Entries are reused by position. After an update with three script modifiers, one with
        // two refills the first two and leaves the third unused. Each wrapper has its own
        // allocation, so pointers already appended to the output stay valid when this vector
        // grows, but the next search may point them at other components.
        if (scriptsUsed == scripts.size())
            scripts.push_back(std::make_unique<ScriptMeshModifier>());
        ScriptMeshModifier& script = *scripts[scriptsUsed++];
        script.component = component;
        into.push_back(&script);
    }
}

void ScriptMeshModifier::ModifyMesh(VertexHelper& vh)
{
    // The script edits the native helper through the lent one, so this function has no write-back
    // step of its own.
    LentVertexHelper lent(vh);
    CallModifier(component, kHelperFormSlot, lent.object());
}

void ScriptMeshModifier::ModifyMesh(MeshStreams& mesh)
{
    // The worker mesh is shared between graphics, so it is filled right before the call and read
    // right after it. If the script raises, the read is not reached and the caller's streams keep
    // their contents.
    Mesh* shared = EngineCanvasRenderer::workerMesh();
    WriteScriptMesh(shared, mesh);
    CallModifier(component, kMeshFormSlot, shared);
    mesh = ReadScriptMesh(shared);
}

void BaseMeshEffect_OnEnable(MeshEffectObject* self, const ZarvikMethod*)
{
    // The flag is set before OnEnable asks for a rebuild, so a rebuild that follows sees the
    // effect as active.
    if (MeshEffect* effect = MeshEffectOf(self))
    {
        effect->active = true;
        effect->OnEnable();
    }
}

void BaseMeshEffect_OnDisable(MeshEffectObject* self, const ZarvikMethod*)
{
    // PeerOf is used so that no peer is created for a component that is being switched off.
    if (MeshEffect* effect = PeerOf(self))
    {
        effect->active = false;
        effect->OnDisable();
    }
}

void BaseMeshEffect_OnDestroy(MeshEffectObject* self, const ZarvikMethod*)
{
    // Deleting null does nothing, so a component that never got a peer needs no test; clearing the
    // field keeps a second call from deleting the same peer again.
    delete PeerOf(self);
    self->m_Peer = nullptr;
}

void BaseMeshEffect_OnDidApplyAnimationProperties(MeshEffectObject* self, const ZarvikMethod*)
{
    if (MeshEffect* effect = MeshEffectOf(self))
        effect->OnDidApplyAnimationProperties();
}

void Shadow_set_effectColor(ShadowObject* self, Color value, const ZarvikMethod*)
{
    // The peer's fields are references into the component, so this one call changes the stored
    // value and marks the graphic's vertices dirty.
    if (Shadow* shadow = ShadowOf(self))
        shadow->set_effectColor(value);
}

void Shadow_set_effectDistance(ShadowObject* self, Vector2 value, const ZarvikMethod*)
{
    if (Shadow* shadow = ShadowOf(self))
        shadow->set_effectDistance(value);
}

void Shadow_set_useGraphicAlpha(ShadowObject* self, bool value, const ZarvikMethod*)
{
    if (Shadow* shadow = ShadowOf(self))
        shadow->set_useGraphicAlpha(value);
}

// The helper form, each effect's own logic over the helper's native
// streams; the effect's active state is read now (a shadow or outline of
// an inactive component changes nothing).
void BaseMeshEffect_ModifyMesh(MeshEffectObject* self, VertexHelperObject* vh, const ZarvikMethod*)
{
    VertexHelper& helper = NativeVertexHelper(vh);
    if (MeshEffect* effect = MeshEffectOf(zarvik::NullCheck(self)))
    {
        effect->active = Behaviour_get_isActiveAndEnabled(self, nullptr);
        effect->ModifyMesh(helper);
    }
}

// Through a helper built from the mesh: the helper form, as the effect's
// class overrides it, then the mesh filled back; the helper is disposed
// also when either raises.
void BaseMeshEffect_ModifyMeshOfMesh(MeshEffectObject* self, Mesh* mesh, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    auto* vh = reinterpret_cast<VertexHelperObject*>(zarvik_object_new(VertexHelperObject::zarvik_class));
    VertexHelper_ctor_mesh(vh, mesh, nullptr);
    struct DisposeAtEnd
    {
        VertexHelperObject* helper;
        ~DisposeAtEnd() { VertexHelper_Dispose(helper, nullptr); }
    } disposal{vh};
    // Two one-argument overloads share this name, so the name and argument count alone do not pick
    // the helper form. The declaration is looked up once, and the virtual lookup below finds the
    // override for each component's class.
    static const ZarvikMethod* const helperForm =
        zarvik::nth_method(MeshEffectObject::zarvik_class, "ModifyMesh", 1, 1);
    void* args[] = {vh};
    ZarvikException* thrown = nullptr;
    zarvik_runtime_invoke(zarvik_object_get_virtual_method(self, helperForm), self, args, &thrown);
    // Raising before the fill leaves the mesh without the partly modified geometry.
    if (thrown != nullptr)
        ZarvikRaiseException(thrown);
    VertexHelper_FillMesh(vh, mesh, nullptr);
}

void Shadow_ApplyShadowInPlace(ShadowObject* self, UIVertexList* verts, Color32 color, int32_t start, int32_t end,
                               float x, float y, const ZarvikMethod*)
{
    Shadow* shadow = ShadowOf(self);
    PooledList<UIVertex> stream;
    // The work is done on a pooled copy, so a range error raised below leaves the script's list as
    // it was.
    CopyFromScriptList(zarvik::NullCheck(verts), *stream);
    CheckShadowRange(*stream, start, end);
    if (shadow != nullptr)
        shadow->ApplyShadowInPlace(*stream, color, start, end, x, y);
    CopyToScriptList(*stream, verts);
}

void Shadow_ApplyShadow(ShadowObject* self, UIVertexList* verts, Color32 color, int32_t start, int32_t end, float x,
                        float y, const ZarvikMethod*)
{
    Shadow* shadow = ShadowOf(self);
    PooledList<UIVertex> stream;
    CopyFromScriptList(zarvik::NullCheck(verts), *stream);
    CheckShadowRange(*stream, start, end);
    // Without a peer no shadow is added, and the list is written back with the vertices it came
    // with.
    if (shadow != nullptr)
        shadow->ApplyShadow(*stream, color, start, end, x, y);
    CopyToScriptList(*stream, verts);
}
}
