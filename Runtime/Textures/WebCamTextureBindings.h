// The internal calls of the managed WebCamTexture.
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Whether the registrar is in the bridge's list.
bool WebCamTextureInternalCallsEntered();

void WebCamTexture_CUSTOM_Internal_CreateWebCamTexture(ScriptingObjectPtr self, ScriptingStringPtr device,
                                                       int requestedWidth, int requestedHeight, int requestedFPS);
void WebCamTexture_CUSTOM_INTERNAL_CALL_Play(ScriptingObjectPtr self);
void WebCamTexture_CUSTOM_INTERNAL_CALL_Stop(ScriptingObjectPtr self);
bool WebCamTexture_Get_Custom_PropIsPlaying(ScriptingObjectPtr self);
void WebCamTexture_Set_Custom_PropDeviceName(ScriptingObjectPtr self, ScriptingStringPtr name);
void WebCamTexture_Set_Custom_PropRequestedFPS(ScriptingObjectPtr self, float fps);
void WebCamTexture_Set_Custom_PropRequestedWidth(ScriptingObjectPtr self, int width);
void WebCamTexture_Set_Custom_PropRequestedHeight(ScriptingObjectPtr self, int height);
bool WebCamTexture_Get_Custom_PropDidUpdateThisFrame(ScriptingObjectPtr self);
// One KovexEngine.WebCamDevice per camera, in enumeration order, of the
// class the audio scripting classes hold; null without that class.
ScriptingArrayPtr WebCamTexture_Get_Custom_PropDevices();
