// What the player's start-up calls to bring audio in: the audio manager's
// factory before the classes register. The module itself registers with
// the module lifecycle when this library is linked.
#pragma once

void RegisterAudioClasses();
