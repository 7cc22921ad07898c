// What the player's start-up calls to bring text in: the font class's
// factory and class start-up; the module enters itself with the module
// life cycle from the same file.
#pragma once

void RegisterTextClasses();
