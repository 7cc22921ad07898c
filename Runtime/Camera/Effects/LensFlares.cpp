/*
 * Fades and draws lens flares per camera. A light holds a handle, an index into the manager's
 * entries, taken from AddFlare and refreshed through UpdateFlare; a FlareLayer registers its
 * camera, which gets a brightness list parallel to the entries. RenderFlares takes the current
 * camera, moves the brightnesses towards 0 or 1 by a viewport test and a raycast, builds
 * camera-space quads for the visible flares in one chunk and draws it in runs of equal texture.
 * Entries and brightness lists must grow together, since one index reads both.
 */
#include "Runtime/Camera/Effects/LensFlares.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/RaycastModuleInterface.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Owned here: made by the first GetFlareManager call and freed by DestroyFlareManager.
FlareManager* g_FlareManager = nullptr;

float Length(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float FrameDeltaTime()
{
    // Without a time manager the step is 0, so brightnesses hold their value instead of jumping.
    const TimeManager* time = dynamic_cast<TimeManager*>(GetGlobalManager(kTimeManager));
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

// 1 when the light is in view and nothing blocks the ray to it.
float TargetBrightness(const FlareEntry& entry, const Camera& camera)
{
    const Vector3f cameraPosition = camera.GetPosition();
    // A directional entry keeps a direction in position, so it is offset from the camera to get a
    // point that can be projected. The far plane test below is for local lights alone, as a
    // directional light has no distance.
    const Vector3f world = entry.directional ? cameraPosition + entry.position : entry.position;
    Vector3f viewport;
    camera.WorldToViewportPoint(world, viewport);
    const bool inRect = viewport.x > 0 && viewport.x < 1 && viewport.y > 0 && viewport.y < 1;
    if (!inRect || (!entry.directional && viewport.z >= camera.GetFar()))
        return 0.0f;
    // With no raycast module nothing can block the light, so being in view is enough.
    IRaycast* raycast = GetIRaycast();
    if (raycast == nullptr)
        return 1.0f;
    Ray ray;
    ray.origin = cameraPosition;
    float distance;
    if (entry.directional)
    {
        // The stored direction points away from the light, hence the minus sign to cast towards
        // it. A zero vector can't be normalised and falls back to +z.
        const float length = Length(entry.position);
        ray.direction = length > 0 ? entry.position * (-1.0f / length) : Vector3f(0, 0, 1);
        distance = 10000.0f;
    }
    else
    {
        const Vector3f d = entry.position - cameraPosition;
        distance = Length(d);
        // A light exactly at the camera gives no direction to normalise, and nothing can stand
        // between the two.
        if (distance <= 0)
            return 1.0f;
        ray.direction = d * (1.0f / distance);
    }
    RaycastHit hit;
    // The mask is inverted: a bit set in ignoreLayers takes that layer out of the test. The entry
    // default of all bits set therefore leaves no layer that could block the flare.
    return raycast->Raycast(ray, ~entry.ignoreLayers, kQueryTriggersUseGlobal, hit, distance) ? 0.0f : 1.0f;
}

Kovex::Material* MakeFlareMaterial()
{
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Flare") : nullptr;
    return shader != nullptr ? Kovex::Material::CreateMaterial(*shader, 61) : nullptr;
}
} // namespace

// With fadeSpeed 3 and a 0.02 s frame the step is 0.06: 0.5 rises to 0.56 or falls to 0.47. The
// clamps are 0 and 1 rather than the target, which fits because TargetBrightness returns just
// those two values.
float FadeFlareBrightness(float current, float target, float fadeSpeed, float deltaTime)
{
    const float step = fadeSpeed * deltaTime;
    if (target > current)
        return std::min(current + step, 1.0f);
    if (target < current)
        return std::max(current - step * 0.5f, 0.0f);
    return current;
}

void FlareImageRect(int layout, uint32_t image, float hu, float hv, float out[4])
{
    // Parity picks the column in the two mixed layouts: odd images go left, even ones right.
    const int g = int(image);
    const bool even = (g & 1) == 0;
    if (layout == 0)
    {
        // Image 0 fills the whole width of the first half in v; the others share the second half
        // in two columns of quarter-high rows. Image 3 gives k = 1 and is odd, so it covers u 0 to
        // 0.5 and v 0.75 to 1, less the half-texel inset that keeps filtering off the neighbours.
        if (g == 0)
        {
            out[0] = hu, out[1] = 1 - hu, out[2] = hv, out[3] = 0.5f - hv;
            return;
        }
        const int k = (g - 1) >> 1;
        out[0] = (even ? 0.5f : 0.0f) + hu;
        out[1] = (even ? 1.0f : 0.5f) - hu;
        out[2] = 0.5f + 0.25f * k + hv;
        out[3] = 0.5f + 0.25f * (k + 1) - hv;
        return;
    }
    if (layout == 1)
    {
        // Three large images come from the table; from image 3 on, small cells fill the remaining
        // quarter, two per row. Image 6 gives k = 1 and is even: u 0.75 to 1, v 0.625 to 0.75
        // before the inset.
        if (g <= 2)
        {
            static const float rects[3][4] = {{0, 1, 0, 0.5f}, {0, 0.5f, 0.5f, 0.75f}, {0, 0.5f, 0.75f, 1}};
            out[0] = rects[g][0], out[1] = rects[g][1] - hu, out[2] = rects[g][2], out[3] = rects[g][3] - hv;
            return;
        }
        const int k = (g - 3) >> 1;
        out[0] = 0.5f + (even ? 0.25f : 0.0f) + hu;
        out[1] = 0.5f + (even ? 0.5f : 0.25f) - hu;
        out[2] = 0.5f + 0.125f * k + hv;
        out[3] = 0.5f + 0.125f * (k + 1) - hv;
        return;
    }
    // Layouts from 2 up are square grids of layout - 1 cells a side, filled row by row. Layout 4
    // is 3 x 3, so its image 5 sits in column 2, row 1. The lower bound of 1 keeps the division
    // valid.
    const int n = std::max(layout - 1, 1);
    const float cell = 1.0f / float(n);
    const int c = g % n, r = g / n;
    out[0] = c * cell + hu;
    out[1] = (c + 1) * cell - hu;
    out[2] = r * cell + hv;
    out[3] = (r + 1) * cell - hv;
}

void WriteFlareElementQuad(const FlareElementDraw& draw, bool linearColorSpace, EffectVertex out[4])
{
    const FlareElement& e = draw.element;
    const float x = draw.cameraPosition.x, y = draw.cameraPosition.y, z = draw.cameraPosition.z;
    // (cx, sy) is the unit direction from the screen centre to the flare. At the centre itself
    // there is none, so (1, 0) stands in and avoids dividing by zero.
    const float l = std::sqrt(x * x + y * y);
    const float cx = l > 0.00001f ? x / l : 1.0f;
    const float sy = l > 0.00001f ? y / l : 0.0f;
    float rect[4];
    FlareImageRect(draw.layout, e.imageIndex, draw.halfTexelU, draw.halfTexelV, rect);
    const float uMin = rect[0], uMax = rect[1], vMin = rect[2], vMax = rect[3];

    // Scaling by z cancels the perspective divide, so an element keeps its screen size at any
    // depth. Zoom makes it grow and shrink with the brightness too.
    const float d = e.size * z * (e.zoom ? draw.brightness * 0.01f : 0.01f);
    // Unrotated, o and dr are equal and the corners form an upright square. Rotated, each corner
    // is the previous one turned by 90 degrees, at 1.4 d from the middle, about the square's own
    // half diagonal. For a flare straight to the right (cx 1, sy 0) that gives a diamond.
    const float o = e.rotate ? sy * 1.4f * d : d;
    const float dr = e.rotate ? cx * 1.4f * d : d;
    // Position 0 stays on the flare, 1 lands on the centre, and 2 would mirror it to the opposite
    // side.
    const float px = (1 - e.position) * x, py = (1 - e.position) * y;

    const float h = LinearToGammaSpace(draw.brightness);
    ColorRGBAf colour;
    // With the light's colour, brightness dims the element just when fade is set; with its own
    // colour alone, it does so regardless.
    if (e.useLightColor)
    {
        colour = ColorRGBAf(e.color.r * draw.lightColor.r, e.color.g * draw.lightColor.g, e.color.b * draw.lightColor.b,
                            e.color.a * draw.lightColor.a);
        if (e.fade)
            colour = colour * h;
    }
    else
        colour = e.color * h;
    ColorRGBA32 packed = colour.ToColorRGBA32();
    if (linearColorSpace)
    {
        // Alpha is not a gamma-encoded colour, so it is carried round the conversion unchanged.
        const uint8_t alpha = packed.a;
        packed = ColorRGBAf(GammaToLinearSpace(packed.r / 255.0f), GammaToLinearSpace(packed.g / 255.0f),
                            GammaToLinearSpace(packed.b / 255.0f), 1.0f)
                     .ToColorRGBA32();
        packed.a = alpha;
    }
    // The rectangle's v runs opposite to the texture's, hence 1 - v: a range of 0 to 0.5 samples 1
    // down to 0.5.
    out[0] = {Vector3f(px - dr, py - o, z), packed, Vector2f(uMax, 1 - vMin)};
    out[1] = {Vector3f(px + o, py - dr, z), packed, Vector2f(uMin, 1 - vMin)};
    out[2] = {Vector3f(px + dr, py + o, z), packed, Vector2f(uMin, 1 - vMax)};
    out[3] = {Vector3f(px - o, py + dr, z), packed, Vector2f(uMax, 1 - vMax)};
}

int FlareManager::AddFlare()
{
    // Freed slots are reused first and no entry is ever erased, so handles held by other lights
    // stay valid. Clearing the slot's brightness for every camera makes the new flare fade in
    // rather than inherit the old one's value.
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (!m_Entries[i].used)
        {
            m_Entries[i] = FlareEntry();
            for (auto& camera : m_Brightness)
                camera.second[i] = 0.0f;
            return int(i);
        }
    m_Entries.push_back(FlareEntry());
    for (auto& camera : m_Brightness)
        camera.second.push_back(0.0f);
    return int(m_Entries.size() - 1);
}

// Called with a handle from AddFlare; out-of-range handles are ignored. A null flare is allowed:
// its brightness still fades, but RenderFlares skips it.
void FlareManager::UpdateFlare(int handle, std::shared_ptr<const Flare> flare, const Vector3f& position,
                               bool directional, const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers,
                               float strength, float fadeSpeed)
{
    if (handle < 0 || size_t(handle) >= m_Entries.size())
        return;
    FlareEntry& entry = m_Entries[size_t(handle)];
    entry.flare = std::move(flare);
    entry.position = position;
    entry.directional = directional;
    entry.color = color;
    entry.layerMask = layerMask;
    entry.ignoreLayers = ignoreLayers;
    entry.strength = strength;
    entry.fadeSpeed = fadeSpeed;
}

// Marks the slot free and drops its share of the flare data. Erasing it instead would shift later
// entries and break their handles.
void FlareManager::RemoveFlare(int handle)
{
    if (handle >= 0 && size_t(handle) < m_Entries.size())
    {
        m_Entries[size_t(handle)].used = false;
        m_Entries[size_t(handle)].flare.reset();
    }
}

void FlareManager::AddCamera(Camera& camera)
{
    // Sized to the present entries to keep the lists parallel. Adding a camera again restarts its
    // fades from 0.
    m_Brightness[&camera] = std::vector<float>(m_Entries.size(), 0.0f);
}

// The map is keyed by the camera's address, so this has to run before the camera is destroyed.
void FlareManager::RemoveCamera(Camera& camera)
{
    m_Brightness.erase(&camera);
}

float FlareManager::GetBrightness(const Camera& camera, int handle) const
{
    auto found = m_Brightness.find(&camera);
    if (found == m_Brightness.end() || handle < 0 || size_t(handle) >= found->second.size())
        return -1.0f;
    return found->second[size_t(handle)];
}

// Each call advances the fades by deltaTime, and RenderFlares already makes one, so an extra call
// for the same frame would speed them up.
void FlareManager::UpdateVisibility(Camera& camera, float deltaTime)
{
    auto found = m_Brightness.find(&camera);
    if (found == m_Brightness.end())
        return;
    std::vector<float>& brightness = found->second;
    for (size_t i = 0; i < m_Entries.size() && i < brightness.size(); ++i)
        if (m_Entries[i].used)
            brightness[i] = FadeFlareBrightness(brightness[i], TargetBrightness(m_Entries[i], camera),
                                                m_Entries[i].fadeSpeed, deltaTime);
}

void FlareManager::RenderFlares()
{
    // The material is looked up once; a failure is remembered as well, and no flares are drawn
    // from then on.
    if (!m_MaterialTried)
    {
        m_Material = MakeFlareMaterial();
        m_MaterialTried = true;
    }
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (m_Material == nullptr || m_Material->GetShader() == nullptr || camera == nullptr)
        return;
    auto found = m_Brightness.find(camera);
    if (found == m_Brightness.end())
        return;
    UpdateVisibility(*camera, FrameDeltaTime());
    const std::vector<float>& brightness = found->second;

    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const RenderSettings* settings = GetRenderSettingsPtr();
    const bool linear = GetActiveColorSpace() == 1;
    std::vector<EffectVertex> vertices;
    std::vector<Texture*> runTextures; // one per drawn flare
    std::vector<uint32_t> runQuads;
    for (size_t i = 0; i < m_Entries.size() && i < brightness.size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        if (!entry.used || brightness[i] <= 0.0f || entry.flare == nullptr)
            continue;
        Texture* texture = entry.flare->texture;
        if (texture == nullptr)
            continue;
        FlareElementDraw draw;
        if (entry.directional)
        {
            // Places the flare towards the light, at twice the near distance for a unit direction,
            // so that it clears the near plane ahead. MultiplyVector3 leaves out the camera's
            // translation, as the offset is already relative to the camera.
            const Vector3f d = entry.position * (-2.0f * camera->GetNear());
            draw.cameraPosition = worldToCamera.MultiplyVector3(d);
        }
        else
            draw.cameraPosition = worldToCamera.MultiplyPoint3(entry.position);
        draw.brightness = brightness[i] * entry.strength;
        // Fog takes its share of the brightness: a density of 0.25 leaves 0.75 of it.
        if (entry.flare->useFog && settings != nullptr)
            draw.brightness *= 1.0f - settings->GetFogDensityAt(draw.cameraPosition.z);
        draw.lightColor = entry.color;
        draw.layout = entry.flare->textureLayout;
        draw.halfTexelU = texture->GetTexelSizeX() * 0.5f;
        draw.halfTexelV = texture->GetTexelSizeY() * 0.5f;
        for (const FlareElement& element : entry.flare->elements)
        {
            draw.element = element;
            // Grow first, then take the address, because resize may move the storage.
            vertices.resize(vertices.size() + 4);
            WriteFlareElementQuad(draw, linear, &vertices[vertices.size() - 4]);
        }
        runTextures.push_back(texture);
        runQuads.push_back(uint32_t(entry.flare->elements.size()));
    }
    if (vertices.empty())
        return;

    const uint32_t quadCount = uint32_t(vertices.size() / 4);
    EffectChunk chunk;
    // Returning here is harmless to the device state, as the matrices have not been touched yet.
    if (!chunk.Begin(uint32_t(vertices.size()), quadCount * 6, kPrimitiveTriangles))
        return;
    std::copy(vertices.begin(), vertices.end(), chunk.Vertices());
    uint16_t* indices = chunk.Indices();
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        // Two triangles per quad, sharing the diagonal from corner 0 to corner 2. Quad 2 starts at
        // vertex 8 and gives 8, 9, 10 and 8, 10, 11.
        const uint16_t b = uint16_t(q * 4);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
        std::copy(quad, quad + 6, indices + q * 6);
    }
    chunk.End(uint32_t(vertices.size()), quadCount * 6);

    GfxDevice& device = GetGfxDevice();
    // The vertices are already in camera space, so both matrices become identity for the draws;
    // the saved ones are put back at the end for whatever renders next.
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix();
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    ShaderPassContext& context = GetDefaultPassContext();
    static const FastPropertyName flareTexture(FastPropertyName::GetID("_FlareTexture"));
    const int subShader = m_Material->GetShader()->GetActiveSubShaderIndex();
    // Consecutive flares with one texture share a draw.
    uint32_t firstQuad = 0;
    // Entry order is kept, not sorted by texture: A, A, B with 3, 2 and 4 quads makes two draws,
    // indices 0 to 29 and 30 to 53, while A, B, A would make three.
    for (size_t run = 0; run < runTextures.size();)
    {
        size_t end = run;
        uint32_t quads = 0;
        while (end < runTextures.size() && runTextures[end] == runTextures[run])
            quads += runQuads[end++];
        context.properties.SetTexture(flareTexture, runTextures[run]);
        if (const ChannelAssigns* channels = m_Material->SetPass(0, context, subShader))
        {
            DrawBuffersRange range;
            range.firstIndex = firstQuad * 6;
            range.indexCount = quads * 6;
            range.vertexCount = uint32_t(vertices.size());
            chunk.Draw(*channels, &range);
        }
        // Advances even when SetPass gave no channels, so the next run still starts at its own
        // quads.
        firstQuad += quads;
        run = end;
    }
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

FlareManager& GetFlareManager()
{
    if (g_FlareManager == nullptr)
        g_FlareManager = KOVEX_NEW(FlareManager, MemLabel::Renderer)();
    return *g_FlareManager;
}

void DestroyFlareManager()
{
    KOVEX_DELETE(g_FlareManager, MemLabel::Renderer);
    // Cleared so that a later GetFlareManager builds a new, empty manager; earlier handles and
    // camera registrations don't carry over.
    g_FlareManager = nullptr;
}

template <class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)
INSTANTIATE_OBJECT_TRANSFER(FlareLayer)

void FlareLayer::AddToManager()
{
    // A layer on an object without a camera registers nothing, and so draws no flares.
    if (Kovex::GameObject* gameObject = GetGameObjectPtr())
        if (Camera* camera = dynamic_cast<Camera*>(gameObject->QueryComponentExactClassID(Camera::kClassID)))
            GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    if (Kovex::GameObject* gameObject = GetGameObjectPtr())
        if (Camera* camera = dynamic_cast<Camera*>(gameObject->QueryComponentExactClassID(Camera::kClassID)))
            GetFlareManager().RemoveCamera(*camera);
}
