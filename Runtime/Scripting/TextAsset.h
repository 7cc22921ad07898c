// An asset carrying a text or any byte blob from the player data; the base
// of MonoScript and Shader, which reuse its storage.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/NamedObject.h"

class TextAsset : public NamedObject
{
public:
    static constexpr int kClassID = kClassTextAsset;
    explicit TextAsset(MemLabel label) : NamedObject(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TextAsset"; }

    void AwakeAfterLoad(int) override {}
    // Replaces the contents; the flag is for derived classes.
    virtual bool SetScript(const EngineString& text, bool flag);
    virtual void SetScriptText(const EngineString& text) { SetScript(text, false); }
    // The class name a derived class supplies; empty for a plain text asset.
    virtual const EngineString& GetScriptClassName() const;
    void AssignScript(const EngineString& text) { m_Script = text; }

    const EngineString& GetScript() const { return m_Script; }
    const EngineString& GetPathName() const { return m_PathName; }
    void SetPathName(const EngineString& path) { m_PathName = path; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    EngineString m_Script;
    EngineString m_PathName;
};
