/*
 * Builds the KovexEngine.dll image by passing one image handle through the registration functions
 * of the script areas, in a fixed sequence, and hands the finished image to callers. Register does
 * the work and is reached only through RegisterKovexEngineAssembly, whose static local keeps the
 * result for later calls. The sequence matters, because some steps only declare classes and later
 * ones fill in members that refer to them. A new step belongs after the steps that declare the
 * classes it names.
 */
#include "scripts/engine/KovexEngineAssembly.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Animation.h"
#include "scripts/engine/AssetBundle.h"
#include "scripts/engine/AvatarBones.h"
#include "scripts/engine/Audio.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/Immediate.h"
#include "scripts/engine/IOSServices.h"
#include "scripts/engine/Events.h"
#include "scripts/engine/Font.h"
#include "scripts/engine/Input.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/MouseEvents.h"
#include "scripts/engine/Math/Bounds.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Curves.h"
#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Network.h"
#include "scripts/engine/Rendering.h"
#include "scripts/engine/RenderingAssets.h"
#include "scripts/engine/Playable.h"
#include "scripts/engine/Physics.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/engine/ScriptableObject.h"
#include "scripts/engine/Services.h"
#include "scripts/engine/StateMachineBehaviour.h"
#include "scripts/engine/SocialPlatforms.h"
#include "scripts/engine/TextGenerator.h"
#include "scripts/engine/Transform.h"
#include "scripts/engine/UIVertex.h"
#include "scripts/engine/WWW.h"
#include "scripts/engine/WebCamTexture.h"

namespace KovexEngine
{
namespace
{
// Classes before the methods that name them: the object hierarchy first,
// then the members that refer across it.
ZarvikImage* Register()
{
    ZarvikImage* image = zarvik::register_image("KovexEngine.dll");
    RegisterMathf(image);
    RegisterVector3(image);
    RegisterVector2(image);
    RegisterVector4(image);
    RegisterQuaternion(image);
    RegisterMatrix4x4(image);
    RegisterRect(image);
    RegisterColor(image);
    RegisterColor32(image);
    RegisterBounds(image);
    RegisterRay(image);
    RegisterPlane(image);
    RegisterLayerMask(image);
    RegisterCurves(image);
    RegisterObject(image);
    // From here to the camera, classes are declared without their members, so that component,
    // behaviour, transform, rendering and camera types can refer to one another whichever member
    // table is filled first.
    DeclareComponentAndGameObject(image);
    DeclareBehaviours(image);
    DeclareTransform(image);
    DeclareRendering(image);
    DeclareCamera(image);
    // Takes no image: it adds members to classes declared above, so it can't move ahead of those
    // declarations.
    RegisterComponentAndGameObjectMethods();
    RegisterTransform(image);
    RegisterRectTransform(image);
    RegisterRendering(image);
    RegisterCamera(image);
    RegisterImmediate(image);
    RegisterYieldInstructions(image);
    RegisterAssetBundles(image);
    RegisterCoroutineMembers();
    RegisterScriptObjects(image);
    // Needs RegisterScriptObjects just before it, which declares the ScriptableObject class these
    // methods belong to.
    RegisterScriptableObjectMethods();
    RegisterKovexException(image);
    RegisterAttributes(image);
    RegisterStackTraceUtility(image);
    RegisterTrackedReference(image);
    RegisterSystemClock(image);
    RegisterWWW(image);
    RegisterLogging(image);
    RegisterEvents(image);
    RegisterPhysics(image);
    RegisterAudio(image);
    RegisterAnimation(image);
    RegisterAvatarBones(image);
    RegisterMouseEvents(image);
    RegisterServices(image);
    RegisterInput(image);
    RegisterNetworkTypes(image);
    RegisterRenderingAssets(image);
    RegisterUIRecords(image);
    RegisterFont(image);
    RegisterTextGenerator(image);
    RegisterIMGUIClasses(image);
    RegisterPlayable(image);
    RegisterStateMachineBehaviour(image);
    RegisterSocialRecords(image);
    RegisterGameCenterPlatform(image);
    RegisterIOSServices(image);
    RegisterCanvas(image);
    RegisterCanvasRenderer(image);
    RegisterRectTransformUtility(image);
    RegisterWebCamTexture(image);
    return image;
}
}

ZarvikImage* RegisterKovexEngineAssembly()
{
    // C++ runs this initialiser once even when several threads arrive together; the others wait
    // for it. A registration function must not call back into here, since re-entering an
    // unfinished static initialisation is undefined.
    static ZarvikImage* image = Register();
    return image;
}
}
