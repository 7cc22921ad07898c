// What the player's start-up calls to bring 2D physics in: the settings'
// factory and class start-up before the classes initialise, the
// collider's message handlers before the message table is built.
#pragma once

void RegisterPhysics2DClasses();
void RegisterPhysics2DMessages();
