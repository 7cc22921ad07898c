// The compiled sub-program record stored in a shader's data: one GPU
// sub-program with its type, keywords, code, vertex-input bindings, constant
// buffers and resources, in this device's byte order. Strings are a 32-bit
// length and the bytes, padded to 4 as the stream transfer writes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Shaders/Prismel/ParserStructures.h"

const uint32_t kSubProgramRecordMagic = 0x0C02C8A6u;

enum SubProgramResourceKind : uint32_t
{
    kSubProgramResourceTexture = 0,
    kSubProgramResourceConstantBufferBinding = 1,
    kSubProgramResourceBuffer = 2,
};

// The program type of a record, or 0 when it does not start with the magic.
uint32_t ReadSubProgramType(const uint8_t* begin, const uint8_t* end);
// The description of a record (owned by the caller, label Shader), or null
// when the record is truncated or malformed. Keywords are registered.
Prismel::ParserSubProgram* ReadSubProgramRecord(const uint8_t* begin, const uint8_t* end);
// One string; on success the cursor moves past its padding.
bool ReadRecordString(const uint8_t*& cursor, const uint8_t* end, EngineString& out);
