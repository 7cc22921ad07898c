// The internal calls of scripts' playables over the native graph. Entered
// with the bridge's registrars; the answer tells a test the bodies are in.
#pragma once

bool PlayableInternalCallsEntered();
