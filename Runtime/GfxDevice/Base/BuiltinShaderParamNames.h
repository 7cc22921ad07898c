// The graphics device's built-in parameter names: vectors, matrices and
// textures, each indexed as the device's built-in value block is, some with
// alias names that map to an existing index (an alias is never the name an
// index reads back as).
#pragma once

#include <cstdint>

enum : int
{
    kBuiltinVectorParamCount = 118,
    kBuiltinMatrixParamCount = 17,
    kBuiltinTextureParamCount = 24,
};

enum BuiltinVectorParam : int
{
    kBuiltinVectorTime = 70,
    kBuiltinVectorSinTime = 71,
    kBuiltinVectorCosTime = 72,
    kBuiltinVectorPiTime = 73,
    kBuiltinVectorDeltaTime = 74,
    kBuiltinVectorFogStart = 79,
    kBuiltinVectorFogEnd = 80,
    kBuiltinVectorFogDensity = 81,
    kBuiltinVectorFogColor = 82,
    kBuiltinVectorColorSpaceGrey = 84,
    kBuiltinVectorColorSpaceDouble = 85,
    kBuiltinVectorColorSpaceLuminance = 86,
    kBuiltinVectorColorSpaceDielectricSpec = 97,
};

// Canonical names by index; null past the table.
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTextureParamName(int index);

// Exact, case-sensitive searches of names then aliases; -1 when absent.
int FindBuiltinVectorParam(const char* name);
int FindBuiltinMatrixParam(const char* name);
int FindBuiltinTextureParam(const char* name);
