// Snapshots of the screen: every visible window, written as
// folder/screen-NNN.png whenever what the screen shows changed (checked
// every interval seconds, so a burst of changes writes one picture).
// `--snapshot DIR` checks often; the headless run every few seconds.
#pragma once

#include <string>

void startScreenSnapshots(const std::string& folder, double interval = 0.1);
