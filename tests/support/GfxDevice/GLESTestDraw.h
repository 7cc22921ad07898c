// What a test that draws through the OpenGL ES device holds besides its
// scene: the GLSL program it draws with, the buffer of the program's values,
// and the render surfaces it made. A fixture derives from it beside its own
// test base, sets gles once the device is open, and calls ReleaseGLESDraw
// in its TearDown, before the device goes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class GLESTestDraw
{
protected:
    // Compiles the program text (every stage in one) once; a test that
    // calls it again keeps the first program.
    void UseProgram(const char* text)
    {
        if (program == nullptr)
            program = gles->CreateGpuProgram(4, text, output);
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(program->IsSupported());
    }
    // Writes the sheet's values (the programs' defaults where null) and sets
    // the program for the vertex and fragment stages.
    void BindProgram(const ShaderPropertySheet* sheet)
    {
        values.clear();
        WriteProgramValues(*output.params, sheet, nullptr, values, 0, nullptr, nullptr);
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program, program, nullptr, nullptr, nullptr};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, values.data(), values.data(), nullptr, nullptr, nullptr};
        gles->SetShadersThreadable(programs, buffers);
    }
    // The program with its _Color value set to the RGBA (0 to 255).
    void BindColour(const std::array<int, 4>& rgba)
    {
        ShaderPropertySheet sheet(MemLabel::Default);
        sheet.SetVector(FastPropertyName(FastPropertyName::GetID("_Color")),
                        Vector4f(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f), false);
        BindProgram(&sheet);
    }
    // The back buffer bound again, then the surfaces, the program and its
    // parameters given back.
    void ReleaseGLESDraw()
    {
        if (gles == nullptr)
            return;
        gles->SetRenderTargets(gles->CurrentFramebuffer().BackBufferSetup());
        for (RenderSurfaceHandle& surface : surfaces)
            gles->DestroyRenderSurface(surface);
        surfaces.clear();
        if (program != nullptr)
            gles->DestroyGpuProgram(program);
        program = nullptr;
        if (output.params != nullptr)
            gles->DestroyGpuProgramParameters(output.params);
        output.params = nullptr;
    }

    GfxDeviceGLES* gles = nullptr;
    GpuProgram* program = nullptr;
    CreatedGpuProgramData output;
    dynamic_array<uint8_t> values;
    std::vector<RenderSurfaceHandle> surfaces;
};
