// LayoutRootRebuilder: runs the layout of one layout root during the
// canvas update registry's Layout stage, in four passes: horizontal sizes
// bottom-up, horizontal placement top-down, then the same vertically, so
// vertical sizes may depend on the widths just set. A change anywhere asks
// for the rebuild of the outermost rect of its chain of group drivers;
// one root is queued at most once per pass, however many ask.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/Collections.h"
#include "scripts/ui/LayoutInterfaces.h"
#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
class LayoutRootRebuilder : public ICanvasElement
{
public:
    static void RequestLayoutRebuild(RectNode* rect);
    static void RebuildLayoutNow(RectNode* root);
    // The engine reapplied what drivers had set on the rect.
    static void OnDrivenPropertiesReapplied(RectNode* rect) { RequestLayoutRebuild(rect); }

    void Initialize(RectNode* root);
    void Clear();
    RectNode* transform() const { return m_Root; }

    void Rebuild(CanvasUpdate stage) override;
    int TransformDepth() const override { return m_Root != nullptr ? m_Root->Depth() : 0; }
    void LayoutComplete() override;
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return m_Root == nullptr || !m_Root->alive; }
    std::string Describe() const override;

    // Rebuilders taken from the pool and not yet returned.
    static int CountInUse();

private:
    static ObjectPool<LayoutRootRebuilder>& Pool();
    static void EnqueueLayoutRoot(RectNode* root);
    // The roots with a queued rebuilder: a second one for the same root is
    // an equal element and is refused.
    static std::vector<const RectNode*>& QueuedRoots();
    static void ReturnToPool(LayoutRootRebuilder* rebuilder);

    RectNode* m_Root = nullptr;
    bool m_Queued = false;
};
}
