// Binds the curves of every state's clip to the objects of the component's
// hierarchy: one bound curve per distinct (path, class, attribute), and per
// state one curve slot per bound curve.
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "Runtime/Animation/CurveBinding.h"
#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// The zero bytes keep the three parts apart. Without them path "A1" with class 2 and path "A" with
// class 12 would both begin "A12" and could share one binding.
std::string BindingKey(const EngineString& path, int32_t classID, const char* attribute)
{
    std::string key(path.c_str(), path.size());
    key.push_back('\0');
    key += std::to_string(classID);
    key.push_back('\0');
    key += attribute;
    return key;
}

// Calls visit(key, curve) for each of the clip's curves in binding order,
// curves without keys included.
template <class Visit>
void ForEachClipCurve(AnimationClip& clip, Visit&& visit)
{
    // The visitor gets an untyped pointer to the curve inside the clip, not a copy. It stays valid
    // only while the clip keeps its curve lists unchanged.
    for (const QuaternionCurve& curve : clip.GetRotationCurves())
        visit(BindingKey(curve.path, kClassTransform, "m_LocalRotation"), curve.path, kClassTransform,
              "m_LocalRotation", &curve.curve, curve.curve.GetKeyCount());
    for (const Vector3Curve& curve : clip.GetEulerCurves())
        visit(BindingKey(curve.path, kClassTransform, "m_LocalEuler"), curve.path, kClassTransform, "m_LocalEuler",
              &curve.curve, curve.curve.GetKeyCount());
    for (const Vector3Curve& curve : clip.GetPositionCurves())
        visit(BindingKey(curve.path, kClassTransform, "m_LocalPosition"), curve.path, kClassTransform,
              "m_LocalPosition", &curve.curve, curve.curve.GetKeyCount());
    for (const Vector3Curve& curve : clip.GetScaleCurves())
        visit(BindingKey(curve.path, kClassTransform, "m_LocalScale"), curve.path, kClassTransform, "m_LocalScale",
              &curve.curve, curve.curve.GetKeyCount());
    // Float curves carry their own class and attribute, so they can reach any component and not
    // just the Transform.
    for (const FloatCurve& curve : clip.GetFloatCurves())
        visit(BindingKey(curve.path, curve.classID, curve.attribute.c_str()), curve.path, curve.classID,
              curve.attribute.c_str(), &curve.curve, curve.curve.GetKeyCount());
}

// A text shorter than the prefix compares as different, so no length check is needed.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// A float or bool field of the first component of the class, found by its
// property path in the class's serialized layout. Script fields have no
// fixed offsets there, so script curves stay unbound.
void ResolveFieldKey(Transform& target, int32_t classID, const std::string& attribute, LegacyBoundCurve& out)
{
    CurveBindingRegistry* registry = GetCurveBindingRegistry();
    if (registry == nullptr || classID == kClassGameObject || classID == kClassMonoBehaviour)
        return;
    GenericBinding binding;
    binding.classID = static_cast<uint16_t>(classID);
    // The registry looks properties up by hash, so the attribute's text is hashed without its
    // terminator.
    binding.attribute = CRC32End(CRC32Update(CRC32Begin(), attribute.data(), attribute.size()));
    CurveBindingTarget field;
    registry->BindComponentProperty(binding, &target, field);
    // Other kinds leave the output untouched, so the caller still sees it as unbound.
    if (field.target == nullptr || (field.kind != kBindFloat && field.kind != kBindBool))
        return;
    out.kind = field.kind == kBindFloat ? LegacyBoundCurve::kFloatField : LegacyBoundCurve::kBoolField;
    out.target = field.target;
    out.targetObject = field.targetObject;
}

// "[index].name", "name", "name.c": a material's float, a component of its
// colour or vector (x/r, y/g, z/b, w/a), or of a texture's scale (s) or
// offset (o), the attribute's last letter choosing x or y.
bool ResolveMaterialAttribute(const std::string& attribute, LegacyBoundCurve& out)
{
    // Traced for "[2]._Color.g": the index is 2, the property "_Color.g", the selector 'g', which
    // gives component 1 of "_Color". "_MainTex.offset.x" has no index, so it is material 0; 'o'
    // with a final 'x' gives component 2. The output is written only on success.
    std::string property = attribute;
    int index = 0;
    if (!attribute.empty() && attribute[0] == '[')
    {
        const size_t dot = attribute.find('.');
        if (dot == std::string::npos)
            return false;
        // The number is read from after the bracket and ends at the first character that is not a
        // digit.
        index = std::atoi(attribute.c_str() + 1);
        property = attribute.substr(dot + 1);
    }
    const size_t dot = property.find('.');
    FastPropertyName name;
    if (dot == std::string::npos)
    {
        name.Init(property.c_str());
        out.kind = LegacyBoundCurve::kMaterialFloat;
    }
    else
    {
        // A name that ends in its dot has no selector to read.
        if (dot + 1 >= property.size())
            return false;
        const char selector = property[dot + 1];
        const bool endsWithX = attribute.back() == 'x';
        int component = -1;
        uint32_t kind = LegacyBoundCurve::kMaterialVectorComponent;
        switch (selector)
        {
        case 'x':
            component = 0;
            break;
        case 'r':
            // Counts only as a single letter: "_Color.r" is component 0, while a longer word
            // starting with r is refused.
            component = dot + 2 == property.size() ? 0 : -1;
            break;
        case 'y':
        case 'g':
            component = 1;
            break;
        case 'z':
        case 'b':
            component = 2;
            break;
        case 'w':
        case 'a':
            component = 3;
            break;
        case 'o':
            // Scale and offset share one kind with four components: scale x and y are 0 and 1,
            // offset x and y are 2 and 3.
            component = endsWithX ? 2 : 3;
            kind = LegacyBoundCurve::kMaterialScaleOffsetComponent;
            break;
        case 's':
            component = endsWithX ? 0 : 1;
            kind = LegacyBoundCurve::kMaterialScaleOffsetComponent;
            break;
        default:
            break;
        }
        if (component < 0)
            return false;
        name.Init(property.substr(0, dot).c_str());
        out.kind = kind;
        out.component = component;
    }
    out.materialIndex = index;
    out.propertyID = name.index;
    return true;
}

// Collects the highest marked transforms, parents before children. The walk stops at a marked one,
// so none in the list lies below another: with "Hips" and "Hips/Spine" both marked, only "Hips" is
// added.
void CollectTopMost(Transform& transform, const std::unordered_set<Transform*>& marked, std::vector<Transform*>& out)
{
    if (marked.count(&transform) != 0)
    {
        out.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectTopMost(transform.GetChild(i), marked, out);
}
}

// With no bound curves there is nothing to drop, and the dirty flag keeps its value. Otherwise the
// active count goes to 0 too, since the per-binding masks no longer match.
void Animation::ClearBindings()
{
    if (m_BoundCurves.empty())
        return;
    m_BoundCurves.clear();
    m_ActiveCount = 0;
    m_DirtyFlags |= kBindingsDirty;
}

// Finds the object and kind for one key. On every failure the output ends up unbound with no
// target object, so callers need to test only the kind.
void Animation::ResolveKey(const std::string& path, int32_t classID, const std::string& attribute,
                           LegacyBoundCurve& out)
{
    out = LegacyBoundCurve();
    auto* root = static_cast<Transform*>(GetGameObject().GetTransform());
    // An empty path means the component's own GameObject.
    Transform* target = path.empty() ? root : root->FindByPath(path.c_str(), false);
    if (target == nullptr)
        return;
    if (classID == kClassGameObject)
    {
        if (attribute == "m_IsActive")
        {
            out.kind = LegacyBoundCurve::kGameObjectActive;
            out.targetObject = &target->GetGameObject();
        }
    }
    else if (classID == kClassMaterial)
    {
        // Material curves animate the first renderer's own materials and
        // never go to the fields of the stored layout.
        out.targetObject = target->GetGameObject().QueryComponentDerivedFrom(kClassRenderer);
        // The renderer may have been stored before the attribute was refused, so the whole entry
        // is reset.
        if (out.targetObject == nullptr || !ResolveMaterialAttribute(attribute, out))
            out = LegacyBoundCurve();
        if (out.kind == LegacyBoundCurve::kUnbound)
            return;
        out.instanceID = out.targetObject->GetInstanceID();
        return;
    }
    else if (classID == kClassTransform)
    {
        if (attribute == "m_LocalPosition")
            out.kind = LegacyBoundCurve::kPosition;
        else if (attribute == "m_LocalRotation")
            out.kind = LegacyBoundCurve::kRotation;
        else if (attribute == "m_LocalScale")
            out.kind = LegacyBoundCurve::kScale;
        // Set for every Transform attribute, even one not matched above; the field lookup below
        // may replace it, and if that fails too it is cleared.
        out.targetObject = target;
    }
    // Attributes without a kind of their own, such as a single field of a component, are tried
    // through the serialized layout.
    if (out.kind == LegacyBoundCurve::kUnbound)
        ResolveFieldKey(*target, classID, attribute, out);
    if (out.kind == LegacyBoundCurve::kUnbound)
    {
        out.targetObject = nullptr;
        return;
    }
    out.instanceID = out.targetObject->GetInstanceID();
}

// Works in two passes. The first gives each distinct key an index in m_BoundCurves; the second
// gives each state a slot array of that length, which can only be sized once all clips have been
// seen. If Walk animates Arm's position and Leg's rotation and Run only Leg's rotation, there are
// two bound curves; Walk fills both slots and Run has null in the first.
void Animation::RebuildBindings()
{
    std::unordered_map<std::string, size_t> keys;
    keys.reserve(1024);
    m_BoundCurves.clear();
    m_ActiveCount = 0;
    m_AnimatedTransforms.clear();
    m_ChannelMask = 0;
    auto* root = GetGameObjectPtr() != nullptr ? static_cast<Transform*>(GetGameObject().GetTransform()) : nullptr;
    if (root != nullptr)
    {
        std::unordered_set<Transform*> marked;
        for (AnimationState* state : m_States)
        {
            if (state->GetClip() == nullptr)
                continue;
            ForEachClipCurve(
                *state->GetClip(),
                [&](const std::string& key, const EngineString& path, int32_t classID, const char* attribute,
                    const void*, int)
                {
                    // The index stored is that of the entry about to be added. A key seen before,
                    // from this clip or another, keeps its first entry.
                    if (!keys.emplace(key, m_BoundCurves.size()).second)
                        return;
                    // The entry is added even if it then fails to resolve, because the indices in
                    // the key map have to match the positions in m_BoundCurves.
                    m_BoundCurves.emplace_back();
                    ResolveKey(std::string(path.c_str(), path.size()), classID, attribute, m_BoundCurves.back());
                    if (m_BoundCurves.back().kind != LegacyBoundCurve::kUnbound && classID == kClassTransform)
                    {
                        marked.insert(static_cast<Transform*>(m_BoundCurves.back().targetObject));
                        const std::string name(attribute);
                        // Matched by prefix, so a float curve on one component of a channel counts
                        // for the whole channel. The bits add up over all clips: position and
                        // rotation together give 3.
                        m_ChannelMask |= StartsWith(name, "m_LocalRotation")   ? 2u
                                         : StartsWith(name, "m_LocalPosition") ? 1u
                                         : StartsWith(name, "m_LocalScale")    ? 8u
                                                                               : 0u;
                    }
                });
        }
        CollectTopMost(*root, marked, m_AnimatedTransforms);
        // Queued clones are in m_States as well, so they receive slots that fit the new bindings
        // in place of the ones they shared.
        for (AnimationState* state : m_States)
        {
            auto slots = std::make_shared<AnimationCurveSlots>(m_BoundCurves.size(), nullptr);
            if (state->GetClip() != nullptr)
                ForEachClipCurve(*state->GetClip(),
                                 [&](const std::string& key, const EngineString&, int32_t, const char*,
                                     const void* curve, int keyCount)
                                 {
                                     // A curve without keys keeps its binding but leaves the slot
                                     // null. The key is always present, as the first pass went
                                     // through the same clips.
                                     if (keyCount > 0)
                                         (*slots)[keys[key]] = curve;
                                 });
            state->SetOwnCurveSlots(std::move(slots));
        }
    }
    // Cleared even without a GameObject; the binding list is then empty.
    m_DirtyFlags &= ~uint32_t(kBindingsDirty);
}
