// How script behaviours attach themselves to rendering, which lives above
// the scripting bridge: the camera libraries install these entries at
// start-up. The render manager's entry lives and goes with the manager; the
// image-filter entries, like the other camera effect hooks, stay for the
// program. A behaviour whose script has "OnRenderObject" joins the render
// manager's script list while it is enabled; one with "OnRenderImage" on a
// GameObject with a camera becomes one of that camera's image filters. Empty
// entries leave scripts unattached.
#pragma once

class MonoBehaviour;
struct BehaviourListNode;

struct ScriptRenderHooks
{
    void (*addRenderObjectCallback)(BehaviourListNode& node) = nullptr;
    void (*addImageFilter)(MonoBehaviour& behaviour) = nullptr;
    void (*removeImageFilter)(MonoBehaviour& behaviour) = nullptr;
};

ScriptRenderHooks& GetScriptRenderHooks();
