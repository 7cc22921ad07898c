// GPU programs of the Metal device. Every sub-program arrives as
// shading-language source, compiled when the program is made into a
// library whose "xlatMtlMain" function the program keeps. At a draw the
// program writes the values the engine prepared into its stage's region of
// the constant ring, each converted to the type the shader declares, and
// binds its stage's textures.
//
// Value layout: a program's parameters hold one constant buffer whose value
// parameters give {index = byte offset, type, colCount = components,
// isMatrix}; types 0 float, 2 bool (a byte a component), 3 half, 4 16-bit
// integer, any other a 32-bit integer (floats truncated toward zero).
#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"
#include "platform/metal/Metal.h"

#include <memory>
#include <string>

class GfxDeviceMetal;

class GpuProgramMetal : public GpuProgram
{
public:
    // Type 23 is a vertex program, any other a fragment program.
    GpuProgramMetal(MTLDevice& device, int programType, const char* source, GpuProgramParameters* parameters);
    ~GpuProgramMetal() override;

    int Stage() const { return stage; }
    const std::shared_ptr<MTLFunction>& Function() const { return m_Function; }
    const std::string& Name() const { return m_Name; }
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
    const GpuProgramParameters* Parameters() const { return m_Parameters; }
    // The parameters' first constant buffer size (0 when none): what a
    // binding reserves in the ring.
    int ConstantSize() const;
    // Writes the values of the buffer into destination (the stage's region
    // of the ring) and binds the textures the buffer names.
    void ApplyValues(GfxDeviceMetal& device, uint8_t* destination, const uint8_t* values) const;

private:
    std::string m_Name;
    std::shared_ptr<MTLFunction> m_Function;
    GpuProgramParameters* m_Parameters;
};

// The library of the source, or none; the compiler's message and the
// source are printed when it reports one.
std::shared_ptr<MTLLibrary> CreateMetalLibrary(MTLDevice& device, const char* source, size_t length);

// One value converted to a parameter's type, as the shader reads it.
// Components written: count (a matrix writes sixteen). Returns the bytes.
size_t WriteConstantValueMetal(uint8_t* destination, int type, bool matrix, int count, const float* values);
