// The UI system's classes (Canvas, CanvasRenderer, CanvasGroup) with their
// factories and class start-up, entered by the player's start-up.
#pragma once

void RegisterUIClasses();
