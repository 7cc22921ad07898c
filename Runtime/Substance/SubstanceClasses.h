// What a program that uses procedural materials calls once, from the
// object model's class-registration hook (before the derivation matrix is
// built): the classes SubstanceArchive (184), ProceduralMaterial (185) and
// ProceduralTexture (186), the player loop's procedural step (the system's
// Update, when a system exists), the loading operations' wait and the
// master texture limit's regeneration.
#pragma once

void RegisterSubstanceClasses();
// The loading operations' questions: whether generation is in flight.
bool IsSubstanceProcessing();
// What the native of Resources.Load does after the load: every link,
// generation and upload in flight finished (nothing without a system).
void WaitForSubstanceProcessingAfterLoad();
// The player loop's step: SubstanceSystem::Update (false) when a system exists.
void UpdateSubstanceSystemForFrame();
