// What the player's start-up calls to bring 3D physics in: the classes'
// factories and the manager's class start-up before the classes
// initialise, the components' message handlers before the table is built.
#pragma once

void RegisterPhysicsClasses();
void RegisterPhysicsMessages();
