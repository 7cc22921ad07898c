// Name lookups of the built-in parameters: the three tables of the device's
// value block are the shader code's; the per-object matrices, which only
// program reflection matches, are kept here.
#include <cstring>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"

namespace
{
// The position in this table is the index both functions below exchange, so reordering entries
// changes what an index means; _World2Object is 3.
const char* const kInstanceMatrixNames[kBuiltinInstanceMatrixCount] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0",           "_Object2World",
    "_World2Object",      "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
};

bool FoundIndex(int found, int* index)
{
    // A negative result means no match; *index then keeps its old value.
    if (found < 0)
        return false;
    // Callers that only need to know whether the name exists may pass null.
    if (index != nullptr)
        *index = found;
    return true;
}
}

bool FindBuiltinInstanceMatrix(const char* name, int* index)
{
    if (name == nullptr)
        return false;
    // strcmp is case-sensitive, so _object2world doesn't match.
    for (int i = 0; i < kBuiltinInstanceMatrixCount; ++i)
        if (strcmp(name, kInstanceMatrixNames[i]) == 0)
            return FoundIndex(i, index);
    return false;
}

const char* GetBuiltinInstanceMatrixName(int index)
{
    return index >= 0 && index < kBuiltinInstanceMatrixCount ? kInstanceMatrixNames[index] : nullptr;
}

bool FindBuiltinVector(const char* name, int* index)
{
    // The null test comes first, so the table lookup is never called with a null name.
    return name != nullptr && FoundIndex(FindBuiltinVectorParam(name), index);
}
bool FindBuiltinMatrix(const char* name, int* index)
{
    return name != nullptr && FoundIndex(FindBuiltinMatrixParam(name), index);
}
bool FindBuiltinTexture(const char* name, int* index)
{
    return name != nullptr && FoundIndex(FindBuiltinTextureParam(name), index);
}
const char* GetBuiltinVectorName(int index)
{
    // The index goes on unchecked here, unlike in GetBuiltinInstanceMatrixName, which returns null
    // outside its table.
    return GetBuiltinVectorParamName(index);
}
const char* GetBuiltinMatrixName(int index)
{
    return GetBuiltinMatrixParamName(index);
}
const char* GetBuiltinTextureName(int index)
{
    return GetBuiltinTextureParamName(index);
}
