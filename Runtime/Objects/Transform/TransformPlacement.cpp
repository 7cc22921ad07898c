// Local and world placement, the cached local-to-world matrix and the change
// announcements. Every value is a 32-bit float; quaternions are (x, y, z, w).
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Math/QuaternionConversions.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr float kScaleKindTolerance = 1e-4f;
constexpr float kInverseScaleEpsilon = 1e-5f;
constexpr float kDeferredEpsilon = 1e-5f;
constexpr int kMaxCachedChain = 31;
// Levels of one announcement walk before it continues in a nested one.
constexpr int kAnnounceStackDepth = 64;
constexpr float kTwoPi = 6.2831855f;

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < 1e-5f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return q / length;
}

Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f out;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
    return out;
}

Matrix3x3f RotationAndScale(const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix3x3f rotationMatrix;
    QuaternionToMatrix3x3(rotation, rotationMatrix);
    Matrix3x3f scaleMatrix;
    scaleMatrix.SetScale(scale);
    return Multiply(rotationMatrix, scaleMatrix);
}

float InverseScale(float s)
{
    return std::fabs(s) <= kInverseScaleEpsilon ? 0.0f : 1.0f / s;
}

#if defined(__SSE2__)
// All four lanes from one of v's; the integer shuffle keeps its source, so
// splatting nine elements from three registers takes no copies.
template <int kLane>
__m128 SplatLane(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(kLane, kLane, kLane, kLane)));
}

// (x, y, z, 0) without reading past the vector.
__m128 LoadVector3(const Vector3f& v)
{
    const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.x)));
    return _mm_movelh_ps(xy, _mm_load_ss(&v.z));
}
#endif

// out = above x local, local = T x R (x S when scale is given), with the
// rotation written as QuaternionToMatrix writes it; a null above stands for
// the identity over a root. Renderers read every transform's matrix after
// each move of a root, so the local matrix stays in registers and the
// product skips the local bottom row (0, 0, 0, 1) instead of going through
// a temporary Matrix4x4f and a full 4x4 product. With copy, the matrix is
// also stored there.
__attribute__((always_inline)) inline void StoreWorldMatrix(const Vector3f& position, const Quaternionf& q,
                                                            const Vector3f* scale, const Matrix4x4f* above,
                                                            Matrix4x4f& out, Matrix4x4f* copy)
{
#if defined(__SSE2__)
    // The rotation's nine elements in three registers, each product and
    // sum as QuaternionToMatrix forms it (xy = x * 2y, ...):
    //   diagonal = (1 - (yy + zz), 1 - (xx + zz), 1 - (xx + yy)),
    //   sums = (xy + wz, xz + wy, yz + wx), differences = (xy - wz, xz - wy, yz - wx).
    const __m128 q1 = _mm_setr_ps(q.x, q.y, q.z, q.w);
    const __m128 q2 = _mm_add_ps(q1, q1);
    const __m128 squares = _mm_mul_ps(q1, q2);
    __m128 diagonal =
        _mm_sub_ps(_mm_set1_ps(1.0f), _mm_add_ps(_mm_shuffle_ps(squares, squares, _MM_SHUFFLE(3, 0, 0, 1)),
                                                 _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(3, 1, 2, 2))));
    const __m128 mixed =
        _mm_mul_ps(_mm_shuffle_ps(q1, q1, _MM_SHUFFLE(3, 1, 0, 0)), _mm_shuffle_ps(q2, q2, _MM_SHUFFLE(3, 2, 2, 1)));
    const __m128 byW = _mm_mul_ps(SplatLane<3>(q1), _mm_shuffle_ps(q2, q2, _MM_SHUFFLE(3, 0, 1, 2)));
    __m128 sums = _mm_add_ps(mixed, byW);
    __m128 differences = _mm_sub_ps(mixed, byW);
    if (scale != nullptr)
    {
        // Each element times its column's scale: the diagonal's lanes are
        // columns 0, 1, 2, the sums' 0, 2, 1 and the differences' 1, 0, 2.
        const __m128 s = LoadVector3(*scale);
        diagonal = _mm_mul_ps(diagonal, s);
        sums = _mm_mul_ps(sums, _mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 1, 2, 0)));
        differences = _mm_mul_ps(differences, _mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 2, 0, 1)));
    }
    const __m128 p = LoadVector3(position);
    __m128 columns[4];
    if (above == nullptr)
    {
        // Columns (diagonal 0, sums 0, differences 1), (differences 0,
        // diagonal 1, sums 2), (sums 1, differences 2, diagonal 2).
        alignas(16) float d[4], a[4], b[4];
        _mm_store_ps(d, diagonal);
        _mm_store_ps(a, sums);
        _mm_store_ps(b, differences);
        columns[0] = _mm_setr_ps(d[0], a[0], b[1], 0.0f);
        columns[1] = _mm_setr_ps(b[0], d[1], a[2], 0.0f);
        columns[2] = _mm_setr_ps(a[1], b[2], d[2], 0.0f);
        columns[3] = _mm_setr_ps(position.x, position.y, position.z, 1.0f);
    }
    else
    {
        const __m128 a0 = _mm_loadu_ps(above->m_Data);
        const __m128 a1 = _mm_loadu_ps(above->m_Data + 4);
        const __m128 a2 = _mm_loadu_ps(above->m_Data + 8);
        const __m128 a3 = _mm_loadu_ps(above->m_Data + 12);
        columns[0] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, SplatLane<0>(diagonal)), _mm_mul_ps(a1, SplatLane<0>(sums))),
                                _mm_mul_ps(a2, SplatLane<1>(differences)));
        columns[1] =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, SplatLane<0>(differences)), _mm_mul_ps(a1, SplatLane<1>(diagonal))),
                       _mm_mul_ps(a2, SplatLane<2>(sums)));
        columns[2] =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, SplatLane<1>(sums)), _mm_mul_ps(a1, SplatLane<2>(differences))),
                       _mm_mul_ps(a2, SplatLane<2>(diagonal)));
        columns[3] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, SplatLane<0>(p)), _mm_mul_ps(a1, SplatLane<1>(p))),
                                _mm_add_ps(_mm_mul_ps(a2, SplatLane<2>(p)), a3));
    }
    for (int c = 0; c < 4; ++c)
        _mm_storeu_ps(out.m_Data + c * 4, columns[c]);
    if (copy != nullptr)
        for (int c = 0; c < 4; ++c)
            _mm_storeu_ps(copy->m_Data + c * 4, columns[c]);
#else
    Matrix4x4f local;
    if (scale != nullptr)
        local.SetTRS(position, q, *scale);
    else
        local.SetTR(position, q);
    if (above != nullptr)
    {
        out = *above;
        out *= local;
    }
    else
        out = local;
    if (copy != nullptr)
        *copy = out;
#endif
}

// The messages of one announcement. Out of line: the walk over a subtree
// runs through every descendant, and most transforms send nothing.
__attribute__((noinline)) void AnnounceToGameObject(Kovex::GameObject* gameObject, bool wantsChangeMessage,
                                                    uint32_t mask)
{
    if (gameObject == nullptr)
        return;
    if (wantsChangeMessage)
    {
        MessageData data;
        data.SetData(static_cast<int>(mask));
        gameObject->SendMessage(kOnTransformChanged, data);
    }
    if (mask & (kParentChanged | kSiblingOrderChanged))
    {
        gameObject->ReapplyActivation();
        gameObject->SendMessage(kOnTransformParentChanged);
    }
}

// Type bits of a matrix under a parent of type parentType: kinds ORed, the
// mirrored bit the parity of the path, uniform dropped under non-uniform.
int CombineType(int parentType, int kind)
{
    int bits = (parentType | kind) & 3;
    bits |= (parentType ^ kind) & 4;
    if (bits & 2)
        bits &= ~1;
    return bits;
}
}

void Transform::RecalculateScaleKind()
{
    const float x = m_LocalScale.x, y = m_LocalScale.y, z = m_LocalScale.z;
    if (std::fabs(x - y) > kScaleKindTolerance || std::fabs(y - z) > kScaleKindTolerance)
        m_ScaleKind = x * y * z < 0.0f ? 6 : 2;
    else if (std::fabs(x - 1.0f) <= kScaleKindTolerance)
        m_ScaleKind = 0;
    else
        m_ScaleKind = x < 0.0f ? 6 : 1;
}

void Transform::Reset()
{
    Kovex::Component::Reset();
    m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    RecalculateScaleKind();
    m_WorldMatrixValid = false;
    m_HasChanged = true;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::AwakeAfterLoad(int mode)
{
    Kovex::Component::AwakeAfterLoad(mode);
    if (mode == 0)
    {
        MarkSubtreeChanged();
        RecalculateScaleKind();
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kRefreshChange);
    }
    LinkIntoSceneOnAwake();
}

Vector3f Transform::GetLocalEulerAngles(RotationOrder order) const
{
    Vector3f angles = QuaternionToEuler(NormalizeOrIdentity(m_LocalRotation), order);
    for (int i = 0; i < 3; ++i)
    {
        if (angles[i] < -1e-4f)
            angles[i] += kTwoPi;
        else if (angles[i] > 6.2830853f)
            angles[i] -= kTwoPi;
    }
    return angles * 57.295776f;
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    if (position == m_LocalPosition)
        return;
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (rotation.x == m_LocalRotation.x && rotation.y == m_LocalRotation.y && rotation.z == m_LocalRotation.z &&
        rotation.w == m_LocalRotation.w)
        return;
    m_LocalRotation = rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalRotationNormalized(const Quaternionf& rotation)
{
    SetLocalRotation(NormalizeOrIdentity(rotation));
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, RotationOrder order)
{
    SetLocalRotationNormalized(EulerToQuaternion(degrees * 0.017453294f, order));
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (scale == m_LocalScale)
        return;
    m_LocalScale = scale;
    RecalculateScaleKind();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    const Quaternionf q = NormalizeOrIdentity(rotation);
    const bool sameRotation =
        q.x == m_LocalRotation.x && q.y == m_LocalRotation.y && q.z == m_LocalRotation.z && q.w == m_LocalRotation.w;
    if (sameRotation && position == m_LocalPosition && scale == m_LocalScale)
        return;
    m_LocalRotation = q;
    m_LocalPosition = position;
    uint32_t mask = kPositionChanged | kRotationChanged;
    if (scale != m_LocalScale)
    {
        m_LocalScale = scale;
        mask |= kScaleChanged;
    }
    RecalculateScaleKind();
    SendTransformChanged(mask);
}

Vector3f Transform::GetPosition() const
{
    return m_Father != nullptr ? m_Father->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf world = m_LocalRotation;
    for (const Transform* up = m_Father; up != nullptr; up = up->m_Father)
        world = up->m_LocalRotation * world;
    return world;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (const Transform* up = m_Father; up != nullptr; up = up->m_Father)
    {
        position = up->m_LocalPosition + RotateVectorByQuat(up->m_LocalRotation, Scale(up->m_LocalScale, position));
        rotation = up->m_LocalRotation * rotation;
    }
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    const Matrix3x3f local = RotationAndScale(m_LocalRotation, m_LocalScale);
    return m_Father != nullptr ? Multiply(m_Father->GetWorldRotationAndScale(), local) : local;
}

Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix3x3(Inverse(GetRotation()), inverseRotation);
    return Multiply(inverseRotation, GetWorldRotationAndScale());
}

Vector3f Transform::GetLossyScale() const
{
    const Matrix3x3f scale = GetWorldScale();
    return Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
}

void Transform::SetPosition(const Vector3f& position)
{
    SetLocalPosition(m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    if (m_Father != nullptr)
        SetLocalRotation(NormalizeOrIdentity(Inverse(m_Father->GetRotation()) * rotation));
    else
        SetLocalRotation(NormalizeOrIdentity(rotation));
}

void Transform::SetRotationUnnormalized(const Quaternionf& rotation)
{
    SetLocalRotation(m_Father != nullptr ? Inverse(m_Father->GetRotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationSilently(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionSilently(const Vector3f& position)
{
    m_LocalPosition = m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position;
}

void Transform::SetRotationSilently(const Quaternionf& rotation)
{
    m_LocalRotation = m_Father != nullptr ? Inverse(m_Father->GetRotation()) * rotation : rotation;
}

void Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionSilently(position);
    m_LocalRotation = NormalizeOrIdentity(m_Father != nullptr ? Inverse(m_Father->GetRotation()) * rotation : rotation);
}

void Transform::SetWorldRotationAndScaleSilently(const Matrix3x3f& rotationAndScale)
{
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    const Matrix3x3f product = Multiply(inverse, rotationAndScale);
    m_LocalScale = Vector3f(product.Get(0, 0), product.Get(1, 1), product.Get(2, 2));
    RecalculateScaleKind();
}

void Transform::CopyLocalPlacement(const Transform& source)
{
    m_LocalRotation = source.m_LocalRotation;
    m_LocalPosition = source.m_LocalPosition;
    m_LocalScale = source.m_LocalScale;
    m_ScaleKind = source.m_ScaleKind;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    for (const Transform* up = this; up != nullptr; up = up->m_Father)
        p = up->m_LocalPosition + RotateVectorByQuat(up->m_LocalRotation, Scale(up->m_LocalScale, p));
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    Vector3f p = m_Father != nullptr ? m_Father->InverseTransformPoint(point) : point;
    p = RotateVectorByQuat(Inverse(m_LocalRotation), p - m_LocalPosition);
    if (m_ScaleKind != 0)
        p = Vector3f(p.x * InverseScale(m_LocalScale.x), p.y * InverseScale(m_LocalScale.y),
                     p.z * InverseScale(m_LocalScale.z));
    return p;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Inverse(GetRotation()), direction);
}

Matrix4x4f Transform::GetLocalMatrix() const
{
    Matrix4x4f local;
    if (m_ScaleKind != 0)
        local.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        local.SetTR(m_LocalPosition, m_LocalRotation);
    return local;
}

// The world matrix of a transform beyond the chain buffer: multiplied up to
// the first valid ancestor (or the root) without caching the ones between.
int Transform::ResolveAncestorMatrix(Matrix4x4f& out) const
{
    if (m_WorldMatrixValid)
    {
        out = m_WorldMatrixCache;
        return m_WorldMatrixType;
    }
    Matrix4x4f product = GetLocalMatrix();
    int kindOr = m_ScaleKind & 3;
    int parity = m_ScaleKind & 4;
    for (const Transform* up = m_Father; up != nullptr; up = up->m_Father)
    {
        Matrix4x4f above = up->m_WorldMatrixValid ? up->m_WorldMatrixCache : up->GetLocalMatrix();
        const int kind = up->m_WorldMatrixValid ? up->m_WorldMatrixType : up->m_ScaleKind;
        kindOr |= kind & 3;
        parity ^= kind & 4;
        above *= product;
        product = above;
        if (up->m_WorldMatrixValid)
            break;
    }
    m_WorldMatrixCache = product;
    m_WorldMatrixType = static_cast<uint8_t>(CombineType(kindOr | parity, 0));
    m_WorldMatrixValid = true;
    out = product;
    return m_WorldMatrixType;
}

__attribute__((always_inline)) inline int Transform::CacheWorldMatrix(const Matrix4x4f* above, int aboveType,
                                                                      Matrix4x4f* copy) const
{
    StoreWorldMatrix(m_LocalPosition, m_LocalRotation, m_ScaleKind != 0 ? &m_LocalScale : nullptr, above,
                     m_WorldMatrixCache, copy);
    m_WorldMatrixType = static_cast<uint8_t>(CombineType(aboveType, m_ScaleKind));
    m_WorldMatrixValid = true;
    return m_WorldMatrixType;
}

int Transform::GetLocalToWorldMatrixCached(Matrix4x4f& out) const
{
    if (m_WorldMatrixValid)
    {
        out = m_WorldMatrixCache;
        return m_WorldMatrixType;
    }
    // The read the renderers make after a move, parents first: the parent's
    // matrix is cached, or there is no parent.
    const Transform* father = m_Father;
    if (father == nullptr)
        return CacheWorldMatrix(nullptr, 0, &out);
    if (father->m_WorldMatrixValid)
        return CacheWorldMatrix(&father->m_WorldMatrixCache, father->m_WorldMatrixType, &out);
    return CacheChainMatrices(out);
}

// The transform and its uncached ancestors, nearest 32 cached on the way.
__attribute__((noinline)) int Transform::CacheChainMatrices(Matrix4x4f& out) const
{
    const Transform* chain[kMaxCachedChain];
    int count = 0;
    const Transform* up = this;
    while (up != nullptr && !up->m_WorldMatrixValid && count < kMaxCachedChain)
    {
        chain[count++] = up;
        up = up->m_Father;
    }
    // The matrix the chain hangs from: a valid ancestor's cache, the 32nd
    // ancestor resolved into its cache, or the identity over a root.
    const Matrix4x4f* above = nullptr;
    int aboveType = 0;
    if (up != nullptr)
    {
        if (!up->m_WorldMatrixValid)
        {
            Matrix4x4f resolved;
            up->ResolveAncestorMatrix(resolved);
        }
        aboveType = up->m_WorldMatrixType;
        above = &up->m_WorldMatrixCache;
    }
    for (int i = count - 1; i >= 0; --i)
    {
        aboveType = chain[i]->CacheWorldMatrix(above, aboveType, nullptr);
        above = &chain[i]->m_WorldMatrixCache;
    }
    out = *above;
    return aboveType;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_ScaleKind != 0)
    {
        Matrix4x4f scale;
        scale.Get(0, 0) = InverseScale(m_LocalScale.x);
        scale.Get(1, 1) = InverseScale(m_LocalScale.y);
        scale.Get(2, 2) = InverseScale(m_LocalScale.z);
        scale *= m;
        m = scale;
    }
    if (m_Father != nullptr)
        m *= m_Father->GetWorldToLocalMatrix();
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldScaleMatrix() const
{
    Matrix4x4f world;
    const int type = GetLocalToWorldMatrixCached(world);
    if ((type & 3) == 0)
        return Matrix4x4f();
    Matrix4x4f m = GetWorldToLocalMatrixNoScale();
    m *= world;
    m.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    return m;
}

void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    if (SqrMagnitude(position - m_LocalPosition) > kDeferredEpsilon * kDeferredEpsilon)
    {
        m_LocalPosition = position;
        AddPendingChanges(kPositionChanged);
    }
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    // Squared lengths: the same test without two square roots per write.
    if (SqrMagnitude(rotation - m_LocalRotation) > kDeferredEpsilon * kDeferredEpsilon &&
        SqrMagnitude(rotation + m_LocalRotation) > kDeferredEpsilon * kDeferredEpsilon)
    {
        m_LocalRotation = rotation;
        AddPendingChanges(kRotationChanged);
    }
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) > kDeferredEpsilon * kDeferredEpsilon)
    {
        m_LocalScale = scale;
        AddPendingChanges(kScaleChanged);
        RecalculateScaleKind();
    }
}

void Transform::StoreLocalPositionDeferred(const Vector3f& position)
{
    m_LocalPosition = position;
    AddPendingChanges(kPositionChanged);
}

void Transform::StoreLocalRotationDeferred(const Quaternionf& rotation)
{
    m_LocalRotation = rotation;
    AddPendingChanges(kRotationChanged);
}

void Transform::StoreLocalScaleDeferred(const Vector3f& scale)
{
    m_LocalScale = scale;
    AddPendingChanges(kScaleChanged);
    RecalculateScaleKind();
}

void Transform::FlushPendingChanges()
{
    if (m_PendingChanges != 0)
    {
        SendTransformChanged(m_PendingChanges);
        return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i] != this)
            m_Children[i]->FlushPendingChanges();
}

// The transform's own part of an announcement: flags, cache and messages;
// returns the mask its children receive. Inline: the walk over a subtree
// runs it for every descendant.
inline uint32_t Transform::MarkChanged(uint32_t mask)
{
    const uint32_t combined = mask | m_PendingChanges;
    const uint32_t ownMask = m_PendingChanges != 0 ? combined & ~static_cast<uint32_t>(kChangedByAncestor) : combined;
    m_PendingChanges = 0;
    m_WorldMatrixValid = false;
    m_HasChanged = true;

    // Most transforms want no message: decide that before touching the
    // GameObject pointer, which lies on another cache line.
    if (m_WantsChangeMessage || (ownMask & kParentChanged))
        AnnounceToGameObject(GetGameObjectPtr(), m_WantsChangeMessage != 0, ownMask);
    return combined | kPositionChanged | kChangedByAncestor;
}

// Pre-order over the subtree, the transform whose children are being
// visited held in registers and its ancestors on a stack of their own: a
// recursion per level returns more times than the processor's return
// predictor holds along a deep chain, and each return past it mispredicts.
// The children are read afresh at every step, as a recursion would, since
// a message may edit them.
void Transform::AnnounceToDescendants(uint32_t childMask)
{
    struct Visit
    {
        Transform* parent;
        size_t next;
        uint32_t childMask;
    };
    Visit stack[kAnnounceStackDepth];
    int depth = 0;
    Transform* parent = this;
    size_t next = 0;
    for (;;)
    {
        const dynamic_array<Transform*>& children = parent->m_Children;
        if (next < children.size())
        {
            Transform* child = children[next++];
            if (child == parent)
                continue;
            const uint32_t grandchildMask = child->MarkChanged(childMask);
            if (child->m_Children.empty())
                continue;
            if (depth == kAnnounceStackDepth)
            {
                child->AnnounceToDescendants(grandchildMask);
                continue;
            }
            stack[depth++] = Visit{parent, next, childMask};
            parent = child;
            next = 0;
            childMask = grandchildMask;
            continue;
        }
        if (depth == 0)
            return;
        const Visit& up = stack[--depth];
        parent = up.parent;
        next = up.next;
        childMask = up.childMask;
    }
}

void Transform::SendTransformChanged(uint32_t mask)
{
    const uint32_t childMask = MarkChanged(mask);
    if (!m_Children.empty())
        AnnounceToDescendants(childMask);
}
