/*
 * Keeps one built-in value block and one capability record as function-local statics, built on
 * first use, and finds vertex channels by name.
 */
#include "Runtime/Shaders/StandIns/GfxDeviceStandIn.h"

#include "Runtime/Core/Text/StringCompare.h"

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    for (Vector4f& v : vectors)
        v = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // No texture and dimension 0, but a declared dimension of 5, which is kTexDimAny.
    for (BuiltinTextureEntry& t : textures)
        t = BuiltinTextureEntry{0, 0, 5, -1};
}

BuiltinShaderParamValues& GetBuiltinShaderParamValues()
{
    static BuiltinShaderParamValues values;
    return values;
}

ShaderCapsStandIn& GetShaderCaps()
{
    static ShaderCapsStandIn caps;
    return caps;
}

int GetShaderChannelFromName(const char* name)
{
    static const char* const kNames[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TEXCOORD2",
                                         "TEXCOORD3", "TANGENT"};
    for (int i = 0; i < 8; ++i)
        if (StrICmp(name, kNames[i]) == 0)
            return i;
    return -1;
}
