// The texture side of a super-sized screen capture: while the frame is
// rendered n x n times into one image n times as large, textures are sampled
// as sharply as that image needs.
#pragma once

// Saves every texture's mip-map bias and the global anisotropy limits, then
// lowers the bias of every 2D texture with more than one mip level by
// 1 + log2(factor) and sets the limits to (16, 16); the changed settings go
// to the device.
void SharpenTexturesForCapture(int factor);
// Puts back what the sharpening saved (textures destroyed since are
// skipped) and sends the settings to the device again.
void RestoreTexturesAfterCapture();
