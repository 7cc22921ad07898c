/*
 * Checks the registry of engine classes: the chain of bases, the derivation matrix that has to
 * agree with it, lookups by name and ID, and how repeated registrations are treated. Class entries
 * and provided factories follow opposite rules: the first class registered under an ID stays,
 * while a later factory replaces the earlier one. The registry is global, so the factory test uses
 * IDs far above the matrix, and the query for derived classes filters out the test classes.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"

namespace
{
// Only the address of this function is compared.
Object* NoObject(MemLabel, ObjectCreationMode)
{
    return nullptr;
}

TEST(ProvidedClassFactories, EveryLibraryClassKeepsItsFactoryAndALaterOneReplacesIt)
{
    // More than a handful: every renderer, mesh, texture and shader class provides one.
    constexpr int kFirst = 90001, kCount = 20;
    // Each entry gets its own size, so mixed-up entries show: ID 90005 must come back with 12.
    for (int i = 0; i < kCount; ++i)
        ProvideClassFactory(kFirst + i, &NoObject, 8 + i);
    ProvideClassFactory(kFirst, &NoObject, 99);
    for (int i = 0; i < kCount; ++i)
    {
        const ProvidedClassFactory* found = FindProvidedClassFactory(kFirst + i);
        ASSERT_NE(found, nullptr) << kFirst + i;
        EXPECT_EQ(found->factory, &NoObject);
        EXPECT_EQ(found->instanceSize, i == 0 ? 99 : 8 + i);
    }
    // 90021 is the first ID after the provided range.
    EXPECT_EQ(FindProvidedClassFactory(kFirst + kCount), nullptr);
}

TEST(ClassRegistry, DerivationExamples)
{
    EXPECT_TRUE(IsDerivedFrom(kClassRectTransform, kClassTransform));
    EXPECT_TRUE(IsDerivedFrom(kClassRectTransform, kClassComponent));
    EXPECT_FALSE(IsDerivedFrom(kClassTransform, kClassRectTransform));
    // 1 GameObject has a lower ID than its base 18: the base is still recorded.
    EXPECT_EQ(GetSuperClassID(kClassGameObject), kClassEditorExtension);
    EXPECT_EQ(GetSuperClassID(kClassObject), 0);
    EXPECT_EQ(kClassDerivationMatrixWords, 3342);
}

TEST(ClassRegistry, MatrixAgreesWithBaseChainForEveryPair)
{
    for (int derived = 0; derived < kClassDerivationMatrixSize; ++derived)
    {
        // An ID without a class has a null RTTI. The walk then does not run, walked stays false,
        // and the matrix has to answer false for that pair as well.
        const RTTI* derivedRTTI = Object::ClassIDToRTTI(derived);
        for (int base = 0; base < kClassDerivationMatrixSize; ++base)
        {
            const RTTI* baseRTTI = Object::ClassIDToRTTI(base);
            bool walked = false;
            for (const RTTI* walk = derivedRTTI; walk != nullptr && baseRTTI != nullptr; walk = walk->base)
                walked |= walk == baseRTTI;
            ASSERT_EQ(IsDerivedFrom(derived, base), walked) << derived << " from " << base;
        }
        if (derivedRTTI != nullptr)
        {
            // Derivation includes the class itself, and every chain ends at Object.
            EXPECT_TRUE(IsDerivedFrom(derived, derived));
            EXPECT_TRUE(IsDerivedFrom(derived, kClassObject));
        }
    }
    // Beyond the matrix nothing derives.
    EXPECT_FALSE(IsDerivedFrom(kClassDerivationMatrixSize, 0));
}

TEST(ClassRegistry, FindAllDerivedClassesOfBehaviour)
{
    dynamic_array<int32_t> concrete(MemLabel::TempAlloc);
    Object::FindAllDerivedClasses(kClassBehaviour, concrete, true);
    std::vector<int32_t> engineClasses;
    // IDs from kClassTestBehaviour upwards are left out, so the expected list depends on engine
    // classes alone. Comparing whole vectors also fixes the ascending order of the result.
    for (int32_t id : concrete)
        if (id < kClassTestBehaviour)
            engineClasses.push_back(id);
    EXPECT_EQ(engineClasses, (std::vector<int32_t>{20, 81, 82, 92, 95, 108, 111, 114, 124, 148, 223, 225}));

    dynamic_array<int32_t> all(MemLabel::TempAlloc);
    Object::FindAllDerivedClasses(kClassBehaviour, all, false);
    for (int32_t abstractID : {8, 53, 180, 320})
        EXPECT_NE(std::find(all.begin(), all.end(), abstractID), all.end()) << abstractID;
    // The four abstract IDs above must account for the entire difference between the two queries.
    EXPECT_EQ(all.size(), concrete.size() + 4);
}

TEST(ClassRegistry, NamesAndIDs)
{
    struct Case
    {
        const char* name;
        int classID;
    };
    // Names match by exact case. A miss gives -1 because 0 is a valid ID, that of Object.
    const Case cases[] = {{"GameObject", 1},      {"gameobject", -1},      {"Object", 0},
                          {"RectTransform", 224}, {"DirectorPlayer", 320}, {"NavMeshAreas", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Object::StringToClassID(c.name), c.classID) << c.name;
    EXPECT_STREQ(Object::ClassIDToString(kClassTagManager), "TagManager");
    // An unused ID yields an empty string, not null, so the result can be printed directly.
    EXPECT_STREQ(Object::ClassIDToString(7), "");
    EXPECT_EQ(Object::ClassIDToRTTI(7), nullptr);
    EXPECT_TRUE(Object::ClassIDToRTTI(kClassNamedObject)->isAbstract);
    EXPECT_EQ(Object::ClassIDToRTTI(kClassNamedObject)->factory, nullptr);
    // The audio library's clip base is abstract, not a class left unbuilt.
    ASSERT_NE(Object::ClassIDToRTTI(kClassSampleClip), nullptr);
    EXPECT_TRUE(Object::ClassIDToRTTI(kClassSampleClip)->isAbstract);
    EXPECT_TRUE(IsDerivedFrom(kClassAudioClip, kClassSampleClip));
}

TEST(ClassRegistry, FirstRegistrationWinsAndDuplicateCallbacksAreReported)
{
    // Tries to take over an ID already in use. Neither direction of the lookup may change: the ID
    // keeps its old name and the new name stays unknown.
    Object::RegisterClass(kClassGameObject, kClassObject, "Impostor", 4, nullptr, true);
    EXPECT_STREQ(Object::ClassIDToString(kClassGameObject), "GameObject");
    EXPECT_EQ(Object::StringToClassID("Impostor"), -1);

    LogCapture capture;
    RegisterClassCallbacks(kClassTestMismatchComponent, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(capture.Messages().empty()) << "an empty entry is not a registration";
    RegisterClassCallbacks(
        kClassTestComponent, []() {}, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(
        kClassTestComponent, []() {}, nullptr, nullptr, nullptr);
    // One message for two calls: the first fills the entry and only the second counts as a
    // duplicate.
    EXPECT_EQ(capture.CountExactly("ClassID: 251 is already registered. ClassID's have to be unique"), 1u);
}
}
