// The small behaviours of the AR scene as components a scene holds, each a
// struct of its stored fields whose engine messages run the rules of
// SceneHelpers.h and VideoTestPanels.h over the engine's script API:
// ViewportFitter (a camera fitted between two corners), ScreenFit (the
// video quad fitted to the screen), MeshMirror, TextureFollower (the
// player's texture on its own renderer), PanelFadeOut (a canvas group as
// the panel whose alpha fades), PausePanel, FixedRotation, Billboard,
// VideoTestPanel and VideoTouchPanel.
#pragma once

#include "platform/zarvik/ManagedCode.h"
#include "scripts/app/AppAssembly.h"

namespace KovexEngine
{
struct Camera;
struct CanvasGroup;
struct Transform;
}

namespace AppScripts
{
struct ViewportFitterObject : MonoBehaviour
{
    KovexEngine::Camera* referenceCamera; // the main camera when unset at start
    KovexEngine::Transform* topLeftCorner;
    KovexEngine::Transform* bottomRightCorner;
    float sizeFactor;                  // 1
    KovexEngine::Camera* targetCamera; // the camera on the same object, taken at start
    static inline ZarvikClass* zarvik_class;
};

struct ScreenFitObject : MonoBehaviour
{
    GameObject* quad;
    int32_t lastWidth;
    int32_t lastHeight;
    static inline ZarvikClass* zarvik_class;
};

struct MeshMirrorObject : MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
};

struct TextureFollowerObject : MonoBehaviour
{
    TargetVideoPlaybackObject* videoPlayback;
    static inline ZarvikClass* zarvik_class;
};

struct PanelFadeOutObject : MonoBehaviour
{
    KovexEngine::CanvasGroup* panel;
    static inline ZarvikClass* zarvik_class;
};

struct PausePanelObject : MonoBehaviour
{
    TargetVideoPlaybackObject* videoPlayback;
    GameObject* panel;
    static inline ZarvikClass* zarvik_class;
};

struct FixedRotationObject : MonoBehaviour
{
    bool active; // true
    static inline ZarvikClass* zarvik_class;
};

struct BillboardObject : MonoBehaviour
{
    KovexEngine::Camera* viewCamera; // the main camera, taken at start
    static inline ZarvikClass* zarvik_class;
};

struct VideoTestPanelObject : MonoBehaviour
{
    TargetVideoPlaybackObject* videoPlayback;
    bool finished;
    void* m_Peer; // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct VideoTouchPanelObject : MonoBehaviour
{
    TargetVideoPlaybackObject* videoPlayback;
    void* m_Peer;
    static inline ZarvikClass* zarvik_class;
};

void RegisterSceneBehaviours(ZarvikImage* image);
}
