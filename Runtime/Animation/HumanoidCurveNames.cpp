#include "Runtime/Animation/HumanoidCurveNames.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Core/Hash/CRC32.h"

namespace
{
const char* const kHumanoidCurveNames[kinetra::kHumanoidCurveCount] = {
    "MotionT.x",
    "MotionT.y",
    "MotionT.z",
    "MotionQ.x",
    "MotionQ.y",
    "MotionQ.z",
    "MotionQ.w",
    "RootT.x",
    "RootT.y",
    "RootT.z",
    "RootQ.x",
    "RootQ.y",
    "RootQ.z",
    "RootQ.w",
    "LeftFootT.x",
    "LeftFootT.y",
    "LeftFootT.z",
    "LeftFootQ.x",
    "LeftFootQ.y",
    "LeftFootQ.z",
    "LeftFootQ.w",
    "RightFootT.x",
    "RightFootT.y",
    "RightFootT.z",
    "RightFootQ.x",
    "RightFootQ.y",
    "RightFootQ.z",
    "RightFootQ.w",
    "LeftHandT.x",
    "LeftHandT.y",
    "LeftHandT.z",
    "LeftHandQ.x",
    "LeftHandQ.y",
    "LeftHandQ.z",
    "LeftHandQ.w",
    "RightHandT.x",
    "RightHandT.y",
    "RightHandT.z",
    "RightHandQ.x",
    "RightHandQ.y",
    "RightHandQ.z",
    "RightHandQ.w",
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
    "LeftHand.Thumb.1 Stretched",
    "LeftHand.Thumb.Spread",
    "LeftHand.Thumb.2 Stretched",
    "LeftHand.Thumb.3 Stretched",
    "LeftHand.Index.1 Stretched",
    "LeftHand.Index.Spread",
    "LeftHand.Index.2 Stretched",
    "LeftHand.Index.3 Stretched",
    "LeftHand.Middle.1 Stretched",
    "LeftHand.Middle.Spread",
    "LeftHand.Middle.2 Stretched",
    "LeftHand.Middle.3 Stretched",
    "LeftHand.Ring.1 Stretched",
    "LeftHand.Ring.Spread",
    "LeftHand.Ring.2 Stretched",
    "LeftHand.Ring.3 Stretched",
    "LeftHand.Little.1 Stretched",
    "LeftHand.Little.Spread",
    "LeftHand.Little.2 Stretched",
    "LeftHand.Little.3 Stretched",
    "RightHand.Thumb.1 Stretched",
    "RightHand.Thumb.Spread",
    "RightHand.Thumb.2 Stretched",
    "RightHand.Thumb.3 Stretched",
    "RightHand.Index.1 Stretched",
    "RightHand.Index.Spread",
    "RightHand.Index.2 Stretched",
    "RightHand.Index.3 Stretched",
    "RightHand.Middle.1 Stretched",
    "RightHand.Middle.Spread",
    "RightHand.Middle.2 Stretched",
    "RightHand.Middle.3 Stretched",
    "RightHand.Ring.1 Stretched",
    "RightHand.Ring.Spread",
    "RightHand.Ring.2 Stretched",
    "RightHand.Ring.3 Stretched",
    "RightHand.Little.1 Stretched",
    "RightHand.Little.Spread",
    "RightHand.Little.2 Stretched",
    "RightHand.Little.3 Stretched",
    "SpineTDOF.x",
    "SpineTDOF.y",
    "SpineTDOF.z",
    "ChestTDOF.x",
    "ChestTDOF.y",
    "ChestTDOF.z",
    "NeckTDOF.x",
    "NeckTDOF.y",
    "NeckTDOF.z",
    "LeftUpperLegTDOF.x",
    "LeftUpperLegTDOF.y",
    "LeftUpperLegTDOF.z",
    "RightUpperLegTDOF.x",
    "RightUpperLegTDOF.y",
    "RightUpperLegTDOF.z",
    "LeftShoulderTDOF.x",
    "LeftShoulderTDOF.y",
    "LeftShoulderTDOF.z",
    "RightShoulderTDOF.x",
    "RightShoulderTDOF.y",
    "RightShoulderTDOF.z",
};

struct HashedIndex
{
    uint32_t hash;
    int index;
    bool operator<(const HashedIndex& other) const { return hash < other.hash; }
};

// Sorted by hash once, on first use.
const std::vector<HashedIndex>& HumanoidCurveHashes()
{
    static const std::vector<HashedIndex> table = []
    {
        std::vector<HashedIndex> hashes;
        for (int i = 0; i < kinetra::kHumanoidCurveCount; ++i)
            hashes.push_back({HashName(kHumanoidCurveNames[i]), i});
        std::sort(hashes.begin(), hashes.end());
        return hashes;
    }();
    return table;
}
}

uint32_t HashName(const char* text)
{
    return HashName(text, std::strlen(text));
}

uint32_t HashName(const char* text, size_t length)
{
    return CRC32End(CRC32Update(CRC32Begin(), text, length));
}

const char* GetHumanoidCurveName(int index)
{
    return index >= 0 && index < kinetra::kHumanoidCurveCount ? kHumanoidCurveNames[index] : nullptr;
}

int GetHumanoidCurveIndex(uint32_t attributeHash)
{
    const std::vector<HashedIndex>& table = HumanoidCurveHashes();
    const auto found = std::lower_bound(table.begin(), table.end(), HashedIndex{attributeHash, 0});
    return found != table.end() && found->hash == attributeHash ? found->index : -1;
}

uint32_t GetTransformPortHash(TransformPort port)
{
    static const uint32_t hashes[] = {HashName("PositionX"), HashName("QuaternionX"), HashName("ScaleX")};
    return hashes[port];
}
