/*
 * Turns one GLSL text holding several shader stages into a linked GL program, lists the program's
 * inputs as engine parameters, and later replays packed value buffers into it. Construction splits
 * the text, compiles the stages, binds attribute locations and links, then reflects uniforms,
 * blocks, samplers, images and storage buffers. From the finalized parameters it builds a flat
 * record list, which the upload walks in step with the value buffer, so both must follow the same
 * block order. The vertex input setup at the end relies on the target and location numbers that
 * were bound before linking.
 */
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/ExtractDefineBlock.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// One vertex input that a shader may name in either of two spellings, with the place it takes on
// the engine side and on the GL side.
struct AttributeRowGLES
{
    const char* legacy;
    const char* input;
    // Source channel to bind, or -1 for an input that gets a GL location but no engine channel.
    int channel;
    // Shader input number recorded in ChannelAssigns. SetupVertexAttributesGLES turns it back into
    // a location, so the two columns must agree with its mapping.
    int target;
    int location;
};
// Target 3 is left out, so from the first texture coordinate on the location is the target minus
// one: TEXCOORD0 has target 4 and location 3. SetupVertexAttributesGLES skips input 3 and
// subtracts one in the same way; changing a row here without that code would feed data to the
// wrong attribute.
const AttributeRowGLES kAttributeRowsGLES[] = {
    {"_glesVertex", "in_POSITION0", kShaderChannelVertex, 0, 0},
    {"_glesColor", "in_COLOR0", kShaderChannelColor, 1, 1},
    {"_glesNormal", "in_NORMAL0", kShaderChannelNormal, 2, 2},
    {"_glesMultiTexCoord0", "in_TEXCOORD0", kShaderChannelTexCoord0, 4, 3},
    {"_glesMultiTexCoord1", "in_TEXCOORD1", kShaderChannelTexCoord1, 5, 4},
    {"_glesMultiTexCoord2", "in_TEXCOORD2", kShaderChannelTexCoord2, 6, 5},
    {"_glesMultiTexCoord3", "in_TEXCOORD3", kShaderChannelTexCoord3, 7, 6},
    {"_glesMultiTexCoord4", "in_TEXCOORD4", -1, 8, 7},
    {"_glesMultiTexCoord5", "in_TEXCOORD5", -1, 9, 8},
    {"_glesMultiTexCoord6", "in_TEXCOORD6", -1, 10, 9},
    {"_glesMultiTexCoord7", "in_TEXCOORD7", -1, 11, 10},
};

// Pairs of the uniform name found in the program and the name it is registered under. The first
// string is compared with the whole uniform name, index and member included.
const char* const kLightAliasesGLES[][2] = {
    {"_glesLightSource[0].diffuse", "kovex_LightColor0"},
    {"_glesLightSource[1].diffuse", "kovex_LightColor1"},
    {"_glesLightSource[2].diffuse", "kovex_LightColor2"},
    {"_glesLightSource[3].diffuse", "kovex_LightColor3"},
    {"_glesLightSource[0].position", "kovex_LightPosition0"},
    {"_glesLightSource[1].position", "kovex_LightPosition1"},
    {"_glesLightSource[2].position", "kovex_LightPosition2"},
    {"_glesLightSource[3].position", "kovex_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "kovex_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "kovex_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "kovex_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "kovex_SpotDirection3"},
    {"_glesLightSource[0].atten", "kovex_LightAtten0"},
    {"_glesLightSource[1].atten", "kovex_LightAtten1"},
    {"_glesLightSource[2].atten", "kovex_LightAtten2"},
    {"_glesLightSource[3].atten", "kovex_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};

// Strips spaces, newlines and tabs from both ends. A text of nothing else becomes empty, and
// CompileAndLink takes an empty stage as absent.
std::string TrimGLES(const std::string& text)
{
    const char* const space = " \n\t";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

size_t CountOccurrencesGLES(const std::string& text, const char* word)
{
    size_t count = 0;
    // The search resumes one character after each hit, so overlapping matches count separately:
    // "aa" occurs twice in "aaa".
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// The vector kinds of GL uniform types: {engine type, columns}; columns 0
// for anything else.
void VectorTypeGLES(GLenum type, int* engineType, int* columns)
{
    *columns = 0;
    // For a type outside the list engineType is not written, so callers must initialise it and
    // test columns first. Engine type 0 has to stay the float type, because FillParameters treats
    // every other value as integer.
    switch (type)
    {
    case GL_FLOAT:
        *engineType = 0;
        *columns = 1;
        break;
    case GL_FLOAT_VEC2:
        *engineType = 0;
        *columns = 2;
        break;
    case GL_FLOAT_VEC3:
        *engineType = 0;
        *columns = 3;
        break;
    case GL_FLOAT_VEC4:
        *engineType = 0;
        *columns = 4;
        break;
    case GL_INT:
        *engineType = 1;
        *columns = 1;
        break;
    case GL_INT_VEC2:
        *engineType = 1;
        *columns = 2;
        break;
    case GL_INT_VEC3:
        *engineType = 1;
        *columns = 3;
        break;
    case GL_INT_VEC4:
        *engineType = 1;
        *columns = 4;
        break;
    case GL_BOOL:
        *engineType = 2;
        *columns = 1;
        break;
    case GL_BOOL_VEC2:
        *engineType = 2;
        *columns = 2;
        break;
    case GL_BOOL_VEC3:
        *engineType = 2;
        *columns = 3;
        break;
    case GL_BOOL_VEC4:
        *engineType = 2;
        *columns = 4;
        break;
    case GL_UNSIGNED_INT:
        *engineType = 5;
        *columns = 1;
        break;
    case GL_UNSIGNED_INT_VEC2:
        *engineType = 5;
        *columns = 2;
        break;
    case GL_UNSIGNED_INT_VEC3:
        *engineType = 5;
        *columns = 3;
        break;
    case GL_UNSIGNED_INT_VEC4:
        *engineType = 5;
        *columns = 4;
        break;
    default:
        break;
    }
}

// Gives the engine's dimension code for a sampler type; cube maps use 4, so it is not a count of
// axes. Shadow samplers share the code of their plain form. Zero means the type is not handled as
// a texture, and the reflection then tries it as an image.
int SamplerDimensionGLES(GLenum type)
{
    switch (type)
    {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
        return 2;
    case GL_SAMPLER_3D:
        return 3;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW:
        return 4;
    default:
        return 0;
    }
}

// Tells image uniforms from everything else, in their float, signed and unsigned forms. Reflection
// needs the distinction because an image's unit is read from the program, while a sampler's unit
// is assigned to it.
bool IsImageTypeGLES(GLenum type)
{
    switch (type)
    {
    case GL_IMAGE_2D:
    case GL_IMAGE_3D:
    case GL_IMAGE_CUBE:
    case GL_IMAGE_2D_ARRAY:
    case GL_INT_IMAGE_2D:
    case GL_INT_IMAGE_3D:
    case GL_INT_IMAGE_CUBE:
    case GL_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_2D:
    case GL_UNSIGNED_INT_IMAGE_3D:
    case GL_UNSIGNED_INT_IMAGE_CUBE:
    case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- uniform vectors ----

void SendUniformVectorGLES(CallLayerGLES& layer, bool integer, int location, int components, const float* values)
{
    if (integer)
    {
        GLint ints[4] = {};
        // The value buffer carries floats even for integer uniforms, so they are converted here,
        // towards zero: 2.9 becomes 2 and -2.9 becomes -2.
        for (int i = 0; i < components; ++i)
            ints[i] = static_cast<GLint>(std::trunc(values[i]));
        switch (components)
        {
        case 1:
            layer.gl.glUniform1iv(location, 1, ints);
            break;
        case 2:
            layer.gl.glUniform2iv(location, 1, ints);
            break;
        case 3:
            layer.gl.glUniform3iv(location, 1, ints);
            break;
        default:
            layer.gl.glUniform4iv(location, 1, ints);
            break;
        }
        return;
    }
    switch (components)
    {
    case 1:
        layer.gl.glUniform1fv(location, 1, values);
        break;
    case 2:
        layer.gl.glUniform2fv(location, 1, values);
        break;
    case 3:
        layer.gl.glUniform3fv(location, 1, values);
        break;
    default:
        layer.gl.glUniform4fv(location, 1, values);
        break;
    }
}

// ---- building ----

GpuProgram* CreateGlslGpuProgramGLES(int, const char* source, CreatedGpuProgramData& output)
{
    return KOVEX_NEW(GlslGpuProgramGLES, MemLabel::GfxDevice)(source != nullptr ? source : "", output);
}

// Builds everything in one pass: compile and link, reflect, then check the texture count. Failure
// is reported through notSupported, not by an exception.
GlslGpuProgramGLES::GlslGpuProgramGLES(const std::string& source, CreatedGpuProgramData& output)
{
    stage = 6;
    if (source.empty())
        return;
    // Set before any work so that each early return below leaves the program marked unsupported;
    // only the last line clears it.
    notSupported = true;
    ChannelAssigns& channels = output.GetChannels();
    // The assignments must start empty: binding adds to them, and the search for a free tangent
    // input reads which targets are already taken.
    channels.Clear();
    if (!Create(source, channels))
    {
        ConsolePrint("Note: Creation of internal variant of shader '%s' failed.\n", output.shaderName);
        return;
    }
    GpuProgramParameters& parameters = output.GetParams();
    // The layer can be used without a null test here, since Create returns false when there is no
    // current layer.
    parameters.SetRenderer(GetCurrentGLLayer()->Level() == 1 ? 8 : 11);
    FillParameters(parameters);
    // Keeps the address, not a copy, so the parameters obtained from output must live as long as
    // m_Parameters is used.
    m_Parameters = &parameters;
    // Reflection gives each sampler uniform its own unit, so the number of texture parameters is
    // the number of units needed. With a limit of 16, sixteen samplers pass and seventeen are
    // refused.
    if (static_cast<int>(parameters.textureParams.size()) > GetGraphicsCaps().maxTexUnits)
    {
        ConsolePrint("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                     output.shaderName);
        return;
    }
    notSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    // GL names can only be deleted through a current layer. Without one the destructor leaves them
    // alone.
    CallLayerGLES* layer = GetCurrentGLLayer();
    if (layer == nullptr)
        return;
    // This also covers a failed build: stages compiled before the failure are still held in
    // m_Shaders and are released here.
    for (GLuint& shader : m_Shaders)
        if (IsGLName(shader))
            layer->DeleteShader(shader);
    if (IsGLName(m_Program))
        layer->DeleteProgram(m_Program);
}

// Splits the source into its stage blocks and the text common to them, then hands complete stage
// texts on to be compiled.
bool GlslGpuProgramGLES::Create(const std::string& source, ChannelAssigns& channels)
{
    // The two strings take turns as input and leftover output, so a call does not write its
    // leftover into the text it is reading. Each call works on what the previous one left.
    std::string remaining;
    std::string vertex = ExtractDefineBlock("VERTEX", source, &remaining);
    std::string rest;
    std::string fragment = ExtractDefineBlock("FRAGMENT", remaining, &rest);
    std::string geometry = ExtractDefineBlock("GEOMETRY", rest, &remaining);
    std::string domain = ExtractDefineBlock("DOMAIN", remaining, &rest);
    std::string hull = ExtractDefineBlock("HULL", rest, &remaining);
    // After the fifth extraction this string holds what lies outside the stage blocks. It is a
    // reference, so remaining must not be reused below.
    const std::string& common = remaining;
    vertex = common + vertex;
    fragment = common + fragment;
    // The common text is added to an optional stage only if its block has more than two
    // characters. Otherwise a missing geometry, domain or hull stage would become non-empty
    // through the common text alone and be compiled as a real one.
    for (std::string* text : {&geometry, &domain, &hull})
        if (text->size() > 2)
            *text = common + *text;
    return CompileAndLink(TrimGLES(vertex), TrimGLES(fragment), TrimGLES(geometry), TrimGLES(hull), TrimGLES(domain),
                          channels);
}

// Compiles the stages that are present, links them and records what the drawing code must know
// about them. When a step fails it returns false, and the names made so far stay in the members
// for the destructor, except where the program is deleted on the spot.
bool GlslGpuProgramGLES::CompileAndLink(const std::string& vertex, const std::string& fragment,
                                        const std::string& geometry, const std::string& hull, const std::string& domain,
                                        ChannelAssigns& channels)
{
    // Without a current context there is nothing to compile on: the program
    // stays unsupported instead of reaching through a missing layer.
    CallLayerGLES* current = GetCurrentGLLayer();
    if (current == nullptr)
        return false;
    CallLayerGLES& layer = *current;
    const int level = layer.Level();
    if (!vertex.empty())
    {
        // Vertex texture units exist on every level this layer runs.
        m_Shaders[kShaderVertex] = layer.CompileShader(0, vertex.c_str());
    }
    if (!fragment.empty())
    {
        const std::string patched = PatchFragmentSourceGLES(fragment, level, false);
        m_Shaders[kShaderFragment] = layer.CompileShader(4, patched.c_str());
    }
    // Geometry and tessellation shaders are core from level 4; below that each depends on its own
    // extension.
    const bool geometryStages = level >= 4 || layer.QueryExtension("GL_EXT_geometry_shader");
    const bool tessellation = level >= 4 || layer.QueryExtension("GL_EXT_tessellation_shader");
    if (!geometry.empty() && geometryStages)
        m_Shaders[kShaderGeometry] = layer.CompileShader(3, geometry.c_str());
    // Hull and domain are compiled as a pair, decided by the hull text alone, so a domain block
    // without a hull block is not compiled.
    if (!hull.empty() && tessellation)
    {
        m_Shaders[kShaderHull] = layer.CompileShader(1, hull.c_str());
        m_Shaders[kShaderDomain] = layer.CompileShader(2, domain.c_str());
    }
    bool compiled = true;
    // All stages are checked before giving up, so errors in several stages are reported by one
    // attempt. A zero entry is a stage that was not compiled.
    for (int stageIndex = kShaderVertex; stageIndex < kShaderTypeCount; ++stageIndex)
        if (m_Shaders[stageIndex] != 0 && !layer.CheckShader(m_Shaders[stageIndex]))
            compiled = false;
    if (!compiled)
        return false;
    // Gives 0 for a stage without a valid name, which stands for an absent stage in the
    // CreateProgram call.
    auto name = [&](int s) { return IsGLName(m_Shaders[s]) ? m_Shaders[s] : 0u; };
    m_Program = layer.CreateProgram(name(kShaderVertex), name(kShaderHull), name(kShaderDomain), name(kShaderGeometry),
                                    name(kShaderFragment));
    // GL applies attribute bindings at link time, so this must come before LinkProgram; a later
    // binding would have no effect until another link.
    BindVertexAttributesGLES(layer, vertex, channels, m_Program);
    layer.LinkProgram(m_Program);
    if (!layer.CheckProgram(m_Program))
        return false;
    m_HasGeometry = !geometry.empty();
    m_HasHull = !hull.empty();
    m_HasDomain = !domain.empty();
    // The output patch size is known only from the linked program. ApplyValues passes it along
    // whenever it makes the program current.
    if (m_HasHull)
        layer.gl.glGetProgramiv(m_Program, GL_TESS_CONTROL_OUTPUT_VERTICES, &m_PatchVertices);
    if (m_HasGeometry)
    {
        // Starts at 0, which is GL_POINTS, so a query that writes nothing would read as points.
        GLint input = 0;
        layer.gl.glGetProgramiv(m_Program, GL_GEOMETRY_INPUT_TYPE, &input);
        switch (input)
        {
        case GL_POINTS:
            m_GeometryInput = kPrimitivePoints;
            break;
        case GL_LINES:
            m_GeometryInput = kPrimitiveLines;
            break;
        case GL_LINE_STRIP:
            m_GeometryInput = kPrimitiveLineStrip;
            break;
        case GL_TRIANGLES:
            m_GeometryInput = kPrimitiveTriangles;
            break;
        case GL_TRIANGLE_STRIP:
            m_GeometryInput = kPrimitiveTriangleStrip;
            break;
        default:
            ReportDebugMessage("GLSL shader program has a geometry shader with unsupported primitive input type", 0, "",
                               0, 0x40001, 0);
            layer.DeleteProgram(m_Program);
            return false;
        }
    }
    return true;
}

// Adds a default float precision for level 1 fragment shaders, where the language defines none and
// a float declared without one does not compile. Other levels get the text back unchanged.
std::string PatchFragmentSourceGLES(const std::string& source, int level, bool highp)
{
    if (level != 1)
        return source;
    size_t at = 0;
    // Walks over leading blank space and lines starting with '#', because #version and #extension
    // must stay ahead of other code. For "#version 100\nvoid main()" the loop stops at the 'v',
    // and the precision line goes in there. A text made only of directives gets the line at its
    // end.
    for (;;)
    {
        while (at < source.size() && std::isspace(static_cast<unsigned char>(source[at])))
            ++at;
        if (at >= source.size() || source[at] != '#')
            break;
        const size_t end = source.find_first_of("\n\r", at);
        at = end == std::string::npos ? source.size() : end;
    }
    // The whole text is searched, so a precision statement anywhere in it prevents the insertion.
    if (source.find("precision highp float") != std::string::npos ||
        source.find("precision mediump float") != std::string::npos)
        return source;
    return source.substr(0, at) + (highp ? "precision highp float;\n" : "precision mediump float;\n") +
           source.substr(at);
}

// Fixes the location of each input named in the vertex text and records the channel feeding it.
// Inputs are found by plain text search, before linking, so a name inside a comment counts too; GL
// accepts bindings for names the program does not use.
bool BindVertexAttributesGLES(CallLayerGLES& layer, const std::string& vertex, ChannelAssigns& channels, GLuint program)
{
    // The starting value is the limit that applies if the query writes nothing.
    GLint limit = 16;
    layer.gl.glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &limit);
    for (const AttributeRowGLES& row : kAttributeRowsGLES)
        for (const char* name : {row.legacy, row.input})
        {
            if (vertex.find(name) == std::string::npos)
                continue;
            // Locations run from 0 to limit - 1. With a limit of 8, TEXCOORD4 at location 7 fits,
            // while TEXCOORD5 at 8 ends the function; rows bound earlier stay bound.
            if (row.location >= limit)
            {
                ReportDebugMessage("Shader uses too many vertex attributes for this platform", 0, "", 0, 1, 0);
                return false;
            }
            layer.gl.glBindAttribLocation(program, static_cast<GLuint>(row.location), name);
            if (row.channel >= 0)
                channels.Bind(row.channel, row.target);
        }
    // A single mention is not enough; the word must occur twice, as it does when the input is
    // declared and then used. The position takes input 0, the same place as the ordinary vertex
    // position.
    if (CountOccurrencesGLES(vertex, "INTERNALTESSPOS") >= 2)
    {
        channels.Bind(kShaderChannelVertex, 0);
        layer.gl.glBindAttribLocation(program, 0,
                                      vertex.find("in_INTERNALTESSPOS0") != std::string::npos ? "in_INTERNALTESSPOS0"
                                                                                              : "_glesInternalTessPos");
    }
    if (CountOccurrencesGLES(vertex, "TANGENT") >= 2)
    {
        // The tangent has no fixed row and takes the first target from 6 up that is not yet
        // assigned, so this must run after the table loop. With TEXCOORD2 on target 6 it gets
        // target 7 and location 6; without it, target 6 and location 5.
        for (int input = 6; input <= 26; ++input)
        {
            if (channels.targetMap & (1u << input))
                continue;
            channels.Bind(kShaderChannelTangent, input);
            layer.gl.glBindAttribLocation(program, static_cast<GLuint>(input - 1),
                                          vertex.find("in_TANGENT0") != std::string::npos ? "in_TANGENT0"
                                                                                          : "_glesTANGENT");
            break;
        }
    }
    return true;
}

// Reflects the linked program into parameters and derives from them the record list that
// ApplyValues reads.
void GlslGpuProgramGLES::FillParameters(GpuProgramParameters& parameters)
{
    if (!IsGLName(m_Program))
        return;
    CallLayerGLES& layer = *GetCurrentGLLayer();
    // Reflection sets sampler units with glUniform1i, which acts on the program in use, so the
    // program has to be made current first.
    layer.UseProgram(m_Program, HasTessellation());
    ReflectProgramGLES(layer, m_Program, parameters);
    // Sizes are announced by name, so that the device knows each buffer before ApplyValues writes
    // into it.
    if (GfxDevice* device = GetRealGfxDevice())
        for (const ConstantBuffer& cb : parameters.constantBuffers)
            device->SetConstantBufferInfo(cb.nameID, cb.size);
    parameters.Finalize();
    // The records the upload reads, by block, after the parameters have
    // their final order; an index named twice in a block keeps its first
    // place and its last parameter.
    m_Records.clear();
    m_ConstantBlocks.clear();
    const auto addBlock = [&](const dynamic_array<ValueParameter>& block, bool global)
    {
        // Duplicates are searched from here on only. The same index in another block is a
        // different value: in the global block it is a uniform location, in a constant buffer a
        // byte offset.
        const size_t first = m_Records.size();
        for (const ValueParameter& p : block)
        {
            ValueRecordGLES record{};
            record.index = p.index;
            record.rowCount = p.rowCount;
            record.colCount = p.colCount;
            // Selects the payload size in the value buffer: 64 bytes when set, 16 otherwise. It
            // must match what the writer of the buffer emits, or each later read is shifted.
            record.matrix = p.isMatrix || p.arraySize != 1;
            record.integer = p.type != 0;
            // Only single-row globals are remembered. GL keeps uniform values per program object,
            // so the last words sent stay valid while other programs are in use.
            record.cached = global && p.index >= 0 && p.rowCount == 1 && p.arraySize == 1;
            // All bits set is a NaN pattern, so the first ordinary value differs from it and is
            // sent.
            std::fill(std::begin(record.sent), std::end(record.sent), 0xFFFFFFFFu);
            // An array's own entry and its element 0 share one location, which is one way the same
            // index turns up twice.
            auto same = std::find_if(m_Records.begin() + static_cast<std::ptrdiff_t>(first), m_Records.end(),
                                     [&](const ValueRecordGLES& r) { return r.index == p.index; });
            if (same != m_Records.end())
                *same = record;
            else
                m_Records.push_back(record);
        }
    };
    addBlock(parameters.valueParams, true);
    m_GlobalRecords = static_cast<uint32_t>(m_Records.size());
    for (const ConstantBuffer& cb : parameters.constantBuffers)
    {
        addBlock(cb.valueParams, false);
        // Stores the exclusive end of the block in m_Records; its start is the end of the block
        // before. With 5 globals and two buffers of 3 and 4 values, the ends are 8 and 12 after
        // m_GlobalRecords = 5.
        m_ConstantBlocks.push_back({cb.nameID, static_cast<uint32_t>(m_Records.size())});
    }
}

// ---- reflection ----

namespace
{

// Registers a vector uniform. An array yields one entry for the whole, with 0 columns, followed by
// one per element named base name plus index, such as _Colors0 and _Colors1.
void AddVectorUniformGLES(GpuProgramParameters& parameters, CallLayerGLES& layer, GLuint program, int type, int columns,
                          int location, int arraySize, int block, const std::string& name, const std::string& baseName)
{
    if (arraySize <= 1)
    {
        parameters.AddVectorParam(location, type, columns, name.c_str(), block, nullptr);
        return;
    }
    const GLint baseLocation = layer.gl.glGetUniformLocation(program, baseName.c_str());
    parameters.AddVectorParam(baseLocation >= 0 ? baseLocation : location, type, 0, baseName.c_str(), block, nullptr);
    for (int i = 0; i < arraySize; ++i)
    {
        // Used when the base name has no location, as for a member of a uniform block, where
        // location is a byte offset. Elements are 16 bytes apart there: an array at offset 32 has
        // its element 2 at 64.
        int elementLocation = location + 16 * i;
        if (baseLocation >= 0)
            elementLocation =
                layer.gl.glGetUniformLocation(program, (baseName + "[" + std::to_string(i) + "]").c_str());
        parameters.AddVectorParam(elementLocation, type, columns, (baseName + std::to_string(i)).c_str(), block,
                                  nullptr);
    }
}

// Registers a square matrix. Unlike vectors, an array gets only its per-element entries, each with
// the location GL reports for that element's name.
void AddMatrixUniformGLES(GpuProgramParameters& parameters, CallLayerGLES& layer, GLuint program, int size,
                          int location, int arraySize, int block, const std::string& name, const std::string& baseName)
{
    if (arraySize < 2)
    {
        parameters.AddMatrixParam(location, 0, name.c_str(), size, size, block, nullptr);
        return;
    }
    for (int i = 0; i < arraySize; ++i)
    {
        const GLint elementLocation =
            layer.gl.glGetUniformLocation(program, (baseName + "[" + std::to_string(i) + "]").c_str());
        parameters.AddMatrixParam(elementLocation, 0, (baseName + std::to_string(i)).c_str(), size, size, block,
                                  nullptr);
    }
}

} // namespace

// Fills parameters from what GL reports about a linked program. The program must be current, since
// sampler units are assigned along the way.
void ReflectProgramGLES(CallLayerGLES& layer, GLuint program, GpuProgramParameters& parameters)
{
    char name[1024];
    if (layer.Level() >= 2)
    {
        GLint blocks = 0;
        layer.gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        parameters.constantBuffers.clear();
        for (GLint i = 0; i < blocks; ++i)
        {
            GLsizei length = 0;
            layer.gl.glGetActiveUniformBlockName(program, static_cast<GLuint>(i), sizeof(name), &length, name);
            GLint size = 0;
            layer.gl.glGetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            const int buffer = parameters.AddConstantBuffer(name, size);
            parameters.constantBuffers[buffer].bindIndex = i;
            // Each block is bound to the point equal to its own index, the number just stored as
            // bindIndex. The two must stay equal for a buffer to reach its block.
            layer.gl.glUniformBlockBinding(program, static_cast<GLuint>(i), static_cast<GLuint>(i));
        }
    }
    const bool compute = GetGraphicsCaps().hasComputeShaders;
    // The binding of each atomic-counter buffer, and the counters named
    // after a storage buffer ("<buffer>_counter").
    std::vector<int32_t>& counterBindings = parameters.atomicCounterBindings;
    // A counter found among the uniforms, kept under the name of its storage buffer until the
    // buffers are listed at the end.
    struct NamedCounterGLES
    {
        int32_t nameID;
        GLint binding, offset;
    };
    std::vector<NamedCounterGLES> namedCounters;
    if (compute)
    {
        counterBindings.clear();
        GLint buffers = 0;
        layer.gl.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &buffers);
        const GLenum property = GL_BUFFER_BINDING;
        // One entry is pushed per buffer, even if its binding query fails, because counters below
        // look their binding up by buffer index.
        for (GLint i = 0; i < buffers; ++i)
        {
            GLint binding = -1;
            layer.gl.glGetProgramResourceiv(program, GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(i), 1, &property, 1,
                                            nullptr, &binding);
            counterBindings.push_back(binding);
        }
    }
    GLint count = 0;
    layer.gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint index = 0; index < count; ++index)
    {
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        layer.gl.glGetActiveUniform(program, static_cast<GLuint>(index), sizeof(name), &length, &arraySize, &type,
                                    name);
        std::string glName(name, static_cast<size_t>(length));
        // GL queries go on using glName, while registration is the name the engine sees. They
        // differ for light aliases, prefixed samplers and array names.
        std::string registration = glName;
        bool aliased = false;
        for (const auto& alias : kLightAliasesGLES)
            if (glName == alias[0])
            {
                registration = alias[1];
                aliased = true;
            }
        // Drops the 11-character prefix, so "hlslcc_zcmpShadow" is registered as "Shadow".
        if (!aliased && glName.compare(0, 11, "hlslcc_zcmp") == 0)
            registration = glName.substr(11);
        // Names starting with gl_ are built-ins of the language and are not set by the engine.
        if (glName.compare(0, 3, "gl_") == 0)
            continue;
        if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
        {
            const std::string suffix = "_counter";
            // A counter matters only through its storage buffer: "Items_counter" is kept under the
            // ID of "Items". Other counters get no named entry, and a bare "_counter" is refused
            // because nothing would be left as a name.
            if (!compute || glName.size() <= suffix.size() ||
                glName.compare(glName.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const GLuint u = static_cast<GLuint>(index);
            GLint offset = 0, bufferIndex = -1;
            layer.gl.glGetActiveUniformsiv(program, 1, &u, GL_UNIFORM_OFFSET, &offset);
            const GLenum bufferProperty = GL_ATOMIC_COUNTER_BUFFER_INDEX;
            layer.gl.glGetProgramResourceiv(program, GL_UNIFORM, u, 1, &bufferProperty, 1, nullptr, &bufferIndex);
            if (bufferIndex >= 0 && static_cast<size_t>(bufferIndex) < counterBindings.size())
                namedCounters.push_back(
                    {FastPropertyName::GetID(glName.substr(0, glName.size() - suffix.size()).c_str()),
                     counterBindings[static_cast<size_t>(bufferIndex)], offset});
            continue;
        }
        GLint location = layer.gl.glGetUniformLocation(program, glName.c_str());
        int block = -1;
        // GL gives no location to members of uniform blocks. For them location becomes the byte
        // offset in the block and block its index, so the value ends up in a constant buffer
        // instead of a uniform.
        if (location == -1 && layer.Level() >= 2)
        {
            const GLuint u = static_cast<GLuint>(index);
            GLint offset = 0, blockIndex = -1;
            layer.gl.glGetActiveUniformsiv(program, 1, &u, GL_UNIFORM_OFFSET, &offset);
            layer.gl.glGetActiveUniformsiv(program, 1, &u, GL_UNIFORM_BLOCK_INDEX, &blockIndex);
            location = offset;
            block = blockIndex;
        }
        bool endsWithIndex = false;
        std::string baseName = glName;
        if (IsUniformArrayName(glName.c_str(), glName.size(), arraySize, &endsWithIndex))
        {
            // Larger arrays are reported and cut to 99, leaving elements 0 to 98 registered.
            if (arraySize >= 100)
            {
                ReportDebugMessage("GLSL: array sizes larger than 99 not supported", 0, "", 0, 1, 0);
                arraySize = 99;
            }
            if (endsWithIndex)
            {
                // Removes the three characters "[0]": "_Colors[0]" gives the base name "_Colors"
                // and the registered name "_Colors0". A name already replaced by an alias is kept.
                baseName = glName.substr(0, glName.size() - 3);
                if (registration == glName)
                    registration = baseName + "0";
            }
        }
        int engineType = 0, columns = 0;
        VectorTypeGLES(type, &engineType, &columns);
        if (columns != 0)
        {
            AddVectorUniformGLES(parameters, layer, program, engineType, columns, location, arraySize, block,
                                 registration, baseName);
        }
        else if (type == GL_FLOAT_MAT3 || type == GL_FLOAT_MAT4)
        {
            AddMatrixUniformGLES(parameters, layer, program, type == GL_FLOAT_MAT3 ? 3 : 4, location, arraySize, block,
                                 registration, baseName);
        }
        else if (const int dimension = SamplerDimensionGLES(type))
        {
            // Units are handed out in the order samplers are found: 0, 1, 2 and so on. The number
            // is written to the uniform and stored in the parameter, so a texture bound to that
            // unit reaches this sampler.
            const int unit = static_cast<int>(parameters.textureParams.size());
            layer.gl.glUniform1i(location, unit);
            parameters.AddTextureParam(unit, -1, registration.c_str(), dimension, nullptr);
        }
        else if (IsImageTypeGLES(type))
        {
            // The unit is the one the program's text binds the image to.
            GLint unit = 0;
            layer.gl.glGetUniformiv(program, location, &unit);
            parameters.AddImageParam(unit, glName.c_str(), nullptr);
        }
    }
    if (!compute)
        return;
    // Storage buffers, each with the counter named after it when there is one.
    GLint blocks = 0;
    layer.gl.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
    const GLenum property = GL_BUFFER_BINDING;
    for (GLint i = 0; i < blocks; ++i)
    {
        GLsizei length = 0;
        layer.gl.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), sizeof(name),
                                          &length, name);
        GLint binding = 0;
        layer.gl.glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1, &property, 1,
                                        nullptr, &binding);
        const std::string blockName(name, static_cast<size_t>(std::max<GLsizei>(length, 0)));
        const int32_t nameID = FastPropertyName::GetID(blockName.c_str());
        // The defaults -1 and 0 are passed on for a buffer that has no counter of its name.
        GLint counterBinding = -1, counterOffset = 0;
        for (const NamedCounterGLES& counter : namedCounters)
            if (counter.nameID == nameID)
            {
                counterBinding = counter.binding;
                counterOffset = counter.offset;
                break;
            }
        parameters.AddBufferParam(binding, blockName.c_str(), nullptr, counterBinding, counterOffset);
    }
}

// ---- upload ----

ValueRecordGLES* GlslGpuProgramGLES::FindRecord(ValueRecordGLES* begin, ValueRecordGLES* end, ValueRecordGLES* next,
                                                int32_t index)
{
    if (next < end && next->index == index)
        return next;
    for (ValueRecordGLES* record = begin; record < end; ++record)
        if (record->index == index)
            return record;
    return nullptr;
}

// Replays one value buffer: value blocks first, then textures, then compute buffers. Returns the
// position after what was read, the unchanged pointer if there is no program or buffer, or null
// when an index is unknown.
const uint8_t* GlslGpuProgramGLES::ApplyValues(GfxDeviceGLES& device, const GpuProgramParameters& parameters,
                                               const uint8_t* buffer)
{
    if (!IsGLName(m_Program) || buffer == nullptr)
        return buffer;
    CallLayerGLES& layer = device.Layer();
    // Patches are drawn with as many vertices as the program's hull stage makes.
    device.UseProgramGLES(m_Program, HasTessellation(), m_PatchVertices);
    const_cast<GpuProgramParameters&>(parameters).FinalizeIfNeeded();
    // One value block per block of the parameters, in their order: the
    // global one to uniforms, the others into their constant buffers. A
    // record is looked for after the one before, where the writers put it.
    ValueRecordGLES* const records = m_Records.data();
    uint32_t start = 0;
    // Block 0 is the global one and block b belongs to m_ConstantBlocks[b - 1], hence the <= in
    // the condition.
    for (size_t b = 0; b <= m_ConstantBlocks.size(); ++b)
    {
        const uint32_t stop = b == 0 ? m_GlobalRecords : m_ConstantBlocks[b - 1].end;
        ValueRecordGLES* const begin = records + start;
        ValueRecordGLES* const end = records + stop;
        start = stop;
        ValueRecordGLES* next = begin;
        for (;;)
        {
            // Each entry is a 4-byte index and its payload, 20 bytes for a vector and 68 for a
            // matrix, and -1 closes the block. The values are copied out with memcpy, so the
            // buffer needs no particular alignment.
            int32_t index;
            std::memcpy(&index, buffer, sizeof(index));
            buffer += sizeof(index);
            if (index == -1)
                break;
            ValueRecordGLES* record = FindRecord(begin, end, next, index);
            if (record == nullptr)
                return nullptr; // a buffer these parameters did not write
            next = record + 1;
            float values[16];
            std::memcpy(values, buffer, record->matrix ? 64 : 16);
            buffer += record->matrix ? 64 : 16;
            if (b > 0)
            {
                // A three-row matrix fills three 16-byte columns, 48 bytes. A vector writes only
                // its own components, 12 bytes for three, so a scalar packed right behind it is
                // not overwritten.
                const size_t bytes = record->matrix ? (record->rowCount == 3 ? 48u : 64u) : 4u * record->colCount;
                device.WriteConstantBuffer(m_ConstantBlocks[b - 1].nameID, static_cast<size_t>(record->index), values,
                                           bytes);
            }
            else if (record->matrix && record->rowCount == 3)
            {
                // The buffer holds each column as four floats, while GL wants nine in a row, so
                // elements 3, 7 and 11 are dropped.
                const float m3[9] = {values[0], values[1], values[2], values[4], values[5],
                                     values[6], values[8], values[9], values[10]};
                layer.gl.glUniformMatrix3fv(record->index, 1, GL_FALSE, m3);
            }
            else if (record->matrix)
            {
                layer.gl.glUniformMatrix4fv(record->index, 1, GL_FALSE, values);
            }
            else if (record->colCount >= 1 && record->colCount <= 4)
            {
                if (record->cached)
                {
                    // Compared and kept word by word: the values are in
                    // registers already, a call to compare them costs more.
                    uint32_t words[4];
                    std::memcpy(words, values, sizeof(words));
                    bool same = true;
                    // Comparing bits, not floats, means 0.0 and -0.0 count as different and are
                    // resent. Only the first colCount words matter, as the rest are not sent.
                    for (int k = 0; k < record->colCount; ++k)
                        same &= words[k] == record->sent[k];
                    if (same)
                        continue;
                    for (int k = 0; k < record->colCount; ++k)
                        record->sent[k] = words[k];
                }
                SendUniformVectorGLES(layer, record->integer, record->index, record->colCount, values);
            }
        }
    }
    buffer = ApplyTextureBlock(buffer, device, kShaderFragment);
    // Buffer records: each non-zero compute buffer goes to its parameter's
    // binding with the counter the program declared for it. A program
    // without buffers reads none, so a value buffer written for it may end
    // with its textures.
    if (parameters.bufferParams.empty())
        return buffer;
    // Entries are pairs of parameter index and buffer ID. The closing negative index has no ID
    // after it, so it must be tested before the second read.
    for (;;)
    {
        int32_t index = -1, id = 0;
        std::memcpy(&index, buffer, sizeof(index));
        buffer += sizeof(index);
        if (index < 0)
            return buffer;
        std::memcpy(&id, buffer, sizeof(id));
        buffer += sizeof(id);
        // The pair has already been consumed here, so skipping it keeps the reading position right
        // for the next one.
        if (id == 0 || static_cast<size_t>(index) >= parameters.bufferParams.size())
            continue;
        const BufferParameter& p = parameters.bufferParams[static_cast<size_t>(index)];
        device.BindComputeBufferGLES(id, static_cast<GLuint>(p.index), PackComputeCounter(p.valueA, p.valueB), false,
                                     true, false);
    }
}

// ---- vertex inputs ----

void SetupVertexAttributesGLES(GfxDevice& device, CallLayerGLES& layer, const ChannelAssigns& channels,
                               const VertexChannelsLayout& layout, const VertexStreamSource* streams,
                               uint32_t firstVertex, int streamCount, uint32_t vertexCount)
{
    // The attributes the call layer keeps records for (at most 11).
    const int limit = std::clamp(static_cast<int>(GetGraphicsCaps().gles.maxVertexAttributes), 1, 11);
    uint32_t used = 0;
    // The shift ends the loop once no higher input is assigned.
    for (int input = 0; input < kMaxShaderInputs && (channels.targetMap >> input) != 0; ++input)
    {
        if (!(channels.targetMap & (1u << input)))
            continue;
        const int channel = channels.GetSourceForTarget(input);
        if (channel < 0 || channel >= kShaderChannelCount)
            continue;
        const ChannelInfo& info = layout.channels[channel];
        // Dimension 0 means the mesh lacks this channel. A stream equal to streamCount is allowed
        // and stands for the default buffer; anything above it is outside the streams array.
        if (info.dimension == 0 || info.stream > streamCount)
            continue;
        const GfxBuffer* buffer;
        uint32_t stride;
        if (info.stream == streamCount)
        {
            if (vertexCount == 0)
                continue;
            // A channel without mesh data reads from a shared default buffer, requested for
            // vertexCount vertices; channels 1 and 7 use the second kind. Its elements are 8 bytes
            // apart.
            buffer = device.GetDefaultVertexBuffer(channel == 1 || channel == 7 ? 1 : 0, static_cast<int>(vertexCount));
            stride = 8;
        }
        else
        {
            buffer = streams[info.stream].buffer;
            stride = streams[info.stream].stride;
        }
        if (buffer == nullptr)
            continue;
        int location, mode;
        if (input == 3)
        {
            ConsolePrint("Warning: unspecified texcoord bound\n");
            continue;
        }
        // Undoes the numbering used when locations were bound: inputs 0 to 2 map to themselves,
        // and 4 to 11 map to 3 to 10.
        if (input < 3)
        {
            location = input;
            mode = input == 1 ? 1 : 0;
        }
        else if (input < 12)
        {
            location = input - 1;
            mode = 0;
        }
        else
        {
            location = input - 12;
            mode = 1;
        }
        if (location >= limit)
        {
            ConsolePrint("Warning: Exceeds maximum vertex attributes.\n");
            continue;
        }
        // This format overrides the mode chosen from the input number above.
        if (info.format == 4)
            mode = 2;
        // A packed colour is read as four components whatever dimension the layout gives.
        const int components = info.format == kChannelFormatColor ? 4 : info.dimension;
        // The draw's first vertex is folded into the offset: stride 32, first vertex 10 and
        // channel offset 12 give 332. The stride is widened before multiplying, so on 64-bit
        // targets a large product does not wrap at 32 bits.
        layer.SetVertexAttribute(location, DrawBufferNameGLES(buffer), mode, components, info.format,
                                 static_cast<GLsizei>(stride),
                                 static_cast<std::uintptr_t>(stride) * firstVertex + info.offset);
        used |= 1u << location;
    }
    // The others below the limit are disabled; location 0 is left as it is.
    const std::uint32_t below = limit < 32 ? (1u << limit) - 1 : ~0u;
    // With a limit of 11 and locations 0 and 3 in use, below is 0x7FF and the mask passed on is
    // 0x7F6.
    layer.DisableVertexAttributes(below & ~used & ~1u);
}
