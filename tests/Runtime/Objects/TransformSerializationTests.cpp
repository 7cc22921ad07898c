/*
 * Checks what a Transform keeps when it is written to a stream and read back, and what
 * CheckConsistency repairs afterwards. The round trip covers both the full stream and the cloning
 * stream, which drops the hierarchy. The repair tests damage fields and child lists directly,
 * bypassing the setters, and then look at the repaired state and the logged messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Serialize/TransferFlags.h"
#include "tests/Runtime/Objects/TransformTestSupport.h"

TEST(TransformSerialization, StreamRoundTripKeepsPlacementAndHierarchy)
{
    Transform* parent = MakeListenedTransform("P");
    Transform* child = MakeListenedTransform("C", parent);
    child->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(2, 1, 1));

    Transform* copy = MakeObject<Transform>();
    // Reading restores the father on the copy's side alone. The real parent's child list does not
    // gain the copy, which is why the parent written below still has one child.
    ReadObject(*copy, WriteObject(*child));
    EXPECT_EQ(copy->GetLocalPosition(), child->GetLocalPosition());
    EXPECT_EQ(copy->GetLocalScale(), child->GetLocalScale());
    EXPECT_EQ(copy->GetLocalRotation().y, 0.6f);
    // The kind follows from the scale that was read: (2, 1, 1) is non-uniform, so it must be 2
    // without any setter being called.
    EXPECT_EQ(copy->GetScaleKind(), 2);
    EXPECT_EQ(copy->GetParent(), parent);

    Transform* parentCopy = MakeObject<Transform>();
    ReadObject(*parentCopy, WriteObject(*parent));
    ASSERT_EQ(parentCopy->GetChildrenCount(), 1);
    EXPECT_EQ(&parentCopy->GetChild(0), child);

    // Cloning leaves the hierarchy out of the stream entirely: no count, no
    // child references, no father (4 + 12 + 12 bytes).
    EXPECT_EQ(WriteObject(*parent).size() - WriteObject(*parent, kTransferForObjectCopy).size(), 4u + 12u + 12u + 12u);
    Transform* clone = MakeObject<Transform>();
    // The same flag goes to the writer and the reader, because the reader has to skip exactly the
    // fields the writer left out.
    ReadObject(*clone, WriteObject(*child, kTransferForObjectCopy), kTransferForObjectCopy);
    EXPECT_EQ(clone->GetParent(), nullptr);
    EXPECT_EQ(clone->GetLocalPosition(), child->GetLocalPosition());

    // The copies hold one-sided links into the real hierarchy. Cutting them first keeps their
    // destruction from touching the parent and child, which DestroyHierarchy still has to visit.
    copy->SetParentInternal(nullptr);
    parentCopy->GetChildrenInternal().clear();
    for (Transform* made : {copy, parentCopy, clone})
        DestroySingleObject(made);
    DestroyHierarchy(parent);
}

TEST(TransformSerialization, CheckConsistencyRepairsChildList)
{
    Transform* parent = MakeListenedTransform("P");
    Transform* a = MakeListenedTransform("A", parent);
    Transform* other = MakeListenedTransform("Other");
    Transform* b = MakeListenedTransform("B", other);
    // Writing the list directly creates states SetParent would not: an empty entry, a child whose
    // father is another transform, and a child listed twice. From [a, null, b, a] a single a must
    // remain.
    dynamic_array<Transform*>& children = parent->GetChildrenInternal();
    children.clear();
    children.push_back(a);
    children.push_back(nullptr);
    children.push_back(b);
    children.push_back(a);

    LogCapture capture;
    parent->CheckConsistency();
    ASSERT_EQ(parent->GetChildrenCount(), 1);
    EXPECT_EQ(&parent->GetChild(0), a);
    ASSERT_EQ(capture.Messages().size(), 3u);
    EXPECT_EQ(capture.Messages()[0], "CheckConsistency: Transform child can't be loaded");
    EXPECT_EQ(capture.Messages()[1], "CheckConsistency: Transform child has another parent");
    EXPECT_EQ(capture.Messages()[2],
              "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from "
              "parent");
    DestroyHierarchy(parent);
    DestroyHierarchy(other);
}

TEST(TransformSerialization, CheckConsistencyFixesPlacementAndFather)
{
    Transform* parent = MakeListenedTransform("P");
    Transform* child = MakeListenedTransform("C");
    // Non-finite components are replaced by 0 one by one while their neighbours stay, and the zero
    // quaternion, which is no rotation, becomes the identity.
    child->m_LocalScale = Vector3f(1, std::numeric_limits<float>::quiet_NaN(), 1);
    child->m_LocalPosition = Vector3f(std::numeric_limits<float>::infinity(), 1, 2);
    child->m_LocalRotation = Quaternionf(0, 0, 0, 0);
    // Sets the father without entering the child in the parent's list; CheckConsistency has to add
    // the missing half.
    child->SetParentInternal(parent);

    child->CheckConsistency();
    EXPECT_EQ(child->GetLocalScale(), Vector3f(1, 0, 1));
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(0, 1, 2));
    EXPECT_EQ(child->GetLocalRotation().w, 1.0f);
    ASSERT_EQ(parent->GetChildrenCount(), 1);
    EXPECT_EQ(&parent->GetChild(0), child);
    DestroyHierarchy(parent);
}
