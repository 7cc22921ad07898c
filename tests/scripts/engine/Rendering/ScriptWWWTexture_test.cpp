// A script's WWW turns its download into a texture: the placeholder image
// while the download runs, the decoded PNG once it is done, non-readable
// when asked; a cached request gives none, and a download whose
// cross-domain policy was refused gives a texture whose pixels may not be
// read. The PNG is written by hand with zlib.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Networking/WebRequest/WWW.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DBindings.h"
#include "scripts/engine/WWW.h"
#include "tests/scripts/engine/Rendering/ScriptRenderingFixture.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/WebRequest/FedWWW.h"

namespace KovexEngine
{
namespace
{
// 2 x 1 pixels, red then blue.
const uint8_t kRedBluePNG[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
                               0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4,
                               0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
                               0xcf, 0xc0, 0x00, 0x42, 0xff, 0x01, 0x0f, 0xf9, 0x03, 0xfd, 0x85, 0x11, 0x99, 0x76, 0x00,
                               0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Points to the request FedRequest made last, so a test can feed bytes into a download that a
// script's WWW has opened. It is only borrowed: the test sets it back to null once that WWW is
// disposed.
FedWWW* g_Fed = nullptr;
::WWW* FedRequest(const std::string& url, const void*, int32_t, const WWWHeaders&, bool, const Hash128&, uint32_t)
{
    g_Fed = FedWWW::Create(url);
    return g_Fed;
}

// A finished request without data, of the kind and policy asked.
int g_Type = 1, g_Policy = 1;
// GetType and GetSecurityPolicy read the globals at each call, not at construction, so changing
// g_Type or g_Policy also changes the answers of requests that are already open. Everything else
// is constant: complete, full progress, null data of size 0.
class FixedWWW : public ::WWW
{
public:
    FixedWWW() : ::WWW(false, Hash128(), 0) {}
    const uint8_t* GetData() override { return nullptr; }
    size_t GetSize() override { return 0; }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return 1.0f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return ""; }
    bool IsDownloadComplete() override { return true; }
    void BlockUntilDone() override {}
    int GetType() override { return g_Type; }
    int GetSecurityPolicy() override { return g_Policy; }
    bool IsDownloadDone() override { return true; }
};
::WWW* FixedRequest(const std::string&, const void*, int32_t, const WWWHeaders&, bool, const Hash128&, uint32_t)
{
    return KOVEX_NEW(FixedWWW, MemLabel::WebRequest)();
}

class ScriptWWWTextureTest : public ScriptRenderingTest
{
protected:
    // The backend hook outlives a single test, so it is cleared here. Otherwise a later test's WWW
    // would be made by FedRequest or FixedRequest.
    void TearDown() override
    {
        SetWWWBackend(nullptr);
        ScriptRenderingTest::TearDown();
    }
    // Set the backend before calling this: the script constructor makes the native request at
    // once, which is why g_Fed can be checked right after the call.
    static WWW* Open(const char* url)
    {
        auto* www = New<WWW>();
        WWW_ctor(www, Text(url), nullptr);
        return www;
    }
    ::Texture2D* Native(Texture2D* wrapper)
    {
        Keep(wrapper);
        return static_cast<::Texture2D*>(ScriptingWrapperGetCachedPtr(wrapper));
    }
};

// Gives "Class: message" for a managed exception and "nothing" when the call returns normally, so
// both outcomes compare as plain strings. Only managed exceptions are caught; a C++ exception of
// another type passes through to the test framework.
std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const zarvik::ManagedException& exception)
    {
        // The UTF-8 text is a separate allocation that must be freed here, after its characters
        // have been copied into the message.
        char* text = zarvik_string_to_utf8(exception.exception()->message);
        std::string message = exception.exception()->header.klass->name + ": " + text;
        zarvik_free_utf8(text);
        return message;
    }
    return "nothing";
}

TEST_F(ScriptWWWTextureTest, ARunningDownloadGivesThePlaceholderAndAFinishedOneItsImage)
{
    SetWWWBackend(&FedRequest);
    WWW* www = Open("http://127.0.0.1/image.png");
    ASSERT_NE(g_Fed, nullptr);
    // Only the first 20 of the 71 bytes arrive, so the download is neither complete nor decodable
    // when the first texture is asked for.
    g_Fed->Append(kRedBluePNG, 20);
    ::Texture2D* running = Native(WWW_get_texture(www, nullptr));
    ASSERT_NE(running, nullptr);
    // A width of 8 tells the placeholder from the real image, which is 2 wide.
    EXPECT_EQ(running->GetDataWidth(), 8) << "the placeholder while the download runs";

    // Continues at offset 20 with the remaining 71 - 20 = 51 bytes, so that the two parts join
    // into the whole picture without a gap or overlap.
    g_Fed->Append(kRedBluePNG + 20, sizeof(kRedBluePNG) - 20);
    g_Fed->Finish("");
    ::Texture2D* image = Native(WWW_get_texture(www, nullptr));
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image, running) << "a new texture at every call";
    ASSERT_EQ(image->GetDataWidth(), 2);
    ASSERT_EQ(image->GetDataHeight(), 1);
    // Two entries hold the whole 2 x 1 image at mip level 0. The pixel check also needs the
    // texture to be readable, so it uses this one and not the sealed one made below.
    ColorRGBA32 pixels[2];
    ASSERT_TRUE(image->GetPixels32(0, pixels, 2));
    EXPECT_EQ(pixels[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(pixels[1], ColorRGBA32(0, 0, 255, 255));
    EXPECT_TRUE(image->GetIsReadable());
    EXPECT_TRUE(image->GetReadAllowed());
    ::Texture2D* sealed = Native(WWW_GetTexture(www, true, nullptr));
    ASSERT_NE(sealed, nullptr);
    EXPECT_FALSE(sealed->GetIsReadable()) << "non-readable when asked";

    WWW_Dispose(www, nullptr);
    // The pointer is dropped with the dispose, since the request behind it may no longer be used.
    // The wrapper itself remains a valid managed object, and asking it for a texture must raise.
    g_Fed = nullptr;
    EXPECT_EQ(RaisedBy([&] { WWW_get_texture(www, nullptr); }),
              "NullReferenceException: WWW class has already been disposed.");
}

TEST_F(ScriptWWWTextureTest, ACachedRequestGivesNoTextureAndARefusedPolicyAnUnreadableOne)
{
    SetWWWBackend(&FixedRequest);
    // The kind is set before the texture is asked for: with 2 the request counts as cached, and
    // the texture getter logs an error and returns null instead of making a texture.
    g_Type = 2;
    WWW* cached = Open("http://127.0.0.1/");
    {
        LogCapture log;
        EXPECT_EQ(WWW_get_texture(cached, nullptr), nullptr);
        EXPECT_EQ(log.Take(),
                  std::vector<std::string>{"WWWCached data can only be accessed using the assetBundle property!"});
    }
    WWW_Dispose(cached, nullptr);

    // Back to kind 1 first, or the getter would stop at the cached check again and never come to
    // the policy.
    g_Type = 1;
    g_Policy = 0;
    WWW* refused = Open("http://127.0.0.1/");
    // Checks that reading the screen is still allowed before the refused texture is made, so that
    // the exception further down can be put down to that texture and not to an earlier test.
    ASSERT_TRUE(IsScreenReadAllowed());
    ::Texture2D* texture = Native(WWW_get_texture(refused, nullptr));
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->GetReadAllowed());
    WWW_Dispose(refused, nullptr);
    // Restoring the policy does not lift the ban on reading the screen: the ReadPixels call below
    // still raises, although the refused WWW is already disposed.
    g_Policy = 1;

    // From then on no script reads the screen back, into any texture.
    Texture2D* readBack = New<Texture2D>();
    // An ordinary 4 x 4 texture that never came from a download, as large as the rectangle read
    // into it, so the refusal can't come from the target or its size.
    Texture2D_ctor_format(readBack, 4, 4, kTextureFormatARGB32, false, nullptr);
    Keep(readBack);
    EXPECT_EQ(RaisedBy(
                  [&] {
                      Texture2D_ReadPixels(readBack, Rect{0, 0, 4, 4}, 0, 0, nullptr);
                  }),
              "SecurityException: Reading from the screen is not allowed when you have used a downloaded texture "
              "without proper crossdomain.xml authorization");
    // The ban is not tied to one texture or fixture, so it has to be lifted by hand. The same call
    // then raises nothing, which also leaves the state clean for the tests that follow.
    AllowScreenReadAgainForTests();
    EXPECT_EQ(RaisedBy([&] { Texture2D_ReadPixels(readBack, Rect{0, 0, 4, 4}, 0, 0, nullptr); }), "nothing");
}
}
}
