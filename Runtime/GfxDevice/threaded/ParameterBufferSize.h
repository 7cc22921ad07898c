// The length of a parameter buffer written for a program's parameters: the
// buffer ends itself, but only the parameters say how long each value is.
#pragma once

#include <cstddef>
#include <cstdint>

class GpuProgramParameters;

// 0 for a null buffer; a buffer that names a parameter the parameters do not
// have ends the walk where it stops making sense (the length up to there).
size_t GetParameterBufferSize(const GpuProgramParameters& parameters, const uint8_t* buffer);
