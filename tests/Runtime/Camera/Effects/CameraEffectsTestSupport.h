// What the camera-effects tests share: the render-loop test environment
// with the effects classes registered, a hidden shader of a given name
// findable by the engine, and image filters that record their sources and
// destinations.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Camera/Effects/ImageFilters.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"

class Shader;

// Makes the shader findable by its name for the engine's own lookups.
void PublishShaderByName(Shader& shader, const char* name);
void ForgetPublishedShaders();

struct FilterCall
{
    int filter;
    RenderTexture* source;
    RenderTexture* destination;
};

// Filters are identified by the index of the recording component's slot.
std::vector<FilterCall>& RecordedFilterCalls();
void RecordingFilter(Kovex::Component* component, RenderTexture* source, RenderTexture* destination);
