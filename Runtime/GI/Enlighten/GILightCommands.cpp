#include "Runtime/GI/Enlighten/GILightCommands.h"

#include <cmath>
#include <memory>

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
const Transform* TransformOf(const Light& light)
{
    return light.GetGameObjectPtr() != nullptr ? dynamic_cast<const Transform*>(light.GetGameObject().GetTransform())
                                               : nullptr;
}
} // namespace

int GetGILightKind(int lightType)
{
    static const int kKinds[3] = {Enlighten::kSpotLight, Enlighten::kDirectionalLight, Enlighten::kPointLight};
    return lightType >= 0 && lightType < 3 ? kKinds[lightType] : -1;
}

Vector4f GetGILightDirection(const Light& light)
{
    if (light.GetType() == kLightPoint)
        return Vector4f(0, 0, 0, 0);
    const Transform* transform = TransformOf(light);
    const Vector3f d = transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
    return Vector4f(d.x, d.y, d.z, 0);
}

ColorRGBAf GetGILightColour(const Light& light)
{
    const ColorRGBAf& c = light.GetColor();
    const float i = light.GetIntensity(), b = light.GetBounceIntensity();
    return ColorRGBAf(GIGammaToLinear(i * c.r * b), GIGammaToLinear(i * c.g * b), GIGammaToLinear(i * c.b * b),
                      i * c.a * b);
}

namespace
{
template <class Record>
void Issue(const Record& record, HLRTManager& manager)
{
    Enlighten::IUpdateManagerWorker* worker = manager.GetWorker();
    if (worker->IsThreaded())
        worker->EnqueueCommand(std::make_unique<Enlighten::UpdateLightCommandGeneric<Record>>(record));
    else
        worker->UpdateLight(record, sizeof(Record));
}

template <class Record>
void FillCommon(Record& record, int kind, const Hash128& hash, const Light& light)
{
    record.kind = kind;
    record.id = ToGeoGuid(hash);
    const ColorRGBAf colour = GetGILightColour(light);
    record.colour[0] = colour.r;
    record.colour[1] = colour.g;
    record.colour[2] = colour.b;
    record.colour[3] = colour.a;
}

template <class Record>
void FillPoint(Record& record, const Light& light)
{
    const Transform* transform = TransformOf(light);
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    record.position[0] = p.x;
    record.position[1] = p.y;
    record.position[2] = p.z;
    record.position[3] = 1.0f;
    record.range = light.GetRange();
    record.falloff =
        EnlightenRuntimeManager::Exists() ? EnlightenRuntimeManager::Get()->GetLightFalloffTable() : nullptr;
}

void FillDirection(float direction[4], const Light& light)
{
    const Vector4f d = GetGILightDirection(light);
    direction[0] = d.x;
    direction[1] = d.y;
    direction[2] = d.z;
    direction[3] = 0.0f;
}
} // namespace

bool SendLightToGI(const Hash128& hash, const Light& light, HLRTManager* manager)
{
    const int kind = GetGILightKind(light.GetType());
    if (manager == nullptr || light.GetBounceIntensity() == 0.0f || kind < 0)
        return false;
    if (kind == Enlighten::kSpotLight)
    {
        Enlighten::Spotlight record;
        FillCommon(record, kind, hash, light);
        FillPoint(record, light);
        FillDirection(record.direction, light);
        record.coneAngle = light.GetSpotAngle() / 360.0f * 2.0f * float(M_PI);
        record.innerAngle = 2.0f * std::atan(0.71875f * std::tan(record.coneAngle * 0.5f));
        Issue(record, *manager);
    }
    else if (kind == Enlighten::kPointLight)
    {
        Enlighten::PointLight record;
        FillCommon(record, kind, hash, light);
        FillPoint(record, light);
        Issue(record, *manager);
    }
    else
    {
        Enlighten::DirectionalLight record;
        FillCommon(record, kind, hash, light);
        FillDirection(record.direction, light);
        Issue(record, *manager);
    }
    return true;
}
