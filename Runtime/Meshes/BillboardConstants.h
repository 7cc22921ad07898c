// The camera-facing constants billboard shaders read: a keyword and three
// built-in vectors (normal, tangent, camera position and angle), set per
// camera and saved and restored around passes rendered from another point
// of view.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

struct ShaderKeywordSet;
struct BuiltinShaderParamValues;

struct BillboardVectors
{
    Vector4f normal;
    Vector4f tangent;
    Vector4f cameraParams;
};

// The three vectors for a view matrix and a position.
BillboardVectors ComputeBillboardVectors(const Matrix4x4f& view, const Vector3f& position);
void SetBillboardShaderProps(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params, bool faceCameraPosition,
                             const Matrix4x4f& view, const Vector3f& position);
// Index of "BILLBOARD_FACE_CAMERA_POS" in the keyword map (taken at start-up).
int GetBillboardFaceCameraPosKeyword();
void InitializeBillboardKeyword();

class BillboardShaderStateScope
{
public:
    BillboardShaderStateScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params);
    ~BillboardShaderStateScope();
    void Set(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& position);

private:
    ShaderKeywordSet& m_Keywords;
    BuiltinShaderParamValues& m_Params;
    bool m_SavedKeyword;
    BillboardVectors m_Saved;
    bool m_Modified = false;
};
