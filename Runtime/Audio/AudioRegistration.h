// What the player's start-up calls to bring audio in: the factories of the
// audio manager, listeners, sources and clips before the classes register,
// and the audio components' message handlers. The module itself registers
// with the module lifecycle when this library is linked.
#pragma once

void RegisterAudioClasses();
void RegisterAudioMessages();
