// The application's script assembly ("Assembly-CSharp.dll") as the engine
// sees it: the AR scene's behaviours registered with the managed runtime,
// each a struct of its stored fields (what scene data holds) whose engine
// messages drive a logic object over hosts filled from the engine's script
// API, and the AR kit's behaviours over the device's kit.
//
// Registered here: TargetVideoPlayback, TargetVideoTrackableHandler,
// TargetContentTrackableHandler, ArSceneState, TargetZoom,
// ImageTargetBehaviour (an image target of the kit, by its trackable's
// name, placed at its pose in the AR camera's space every frame) and
// ArCameraBehaviour (the kit's main behaviour: it starts the kit's session
// with the scene's data sets, takes and tracks a camera frame every frame
// and shows it behind the scene through its object's camera, and pauses
// with the application). A video handler whose stored surface is empty
// uses its target's child "VideoSurface", made over the target's picture
// when there is none. The screens' behaviours (ArScreenManager,
// ArOptionsMenu, ArStartupScreen) are in ArScreenComponents.h, the small
// behaviours around the player (ViewportFitter, ScreenFit, MeshMirror,
// TextureFollower, PanelFadeOut, PausePanel, FixedRotation, Billboard and
// the two video test panels) in SceneBehaviours.h, the player's staging
// of video files (StageFromUrl, StageFromStreamingAssets, DeleteStagedVideos)
// in ManagedVideoStaging.h.
#pragma once

#include "platform/zarvik/ManagedCode.h"
#include "scripts/engine/Behaviour.h"

namespace ar
{
class Session;
}

namespace AppScripts
{
class ArKitPort;
class SessionKit;
class TargetVideoPlayback;

// Registers the engine's and the UI's assemblies first.
ZarvikImage* RegisterAppAssembly();

// The kit the scene's behaviours use: the device's one session.
SessionKit& SceneKit();

using KovexEngine::GameObject;
using KovexEngine::MonoBehaviour;

struct TargetVideoPlaybackObject : MonoBehaviour
{
    GameObject* videoTarget;
    bool fitToScreen;
    int32_t scaleAxis;
    GameObject* resizeTarget;
    bool loop;
    bool autoPlay;
    void* m_Peer; // run time only: the logic object
    static inline ZarvikClass* zarvik_class;
};

struct VideoTrackableHandlerObject : MonoBehaviour
{
    TargetVideoPlaybackObject* videoPlayback;
    ZarvikString* videoName;
    GameObject* videoSurface;
    void* m_Peer;
    static inline ZarvikClass* zarvik_class;
};

struct ContentTrackableHandlerObject : MonoBehaviour
{
    void* m_Peer;
    static inline ZarvikClass* zarvik_class;
};

struct ArSceneStateObject : MonoBehaviour
{
    TargetVideoPlaybackObject* videoPlayback;
    GameObject* playingIndicator;
    GameObject* pausedIndicator;
    void* m_Peer;
    static inline ZarvikClass* zarvik_class;
};

struct TargetZoomObject : MonoBehaviour
{
    void* m_Peer;
    static inline ZarvikClass* zarvik_class;
};

struct ImageTargetBehaviourObject : MonoBehaviour
{
    ZarvikString* trackableName;
    static inline ZarvikClass* zarvik_class;
};

struct ArCameraBehaviourObject : MonoBehaviour
{
    // Data set files, ";" between them; a relative path is taken under the
    // streaming assets.
    ZarvikString* dataSets;
    int32_t cameraDirection;
    static inline ZarvikClass* zarvik_class;
};

// The logic object behind a player component, made on first use.
TargetVideoPlayback& PlaybackOf(TargetVideoPlaybackObject* player);
}
