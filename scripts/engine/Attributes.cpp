// The attribute classes and the attribute queries the engine makes by name
// (AttributeHelperEngine, GUITargetAttribute.GetGUITargetAttrValue). The
// queries walk a script class and its bases up to, not including,
// MonoBehaviour, reading each class's own attribute records through the
// runtime's reflection.
#include <vector>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/EngineClasses.h"

namespace KovexEngine
{
namespace
{
// The class handles that the queries below search for. RegisterAttributes fills them, so it has to
// run before the queries.
AttributeClasses g_Attributes;

// The walk's stop type: never examined.
ZarvikClass* StopType()
{
    return MonoBehaviour::zarvik_class;
}

ZarvikClass* ClassOfType(ZarvikObject* type)
{
    // Null passes through as a null class, so the walks below end at once: the two array and type
    // queries then return null and the editor check returns false.
    return type != nullptr ? zarvik_class_from_system_type(type) : nullptr;
}

ZarvikArray* OwnAttributes(ZarvikClass* klass, ZarvikClass* attribute)
{
    // Must report only what is on the class itself, because the callers climb to the bases on
    // their own; inherited records would be counted again at each level.
    return zarvik_class_get_custom_attributes(klass, attribute);
}

} // namespace

void RequireComponent_ctor(RequireComponent* self, ZarvikObject* type, const ZarvikMethod*)
{
    // Sets one slot only; the other two keep what the object was created with.
    self->m_Type0 = type;
}
void RequireComponent_ctor2(RequireComponent* self, ZarvikObject* type0, ZarvikObject* type1, const ZarvikMethod*)
{
    self->m_Type0 = type0;
    self->m_Type1 = type1;
}
void RequireComponent_ctor3(RequireComponent* self, ZarvikObject* type0, ZarvikObject* type1, ZarvikObject* type2,
                            const ZarvikMethod*)
{
    self->m_Type0 = type0;
    self->m_Type1 = type1;
    self->m_Type2 = type2;
}
void GUITargetAttribute_ctor(GUITargetAttribute* self, int32_t displayMask, const ZarvikMethod*)
{
    // The value that GetGUITargetAttrValue hands back for a method carrying this attribute.
    self->m_DisplayMask = displayMask;
}
void FormerlySerializedAsAttribute_ctor(FormerlySerializedAsAttribute* self, ZarvikString* oldName, const ZarvikMethod*)
{
    self->m_oldName = oldName;
}
void ComponentMenu_ctor(ComponentMenu* self, ZarvikString* menuPath, const ZarvikMethod*)
{
    self->m_MenuPath = menuPath;
    // The short form equals the long one with order 0.
    self->m_Order = 0;
}
void ComponentMenu_ctor2(ComponentMenu* self, ZarvikString* menuPath, int32_t order, const ZarvikMethod*)
{
    self->m_MenuPath = menuPath;
    self->m_Order = order;
}
void TooltipAttribute_ctor(TooltipAttribute* self, ZarvikString* tooltip, const ZarvikMethod*)
{
    self->tooltip = tooltip;
}
void RangeAttribute_ctor(RangeAttribute* self, float min, float max, const ZarvikMethod*)
{
    self->min = min;
    self->max = max;
}
ZarvikString* FormerlySerializedAsAttribute_get_oldName(FormerlySerializedAsAttribute* self, const ZarvikMethod*)
{
    return self->m_oldName;
}

void ObsoleteAttribute_ctor(ObsoleteAttribute* self, ZarvikString* message, const ZarvikMethod*)
{
    self->_message = message;
}
ZarvikString* ObsoleteAttribute_get_Message(ObsoleteAttribute* self, const ZarvikMethod*)
{
    return self->_message;
}

const AttributeClasses& GetAttributeClasses()
{
    // Returns the shared record itself, not a copy, so a reference taken before registration sees
    // the handles once they are filled.
    return g_Attributes;
}

// Like the other Init helpers, this keeps the arguments and returns a callback that constructs the
// attribute object it is given. The type objects are made only when the callback runs. The object
// must already be of the matching attribute class, as the cast is not checked.
std::function<void(ZarvikObject*)> RequireComponentInit(ZarvikClass* type0, ZarvikClass* type1, ZarvikClass* type2)
{
    return [type0, type1, type2](ZarvikObject* attribute)
    {
        // The three-slot constructor is used for any number of types, so unused slots are written
        // as null. With only type0 given, the slots become its type, null and null, and the
        // required-component query can skip the empty ones.
        RequireComponent_ctor3(static_cast<RequireComponent*>(attribute), type0 ? TypeOf(type0) : nullptr,
                               type1 ? TypeOf(type1) : nullptr, type2 ? TypeOf(type2) : nullptr, nullptr);
    };
}

std::function<void(ZarvikObject*)> GUITargetInit(int32_t displayMask)
{
    // The mask is captured by value, so the callback can run at any later time.
    return [displayMask](ZarvikObject* attribute)
    { GUITargetAttribute_ctor(static_cast<GUITargetAttribute*>(attribute), displayMask, nullptr); };
}

std::function<void(ZarvikObject*)> FormerlySerializedAsInit(const char* oldName)
{
    // Only the pointer is captured, so the text has to outlive the callback, as a string literal
    // does. Each run makes a new runtime string from it.
    return [oldName](ZarvikObject* attribute)
    {
        FormerlySerializedAsAttribute_ctor(static_cast<FormerlySerializedAsAttribute*>(attribute),
                                           zarvik_string_new(oldName), nullptr);
    };
}

std::function<void(ZarvikObject*)> ObsoleteInit(const char* message)
{
    // The message is kept as a pointer too and must stay valid until the callback has run.
    return [message](ZarvikObject* attribute)
    { ObsoleteAttribute_ctor(static_cast<ObsoleteAttribute*>(attribute), zarvik_string_new(message), nullptr); };
}

std::function<void(ZarvikObject*)> ComponentMenuInit(const char* menuPath, int32_t order)
{
    // Goes through the constructor with an order; the path is held by pointer, the order by value.
    return [menuPath, order](ZarvikObject* attribute)
    { ComponentMenu_ctor2(static_cast<ComponentMenu*>(attribute), zarvik_string_new(menuPath), order, nullptr); };
}

std::function<void(ZarvikObject*)> TooltipInit(const char* tooltip)
{
    // The tooltip text is also captured by pointer, not copied.
    return [tooltip](ZarvikObject* attribute)
    { TooltipAttribute_ctor(static_cast<TooltipAttribute*>(attribute), zarvik_string_new(tooltip), nullptr); };
}

std::function<void(ZarvikObject*)> RangeInit(float min, float max)
{
    // Both limits are stored as given; they are not compared or swapped.
    return [min, max](ZarvikObject* attribute)
    { RangeAttribute_ctor(static_cast<RangeAttribute*>(attribute), min, max, nullptr); };
}

ZarvikObject* AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion(ZarvikObject*, ZarvikObject* type,
                                                                              const ZarvikMethod*)
{
    // The most basic class carrying the attribute wins: walk up, then test
    // from the top down.
    std::vector<ZarvikClass*> walk;
    // Gathers the classes from the most derived upwards. A type that does not descend from
    // MonoBehaviour is followed to its root, where the parent is null.
    for (ZarvikClass* klass = ClassOfType(type); klass != nullptr && klass != StopType();
         klass = zarvik_class_get_parent(klass))
        walk.push_back(klass);
    // If C extends B, B extends A and A extends MonoBehaviour, the list is C, B, A and is read as
    // A, B, C. When both A and C carry the attribute, A is returned.
    for (auto it = walk.rbegin(); it != walk.rend(); ++it)
        if (zarvik_array_length32(OwnAttributes(*it, g_Attributes.disallowMultipleComponent)) > 0)
            return TypeOf(*it);
    return nullptr;
}

// Collects the types named by RequireComponent on the class and its bases, the most derived class
// first. Null means that no class carries the attribute; an empty array means that attributes were
// found in the general path but had only null slots.
ZarvikArray* AttributeHelperEngine_GetRequiredComponents(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*)
{
    ZarvikClass* typeClass = zarvik::corlib().type;
    std::vector<ZarvikObject*> list;
    bool found = false;
    for (ZarvikClass* klass = ClassOfType(type); klass != nullptr && klass != StopType();
         klass = zarvik_class_get_parent(klass))
    {
        // The checked cast confirms that the array holds RequireComponent elements, since they are
        // read below without a further check.
        ZarvikArray* attributes = reinterpret_cast<ZarvikArray*>(
            ZarvikCastClassOrThrow(reinterpret_cast<ZarvikObject*>(OwnAttributes(klass, g_Attributes.requireComponent)),
                                   zarvik_array_class_get(g_Attributes.requireComponent, 1)));
        // Kept for the shortcut below, which applies only to the last class of a walk that ends at
        // MonoBehaviour.
        ZarvikClass* base = zarvik_class_get_parent(klass);
        const int32_t count = zarvik_array_length32(attributes);
        for (int32_t i = 0; i < count; ++i)
        {
            auto* attribute = zarvik::ArrayAt<RequireComponent*>(attributes, i);
            // A class right below the stop type with one attribute: its three
            // slots as they are, nulls included.
            if (!found && count == 1 && base == StopType())
            {
                // Reached only if no class lower down had the attribute. For one attribute naming
                // a single type the result is that type and two nulls, length 3. If a derived
                // class had one as well, the general path would drop the nulls.
                ZarvikArray* result = zarvik_array_new(typeClass, 3);
                zarvik::ArrayStore(result, 0, attribute->m_Type0);
                zarvik::ArrayStore(result, 1, attribute->m_Type1);
                zarvik::ArrayStore(result, 2, attribute->m_Type2);
                return result;
            }
            found = true;
            // Slot order is kept and repeats stay: a type required by both a class and its base is
            // listed twice.
            for (ZarvikObject* required : {attribute->m_Type0, attribute->m_Type1, attribute->m_Type2})
                if (required != nullptr)
                    list.push_back(required);
        }
    }
    if (!found)
        return nullptr;
    // Sized to the types collected, so unlike the shortcut's array it has no null entries.
    ZarvikArray* result = zarvik_array_new(typeClass, list.size());
    for (size_t i = 0; i < list.size(); ++i)
        zarvik::ArrayStore(result, static_cast<int64_t>(i), list[i]);
    return result;
}

bool AttributeHelperEngine_CheckIsEditorScript(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*)
{
    // Which class carries the attribute does not matter here, so the walk can stop at the first
    // one found, starting from the type itself.
    for (ZarvikClass* klass = ClassOfType(type); klass != nullptr && klass != StopType();
         klass = zarvik_class_get_parent(klass))
        if (zarvik_array_length32(OwnAttributes(klass, g_Attributes.executeInEditMode)) > 0)
            return true;
    return false;
}

// Returns the display mask of the method's GUI target attribute. The result is -1 if the method is
// not found, is static, has no attributes or has only attributes of other classes.
int32_t GUITargetAttribute_GetGUITargetAttrValue(ZarvikObject*, ZarvikObject* type, ZarvikString* methodName,
                                                 const ZarvikMethod*)
{
    // Unlike the other queries, this one does not accept a null type.
    ZarvikClass* klass = ClassOfType(zarvik::NullCheck(type));
    const ZarvikMethod* method = zarvik_class_get_method_from_name(klass, zarvik::Utf8Of(methodName).c_str(), -1);
    // Binding flags 52: instance methods only.
    if (method == nullptr || !zarvik_method_is_instance(method))
        return -1;
    // No attribute class is named in the request, so the loop below has to pick out the GUI
    // target.
    ZarvikArray* attributes = zarvik_method_get_custom_attributes(method, nullptr, true);
    // A null array counts as no attributes.
    const int32_t count = attributes != nullptr ? zarvik_array_length32(attributes) : 0;
    if (count == 0)
        return -1;
    for (int32_t i = 0; i < count; ++i)
    {
        ZarvikObject* attribute = zarvik::ArrayAt<ZarvikObject*>(attributes, i);
        // The class must be exactly GUITargetAttribute; an attribute of a derived class is passed
        // over. The first match decides.
        if (attribute != nullptr && attribute->klass == g_Attributes.guiTarget)
            return static_cast<GUITargetAttribute*>(attribute)->m_DisplayMask;
    }
    return -1;
}

#include "scripts/engine/AssemblyIsEditorAssembly.bindings.inc"
#include "scripts/engine/AttributeHelperEngine.bindings.inc"
#include "scripts/engine/ComponentMenu.bindings.inc"
#include "scripts/engine/DisallowMultipleComponent.bindings.inc"
#include "scripts/engine/ExecuteInEditMode.bindings.inc"
#include "scripts/engine/FormerlySerializedAsAttribute.bindings.inc"
#include "scripts/engine/GUITargetAttribute.bindings.inc"
#include "scripts/engine/HideInInspector.bindings.inc"
#include "scripts/engine/ObsoleteAttribute.bindings.inc"
#include "scripts/engine/RPC.bindings.inc"
#include "scripts/engine/RangeAttribute.bindings.inc"
#include "scripts/engine/RequireComponent.bindings.inc"
#include "scripts/engine/SerializeField.bindings.inc"
#include "scripts/engine/SerializePrivateVariables.bindings.inc"
#include "scripts/engine/SharedBetweenAnimatorsAttribute.bindings.inc"
#include "scripts/engine/TooltipAttribute.bindings.inc"

void RegisterAttributes(ZarvikImage* image)
{
    // The handle is stored at once, and the methods are registered after the class they belong to.
    g_Attributes.requireComponent = DeclareRequireComponentClass(image);
    RegisterRequireComponentMethods();
    // This class and ExecuteInEditMode are only declared: the queries test for their presence and
    // read no fields.
    g_Attributes.disallowMultipleComponent = DeclareDisallowMultipleComponentClass(image);
    g_Attributes.executeInEditMode = DeclareExecuteInEditModeClass(image);
    g_Attributes.guiTarget = DeclareGUITargetAttributeClass(image);
    RegisterGUITargetAttributeMethods();
    g_Attributes.serializeField = DeclareSerializeFieldClass(image);
    g_Attributes.hideInInspector = DeclareHideInInspectorClass(image);
    g_Attributes.serializePrivateVariables = DeclareSerializePrivateVariablesClass(image);
    g_Attributes.formerlySerializedAs = DeclareFormerlySerializedAsAttributeClass(image);
    RegisterFormerlySerializedAsAttributeMethods();
    g_Attributes.rpc = DeclareRPCClass(image);
    g_Attributes.sharedBetweenAnimators = DeclareSharedBetweenAnimatorsAttributeClass(image);
    g_Attributes.componentMenu = DeclareComponentMenuClass(image);
    RegisterComponentMenuMethods();
    g_Attributes.tooltip = DeclareTooltipAttributeClass(image);
    RegisterTooltipAttributeMethods();
    g_Attributes.range = DeclareRangeAttributeClass(image);
    RegisterRangeAttributeMethods();
    // The core library's attribute, kept in its image for the scripts that
    // name it there.
    g_Attributes.obsolete = DeclareObsoleteAttributeClass(zarvik::corlib().image);
    RegisterObsoleteAttributeMethods();
    // The handles of these last two are not kept in the record, as no query here searches for
    // them.
    DeclareAssemblyIsEditorAssemblyClass(image);
    DeclareAttributeHelperEngineClass(image);
}
}
