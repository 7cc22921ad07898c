#include "Runtime/Objects/MessageIdentifiers.h"

MessageIdentifier kOnTriggerEnter("OnTriggerEnter", 56, 1, nullptr);
MessageIdentifier kOnTriggerExit("OnTriggerExit", 56, 1, nullptr);
MessageIdentifier kOnTriggerStay("OnTriggerStay", 56, 1, nullptr);
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", 100004, 1, nullptr);
MessageIdentifier kOnCollisionExit("OnCollisionExit", 100004, 1, nullptr);
MessageIdentifier kOnCollisionStay("OnCollisionStay", 100004, 1, nullptr);
MessageIdentifier kOnCollisionEnter2D("OnCollisionEnter2D", 100007, 1, nullptr);
MessageIdentifier kOnCollisionExit2D("OnCollisionExit2D", 100007, 1, nullptr);
MessageIdentifier kOnCollisionStay2D("OnCollisionStay2D", 100007, 1, nullptr);
MessageIdentifier kOnTriggerEnter2D("OnTriggerEnter2D", 53, 1, nullptr);
MessageIdentifier kOnTriggerExit2D("OnTriggerExit2D", 53, 1, nullptr);
MessageIdentifier kOnTriggerStay2D("OnTriggerStay2D", 53, 1, nullptr);
MessageIdentifier kOnJointBreak2D("OnJointBreak2D", 230, 1, nullptr);
MessageIdentifier kOnJointBreak("OnJointBreak", 100002, 1, nullptr);
MessageIdentifier kOnTransformChanged("OnTransformChanged", 100000, 0, nullptr);
MessageIdentifier kOnBeforeTransformParentChanged("OnBeforeTransformParentChanged", 0, 1, nullptr);
MessageIdentifier kOnTransformParentChanged("OnTransformParentChanged", 0, 1, nullptr);
MessageIdentifier kOnTransformChildrenChanged("OnTransformChildrenChanged", 0, 1, nullptr);
MessageIdentifier kOnParticleCollision("OnParticleCollision", 1, 1, nullptr);
MessageIdentifier kOnDidModifyMeshValidity("OnDidModifyMeshValidity", 0, 0, nullptr);
MessageIdentifier kOnDidModifyMeshDelete("OnDidModifyMeshDelete", 43, 0, nullptr);
MessageIdentifier kOnDidModifyMeshBounds("OnDidModifyMeshBounds", 0, 0, nullptr);
MessageIdentifier kOnDidModifyMesh("OnDidModifyMesh", 0, 0, nullptr);
MessageIdentifier kOnLayersChanged("OnLayersChanged", 0, 0, nullptr);
MessageIdentifier kOnDestroyedComponent("OnDestroyedComponent", 0, 2, nullptr);
MessageIdentifier kOnDidAddComponent("OnDidAddComponent", 2, 0, nullptr);
MessageIdentifier kOnDidRemoveComponent("OnDidRemoveComponent", 2, 0, nullptr);
MessageIdentifier kOnBecameVisible("OnBecameVisible", 0, 1, nullptr);
MessageIdentifier kOnBecameInvisible("OnBecameInvisible", 0, 1, nullptr);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", 0, 5, nullptr);
MessageIdentifier kOnPreCull("OnPreCull", 0, 5, nullptr);
MessageIdentifier kOnPostRender("OnPostRender", 0, 5, nullptr);
MessageIdentifier kOnPreRender("OnPreRender", 0, 5, nullptr);
MessageIdentifier kOnControllerColliderHit("OnControllerColliderHit", 100003, 1, nullptr);
MessageIdentifier kOnAnimatorMove("OnAnimatorMove", 0, 5, nullptr);
MessageIdentifier kOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 100006, 0, nullptr);
MessageIdentifier kOnAnimatorIK("OnAnimatorIK", 100000, 5, nullptr);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, 0, nullptr);
MessageIdentifier kOnServerInitialized("OnServerInitialized", 100000, 1, "NetworkPlayer");
MessageIdentifier kOnPlayerConnected("OnPlayerConnected", 100000, 1, "NetworkPlayer");
MessageIdentifier kOnConnectedToServer("OnConnectedToServer", 0, 1, nullptr);
MessageIdentifier kOnPlayerDisconnected("OnPlayerDisconnected", 100000, 1, "NetworkPlayer");
MessageIdentifier kOnDisconnectedFromServer("OnDisconnectedFromServer", 100000, 1, "NetworkDisconnection");
MessageIdentifier kOnFailedToConnect("OnFailedToConnect", 100000, 1, "NetworkConnectionError");
MessageIdentifier kOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", 100000, 1,
                                                   "NetworkConnectionError");
MessageIdentifier kOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 100000, 1, "NetworkDisconnection");
MessageIdentifier kOnMasterServerEvent("OnMasterServerEvent", 100000, 1, "MasterServerEvent");
MessageIdentifier kOnLevelWasLoaded("OnLevelWasLoaded", 100000, 1, nullptr);
MessageIdentifier kOnApplicationPause("OnApplicationPause", 100001, 1, nullptr);
MessageIdentifier kOnApplicationFocus("OnApplicationFocus", 100001, 1, nullptr);
MessageIdentifier kOnApplicationQuit("OnApplicationQuit", 0, 1, nullptr);
MessageIdentifier kOnTerrainChanged("OnTerrainChanged", 100000, 1, "TerrainChangedFlags");
MessageIdentifier kOnDidModifyAnimatorController("OnDidModifyAnimatorController", 0, 0, nullptr);
MessageIdentifier kOnDidModifyMotion("OnDidModifyMotion", 0, 0, nullptr);
MessageIdentifier kOnDidDeleteMotion("OnDidDeleteMotion", 0, 0, nullptr);
MessageIdentifier kOnDidVelocityChange("OnDidVelocityChange", 100005, 4, nullptr);
MessageIdentifier kOnDidModifyAvatar("OnDidModifyAvatar", 0, 0, nullptr);
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", 0, 1, nullptr);
MessageIdentifier kOnDidModifyAudioMixer("OnDidModifyAudioMixer", 0, 0, nullptr);
MessageIdentifier kOnChangeAudioMixerFloat("OnChangeAudioMixerFloat", 100008, 0, nullptr);
MessageIdentifier kOnChangeAudioMixerMute("OnChangeAudioMixerMute", 100009, 0, nullptr);
MessageIdentifier kOnChangeAudioMixerSolo("OnChangeAudioMixerSolo", 100009, 0, nullptr);
MessageIdentifier kOnChangeAudioMixerBypassGroupEffects("OnChangeAudioMixerBypassGroupEffects", 100009, 0, nullptr);
MessageIdentifier kOnChangeAudioMixerBypassSingleEffect("OnChangeAudioMixerBypassSingleEffect", 100009, 0, nullptr);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", 0, 1, nullptr);
MessageIdentifier kOnMovieEvent("OnMovieEvent", 100000, 1, nullptr);
MessageIdentifier kOnCanvasGroupChanged("OnCanvasGroupChanged", 0, 1, nullptr);
MessageIdentifier kOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", 0, 1, nullptr);
MessageIdentifier kOnDidDeleteBillboard("OnDidDeleteBillboard", 226, 0, nullptr);
MessageIdentifier kOnDidModifyBillboardBounds("OnDidModifyBillboardBounds", 226, 0, nullptr);
MessageIdentifier kOnUpdateCollider2D("OnUpdateCollider2D", 100010, 0, nullptr);

namespace
{
MessageIdentifier* const kTable[kRegisteredMessageCount] = {
    &kOnTriggerEnter,
    &kOnTriggerExit,
    &kOnTriggerStay,
    &kOnCollisionEnter,
    &kOnCollisionExit,
    &kOnCollisionStay,
    &kOnCollisionEnter2D,
    &kOnCollisionExit2D,
    &kOnCollisionStay2D,
    &kOnTriggerEnter2D,
    &kOnTriggerExit2D,
    &kOnTriggerStay2D,
    &kOnJointBreak2D,
    &kOnJointBreak,
    &kOnTransformChanged,
    &kOnBeforeTransformParentChanged,
    &kOnTransformParentChanged,
    &kOnTransformChildrenChanged,
    &kOnParticleCollision,
    &kOnDidModifyMeshValidity,
    &kOnDidModifyMeshDelete,
    &kOnDidModifyMeshBounds,
    &kOnDidModifyMesh,
    &kOnLayersChanged,
    &kOnDestroyedComponent,
    &kOnDidAddComponent,
    &kOnDidRemoveComponent,
    &kOnBecameVisible,
    &kOnBecameInvisible,
    &kOnWillRenderObject,
    &kOnPreCull,
    &kOnPostRender,
    &kOnPreRender,
    &kOnControllerColliderHit,
    &kOnAnimatorMove,
    &kOnAnimatorMoveBuiltin,
    &kOnAnimatorIK,
    &kForceRecreateCollider,
    &kOnServerInitialized,
    &kOnPlayerConnected,
    &kOnConnectedToServer,
    &kOnPlayerDisconnected,
    &kOnDisconnectedFromServer,
    &kOnFailedToConnect,
    &kOnFailedToConnectToMasterServer,
    &kOnDisconnectedFromMasterServer,
    &kOnMasterServerEvent,
    &kOnLevelWasLoaded,
    &kOnApplicationPause,
    &kOnApplicationFocus,
    &kOnApplicationQuit,
    &kOnTerrainChanged,
    &kOnDidModifyAnimatorController,
    &kOnDidModifyMotion,
    &kOnDidDeleteMotion,
    &kOnDidVelocityChange,
    &kOnDidModifyAvatar,
    &kOnRectTransformRemoved,
    &kOnDidModifyAudioMixer,
    &kOnChangeAudioMixerFloat,
    &kOnChangeAudioMixerMute,
    &kOnChangeAudioMixerSolo,
    &kOnChangeAudioMixerBypassGroupEffects,
    &kOnChangeAudioMixerBypassSingleEffect,
    &kOnRectTransformDimensionsChange,
    &kOnMovieEvent,
    &kOnCanvasGroupChanged,
    &kOnCanvasHierarchyChanged,
    &kOnDidDeleteBillboard,
    &kOnDidModifyBillboardBounds,
    &kOnUpdateCollider2D,
};
}

MessageIdentifier* const* GetMessageIdentifierTable()
{
    return kTable;
}
