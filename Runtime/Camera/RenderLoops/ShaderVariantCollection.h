// A list of shader variants (a shader, a pass type and a keyword set) to
// compile before anything draws with them: warming up draws one degenerate
// triangle with each, so that the device builds its programs then instead
// of in the middle of a frame. The stored form lists each shader with its
// variants, a variant's keywords as their names joined by spaces.
#pragma once

#include <vector>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class Shader;
struct DynamicVBOChunkHandle;

class ShaderVariantCollection : public NamedObject
{
public:
    static constexpr int kClassID = 200;
    explicit ShaderVariantCollection(MemLabel label) : NamedObject(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "ShaderVariantCollection"; }
    static const char* GetTypeString() { return "ShaderVariantCollection"; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The pass type is the light mode of the pass to warm (0-11).
    void Add(Shader& shader, int passType, const ShaderKeywordSet& keywords);
    bool Contains(const Shader& shader, int passType, const ShaderKeywordSet& keywords) const;
    // Once per collection, inside a device frame.
    void WarmUp();
    bool IsWarmedUp() const { return m_WarmedUp; }

private:
    struct Variant
    {
        int passType = 0;
        ShaderKeywordSet keywords;
        static const char* GetTypeString() { return "VariantInfo"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct ShaderVariants
    {
        PPtr<Shader> shader;
        std::vector<Variant> variants;
        static const char* GetTypeString() { return "ShaderInfo"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    void WarmUpShader(Shader& shader, const std::vector<Variant>& variants, const DynamicVBOChunkHandle& chunk);

    std::vector<ShaderVariants> m_Shaders; // in the order they were added
    bool m_WarmedUp = false;
};
