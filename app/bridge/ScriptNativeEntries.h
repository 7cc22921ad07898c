// Makes the application's plain functions known to the AR scene's scripts
// by the names they call: the video-to-texture plugin's and the bridge's.
#pragma once

void RegisterScriptNativeEntries();
