// The 3D text component (class 102): its text, laid out through the
// generator cache with its font, is copied scaled and placed into a mesh of
// its own, which its GameObject's mesh renderer draws.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Text/Font.h"

class Mesh;

class TextMesh : public Kovex::Component
{
public:
    static constexpr int kClassID = 102;
    explicit TextMesh(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TextMesh"; }
    static const char* GetTypeString() { return "TextMesh"; }
    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Lays the text out again into the own mesh; nothing when no font can
    // be found at all. Run after changing the fields below.
    void ApplyToMesh();
    // The own mesh, made on first use.
    Mesh* GetMesh();
    // The referenced font or, without one, the built-in font.
    Font* GetFont() const;
    // Hands the own mesh to the GameObject's mesh renderer, if it has one.
    void AssignMeshToRenderer();

    static void InitializeClass();

    // Fields, public as the engine's plain records are.
    EngineString m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0;
    float m_CharacterSize = 1;
    float m_LineSpacing = 1;
    // 0-8: upper, middle, lower row, each left, centre, right.
    int16_t m_Anchor = 0;
    // 0 left, 1 centre, 2 right.
    int16_t m_Alignment = 0;
    float m_TabSize = 4;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_RichText = true;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);

private:
    // Held by instance ID: whoever destroys the mesh, we never touch a
    // freed one.
    int32_t m_MeshID = 0;
};
