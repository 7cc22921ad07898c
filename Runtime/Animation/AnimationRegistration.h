// What the player's start-up calls to bring the animation data in: the
// clip's factory and class start-up, before the classes initialise.
#pragma once

void RegisterAnimationClasses();
