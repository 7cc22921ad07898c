/*
 * Turns result codes into fixed English texts and speaker modes into channel counts, without any
 * state. The texts are string literals, so callers may keep the pointers and must not free them.
 */
#include "platform/audiokit/AudioKit.h"

namespace {
// Codes without a text of their own share the default answer, so a newly added code still yields a
// valid string.
const char* ResultText(FMOD_RESULT result) {
    switch (result) {
    case FMOD_OK: return "No errors.";
    case FMOD_ERR_CHANNEL_ALLOC: return "Error trying to allocate a channel.";
    case FMOD_ERR_FILE_BAD: return "Error loading file.";
    case FMOD_ERR_FILE_EOF:
        return "End of file unexpectedly reached while trying to read essential data (truncated data?).";
    case FMOD_ERR_FILE_NOTFOUND: return "File not found.";
    case FMOD_ERR_FILE_NOTOPEN: return "A file operation was asked of a file that is not open.";
    case FMOD_ERR_FORMAT: return "Unsupported file or audio format.";
    case FMOD_ERR_INITIALIZED: return "Cannot call this command after the system has been initialized.";
    case FMOD_ERR_INVALID_HANDLE: return "An invalid object handle was used.";
    case FMOD_ERR_INVALID_PARAM: return "An invalid parameter was passed to this function. ";
    case FMOD_ERR_MEMORY: return "Not enough memory or resources.";
    case FMOD_ERR_OUTPUT_INIT: return "Error initializing output device.";
    case FMOD_ERR_OUTPUT_FORMAT: return "The output device does not support the requested speaker mode or format.";
    case FMOD_ERR_NOTREADY: return "Operation could not be performed because specified sound is not ready.";
    case FMOD_ERR_UNINITIALIZED: return "This command failed because the system has not been initialized.";
    case FMOD_ERR_UNSUPPORTED: return "A command issued was not supported by this object.";
    default: return "An error the audio kit does not describe further.";
    }
}
}

const char* FMOD_ErrorString(FMOD_RESULT result) {
    // Values outside the enumeration are answered here, before the switch: negative ones and those
    // from FMOD_RESULT_COUNT up. The pointer returned is therefore never null.
    if (result < 0 || result >= FMOD_RESULT_COUNT) return "Unknown error.";
    return ResultText(result);
}

// Any mode not listed counts as two channels, so the result is at least 1 and can be used as a
// divisor or a buffer width.
int FMOD_SpeakerModeChannels(FMOD_SPEAKERMODE mode) {
    switch (mode) {
    case FMOD_SPEAKERMODE_MONO: return 1;
    case FMOD_SPEAKERMODE_QUAD: return 4;
    case FMOD_SPEAKERMODE_SURROUND: return 5;
    case FMOD_SPEAKERMODE_5POINT1: return 6;
    case FMOD_SPEAKERMODE_7POINT1: return 8;
    default: return 2;
    }
}
