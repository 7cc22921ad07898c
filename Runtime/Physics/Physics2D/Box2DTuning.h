// The tuning values the 2D settings hand to Box2D. The system's Box2D has
// them as compile-time constants, so they are kept here as process-wide
// values: the engine applies the ones it can itself (the polygon skin
// radius in its casts, the restitution velocity threshold on every contact,
// the time to sleep and the sleep tolerances through its own sleeping,
// Sleep2D.h), and the speed caps where they are below Box2D's own
// (SpeedCap2D.h); the position-correction limits and the two Baumgarte
// factors stay Box2D's built-in values.
#pragma once

struct Box2DTuning
{
    float polygonRadius = 0.01f;
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8.0f * 0.017453292f;
    float maxTranslation = 2.0f;
    float maxTranslationSquared = 4.0f;
    float maxRotation = 0.5f * 3.14159265f;
    float maxRotationSquared = 0.25f * 3.14159265f * 3.14159265f;
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2.0f * 0.017453292f;
};

Box2DTuning& GetBox2DTuning();
