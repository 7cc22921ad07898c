/*
 * Turns a view matrix into the facing vectors billboard shaders read and writes them, with a
 * keyword, into state the caller owns. SetBillboardShaderProps switches the keyword and fills the
 * last three slots of the built-in vector array. The scope copies that keyword and those slots
 * when built, makes its changes through Set, and puts the copies back when destroyed. The
 * functions share one keyword index, created on first need.
 */
#include "Runtime/Meshes/BillboardConstants.h"

#include <cmath>
#include <cstdio>

#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
enum : int
{
    kBillboardNormal = kBuiltinVectorCount - 3,
    kBillboardTangent = kBuiltinVectorCount - 2,
    kBillboardCameraParams = kBuiltinVectorCount - 1,
};

// Below zero until the keyword is created, which is what the getter tests.
int g_FaceCameraPosKeyword = -1;

struct BillboardPropertyNames
{
    // Slots 0 to 4 take the fixed names, 5 to 20 the sixteen numbered ones.
    FastPropertyName names[21];
    BillboardPropertyNames()
    {
        const char* const fixed[5] = {"kovex_BillboardTangent", "kovex_BillboardNormal", "kovex_BillboardCameraParams",
                                      "kovex_BillboardInfo", "kovex_BillboardSize"};
        for (int i = 0; i < 5; ++i)
            names[i].Init(fixed[i]);
        char name[48];
        for (int i = 0; i < 16; ++i)
        {
            std::snprintf(name, sizeof(name), "kovex_BillboardImageTexCoords%d", i);
            names[5 + i].Init(name);
        }
    }
};
const BillboardPropertyNames g_BillboardPropertyNames;
}

void InitializeBillboardKeyword()
{
    g_FaceCameraPosKeyword = ShaderKeywordMap::Create("BILLBOARD_FACE_CAMERA_POS");
}

int GetBillboardFaceCameraPosKeyword()
{
    if (g_FaceCameraPosKeyword < 0)
        InitializeBillboardKeyword();
    return g_FaceCameraPosKeyword;
}

BillboardVectors ComputeBillboardVectors(const Matrix4x4f& view, const Vector3f& position)
{
    Matrix4x4f transposed = view;
    transposed.Transpose();
    // Elements 8 to 10 of the transpose are the view's elements 2, 6 and 10. The tangent is built
    // from x and z alone and so has no y: (0, 0, 1) gives tangent (-1, 0, 0) and normal (0, 0, 1).
    const Vector3f r2(transposed.m_Data[8], transposed.m_Data[9], transposed.m_Data[10]);
    const Vector3f r0(transposed.m_Data[0], transposed.m_Data[1], transposed.m_Data[2]);
    Vector3f t(-r2.z, 0, r2.x);
    // When this axis is within about 0.001 of vertical, t is too short to normalize, so the view's
    // first axis stands in as it is.
    if (SqrMagnitude(t) <= 1e-6f)
        t = r0;
    else
        t = Normalize(t);
    Vector3f n(t.z, 0, -t.x);
    if (SqrMagnitude(n) > 0)
        n = Normalize(n);
    // atan2 returns -pi to pi, and negative results gain a full turn: tangent (1, 0, 0) gives
    // -1.571, stored as 4.712.
    float angle = std::atan2(-t.x, t.z);
    if (angle < 0)
        angle += 6.2831855f;
    BillboardVectors vectors;
    vectors.normal = Vector4f(n.x, n.y, n.z, 0);
    vectors.tangent = Vector4f(t.x, t.y, t.z, 0);
    vectors.cameraParams = Vector4f(position.x, position.y, position.z, angle);
    return vectors;
}

void SetBillboardShaderProps(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params, bool faceCameraPosition,
                             const Matrix4x4f& view, const Vector3f& position)
{
    const int keyword = GetBillboardFaceCameraPosKeyword();
    if (faceCameraPosition)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
    const BillboardVectors vectors = ComputeBillboardVectors(view, position);
    params.vectors[kBillboardNormal] = vectors.normal;
    params.vectors[kBillboardTangent] = vectors.tangent;
    params.vectors[kBillboardCameraParams] = vectors.cameraParams;
}

BillboardShaderStateScope::BillboardShaderStateScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& params)
    : m_Keywords(keywords), m_Params(params), m_SavedKeyword(keywords.IsEnabled(GetBillboardFaceCameraPosKeyword()))
{
    m_Saved.normal = params.vectors[kBillboardNormal];
    m_Saved.tangent = params.vectors[kBillboardTangent];
    m_Saved.cameraParams = params.vectors[kBillboardCameraParams];
}

BillboardShaderStateScope::~BillboardShaderStateScope()
{
    // Without a Set the scope changed nothing, so it must not overwrite what others wrote
    // meanwhile.
    if (!m_Modified)
        return;
    if (m_SavedKeyword)
        m_Keywords.Enable(GetBillboardFaceCameraPosKeyword());
    else
        m_Keywords.Disable(GetBillboardFaceCameraPosKeyword());
    m_Params.vectors[kBillboardNormal] = m_Saved.normal;
    m_Params.vectors[kBillboardTangent] = m_Saved.tangent;
    m_Params.vectors[kBillboardCameraParams] = m_Saved.cameraParams;
}

void BillboardShaderStateScope::Set(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& position)
{
    SetBillboardShaderProps(m_Keywords, m_Params, faceCameraPosition, view, position);
    m_Modified = true;
}
