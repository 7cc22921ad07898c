// The serialized layouts of the GUI style records: a RectOffset is four
// int32 with no alignment of its own; a GUIStyle is its name (aligned
// twice, the second pads nothing), eight states, four offsets, the font
// reference and the settings, aligned after each run of one-byte values.
// One Transfer serves every transfer kind.
#pragma once

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFlags.h"

// An instance ID the transfers see as an object reference of one type.
template <class Tag>
struct GUIStyleReference
{
    int32_t instanceID = 0;
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    static const char* GetTypeString() { return Tag::kTypeString; }
};
struct GUIStyleTextureTag
{
    static constexpr const char* kTypeString = "PPtr<Texture2D>";
};
struct GUIStyleFontTag
{
    static constexpr const char* kTypeString = "PPtr<Font>";
};

template <class Tag>
struct SerializeTraits<GUIStyleReference<Tag>> : SerializeTraitsPPtr<GUIStyleReference<Tag>>
{
};

// A record of a style (a state, its background and colour, an offset, the
// font, the content offset): a safe read takes it whatever type its stored
// node names and reads its members by name.
template <class T, class TransferFunction>
void TransferGUIStyleRecord(T& data, const char* name, TransferFunction& transfer,
                            uint32_t metaFlags = kNoTransferMetaFlags)
{
    if constexpr (requires { transfer.TransferAnyType(data, name, ""); })
        transfer.TransferAnyType(data, name, SerializeTraits<T>::GetTypeString());
    else
        transfer.Transfer(data, name, metaFlags);
}

// Transfers the instance ID in id as a reference of the tag's type; reads
// and remaps store their result back.
template <class Tag, class TransferFunction>
void TransferGUIStyleReference(int32_t& id, const char* name, TransferFunction& transfer)
{
    GUIStyleReference<Tag> reference{id};
    TransferGUIStyleRecord(reference, name, transfer);
    id = reference.instanceID;
}

template <>
struct SerializeTraits<RectOffset> : SerializeTraitsValue<16>
{
    static const char* GetTypeString() { return "RectOffset"; }
    template <class TransferFunction>
    static void Transfer(RectOffset& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.left, "m_Left");
        transfer.Transfer(data.right, "m_Right");
        transfer.Transfer(data.top, "m_Top");
        transfer.Transfer(data.bottom, "m_Bottom");
    }
};

template <>
struct SerializeTraits<GUIStyleState> : SerializeTraitsValue<28>
{
    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class TransferFunction>
    static void Transfer(GUIStyleState& data, TransferFunction& transfer)
    {
        TransferGUIStyleReference<GUIStyleTextureTag>(data.background, "m_Background", transfer);
        TransferGUIStyleRecord(data.textColor, "m_TextColor", transfer);
    }
};

template <>
struct SerializeTraits<GUIStyle> : SerializeTraitsValue<348>
{
    static const char* GetTypeString() { return "GUIStyle"; }
    template <class TransferFunction>
    static void Transfer(GUIStyle& data, TransferFunction& transfer)
    {
        static const char* const kStateNames[GUIStyle::kStateCount] = {
            "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        transfer.Transfer(data.name, "m_Name");
        transfer.Align();
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            TransferGUIStyleRecord(data.states[i], kStateNames[i], transfer);
        TransferGUIStyleRecord(data.border, "m_Border", transfer);
        TransferGUIStyleRecord(data.margin, "m_Margin", transfer);
        TransferGUIStyleRecord(data.padding, "m_Padding", transfer);
        TransferGUIStyleRecord(data.overflow, "m_Overflow", transfer);
        TransferGUIStyleReference<GUIStyleFontTag>(data.font, "m_Font", transfer);
        transfer.Transfer(data.fontSize, "m_FontSize");
        transfer.Transfer(data.fontStyle, "m_FontStyle");
        transfer.Transfer(data.alignment, "m_Alignment");
        transfer.Transfer(data.wordWrap, "m_WordWrap");
        transfer.Transfer(data.richText, "m_RichText");
        transfer.Align();
        transfer.Transfer(data.textClipping, "m_TextClipping");
        transfer.Transfer(data.imagePosition, "m_ImagePosition");
        TransferGUIStyleRecord(data.contentOffset, "m_ContentOffset", transfer, kMetaFlowStyle);
        transfer.Transfer(data.fixedWidth, "m_FixedWidth");
        transfer.Transfer(data.fixedHeight, "m_FixedHeight");
        transfer.Transfer(data.stretchWidth, "m_StretchWidth");
        transfer.Transfer(data.stretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};
