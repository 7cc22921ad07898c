// What a compute program asks of its owner: its reflected uniforms,
// constant buffers, textures and buffers, and the uniform values set on it.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"

#include <algorithm>

namespace
{

// A linear scan that returns the first entry with the name, or nullptr when there is none. The
// pointer aims into the vector, so it dies as soon as that vector grows or loses entries.
template <class Entry>
Entry* FindByName(std::vector<Entry>& entries, int32_t nameID)
{
    for (Entry& entry : entries)
        if (entry.nameID == nameID)
            return &entry;
    return nullptr;
}

// A fresh resolve lists the reflected textures in order. An update rewrites entries the kernel
// already has and adds none, so a name found in neither the texture list nor the sampler list is
// passed over.
void ResolveTextures(const GpuProgramParameters& reflected, ComputeKernelResources& kernel, bool update)
{
    for (const TextureParameter& t : reflected.textureParams)
    {
        if (!update)
        {
            kernel.textures.push_back({t.nameID, t.index, t.samplerIndex, t.dimension});
            continue;
        }
        if (ComputeKernelTexture* texture = FindByName(kernel.textures, t.nameID))
        {
            texture->unit = t.index;
            // A negative sampler index means reflection found no sampler for the texture, so the
            // sampler and dimension from the earlier resolve stay while the unit still moves.
            if (t.samplerIndex >= 0)
            {
                texture->sampler = t.samplerIndex;
                texture->dimension = t.dimension;
            }
        }
        else if (ComputeKernelBinding* sampler = FindByName(kernel.samplers, t.nameID))
        {
            // The name is listed as a sampler in this kernel, so that entry follows the unit the
            // program gave the texture.
            sampler->binding = t.index;
        }
    }
}

// Keeps kernel.buffers and kernel.bufferExtras parallel: entry i of one describes entry i of the
// other, so whatever is added to or erased from one must be matched in the other.
void ResolveBuffers(const GpuProgramParameters& reflected, ComputeKernelResources& kernel, bool update)
{
    // Unnamed bindings carry -1 and are skipped here too, so a kernel entry that happens to hold
    // -1 never matches one of them.
    const auto reflectedBinding = [&](int32_t nameID) -> const BufferParameter*
    {
        for (const BufferParameter& b : reflected.bufferParams)
            if (b.nameID != -1 && b.nameID == nameID)
                return &b;
        return nullptr;
    };
    if (!update)
    {
        for (const BufferParameter& b : reflected.bufferParams)
        {
            if (b.nameID == -1)
                continue; // a binding the program leaves free
            kernel.buffers.push_back({b.nameID, b.index});
            kernel.bufferExtras.push_back(ComputeKernelBufferExtra());
        }
        return;
    }
    // The extras are brought to the same length first, because the loop below erases from both
    // lists by the same index.
    kernel.bufferExtras.resize(kernel.buffers.size());
    // Walks from the back so that an erase shifts just the entries already visited. With three
    // buffers the order is 2, 1, 0, and dropping 1 leaves 0 where it was.
    for (size_t i = kernel.buffers.size(); i-- > 0;)
    {
        ComputeKernelBinding& buffer = kernel.buffers[i];
        if (const BufferParameter* b = reflectedBinding(buffer.nameID))
        {
            // Only the low 16 bits hold the binding index; what the entry keeps in the high bits
            // survives. An entry of 0x20003 whose buffer is now at index 5 becomes 0x20005.
            buffer.binding = (buffer.binding & ~0xFFFF) | (b->index & 0xFFFF);
        }
        else
        {
            // The program no longer has it: its entries go together.
            kernel.buffers.erase(kernel.buffers.begin() + static_cast<std::ptrdiff_t>(i));
            kernel.bufferExtras.erase(kernel.bufferExtras.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

} // namespace

// Reflects the linked program once and spreads the result over the kernel's own lists and the two
// optional lists of the caller, values and constantBuffers, either of which may be null.
void GfxDeviceGLES::ResolveComputeProgramResources(void* program, ComputeProgramResolve* resolve)
{
    if (program == nullptr || resolve == nullptr || resolve->kernel == nullptr)
        return;
    const GLuint name = static_cast<ComputeProgramGLES*>(program)->program;
    if (!IsGLName(name))
        return; // a program that did not link has nothing to reflect
    ComputeKernelResources& kernel = *resolve->kernel;
    const bool update = (resolve->flags & ComputeProgramResolve::kUpdateExisting) != 0;
    if (!update)
    {
        kernel.buffers.clear();
        kernel.bufferExtras.clear();
        kernel.textures.clear();
        kernel.samplers.clear();
    }
    // Constant buffer bindings are rebuilt on an update as well, since the loop below appends one
    // per reflected block and would otherwise double them.
    kernel.constantBufferBindings.clear();

    // Makes this program current outside the normal draw path. The active program and parameters
    // are cleared with it, so that the device does not go on believing its previous program is in
    // use.
    UseProgramGLES(name, false, 0);
    m_ActiveProgram = nullptr;
    m_ActiveParameters = nullptr;
    GpuProgramParameters reflected;
    reflected.SetRenderer(GetRenderer());
    ReflectProgramGLES(m_Layer, name, reflected);

    // Values are appended without looking for duplicates, so a caller that passes one list for
    // several programs collects the values of them all.
    if (resolve->values != nullptr)
        for (const ValueParameter& p : reflected.valueParams)
            resolve->values->push_back(p);
    for (size_t i = 0; i < reflected.constantBuffers.size(); ++i)
    {
        const ConstantBuffer& cb = reflected.constantBuffers[i];
        if (resolve->constantBuffers != nullptr)
        {
            // Descriptions are shared by name: a block already listed is reused, and its members
            // are filled in just when it has none yet. The first program to describe them wins.
            ComputeConstantBufferDesc* desc = FindByName(*resolve->constantBuffers, cb.nameID);
            if (desc == nullptr)
            {
                resolve->constantBuffers->push_back({cb.nameID, cb.size, {}});
                // Fetched again after the push, which may have moved the vector's storage.
                desc = &resolve->constantBuffers->back();
            }
            if (desc->members.empty())
                desc->members.assign(cb.valueParams.begin(), cb.valueParams.end());
        }
        // Reflection binds block i to uniform-buffer binding i.
        kernel.constantBufferBindings.push_back({cb.nameID, static_cast<int32_t>(i)});
    }
    ResolveTextures(reflected, kernel, update);
    ResolveBuffers(reflected, kernel, update);
    // Samplers are reflected only as part of textures on this back end
    // (sampler index -1), so the sampler list has nothing to add.
}

// Checks the sizes, then picks the glProgramUniform call by element type and shape. These calls
// name their program, so it need not be the current one.
void GfxDeviceGLES::SetComputeUniform(void* program, const ComputeUniformParam& parameter, size_t byteSize,
                                      const void* data)
{
    if (program == nullptr || data == nullptr)
        return;
    const GLuint name = static_cast<ComputeProgramGLES*>(program)->program;
    // Counted in 64 bits from the first factor on, so large dimensions do not overflow an int. A 4
    // by 4 matrix in an array of 2 expects 32 elements, which is 128 bytes.
    const int64_t expected = int64_t(parameter.rows) * parameter.columns * parameter.arraySize;
    const int64_t given = static_cast<int64_t>(byteSize / 4);
    if (expected <= 0)
        return;
    // Refused before any GL call, because GL would read arraySize whole elements and run past the
    // end of the data.
    if (given < expected)
    {
        ErrorString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. "
                                 "Could not set uniform.",
                                 static_cast<int>(given), static_cast<int>(expected)));
        return;
    }
    if (given > expected)
        WarningString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas only %i were "
                                   "expected. The excess data is being discarded.",
                                   static_cast<int>(given), static_cast<int>(expected)));
    if (!IsGLName(name))
        return;
    const GLESEntryPoints& gl = m_Layer.gl;
    const GLint location = parameter.location;
    const GLsizei count = parameter.arraySize;
    const auto* floats = static_cast<const GLfloat*>(data);
    const int rows = parameter.rows, columns = parameter.columns;
    if (parameter.type == 0 && rows > 1 && columns > 1)
    {
        using MatrixSetter = void(GL_APIENTRYP)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);
        // Indexed by rows - 2 and columns - 2, so 2 rows and 3 columns take
        // glProgramUniformMatrix2x3fv. GL names these columns first, which means a row of the
        // parameter is sent as a GL column, without transposing.
        const MatrixSetter setters[3][3] = {
            {gl.glProgramUniformMatrix2fv, gl.glProgramUniformMatrix2x3fv, gl.glProgramUniformMatrix2x4fv},
            {gl.glProgramUniformMatrix3x2fv, gl.glProgramUniformMatrix3fv, gl.glProgramUniformMatrix3x4fv},
            {gl.glProgramUniformMatrix4x2fv, gl.glProgramUniformMatrix4x3fv, gl.glProgramUniformMatrix4fv}};
        if (rows <= 4 && columns <= 4)
            setters[rows - 2][columns - 2](name, location, count, GL_FALSE, floats);
        return;
    }
    // A single column of 2 to 4 rows has no matrix setter: it is a vector
    // of that many components.
    const int components = columns > 1 ? columns : rows;
    // One row of 4 columns gives 4 components and 3 rows of one column give 3. Anything outside 1
    // to 4 has no setter, and the check also guards the table indices below.
    if (components < 1 || components > 4)
        return;
    if (parameter.type == 0)
    {
        using Setter = void(GL_APIENTRYP)(GLuint, GLint, GLsizei, const GLfloat*);
        const Setter setters[4] = {gl.glProgramUniform1fv, gl.glProgramUniform2fv, gl.glProgramUniform3fv,
                                   gl.glProgramUniform4fv};
        setters[components - 1](name, location, count, floats);
    }
    else if (parameter.type == 1)
    {
        using Setter = void(GL_APIENTRYP)(GLuint, GLint, GLsizei, const GLint*);
        const Setter setters[4] = {gl.glProgramUniform1iv, gl.glProgramUniform2iv, gl.glProgramUniform3iv,
                                   gl.glProgramUniform4iv};
        setters[components - 1](name, location, count, static_cast<const GLint*>(data));
    }
    else
    {
        using Setter = void(GL_APIENTRYP)(GLuint, GLint, GLsizei, const GLuint*);
        const Setter setters[4] = {gl.glProgramUniform1uiv, gl.glProgramUniform2uiv, gl.glProgramUniform3uiv,
                                   gl.glProgramUniform4uiv};
        setters[components - 1](name, location, count, static_cast<const GLuint*>(data));
    }
}
