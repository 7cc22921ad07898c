// A 2D image asset (class 213): a rectangle of a 2D texture with a pivot, a
// nine-slice border, a pixels-per-unit scale and ready-made geometry. The
// geometry sits in a reference-counted block so that render jobs can keep
// reading it while the main thread changes the sprite (copy on write).
// Texture coordinates are not stored: they are made from the texture when
// the sprite is awakened.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class Texture2D;

struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;

    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class SharedSpriteRenderData : public ThreadSharedObject
{
public:
    SharedSpriteRenderData() : vertices(MemLabel::Sprites), indices(MemLabel::Sprites) {}

    dynamic_array<SpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
};

class SpriteRenderData
{
public:
    SpriteRenderData() = default;
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    Vector4f uvTransform{1, 0, 1, 0};
    bool textureCoordinatesDirty = true;

    // The geometry, made empty when there is none.
    SharedSpriteRenderData& GetSharedData();
    // Makes the geometry this sprite's own before it changes.
    void UnshareData();
    void GenerateUVs(bool forced, const Vector2f& pivot, const Rectf& rect);

    // Tightly packed sprites have no valid texture rectangle.
    bool IsRectanglePacked() const { return !((settingsRaw & 1) != 0 && (settingsRaw & 2) == 0); }
    int GetPackingRotation() const { return int((settingsRaw >> 2) & 15); }

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    SharedSpriteRenderData* shared = nullptr;
};

class Sprite : public NamedObject
{
public:
    static constexpr int kClassID = 213;
    explicit Sprite(MemLabel label);
    ~Sprite() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Sprite"; }
    static const char* GetTypeString() { return "Sprite"; }
    void AwakeAfterLoad(int mode) override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }

    AABB GetBounds(const Vector2f& offset = Vector2f(0, 0)) const;
    Vector4f GetPadding() const;
    Vector4f GetOuterUVs() const;
    Vector4f GetInnerUVs() const;
    Vector2f GetMinSize() const { return Vector2f(m_Border.x + m_Border.z, m_Border.y + m_Border.w); }

    const Rectf& GetRect() const { return m_Rect; }
    void SetRect(const Rectf& rect) { m_Rect = rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    void SetBorder(const Vector4f& border) { m_Border = border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    void SetPixelsToUnits(float value) { m_PixelsToUnits = value; }

    // Every loaded sprite makes its texture coordinates again at its next
    // awake (after all textures were reloaded).
    static void MarkAllRenderDataDirty();

private:
    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border{0, 0, 0, 0};
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
};

void RegisterSpriteClass();

class StreamWriteTransfer;
class StreamReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;
class StreamReadSwappedTransfer;
class SafeReadTransfer;
extern template void Sprite::Transfer<StreamWriteTransfer>(StreamWriteTransfer&);
extern template void Sprite::Transfer<StreamReadTransfer>(StreamReadTransfer&);
extern template void Sprite::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
extern template void Sprite::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
extern template void Sprite::Transfer<StreamReadSwappedTransfer>(StreamReadSwappedTransfer&);
extern template void Sprite::Transfer<SafeReadTransfer>(SafeReadTransfer&);
