// TrackedReference, the base of managed objects that wrap a native pointer
// without an instance ID, and DefaultValueAttribute, which records the
// default of an optional parameter as text. Both compare by value: the
// pointer, or the recorded text.
#include <cstdint>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/EngineClasses.h"

namespace KovexEngine
{
namespace
{
// FNV-1a over the UTF-16 units: equal texts hash alike.
int32_t TextHash(ZarvikString* text)
{
    uint32_t hash = 2166136261u;
    const char16_t* units = zarvik_string_chars(text);
    for (int32_t i = 0; i < zarvik_string_length(text); ++i)
    {
        // Each unit is fed in as two bytes, low then high, so U+0041 adds 0x41 and then 0x00. The
        // unsigned arithmetic wraps, which is well defined.
        hash = (hash ^ (units[i] & 0xFFu)) * 16777619u;
        hash = (hash ^ (units[i] >> 8)) * 16777619u;
    }
    return static_cast<int32_t>(hash);
}

int32_t IdentityHash(const void* object)
{
    // On a 64-bit platform only the low 32 bits are kept, so two objects may share a hash; a hash
    // is allowed to collide.
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(object));
}

ZarvikString* AsText(ZarvikObject* value)
{
    return static_cast<ZarvikString*>(static_cast<void*>(ZarvikIsInstClass(value, zarvik::corlib().string)));
}
}

bool TrackedReference_op_Equality(ZarvikObject*, TrackedReference* x, TrackedReference* y, const ZarvikMethod*)
{
    if (x == nullptr && y == nullptr)
        return true;
    // From here at least one side is set. A null reference equals a wrapper whose pointer is null,
    // so a wrapper holding nothing compares equal to null, while one with a pointer does not.
    if (y == nullptr)
        return x->m_Pointer == nullptr;
    if (x == nullptr)
        return y->m_Pointer == nullptr;
    return x->m_Pointer == y->m_Pointer;
}

bool TrackedReference_Equals(TrackedReference* self, ZarvikObject* other, const ZarvikMethod*)
{
    auto* asTracked = static_cast<TrackedReference*>(ZarvikIsInstClass(other, TrackedReference::zarvik_class));
    // An object of another class has become null in the cast and is judged by the operator's null
    // rules.
    return TrackedReference_op_Equality(nullptr, asTracked, zarvik::NullCheck(self), nullptr);
}

int32_t TrackedReference_GetHashCode(TrackedReference* self, const ZarvikMethod*)
{
    // Hashes the same pointer that equality compares, so two wrappers of one native object hash
    // alike.
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(zarvik::NullCheck(self)->m_Pointer));
}

void DefaultValueAttribute_ctor(DefaultValueAttribute* self, ZarvikString* value, const ZarvikMethod*)
{
    // The text is kept as a plain object, which is why Equals and GetHashCode test for a string
    // before reading characters.
    self->DefaultValue = reinterpret_cast<ZarvikObject*>(value);
}

ZarvikObject* DefaultValueAttribute_get_Value(DefaultValueAttribute* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->DefaultValue;
}

bool DefaultValueAttribute_Equals(DefaultValueAttribute* self, ZarvikObject* other, const ZarvikMethod*)
{
    auto* attribute =
        static_cast<DefaultValueAttribute*>(ZarvikIsInstClass(other, DefaultValueAttribute::zarvik_class));
    if (attribute == nullptr)
        return false;
    ZarvikObject* mine = zarvik::NullCheck(self)->DefaultValue;
    if (mine == nullptr)
        return attribute->DefaultValue == nullptr;
    // The recorded values are texts, equal by their characters; any other
    // value is equal only to itself.
    ZarvikString* text = AsText(mine);
    ZarvikString* otherText = AsText(attribute->DefaultValue);
    if (text != nullptr)
        return zarvik::SameText(text, otherText);
    return mine == attribute->DefaultValue;
}

int32_t DefaultValueAttribute_GetHashCode(DefaultValueAttribute* self, const ZarvikMethod*)
{
    ZarvikObject* value = zarvik::NullCheck(self)->DefaultValue;
    if (value == nullptr)
        return IdentityHash(self);
    ZarvikString* text = AsText(value);
    // Texts hash by their characters because Equals compares them that way; another value hashes
    // by its address, as it equals only itself.
    return text != nullptr ? TextHash(text) : IdentityHash(value);
}

#include "scripts/engine/DefaultValueAttribute.bindings.inc"
#include "scripts/engine/TrackedReference.bindings.inc"

void RegisterTrackedReference(ZarvikImage* image)
{
    // Each class is declared before its methods are registered, one class after the other.
    DeclareTrackedReferenceClass(image);
    RegisterTrackedReferenceMethods();
    DeclareDefaultValueAttributeClass(image);
    RegisterDefaultValueAttributeMethods();
}
}
