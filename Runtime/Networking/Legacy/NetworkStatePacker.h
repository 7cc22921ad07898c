// Reads or writes the values of one network message with a single call per
// value: a writing packer sends the variable, a reading packer fills it. In
// delta mode it keeps a byte record of the last state (host byte order, in
// serialisation order) and sends a value only when it differs from that
// record, each value announced by one bit; floats within their maximum
// difference count as unchanged and keep the recorded value, so small
// drifts add up until they pass the limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"

namespace netkit
{
class BitStream;
}

class NetworkStatePacker
{
public:
    // Delta mode: `previous` (may be null) is the last state's record,
    // `newState` receives this message's.
    NetworkStatePacker(netkit::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* previous,
                       int previousSize, bool reading);
    // Plain mode: every value in full, no records.
    NetworkStatePacker(netkit::BitStream& stream, bool reading);

    void Serialize(bool& value);
    void Serialize(uint8_t& value);
    void Serialize(char& value) { Serialize(reinterpret_cast<uint8_t&>(value)); }
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    void Serialize(float& value, float maxDelta = 0.00001f);
    void Serialize(Vector3f& value, float maxDelta = 0.00001f);
    void Serialize(Quaternionf& value, float maxDelta = 0.00001f);
    void Serialize(NetworkViewID& value);
    void Serialize(std::string& value);
    // `length` bytes at `buffer`; in delta mode the recorded blob's length
    // replaces `length`, so the buffer must hold the largest blob.
    void Serialize(uint8_t* buffer, int& length);

    bool IsReading() const { return m_Reading; }
    bool IsWriting() const { return !m_Reading; }
    bool HasChanged() const { return m_Changed; }
    bool IsOK() const { return m_OK; }
    netkit::BitStream& GetStream() { return *m_Stream; }

private:
    bool Delta() const { return m_NewState != nullptr; }
    template <class T>
    void SerializeNumber(T& value);
    template <class T>
    T TakePrevious();
    void TakePreviousBytes(void* out, size_t size);
    template <class T>
    void Append(const T& value);
    void AppendBytes(const void* data, size_t size);
    template <class T>
    void WriteValue(const T& value);
    template <class T>
    bool ReadValue(T& value);
    void SerializeFloats(float* values, int count, float maxDelta);

    netkit::BitStream* m_Stream;
    int m_ReadOffset = 0;
    const uint8_t* m_Previous = nullptr;
    int m_PreviousSize = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    int m_WriteOffset = 0;
    bool m_Changed = false;
    bool m_Reading;
    bool m_OK = true;
};
