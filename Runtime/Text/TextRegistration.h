// What the player's start-up calls to bring text in: the font and text mesh
// classes' factories and class start-up; the module enters itself with the module
// life cycle from the same file.
#pragma once

void RegisterTextClasses();
