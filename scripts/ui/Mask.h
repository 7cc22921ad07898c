// Mask: on a game object that also carries a graphic, makes everything
// below it draw only where that graphic drew. Each nesting level owns one
// bit of the 8-bit stencil: a level-d mask draws where every lower level's
// bit is set, sets its own bit there, and its pop material clears the bit
// again after its descendants have drawn.
#pragma once

#include <functional>
#include <stdexcept>

#include "scripts/engine/Math/Vector2.h"
#include "scripts/ui/Graphic.h"
#include "scripts/ui/MaskHierarchy.h"

namespace KovexEngine::UI
{
class Mask : public UIComponent, public IMaterialModifier
{
public:
    // The graphic on the same game object, or none.
    Graphic* graphic() const;
    bool drawMaskGraphic() const { return m_DrawMaskGraphic; }
    void set_drawMaskGraphic(bool value);

    // Whether a pointer at the point may reach what is below: inside the
    // mask's rect (the test is the host's), always while inactive.
    bool IsRaycastLocationValid(Vector2 screenPoint, const EventCamera* eventCamera = nullptr) const;
    std::function<bool(Vector2 screenPoint, const EventCamera* eventCamera)> containsScreenPoint;
    // The mask's game object, named as the context of the errors it logs
    // (the host's; none without one).
    std::function<Object*()> gameObjectForLog;

    Object* GetModifiedMaterial(Object* baseMaterial) override;
    // The old query whether the mask is on; always refused (enabled says it).
    [[noreturn]] bool MaskEnabled() const { throw std::logic_error("Not supported: use Mask.enabled instead"); }
    Object* maskMaterial() const { return m_MaskWriteMaterial; }
    Object* unmaskMaterial() const { return m_MaskClearMaterial; }

    void OnEnable() override;
    void OnDisable() override;

private:
    CanvasRendererTarget* GraphicRenderer() const;
    bool m_DrawMaskGraphic = true;
    Object* m_MaskWriteMaterial = nullptr;
    Object* m_MaskClearMaterial = nullptr;
};
}
