/*
 * Checks the folder tree that stands in for an application's home directory: its subfolders, the
 * search path functions, tilde expansion and the choice of the root. The first two tests work in a
 * TemporarySandbox. The last one changes process-wide environment variables and puts them back
 * before it ends.
 */
#include "platform/foundation/Sandbox.h"

#include "FoundationTestSupport.h"

#include <gtest/gtest.h>

TEST(Sandbox, FoldersAreMadeOnFirstUse) {
    TemporarySandbox sandbox;
    EXPECT_EQ(NSHomeDirectory(), sandbox.root());
    for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"})
        EXPECT_TRUE(std::filesystem::is_directory(sandbox.root() + "/" + sub)) << sub;
    // The temporary path ends in a slash, the caches path does not, so code that joins file names
    // must treat them differently.
    EXPECT_EQ(NSTemporaryDirectory(), sandbox.root() + "/tmp/");
    EXPECT_EQ(Sandbox::cachesPath(), sandbox.root() + "/Library/Caches");
}

TEST(Sandbox, SearchPathsAndTilde) {
    TemporarySandbox sandbox;
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true),
              std::vector<std::string>{sandbox.root() + "/Documents"});
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true),
              std::vector<std::string>{sandbox.root() + "/Library/Caches"});
    // The last argument asks for the tilde to be expanded; with false the path stays in its short
    // form.
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, false),
              std::vector<std::string>{"~/Library/Caches"});
    EXPECT_TRUE(
        NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, static_cast<NSSearchPathDomainMask>(0), true).empty());
    EXPECT_EQ(stringByExpandingTildeInPath("~"), sandbox.root());
    EXPECT_EQ(stringByExpandingTildeInPath("~/Documents/guide"), sandbox.root() + "/Documents/guide");
    // A tilde counts only as the first character, and only when it stands alone or a slash
    // follows.
    EXPECT_EQ(stringByExpandingTildeInPath("/abs/~/x"), "/abs/~/x");
    EXPECT_EQ(stringByExpandingTildeInPath("~other"), "~other");
}

TEST(Sandbox, RootFromTheEnvironmentOrHome) {
    TemporaryFolder dir;
    const char* savedSandbox = std::getenv("VELORA_SANDBOX");
    // The value is copied because the pointer from getenv may stop being valid once setenv runs.
    // Later the pointer serves only to tell whether the variable was set.
    std::string saved = savedSandbox ? savedSandbox : "";
    const char* savedHomeValue = std::getenv("HOME");
    std::string savedHome = savedHomeValue ? savedHomeValue : "";

    ::setenv("VELORA_SANDBOX", (dir / "fromenv/").c_str(), 1);
    Sandbox::setRootPath("");
    // The variable was given with a trailing slash, which the root drops.
    EXPECT_EQ(NSHomeDirectory(), dir / "fromenv");

    ::unsetenv("VELORA_SANDBOX");
    ::setenv("HOME", (dir / "home").c_str(), 1);
    Sandbox::setRootPath("");
    EXPECT_EQ(NSHomeDirectory(), dir / "home/.velora/sandbox");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "home/.velora/sandbox/Documents"));

    // If the variable was not set before, the unsetenv above has already restored that state. The
    // checks are EXPECT, so a failed one does not skip these lines.
    if (savedSandbox) ::setenv("VELORA_SANDBOX", saved.c_str(), 1);
    ::setenv("HOME", savedHome.c_str(), 1);
    Sandbox::setRootPath("");
}
