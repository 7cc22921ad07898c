// `--snapshot DIR`: the key window as a PNG after each run-loop pass in
// which its root or its tree of views changed (checked on a short timer,
// so a burst of changes writes one picture).
#pragma once

#include <string>

void startScreenSnapshots(const std::string& folder);
