// What loading asks of procedural materials, which sit above it: whether
// their generation still has work in flight, and one step of it. The
// substance library fills the entries when it registers; empty entries
// mean no procedural materials.
#pragma once

struct ProceduralLoadingHooks
{
    bool (*isProcessing)() = nullptr;
    void (*update)(bool skipAnimation) = nullptr;
    // Returns once every pending procedural texture has been generated.
    void (*waitForAll)() = nullptr;
};

ProceduralLoadingHooks& GetProceduralLoadingHooks();
