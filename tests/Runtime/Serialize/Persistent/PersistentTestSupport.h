// The persistent manager's tests: stored test classes with strong and weak
// references, the records of their awakening, the layout they are stored
// in (written by the engine's file writer), and a fixture with the file
// system, a temporary folder and a fresh persistent manager per test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "tests/Runtime/Serialize/FileSystemFolderTest.h"

enum PersistentTestClassIDs
{
    kClassPersistentTestAsset = 260,
    kClassPersistentTestComponent = 261,
};

// What an awakening saw: the object's name, its instance ID, and whether
// every object it references was already registered.
struct AwakeRecord
{
    std::string name;
    int32_t instanceID;
    bool referencesRegistered;
};
std::vector<AwakeRecord>& AwakeLog();
// Run by a test asset's AwakeAfterLoad after it logs itself, when set.
void (*&AwakeHook())(Object& awoken);

class PersistentTestAsset : public NamedObject
{
public:
    static constexpr int kClassID = kClassPersistentTestAsset;
    explicit PersistentTestAsset(MemLabel label) : NamedObject(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "PersistentTestAsset"; }
    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void AwakeAfterLoad(int mode) override;

    int32_t m_Value = 0;
    PPtr<Object> m_Strong;
    PPtr<Object> m_Weak;
    // Declared strong as a whole; the elements carry no flags of their own.
    std::vector<PPtr<Object>> m_List;

    // Set by a test: a read dereferences m_Strong, which the loader refuses;
    // what the dereference gave is kept here.
    static bool s_DereferenceWhileReading;
    Object* m_DereferencedWhileReading = nullptr;
    // Run at the end of each read of a test asset's data, when set.
    static void (*s_ReadHook)(PersistentTestAsset& read);
};

class PersistentTestComponent : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassPersistentTestComponent;
    explicit PersistentTestComponent(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "PersistentTestComponent"; }
    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void AwakeAfterLoad(int mode) override;

    PPtr<Object> m_Strong;
};

// References as a file stores them.
struct StoredReference
{
    int32_t m_FileID = 0;
    int64_t m_PathID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FileID);
        TRANSFER(m_PathID);
    }
};

// A PersistentTestAsset as stored.
struct StoredAsset
{
    EngineString m_Name;
    int32_t m_Value = 0;
    StoredReference m_Strong;
    StoredReference m_Weak;
    std::vector<StoredReference> m_List;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Value);
        TRANSFER(m_Strong);
        TRANSFER(m_Weak);
        TRANSFER(m_List);
    }
};

// A PersistentTestComponent as stored.
struct StoredComponent
{
    StoredReference m_GameObject;
    StoredReference m_Strong;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GameObject);
        TRANSFER(m_Strong);
    }
};

class PersistentFilesTest : public FileSystemFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string PathOf(const char* name) const { return m_Folder + "/" + name; }
    // Writes the file through the engine's writer (without type trees).
    std::string Write(const char* name, SerializedFileWriter& writer);
    static void AddAsset(SerializedFileWriter& writer, int64_t pathID, const char* name, StoredReference strong = {},
                         StoredReference weak = {}, int32_t value = 0);
    static void AddComponent(SerializedFileWriter& writer, int64_t pathID, StoredReference strong = {});
    // Destroys every object of the test classes that is loaded.
    static void DestroyLoadedTestObjects();
};
