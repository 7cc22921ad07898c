/*
 * Registers two serializable test classes for the whole test program and gives each fixture test
 * its own persistent manager. An object that has been loaded appends a record to the log behind
 * AwakeLog from its AwakeAfterLoad, so a test can check the order of awakening and what was
 * registered by then. Files are built from the Stored structs; they carry no type trees, so the
 * field order of those structs has to match what the Transfer methods here read. The log and the
 * hooks outlive a test, which is why SetUp resets them.
 */
#include "tests/Runtime/Serialize/Persistent/PersistentTestSupport.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

std::vector<AwakeRecord>& AwakeLog()
{
    static std::vector<AwakeRecord> log;
    return log;
}

// Returns a reference to the function pointer itself, so a test installs a hook by assigning to
// the call's result and removes it by assigning null.
void (*&AwakeHook())(Object& awoken)
{
    static void (*hook)(Object&) = nullptr;
    return hook;
}

namespace
{
// An ID of 0 is a null reference and passes. An object read by a loading thread but not yet
// integrated is absent from the map, so a reference to it gives false.
bool IsRegisteredOrNull(const PPtr<Object>& reference)
{
    return reference.GetInstanceID() == 0 || FindInstanceIDInMap(reference.GetInstanceID()) != nullptr;
}

template <class T>
Object* ProducePersistentTestObject(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(T, label)(label);
}

void RegisterPersistentTestClasses()
{
    Object::RegisterClass(kClassPersistentTestAsset, kClassNamedObject, "PersistentTestAsset",
                          sizeof(PersistentTestAsset), &ProducePersistentTestObject<PersistentTestAsset>, false);
    Object::RegisterClass(kClassPersistentTestComponent, kClassComponent, "PersistentTestComponent",
                          sizeof(PersistentTestComponent), &ProducePersistentTestObject<PersistentTestComponent>,
                          false);
}

void EnterPersistentTestClasses()
{
    RegisterClassCallbacks(kClassPersistentTestAsset, &RegisterPersistentTestClasses, nullptr, nullptr, nullptr);
}

// The safe-read conversions the persistent reads use, around the shared
// start-up (without the init callbacks).
class PersistentEnvironment : public EngineTestEnvironment
{
public:
    PersistentEnvironment() : EngineTestEnvironment(0, &EnterPersistentTestClasses) {}

protected:
    void SetUpFirst() override
    {
        GetMemoryManager().ThreadInitialize();
        RegisterSafeReadConversions();
    }
    void TearDownLast() override { ClearConversionFunctions(); }
};

::testing::Environment* const g_PersistentEnvironment = ::testing::AddGlobalTestEnvironment(new PersistentEnvironment);
}

template <class TransferFunction>
void PersistentTestAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    TRANSFER(m_Value);
    TRANSFER_WITH_FLAGS(m_Strong, kMetaStrongReference);
    TRANSFER(m_Weak);
    TRANSFER_WITH_FLAGS(m_List, kMetaStrongReference);
    // Compiled only for reading transfers, so writing or remapping an asset never triggers it. It
    // stands after the last field so that the hook sees the complete data.
    if constexpr (TransferFunction::kIsReading)
    {
        if (s_DereferenceWhileReading)
            m_DereferencedWhileReading = PPtrToObject(m_Strong.GetInstanceID());
        if (s_ReadHook != nullptr)
            s_ReadHook(*this);
    }
}

bool PersistentTestAsset::s_DereferenceWhileReading = false;
void (*PersistentTestAsset::s_ReadHook)(PersistentTestAsset& read) = nullptr;

void PersistentTestAsset::AwakeAfterLoad(int)
{
    // Logged before the hook runs, so the hook already finds this object's record at the end of
    // the log.
    AwakeLog().push_back({GetName(), GetInstanceID(), IsRegisteredOrNull(m_Strong) && IsRegisteredOrNull(m_Weak)});
    if (AwakeHook() != nullptr)
        AwakeHook()(*this);
}

template <class TransferFunction>
void PersistentTestComponent::Transfer(TransferFunction& transfer)
{
    Kovex::Component::Transfer(transfer);
    TRANSFER_WITH_FLAGS(m_Strong, kMetaStrongReference);
}

void PersistentTestComponent::AwakeAfterLoad(int)
{
    AwakeLog().push_back({"component", GetInstanceID(), IsRegisteredOrNull(m_Strong)});
}

IMPLEMENT_OBJECT_SERIALIZE(PersistentTestAsset)
IMPLEMENT_OBJECT_SERIALIZE(PersistentTestComponent)

void PersistentFilesTest::SetUp()
{
    // The base comes first because PathOf builds on its folder; TearDown undoes the steps in
    // reverse.
    FileSystemFolderTest::SetUp();
    InitPersistentManager();
    AwakeLog().clear();
    AwakeHook() = nullptr;
    PersistentTestAsset::s_ReadHook = nullptr;
}

void PersistentFilesTest::TearDown()
{
    // Loaded objects go while the persistent manager still exists.
    DestroyLoadedTestObjects();
    CleanupPersistentManager();
    FileSystemFolderTest::TearDown();
}

std::string PersistentFilesTest::Write(const char* name, SerializedFileWriter& writer)
{
    writer.SetWriteTypeTrees(false);
    const std::string path = PathOf(name);
    // EXPECT rather than ASSERT, since googletest's ASSERT macros need a function returning void.
    EXPECT_TRUE(writer.WriteToFile(path.c_str()));
    return path;
}

void PersistentFilesTest::AddAsset(SerializedFileWriter& writer, int64_t pathID, const char* name,
                                   StoredReference strong, StoredReference weak, int32_t value)
{
    StoredAsset asset;
    asset.m_Name = name;
    asset.m_Value = value;
    asset.m_Strong = strong;
    asset.m_Weak = weak;
    EXPECT_TRUE(writer.WriteObject(pathID, kClassPersistentTestAsset, asset, "PersistentTestAsset", 0));
}

void PersistentFilesTest::AddComponent(SerializedFileWriter& writer, int64_t pathID, StoredReference strong)
{
    // m_GameObject keeps file ID 0 and path ID 0, so the component is stored attached to no game
    // object.
    StoredComponent component;
    component.m_Strong = strong;
    EXPECT_TRUE(writer.WriteObject(pathID, kClassPersistentTestComponent, component, "PersistentTestComponent", 0));
}

void PersistentFilesTest::DestroyLoadedTestObjects()
{
    for (int classID : {int(kClassPersistentTestAsset), int(kClassPersistentTestComponent), int(kClassMonoBehaviour),
                        int(kClassMonoScript)})
    {
        // Objects are gathered before the first is destroyed, so destruction does not disturb the
        // search.
        dynamic_array<Object*> found(MemLabel::TempAlloc);
        Object::FindObjectsOfType(classID, found);
        for (Object* object : found)
            DestroySingleObject(object);
    }
}
