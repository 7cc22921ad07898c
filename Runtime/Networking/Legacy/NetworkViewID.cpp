// The view ID's compact wire forms and its text.
#include "Runtime/Networking/Legacy/NetworkViewID.h"

#include <cstdio>

#include "platform/netkit/BitStream.h"

std::string NetworkViewID::ToString() const
{
    char text[128];
    if (IsSceneID())
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", m_ID, m_LevelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", m_ID);
    return text;
}

// The narrowest form that fits is tried first, and each limit is the largest value its bit field
// holds: 10 bits reach 1023, 4 bits reach 15. Scene ID 1000 with prefix 3 takes 2 + 4 + 10 = 16
// bits, while scene ID 2000 needs the 3 + 15 + 14 = 32 bit form. Limits, widths and leading bits
// must change together with Read.
bool NetworkViewID::Write(netkit::BitStream& stream) const
{
    if (IsSceneID())
    {
        if (m_ID <= 1023 && m_LevelPrefix <= 15)
        {
            stream.WriteBitsValue(0, 2); // 0, 0
            stream.WriteBitsValue(m_LevelPrefix, 4);
            stream.WriteBitsValue(m_ID, 10);
            return true;
        }
        if (m_ID <= 16383 && m_LevelPrefix <= 32767)
        {
            stream.WriteBitsValue(4, 3); // 1, 0, 0
            stream.WriteBitsValue(m_LevelPrefix, 15);
            stream.WriteBitsValue(m_ID, 14);
            return true;
        }
        return false;
    }
    // An allocated ID travels without its level prefix, so Read leaves the prefix at 0 for it.
    if (m_ID <= 16383)
    {
        stream.WriteBitsValue(1, 2); // 0, 1
        stream.WriteBitsValue(m_ID, 14);
        return true;
    }
    if (m_ID < (1u << 29))
    {
        stream.WriteBitsValue(5, 3); // 1, 0, 1
        stream.WriteBitsValue(m_ID, 29);
        return true;
    }
    return false;
}

bool NetworkViewID::Read(netkit::BitStream& stream)
{
    *this = NetworkViewID();
    // The shortest form is 16 bits, so past this check the single-bit reads of a narrow form
    // cannot run out.
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool a = false, b = false, c = false;
    stream.ReadBit(a);
    bool wide = false;
    if (a)
    {
        if (!stream.ReadBit(b))
            return false;
        if (b)
        {
            // The 64-bit form is never written; it is taken without reading on.
            return stream.GetNumberOfUnreadBits() >= 62;
        }
        // Two of the wide form's 32 bits are already consumed, which leaves 30.
        if (stream.GetNumberOfUnreadBits() < 30)
            return false;
        wide = true;
    }
    // The last leading bit tells the type in both widths: 1 for allocated, 0 for scene.
    stream.ReadBit(c);
    uint64_t prefix = 0, id = 0;
    if (c)
    {
        if (!stream.ReadBitsValue(id, wide ? 29 : 14))
            return false;
        m_ID = uint32_t(id);
        m_Type = kAllocatedID;
        return true;
    }
    if (!stream.ReadBitsValue(prefix, wide ? 15 : 4) || !stream.ReadBitsValue(id, wide ? 14 : 10))
    {
        m_LevelPrefix = 0;
        return false;
    }
    m_LevelPrefix = uint32_t(prefix);
    m_ID = uint32_t(id);
    m_Type = kSceneID;
    return true;
}
