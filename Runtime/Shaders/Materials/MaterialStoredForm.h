// The stored form of a material's saved properties: each property by its
// name, never by its identifier, the maps in byte order of the names. Only
// the material's own transfer uses these.
#pragma once

#include <cstring>
#include <map>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace MaterialStoredForm
{
// A property stored by its name; a map of these keeps the names in byte
// order, the order the writer stores them in.
struct StoredPropertyName
{
    EngineString name;
    // Whether a safe read found the name (the other readers always do).
    bool nameRead = true;
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            nameRead = transfer.DidReadLastField();
    }
    bool operator<(const StoredPropertyName& other) const { return strcmp(name.c_str(), other.name.c_str()) < 0; }
};

struct StoredTexEnv
{
    PPtr<ShaderTexture> m_Texture;
    Vector2f m_Scale = Vector2f(1, 1);
    Vector2f m_Offset = Vector2f(0, 0);
    StoredTexEnv() = default;
    explicit StoredTexEnv(const KovexTexEnv& env)
        : m_Texture(env.m_Texture), m_Scale(env.m_Scale), m_Offset(env.m_Offset)
    {
    }
    KovexTexEnv ToTexEnv() const
    {
        KovexTexEnv env;
        env.m_Texture = m_Texture;
        env.m_Scale = m_Scale;
        env.m_Offset = m_Offset;
        return env;
    }
    static const char* GetTypeString() { return "KovexTexEnv"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};

// The stored form of the three saved maps.
struct StoredPropertySheet
{
    std::map<StoredPropertyName, StoredTexEnv> m_TexEnvs;
    std::map<StoredPropertyName, float> m_Floats;
    std::map<StoredPropertyName, ColorRGBAf> m_Colors;
    static const char* GetTypeString() { return "KovexPropertySheet"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};

// A safe read through a stored tree fills every element of a saved map into
// one record, set up before the first element and never reset between
// elements: where the stored elements lack a field, each takes it from the
// element read before it, as the files of older writers were read. The name
// becomes an identifier only when it was read, so an element without one
// keeps the identifier before it (-1, "not set", for the first).
template <class Value>
struct CarriedPropertyRecord
{
    StoredPropertyName first;
    FastPropertyName property;
    Value second;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        first.nameRead = false;
        transfer.Transfer(first, "first");
        if (first.nameRead)
            property.Init(first.name.c_str());
        transfer.Transfer(second, "second");
    }
};

template <class Value>
struct CarriedPropertyElement
{
    CarriedPropertyRecord<Value>* record = nullptr;
    FastPropertyName property;
    Value value{};
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        record->Transfer(transfer);
        property = record->property;
        value = record->second;
    }
};

// One saved map as a safe read fills it: the elements in stored order.
template <class Value>
struct CarriedPropertyList
{
    explicit CarriedPropertyList(const Value& start) { record.second = start; }
    // The elements point at the record.
    CarriedPropertyList(const CarriedPropertyList&) = delete;
    CarriedPropertyList& operator=(const CarriedPropertyList&) = delete;
    CarriedPropertyRecord<Value> record;
    std::vector<CarriedPropertyElement<Value>> elements;
};

struct CarriedPropertySheet
{
    CarriedPropertyList<StoredTexEnv> m_TexEnvs{StoredTexEnv()};
    CarriedPropertyList<float> m_Floats{0.0f};
    CarriedPropertyList<ColorRGBAf> m_Colors{ColorRGBAf(0, 0, 0, 0)};
    // Which maps the stored data held: a map it lacks leaves the material's
    // map as it was.
    bool heldTexEnvs = false, heldFloats = false, heldColors = false;
    static const char* GetTypeString() { return "KovexPropertySheet"; }
    void Transfer(SafeReadTransfer& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        heldTexEnvs = transfer.DidReadLastField();
        transfer.Transfer(m_Floats, "m_Floats");
        heldFloats = transfer.DidReadLastField();
        transfer.Transfer(m_Colors, "m_Colors");
        heldColors = transfer.DidReadLastField();
    }
};

// The stored sheet a transfer kind reads or writes.
template <class TransferFunction>
using SheetFor =
    std::conditional_t<std::is_same_v<TransferFunction, SafeReadTransfer>, CarriedPropertySheet, StoredPropertySheet>;

inline StoredPropertyName StoredName(FastPropertyName name)
{
    StoredPropertyName stored;
    stored.name = name.GetName();
    return stored;
}

inline FastPropertyName PropertyFromStored(const StoredPropertyName& stored)
{
    FastPropertyName name;
    name.Init(stored.name.c_str());
    return name;
}

inline float SavedValue(float value)
{
    return value;
}
inline ColorRGBAf SavedValue(const ColorRGBAf& value)
{
    return value;
}
inline KovexTexEnv SavedValue(const StoredTexEnv& value)
{
    return value.ToTexEnv();
}

// Refills a saved map from a stored one; a property listed twice keeps its
// first value.
template <class Saved, class Value>
void FillSaved(Saved& saved, const std::map<StoredPropertyName, Value>& stored)
{
    saved.clear();
    for (const auto& entry : stored)
        saved.emplace(PropertyFromStored(entry.first), SavedValue(entry.second));
}

template <class Saved, class Value>
void FillSaved(Saved& saved, const CarriedPropertyList<Value>& stored)
{
    saved.clear();
    for (const auto& element : stored.elements)
        saved.emplace(element.property, SavedValue(element.value));
}
}

template <class Value>
struct SerializeTraits<MaterialStoredForm::CarriedPropertyList<Value>>
    : SerializeTraitsContainer<MaterialStoredForm::CarriedPropertyList<Value>>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("map"); }
};

template <class Value>
struct SerializeContainer<MaterialStoredForm::CarriedPropertyList<Value>>
{
    typedef MaterialStoredForm::CarriedPropertyElement<Value> Element;
    static constexpr bool kContiguous = true;
    static size_t Size(const MaterialStoredForm::CarriedPropertyList<Value>& list) { return list.elements.size(); }
    static Element* Data(MaterialStoredForm::CarriedPropertyList<Value>& list) { return list.elements.data(); }
    static bool Resize(MaterialStoredForm::CarriedPropertyList<Value>& list, size_t count, MemLabel)
    {
        Element element;
        element.record = &list.record;
        list.elements.assign(count, element);
        return true;
    }
};
