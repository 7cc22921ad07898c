// The packer's value rules. A compound of floats (a vector, a quaternion) is
// one value: one announcing bit, unchanged while every component stays
// within the maximum difference.
#include "Runtime/Networking/Legacy/NetworkStatePacker.h"

#include <cmath>
#include <cstring>

#include "platform/netkit/BitStream.h"

namespace
{
constexpr size_t kMaxStringBytes = 4096;
}

NetworkStatePacker::NetworkStatePacker(netkit::BitStream& stream, std::vector<uint8_t>* newState,
                                       const uint8_t* previous, int previousSize, bool reading)
    : m_Stream(&stream), m_Previous(previous), m_PreviousSize(previous ? previousSize : 0), m_NewState(newState),
      m_Reading(reading)
{
}

NetworkStatePacker::NetworkStatePacker(netkit::BitStream& stream, bool reading) : m_Stream(&stream), m_Reading(reading)
{
}

void NetworkStatePacker::TakePreviousBytes(void* out, size_t size)
{
    // Past the record's end the value is 0; the offset still advances.
    std::memset(out, 0, size);
    if (m_ReadOffset >= 0 && size_t(m_ReadOffset) + size <= size_t(m_PreviousSize))
        std::memcpy(out, m_Previous + m_ReadOffset, size);
    m_ReadOffset += int(size);
}

template <class T>
T NetworkStatePacker::TakePrevious()
{
    T value;
    TakePreviousBytes(&value, sizeof(T));
    return value;
}

void NetworkStatePacker::AppendBytes(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_NewState->insert(m_NewState->end(), bytes, bytes + size);
    m_WriteOffset += int(size);
}

template <class T>
void NetworkStatePacker::Append(const T& value)
{
    AppendBytes(&value, sizeof(T));
}

template <class T>
void NetworkStatePacker::WriteValue(const T& value)
{
    m_Stream->Write(value);
}

template <class T>
bool NetworkStatePacker::ReadValue(T& value)
{
    return m_Stream->Read(value);
}

// A view ID travels in its compact form; one that cannot be read leaves the
// value as it was.
template <>
void NetworkStatePacker::WriteValue(const NetworkViewID& value)
{
    value.Write(*m_Stream);
}

template <>
bool NetworkStatePacker::ReadValue(NetworkViewID& value)
{
    NetworkViewID read;
    if (!read.Read(*m_Stream))
        return false;
    value = read;
    return true;
}

template <class T>
void NetworkStatePacker::SerializeNumber(T& value)
{
    if (!Delta())
    {
        if (m_Reading)
        {
            if (!ReadValue(value))
                m_OK = false;
        }
        else
        {
            WriteValue(value);
            m_Changed = true;
        }
        return;
    }
    T previous = TakePrevious<T>();
    if (m_Reading)
    {
        bool changed = false;
        if (!m_Stream->ReadBit(changed))
        {
            m_OK = false;
            value = previous;
        }
        else if (changed)
        {
            if (!ReadValue(value))
            {
                m_OK = false;
                value = previous;
            }
        }
        else
            value = previous;
        Append(value);
        return;
    }
    if (value == previous)
    {
        m_Stream->WriteBit(false);
        Append(previous);
    }
    else
    {
        m_Stream->WriteBit(true);
        WriteValue(value);
        Append(value);
        m_Changed = true;
    }
}

void NetworkStatePacker::Serialize(bool& value)
{
    // One bit in both modes; the record holds a byte.
    if (m_Reading)
    {
        uint8_t previous = Delta() ? TakePrevious<uint8_t>() : 0;
        bool bit = false;
        if (m_Stream->ReadBit(bit))
            value = bit;
        else
        {
            m_OK = false;
            if (Delta())
                value = previous != 0;
        }
        if (Delta())
            Append(uint8_t(value ? 1 : 0));
        return;
    }
    m_Stream->WriteBit(value);
    if (!Delta())
    {
        m_Changed = true;
        return;
    }
    uint8_t previous = TakePrevious<uint8_t>();
    uint8_t now = value ? 1 : 0;
    if (now != previous)
        m_Changed = true;
    Append(now);
}

void NetworkStatePacker::Serialize(uint8_t& value)
{
    SerializeNumber(value);
}

void NetworkStatePacker::Serialize(int16_t& value)
{
    SerializeNumber(value);
}

void NetworkStatePacker::Serialize(int32_t& value)
{
    SerializeNumber(value);
}

void NetworkStatePacker::SerializeFloats(float* values, int count, float maxDelta)
{
    if (!Delta())
    {
        for (int i = 0; i < count; ++i)
        {
            if (m_Reading)
            {
                float read = 0;
                if (ReadValue(read))
                    values[i] = read;
                else
                    m_OK = false;
            }
            else
                WriteValue(values[i]);
        }
        if (!m_Reading)
            m_Changed = true;
        return;
    }
    float previous[4];
    for (int i = 0; i < count; ++i)
        previous[i] = TakePrevious<float>();
    if (m_Reading)
    {
        bool changed = false;
        if (!m_Stream->ReadBit(changed))
        {
            m_OK = false;
            changed = false;
        }
        if (changed)
        {
            float read[4];
            bool ok = true;
            for (int i = 0; i < count && ok; ++i)
                ok = ReadValue(read[i]);
            if (ok)
                std::memcpy(values, read, sizeof(float) * size_t(count));
            else
            {
                m_OK = false;
                std::memcpy(values, previous, sizeof(float) * size_t(count));
            }
        }
        else
            std::memcpy(values, previous, sizeof(float) * size_t(count));
        AppendBytes(values, sizeof(float) * size_t(count));
        return;
    }
    bool within = true;
    for (int i = 0; i < count; ++i)
        within = within && std::fabs(values[i] - previous[i]) <= maxDelta;
    if (within)
    {
        m_Stream->WriteBit(false);
        AppendBytes(previous, sizeof(float) * size_t(count));
        return;
    }
    m_Stream->WriteBit(true);
    for (int i = 0; i < count; ++i)
        WriteValue(values[i]);
    AppendBytes(values, sizeof(float) * size_t(count));
    m_Changed = true;
}

void NetworkStatePacker::Serialize(float& value, float maxDelta)
{
    SerializeFloats(&value, 1, maxDelta);
}

void NetworkStatePacker::Serialize(Vector3f& value, float maxDelta)
{
    float v[3] = {value.x, value.y, value.z};
    SerializeFloats(v, 3, maxDelta);
    value = Vector3f(v[0], v[1], v[2]);
}

void NetworkStatePacker::Serialize(Quaternionf& value, float maxDelta)
{
    float q[4] = {value.x, value.y, value.z, value.w};
    SerializeFloats(q, 4, maxDelta);
    value.x = q[0];
    value.y = q[1];
    value.z = q[2];
    value.w = q[3];
}

void NetworkStatePacker::Serialize(NetworkViewID& value)
{
    SerializeNumber(value);
}

void NetworkStatePacker::Serialize(std::string& value)
{
    if (!Delta())
    {
        if (m_Reading)
        {
            if (!m_Stream->DecodeString(value, kMaxStringBytes))
                value.clear();
        }
        else
        {
            m_Stream->EncodeString(value, kMaxStringBytes);
            m_Changed = true;
        }
        return;
    }
    int32_t length = TakePrevious<int32_t>();
    std::string previous;
    if (length > 0 && m_ReadOffset >= 0 && size_t(m_ReadOffset) + size_t(length) <= size_t(m_PreviousSize))
        previous.assign(reinterpret_cast<const char*>(m_Previous + m_ReadOffset), size_t(length));
    if (length > 0)
        m_ReadOffset += length;
    if (m_Reading)
    {
        bool changed = false;
        std::string read;
        if (m_Stream->ReadBit(changed) && changed && m_Stream->DecodeString(read, kMaxStringBytes))
            value = read;
        else
            value = previous;
    }
    else if (value.size() == previous.size() && value == previous)
        m_Stream->WriteBit(false);
    else
    {
        m_Stream->WriteBit(true);
        m_Stream->EncodeString(value, kMaxStringBytes);
        m_Changed = true;
    }
    Append(int32_t(value.size()));
    AppendBytes(value.data(), value.size());
}

void NetworkStatePacker::Serialize(uint8_t* buffer, int& length)
{
    if (!Delta())
    {
        if (length < 0)
            length = 0;
        if (m_Reading)
        {
            m_Stream->AlignReadToByteBoundary();
            if (!m_Stream->ReadBytes(buffer, size_t(length)))
                m_OK = false;
        }
        else
        {
            m_Stream->AlignWriteToByteBoundary();
            m_Stream->WriteBytes(buffer, size_t(length));
            m_Changed = true;
        }
        return;
    }
    int32_t previousLength = TakePrevious<int32_t>();
    std::vector<uint8_t> previous;
    if (previousLength > 0 && size_t(m_ReadOffset) + size_t(previousLength) <= size_t(m_PreviousSize))
        previous.assign(m_Previous + m_ReadOffset, m_Previous + m_ReadOffset + previousLength);
    if (previousLength > 0)
        m_ReadOffset += previousLength;
    if (m_Reading)
    {
        // The recorded blob's length, when the record has one; the first
        // message of a view has none, and takes the caller's length.
        if (previousLength > 0 || length < 0)
            length = int(previous.size());
        bool changed = false;
        if (!m_Stream->ReadBit(changed))
            m_OK = false;
        if (changed)
        {
            m_Stream->AlignReadToByteBoundary();
            if (!m_Stream->ReadBytes(buffer, size_t(length)))
            {
                m_OK = false;
                std::memcpy(buffer, previous.data(), previous.size());
            }
        }
        else if (!previous.empty())
            std::memcpy(buffer, previous.data(), previous.size());
        else
            std::memset(buffer, 0, size_t(length));
        Append(int32_t(length));
        AppendBytes(buffer, size_t(length));
        return;
    }
    if (length < 0)
        length = 0;
    bool same = size_t(length) == previous.size() &&
                (previous.empty() || std::memcmp(buffer, previous.data(), previous.size()) == 0);
    m_Stream->WriteBit(!same);
    if (!same)
    {
        m_Stream->AlignWriteToByteBoundary();
        m_Stream->WriteBytes(buffer, size_t(length));
        m_Changed = true;
    }
    Append(int32_t(length));
    AppendBytes(buffer, size_t(length));
}
