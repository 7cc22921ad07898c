// A script behaviour whose stored data disagrees in size with what its
// class reads is reported with the script its reference names: the
// script's class name behind its namespace, taken from the script object
// itself (already loaded, or among the objects being loaded), never by
// loading it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PPtrTransferHooks.h"
#include "Runtime/Serialize/Persistent/SerializedObjectReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "tests/Runtime/Scripting/ScriptingTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Scripting/TestEngineAssembly.h"
#include "tests/support/Scripting/TestScripts.h"

namespace
{
// References are stored as (0, instance ID) and read back the same way, so
// a behaviour's script reference names a live script object.
int32_t ReadReference(int32_t, int64_t pathID)
{
    // Narrowing to 32 bits loses nothing here, since WriteReference only ever puts a 32-bit
    // instance ID into the path ID.
    return static_cast<int32_t>(pathID);
}
SerializedObjectIdentifier WriteReference(int32_t instanceID)
{
    SerializedObjectIdentifier identifier;
    identifier.pathID = instanceID;
    return identifier;
}

// Swaps the global reference hooks for the pair above during each test, and owns the bytes of the
// file being read.
class ScriptBehaviourReadReportTest : public ScriptingFixture
{
protected:
    void SetUp() override
    {
        ScriptingFixture::SetUp();
        // Taken after the base set-up, so TearDown puts back the hooks in force at that point, and
        // does so before the base tears down.
        m_SavedHooks = GetPPtrTransferHooks();
        PPtrTransferHooks hooks;
        hooks.fileAndLocalIDToInstanceID = &ReadReference;
        hooks.instanceIDToFileAndLocalID = &WriteReference;
        SetPPtrTransferHooks(hooks);
    }
    void TearDown() override
    {
        SetPPtrTransferHooks(m_SavedHooks);
        ScriptingFixture::TearDown();
    }

    // A behaviour's stored data naming scriptInstanceID, with extra bytes
    // behind what the class reads, opened as a file without type trees.
    SerializedFile* OpenBehaviourFile(int32_t scriptInstanceID, size_t extraBytes, size_t& consumed)
    {
        // This behaviour exists only to be written out. Measuring its output gives the expected
        // size without a fixed number that would break when the class's layout changes.
        auto* written = static_cast<MonoBehaviour*>(
            Object::Produce(kClassMonoBehaviour, 0, MemLabel::BaseObject, kCreateObjectDefault));
        written->SetScriptReference(scriptInstanceID);
        dynamic_array<uint8_t> data(MemLabel::TempAlloc);
        MemoryCacheWriter sink(data);
        StreamWriteTransfer transfer(kTransferPPtrsAsFileIDs);
        transfer.GetCachedWriter().InitWrite(sink);
        written->VirtualRedirectTransfer(transfer);
        EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
        DestroySingleObject(written);
        // Measured after writing is completed and before the padding is added, so it is the size
        // the class itself accounts for. With extraBytes 4, the stored object is consumed + 4
        // bytes long.
        consumed = data.size();
        for (size_t i = 0; i < extraBytes; ++i)
            data.push_back(0);
        SerializedFileWriter writer;
        // With no layout stored beside the data, the class's own transfer decides how many bytes
        // are taken, and the padding is left over.
        writer.SetWriteTypeTrees(false);
        // The object's ID in the file is 1, the same ID the test passes when reading it back.
        writer.AddObject(1, kClassMonoBehaviour, kClassMonoBehaviour, data.data(), data.size());
        EXPECT_TRUE(writer.WriteToBytes(m_FileBytes));
        // The caller takes over this reference and gives it back with Release.
        auto* file = new SerializedFile();
        EXPECT_EQ(file->OpenForReading(std::make_unique<MemoryCacheReader>(m_FileBytes), 0), 0);
        return file;
    }

    PPtrTransferHooks m_SavedHooks;
    // A member rather than a local, so the bytes given to the reader outlast OpenBehaviourFile.
    // The test releases one case's file before the next call writes here again.
    dynamic_array<uint8_t> m_FileBytes{MemLabel::TempAlloc};
};

ZarvikClass* NamespacedScriptClass()
{
    // Defined once per process; later calls return the same class.
    static ZarvikClass* made = DefineTestScriptClass(GetTestScriptClasses().image, "Game", "ReportedMover");
    return made;
}

// Builds the whole report, because the log is searched for an exact match. For 100 bytes consumed
// and 104 expected, the middle reads "(Read 100 bytes but expected 104 bytes)".
std::string MismatchMessage(const std::string& script, size_t consumed, size_t expected)
{
    return "A script behaviour (" + script + ") has a different serialization layout when loading. (Read " +
           std::to_string(consumed) + " bytes but expected " + std::to_string(expected) +
           " bytes)\nDid you #ifdef KOVEX_EDITOR a section of your serialized properties in any of your scripts?";
}
} // namespace

TEST_F(ScriptBehaviourReadReportTest, TheMismatchNamesTheScriptByNamespaceAndClass)
{
    // Kept alive across both cases, so the first case's reference resolves to a loaded script.
    MonoScript* script = MonoScript::CreateForClass(NamespacedScriptClass());
    ASSERT_NE(script, nullptr);
    struct Case
    {
        const char* what;
        int32_t scriptInstanceID;
        std::string named;
    };
    // Both cases get the same padding, so only the script part of the message differs. Instance ID
    // 0 refers to no script and leads to the fallback wording.
    const Case cases[] = {
        {"a loaded script", script->GetInstanceID(), "probably Game.ReportedMover?"},
        {"no script", 0, "script unknown or not yet loaded"},
    };
    for (const Case& c : cases)
    {
        size_t consumed = 0;
        SerializedFile* file = OpenBehaviourFile(c.scriptInstanceID, 4, consumed);
        // Starts without a script; the reference can only come from the data being read.
        auto* read = static_cast<MonoBehaviour*>(
            Object::Produce(kClassMonoBehaviour, 0, MemLabel::BaseObject, kCreateObjectDefault));
        {
            // Capturing starts after the file is built and ends before clean-up, so only messages
            // from the read are counted.
            LogCapture log;
            ReadObjectFromSerializedFile(*file, 1, kReadObjectProduceReferences, false, *read);
            EXPECT_EQ(log.CountExactly(MismatchMessage(c.named, consumed, consumed + 4)), 1u)
                << c.what << "\n"
                << (log.Empty() ? std::string() : log.Messages().back());
        }
        DestroySingleObject(read);
        file->Release();
    }
    DestroySingleObject(script);
}
