/*
 * Lays a text component's string out through the shared generator cache, then copies the cached
 * mesh, scaled and moved, into a mesh the component owns and refers to by instance ID. ApplyToMesh
 * does that work, after loading and whenever a caller has changed the fields, and ends by giving
 * the mesh to the GameObject's renderer. A message callback repeats that last step when a
 * component is added, so a renderer that arrives after the layout still gets the mesh.
 */
#include "Runtime/Text/TextMesh.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Text/UTF16String.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Text/TextGeneratorCache.h"

namespace
{
void OnTextMeshDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<TextMesh*>(receiver)->AssignMeshToRenderer();
}
} // namespace

template <class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Kovex::Component::Transfer(transfer);
    TRANSFER(m_Text);
    TRANSFER(m_OffsetZ);
    TRANSFER(m_CharacterSize);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_Anchor);
    TRANSFER(m_Alignment);
    TRANSFER(m_TabSize);
    TRANSFER(m_FontSize);
    TRANSFER(m_FontStyle);
    TRANSFER(m_RichText);
    // The bool before this takes a single byte, so the stream is padded before the font reference.
    // Moving fields across this point changes the serialized layout.
    transfer.Align();
    TRANSFER(m_Font);
    TRANSFER(m_Color);
}

// m_MeshID is left alone, so a mesh already made is refilled by the next ApplyToMesh instead of
// being lost.
void TextMesh::Reset()
{
    Kovex::Component::Reset();
    m_Text = EngineString();
    m_Font.SetInstanceID(0);
    m_OffsetZ = 0;
    m_CharacterSize = 1;
    m_LineSpacing = 1;
    m_Anchor = 0;
    m_Alignment = 0;
    m_TabSize = 4;
    m_FontSize = 0;
    m_FontStyle = 0;
    m_RichText = true;
    m_Color = ColorRGBA32(255, 255, 255, 255);
}

void TextMesh::AwakeAfterLoad(int mode)
{
    Kovex::Component::AwakeAfterLoad(mode);
    ApplyToMesh();
}

void TextMesh::CleanupBeforeDestroy()
{
    // The lookup gives null when something else has already destroyed the mesh.
    if (Object* mesh = FindInstanceIDInMap(m_MeshID))
        DestroySingleObject(mesh);
    m_MeshID = 0;
    Kovex::Component::CleanupBeforeDestroy();
}

Mesh* TextMesh::GetMesh()
{
    if (Mesh* mesh = dynamic_cast<Mesh*>(FindInstanceIDInMap(m_MeshID)))
        return mesh;
    Mesh* mesh = CreateTextMesh();
    m_MeshID = mesh != nullptr ? mesh->GetInstanceID() : 0;
    return mesh;
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    return GetBuiltinFont();
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    Font* font = GetFont();
    if (mesh == nullptr || font == nullptr)
        return;
    // The request keeps a bare pointer to these characters, so this local has to outlive the
    // GetGenerator call.
    const UTF16String text(m_Text.c_str(), int32_t(m_Text.size()));
    TextGeneratorRequest request;
    request.text = text.characters;
    request.length = text.length;
    request.font = font;
    request.anchor = m_Anchor;
    request.alignment = m_Alignment;
    request.richText = m_RichText;
    request.colour = m_Color.GetUInt32();
    request.fontSize = m_FontSize;
    request.tabSize = m_TabSize;
    request.lineSpacing = m_LineSpacing;
    request.fontStyle = m_FontStyle;
    const CachedTextMesh* record = GetGenerator(request);
    if (record == nullptr || record->mesh == nullptr)
        return;

    // The rectangle runs leftward from the origin so that the anchor's column
    // lands the text on it; the alignment then moves the lines back.
    const Rectf& bounds = record->bounds;
    // For bounds 40 wide the rectangle's width is -40; centre alignment then adds 20 to x and
    // right alignment adds 40.
    Vector2f offset = GetTextOffsetInRect(*record, Rectf(0, 0, -bounds.width, 2 * bounds.height));
    if (m_Alignment == 1)
        offset.x += bounds.width / 2;
    else if (m_Alignment == 2)
        offset.x += bounds.width;
    // With a pixel scale of 0.1 and a character size of 2, k is 0.2 and 10 layout units become 2.
    // The offset is scaled by k as well, while m_OffsetZ is used as it stands.
    const float k = font->m_PixelScale * m_CharacterSize;
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(offset.x * k, offset.y * k, m_OffsetZ));
    // The layout's y axis points down.
    matrix.Scale(Vector3f(k, -k, k));
    // The record's mesh belongs to the cache and may serve other texts, so it is copied and never
    // changed here.
    mesh->CopyTransformed(*record->mesh, matrix);
    AABB placed;
    TransformAABB(record->mesh->GetLocalAABB(), matrix, placed);
    mesh->SetLocalAABB(placed);
    AssignMeshToRenderer();
}

void TextMesh::AssignMeshToRenderer()
{
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || m_MeshID == 0)
        return;
    auto* renderer = dynamic_cast<MeshRenderer*>(gameObject->QueryComponentExactClassID(MeshRenderer::kClassID));
    if (renderer != nullptr && renderer->GetSharedMeshID() != m_MeshID)
        renderer->SetSharedMesh(m_MeshID);
}

void TextMesh::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(kClassID, kOnDidAddComponent, &OnTextMeshDidAddComponent,
                                                kClassComponent);
}

IMPLEMENT_OBJECT_SERIALIZE(TextMesh)
INSTANTIATE_OBJECT_TRANSFER(TextMesh)
