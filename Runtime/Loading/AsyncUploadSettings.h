// The device's asynchronous texture and mesh uploads get the current
// quality level's time slice and buffer size, and do their share of the
// work: at the start of every frame, and at every step of a load that the
// main thread integrates while it waits.
#pragma once

void ProcessAsyncUploadsWithQualitySettings();
