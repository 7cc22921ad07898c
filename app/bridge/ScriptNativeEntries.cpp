/*
 * Hands the script runtime a table of name and address pairs, one for each video plugin or bridge
 * function listed. The table is built on the stack and walked once, passing each pair to
 * AppScripts::RegisterNativeEntry.
 */
#include "app/bridge/ScriptNativeEntries.h"

#include "app/bridge/ScriptBridge.h"
#include "app/media/CustomVideoPlayerPlugin.h"
#include "scripts/app/NativeEntries.h"

// The # operator turns the function's own identifier into the registered name, so HideKovexWindow
// gives {"HideKovexWindow", its address}. Renaming a function therefore also changes the name
// scripts must use. The cast drops the signature, so the compiler cannot check that a caller uses
// the right one.
#define VELORA_NATIVE_ENTRY(function)                                                                                  \
    { #function, reinterpret_cast < void*>(&function) }

void RegisterScriptNativeEntries() {
    struct Entry {
        const char* name;
        void* function;
    };
    // The array ends with this call, but the names are string literals and stay valid for the
    // whole run.
    const Entry entries[] = {
        VELORA_NATIVE_ENTRY(CustomVideoPlayerCreate),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerDestroy),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerCanPlayToTexture),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerSetLoop),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerSetVolume),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerIsReady),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerGetDuration),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerGetVideoSize),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerGetCurrentFrameTexture),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerLoad),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerPlay),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerPause),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerResume),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerRewind),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerSeekTo),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerGetCurrentTime),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerIsPlaying),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerUnload),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerIsFinished),
        VELORA_NATIVE_ENTRY(CustomVideoPlayerSetTextureId),
        VELORA_NATIVE_ENTRY(HideKovexWindow),
        VELORA_NATIVE_ENTRY(PassThroughInt),
        VELORA_NATIVE_ENTRY(ReturnEmptyString),
        VELORA_NATIVE_ENTRY(SaveImageToAlbum),
        VELORA_NATIVE_ENTRY(GetArResourceFileUrl),
    };
    for (const Entry& entry : entries) AppScripts::RegisterNativeEntry(entry.name, entry.function);
}
