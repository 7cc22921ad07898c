/*
 * Expresses a renderer's box in its object's own space by going through world space, so a renderer
 * matrix that differs from the transform's is still accounted for.
 */
#include "Runtime/Camera/Culling/RendererLocalBounds.h"

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

bool GetRendererLocalBounds(const Kovex::GameObject& gameObject, AABB& out)
{
    out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // Renderer components are drawables too; the renderer library sits
    // below and is reached through the shared drawable base.
    Kovex::Component* component = gameObject.QueryComponentDerivedFrom(kClassRenderer);
    BaseRenderer* renderer = dynamic_cast<BaseRenderer*>(component);
    Transform* transform = dynamic_cast<Transform*>(gameObject.GetTransform());
    if (renderer == nullptr || transform == nullptr)
        return false;
    // Has to precede the reads of the box and world matrix below, which depend on up-to-date
    // transform info.
    renderer->RefreshTransformInfoIfDirty();
    const AABB& local = renderer->GetLocalAABB();
    if (local.m_Extent.x == 0.0f && local.m_Extent.y == 0.0f && local.m_Extent.z == 0.0f)
        return false;
    Matrix4x4f matrix = transform->GetWorldToLocalMatrix();
    // The right-hand matrix applies first: renderer to world, then world to transform.
    matrix *= renderer->GetWorldMatrix();
    TransformAABB(local, matrix, out);
    return true;
}
