/*
 * Converts poses between local and global space by composing a node with its parent's global
 * entry, or by taking that parent out of a global entry. Three generic walks hold the traversal,
 * and the public functions hand them the arithmetic for transforms or matrices; the rotation
 * chains have walks of their own, so that they write q alone. Going down, a parent's global must
 * be ready before its child reads it, so a chain that stops at b relies on the global of b's
 * parent being current already. The walks do not check pose sizes: both poses must cover the nodes
 * visited.
 */
#include "Runtime/Kinetra/Skeleton/SkeletonHierarchy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Kinetra/Math/XformMath.h"

namespace kinetra
{
namespace
{
float4 Column3(float x, float y, float z)
{
    return {x, y, z, 0};
}

// The 3x3 part times v (w lane 0).
float4 Apply3(const affineX& m, const float4& v)
{
    // The translation column is left out, so this suits directions and scaled axes; callers that
    // move points add the translation themselves.
    return Column3(m.x.x * v.x + m.y.x * v.y + m.z.x * v.z, m.x.y * v.x + m.y.y * v.y + m.z.y * v.z,
                   m.x.z * v.x + m.y.z * v.y + m.z.z * v.z);
}

float4 Reciprocal3(const float4& v)
{
    // Only w is guarded, since that lane carries no scale and may be 0. The x, y and z lanes are
    // divided as they are, so a parent's scale must be nonzero on all three axes.
    return {1 / v.x, 1 / v.y, 1 / v.z, v.w != 0 ? 1 / v.w : 1};
}

// Walks of the whole pose and of chains, shared by transforms, rotations
// and matrices: `compose(parent global, local)` and `relative(parent
// global, global)` give the written entry; a root copies.
template <class Entry, class Compose>
void ChainDown(const Skeleton& skeleton, const Entry* local, Entry* global, int32_t k, int32_t b, Compose compose)
{
    const int32_t parent = ParentOf(skeleton, k);
    if (parent < 0)
    {
        global[k] = local[k];
        return;
    }
    // The recursion climbs first and composes on the way back, so ancestors are written before
    // descendants. With links 5 -> 3 -> 1 and b = 3, the call for 5 recurses to 3, which reads the
    // existing global[1]; then 3 and 5 are written, in that order.
    if (k != b)
        ChainDown(skeleton, local, global, parent, b, compose);
    global[k] = compose(global[parent], local[k]);
}

template <class Entry, class Relative>
void ChainUp(const Skeleton& skeleton, const Entry* global, Entry* local, int32_t a, int32_t b, Relative relative)
{
    for (int32_t k = a;;)
    {
        const int32_t parent = ParentOf(skeleton, k);
        if (parent < 0)
        {
            local[k] = global[k];
            return;
        }
        // Only globals are read, so no entry depends on another result of this walk. Going from
        // child to parent also keeps it correct when both poses share one array: a parent's global
        // is overwritten only after its child on the chain has used it.
        local[k] = relative(global[parent], global[k]);
        if (k == b)
            return;
        k = parent;
    }
}

template <class Entry, class Compose>
void WholeDown(const Skeleton& skeleton, const Entry* local, Entry* global, Compose compose,
               uint32_t count = UINT32_MAX)
{
    // The default count means the whole skeleton; a larger request is cut to the node count.
    count = std::min(count, skeleton.m_NodeCount);
    if (count == 0)
        return;
    global[0] = local[0];
    for (uint32_t i = 1; i < count; ++i)
    {
        // One forward pass is enough because ParentOf returns only indices below i, whose globals
        // are already final.
        const int32_t parent = ParentOf(skeleton, int32_t(i));
        global[i] = parent < 0 ? local[i] : compose(global[parent], local[i]);
    }
}
}

void CopyPose(const SkeletonPose& source, SkeletonPose& destination)
{
    const uint32_t count = std::min(source.m_Count, destination.m_Count);
    std::copy_n(source.m_Transforms.Get(), count, destination.m_Transforms.Get());
}

void PoseToMatrices(const SkeletonPose& source, SkeletonMatrixPose& destination)
{
    const uint32_t count = std::min(source.m_Count, destination.m_Count);
    const xform* from = source.m_Transforms.Get();
    affineX* to = destination.m_Matrices.Get();
    for (uint32_t i = 0; i < count; ++i)
        to[i] = XformToMatrix(from[i]);
}

void CopyPoseByIndex(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* indices)
{
    const xform* from = source.m_Transforms.Get();
    xform* to = destination.m_Transforms.Get();
    // Here `count` limits the source entries read, while each target index is checked against the
    // destination's own size. Entries that no index names keep their old value, and when two
    // indices are equal the later i wins.
    for (uint32_t i = 0; i < count && i < source.m_Count; ++i)
        if (indices[i] >= 0 && uint32_t(indices[i]) < destination.m_Count)
            to[indices[i]] = from[i];
}

void PoseToMatricesByIndex(const SkeletonPose& source, SkeletonMatrixPose& destination, uint32_t count,
                           const int32_t* indices)
{
    const xform* from = source.m_Transforms.Get();
    affineX* to = destination.m_Matrices.Get();
    for (uint32_t i = 0; i < count && i < source.m_Count; ++i)
        if (indices[i] >= 0 && uint32_t(indices[i]) < destination.m_Count)
            to[indices[i]] = XformToMatrix(from[i]);
}

affineX XformToMatrix(const xform& x)
{
    const float4& q = x.q;
    affineX m;
    // The columns are the rotated unit axes, which holds only for a unit quaternion. A quarter
    // turn about z, q = (0, 0, 0.7071, 0.7071), with x scale 2 gives the first column 2 * (1 - 2 *
    // 0.5, 2 * 0.5, 0) = (0, 2, 0).
    m.x = Scale4(Column3(1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 2 * (q.x * q.z - q.w * q.y)),
                 x.s.x);
    m.y = Scale4(Column3(2 * (q.x * q.y - q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z + q.w * q.x)),
                 x.s.y);
    m.z = Scale4(Column3(2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)),
                 x.s.z);
    m.t = Column3(x.t.x, x.t.y, x.t.z);
    return m;
}

xform MatrixToXform(const affineX& m)
{
    xform x;
    x.t = Column3(m.t.x, m.t.y, m.t.z);
    const float lengths[3] = {Length3(m.x), Length3(m.y), Length3(m.z)};
    float4 columns[3] = {m.x, m.y, m.z};
    for (int c = 0; c < 3; ++c)
        if (lengths[c] > 1e-6f)
            columns[c] = Scale4(columns[c], 1 / lengths[c]);
    x.s = {lengths[0], lengths[1], lengths[2], 1};
    // A mirrored basis keeps a proper rotation: the z scale takes the sign.
    if (Dot4(Cross3(columns[0], columns[1]), columns[2]) < 0)
    {
        // A mirror on another axis also ends up here: columns (-1, 0, 0), (0, 1, 0), (0, 0, 1)
        // become scale (1, 1, -1) and a half turn about y, which multiply back to the same matrix.
        x.s.z = -x.s.z;
        columns[2] = Scale4(columns[2], -1);
    }
    const float m00 = columns[0].x, m11 = columns[1].y, m22 = columns[2].z;
    const float trace = m00 + m11 + m22;
    // Each branch builds the quaternion times four times one of its components, choosing a
    // component that is not small. For a proper rotation the squared term, such as 1 + trace = 4
    // w^2, is then at least 1, so the normalisation never works on a vector near zero.
    float4 q;
    if (trace > 0)
        q = {columns[1].z - columns[2].y, columns[2].x - columns[0].z, columns[0].y - columns[1].x, 1 + trace};
    else if (m00 >= m11 && m00 >= m22)
        q = {1 + m00 - m11 - m22, columns[1].x + columns[0].y, columns[2].x + columns[0].z,
             columns[1].z - columns[2].y};
    else if (m11 >= m22)
        q = {columns[1].x + columns[0].y, 1 - m00 + m11 - m22, columns[2].y + columns[1].z,
             columns[2].x - columns[0].z};
    else
        q = {columns[2].x + columns[0].z, columns[2].y + columns[1].z, 1 - m00 - m11 + m22,
             columns[0].y - columns[1].x};
    x.q = QuatNormalize(q);
    return x;
}

affineX ComposeMatrix(const affineX& p, const affineX& c)
{
    affineX m;
    m.x = Apply3(p, c.x);
    m.y = Apply3(p, c.y);
    m.z = Apply3(p, c.z);
    // The child's origin is a point in the parent's space, so it takes the parent's rotation and
    // scale first and the parent's translation after.
    m.t = Add4(Apply3(p, c.t), p.t);
    return m;
}

affineX RelativeMatrix(const affineX& p, const affineX& g)
{
    // Rows of the inverse: the cofactor columns over the determinant.
    const float4 r0 = Cross3(p.y, p.z);
    const float4 r1 = Cross3(p.z, p.x);
    const float4 r2 = Cross3(p.x, p.y);
    // The determinant is the signed volume of the three columns, so it shrinks with the cube of a
    // uniform scale: 0.005 gives 1.25e-7, below the threshold, and `inverse` keeps its default
    // identity.
    const float det = Dot4(p.x, r0);
    affineX inverse;
    if (std::fabs(det) >= 1e-6f)
    {
        const float f = 1 / det;
        inverse.x = Column3(r0.x * f, r1.x * f, r2.x * f);
        inverse.y = Column3(r0.y * f, r1.y * f, r2.y * f);
        inverse.z = Column3(r0.z * f, r1.z * f, r2.z * f);
    }
    affineX m;
    m.x = Apply3(inverse, g.x);
    m.y = Apply3(inverse, g.y);
    m.z = Apply3(inverse, g.z);
    // The parent's translation is subtracted even when the identity stands in for the inverse, so
    // the offset then stays in global axes and units.
    m.t = Apply3(inverse, Sub4(g.t, p.t));
    return m;
}

xform RelativeX(const xform& p, const xform& g)
{
    const float4 inverseScale = Reciprocal3(p.s);
    xform r;
    // The parent is undone from the outside in: translation, rotation, then scale, which is
    // measured along the parent's own axes. With a quarter turn about z, scale (2, 1, 1) and an
    // offset of (0, 4, 0), turning back gives (4, 0, 0) and dividing gives (2, 0, 0); dividing
    // first would have used the y scale.
    r.t = Mul4(inverseScale, QuatRotate(QuatConjugate(p.q), Sub4(g.t, p.t)));
    r.q = QuatNormalize(QuatMul(QuatConjugate(p.q), g.q));
    r.s = Mul4(inverseScale, g.s);
    return r;
}

void LocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    WholeDown(skeleton, local.m_Transforms.Get(), global.m_Transforms.Get(), ComposeX);
}

void LocalToGlobalUpTo(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t last)
{
    // A negative index selects no node and writes nothing; the conversion to unsigned comes before
    // the + 1, so the largest index cannot overflow.
    if (last >= 0)
        WholeDown(skeleton, local.m_Transforms.Get(), global.m_Transforms.Get(), ComposeX, uint32_t(last) + 1);
}

void LocalToGlobalMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global)
{
    WholeDown(skeleton, local.m_Matrices.Get(), global.m_Matrices.Get(), ComposeMatrix);
}

void LocalToGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a, int32_t b)
{
    ChainDown(skeleton, local.m_Transforms.Get(), global.m_Transforms.Get(), a, b, ComposeX);
}

void LocalToGlobalChainMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global,
                                int32_t a, int32_t b)
{
    ChainDown(skeleton, local.m_Matrices.Get(), global.m_Matrices.Get(), a, b, ComposeMatrix);
}

void GlobalToLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a, int32_t b)
{
    ChainUp(skeleton, global.m_Transforms.Get(), local.m_Transforms.Get(), a, b, RelativeX);
}

void GlobalToLocalChainMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& global, SkeletonMatrixPose& local,
                                int32_t a, int32_t b)
{
    ChainUp(skeleton, global.m_Matrices.Get(), local.m_Matrices.Get(), a, b, RelativeMatrix);
}

void LocalToGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                                int32_t b)
{
    const xform* from = local.m_Transforms.Get();
    xform* to = global.m_Transforms.Get();
    // Recursion as in the transform walk, on q alone.
    struct Walk
    {
        const Skeleton& skeleton;
        const xform* from;
        xform* to;
        int32_t b;
        void Down(int32_t k) const
        {
            const int32_t parent = ParentOf(skeleton, k);
            if (parent < 0)
            {
                to[k].q = from[k].q;
                return;
            }
            // At b the climb stops and the q already stored for its parent is used, as in
            // ChainDown.
            if (k != b)
                Down(parent);
            // Normalising every product keeps rounding errors from building up along a long chain.
            to[k].q = QuatNormalize(QuatMul(to[parent].q, from[k].q));
        }
    };
    Walk{skeleton, from, to, b}.Down(a);
}

void GlobalToLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                                int32_t b)
{
    const xform* from = global.m_Transforms.Get();
    xform* to = local.m_Transforms.Get();
    for (int32_t k = a;;)
    {
        const int32_t parent = ParentOf(skeleton, k);
        if (parent < 0)
        {
            to[k].q = from[k].q;
            return;
        }
        // The conjugate is the inverse only for a unit quaternion, so the global rotations read
        // here must be normalised.
        to[k].q = QuatNormalize(QuatMul(QuatConjugate(from[parent].q), from[k].q));
        if (k == b)
            return;
        k = parent;
    }
}
}
