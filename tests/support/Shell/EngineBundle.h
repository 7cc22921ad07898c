// Writes "<folder>/Data" with the engine's data writer (the object model is
// up for the moment it takes); false with the error otherwise.
#pragma once

#include <string>

#include "tools/make-engine-data/EngineDataWriter.h"

bool WriteEngineBundle(const std::string& folder, const EngineDataDescription& description, std::string& error);
