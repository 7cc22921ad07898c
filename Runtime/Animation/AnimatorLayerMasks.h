// What each controller layer may animate: the transforms its skeleton mask
// lists (every value when it lists none), and whether it carries the root
// motion, which it does when it animates the avatar's root-motion node.
#pragma once

#include "Runtime/Kinetra/Values/ValueArray.h"

namespace kinetra
{
struct AvatarConstant;
struct LayerConstant;
}

// True when the layer's skeleton mask is empty or lists the root-motion
// node (its identifier, 0 without a root-motion node) with a weight above 0.
bool LayerTakesRootMotion(const kinetra::LayerConstant& layer, const kinetra::AvatarConstant* avatar);
// Flags every value the layer may write: a position, rotation or scale
// whose path the skeleton mask lists with a weight above 0, and every other
// value; every value for a layer without a skeleton mask. False, and the
// mask left fully set, when the layer has none.
bool FillLayerValueMask(const kinetra::LayerConstant& layer, const kinetra::ValueArrayConstant& values,
                        kinetra::ValueArrayMask& mask);
