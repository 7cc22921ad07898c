// The base of asset-like objects that carry a name of their own, stored as
// a ConstantString and serialized as "m_Name".
#pragma once

#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/GameObject.h"

class NamedObject : public EditorExtension
{
public:
    static constexpr int kClassID = kClassNamedObject;
    explicit NamedObject(MemLabel label) : EditorExtension(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "NamedObject"; }

    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    const ConstantString& GetNameString() const { return m_Name; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ConstantString m_Name;
};
