/*
 * Checks where per-user runtime files go: XDG_RUNTIME_DIR when it names a usable folder, otherwise
 * a folder under /tmp named by the user id with mode 0700, and that making a private folder
 * accepts one that exists, refuses a symbolic link and creates no missing parents.
 */
#include "platform/RuntimeFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

TEST(UserRuntimeFolder, IsTheSessionsFolderWhenItIsOurs) {
    test::TempDir dir;
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path());
    EXPECT_EQ(UserRuntimeFolder(), dir.Path());
}

TEST(UserRuntimeFolder, FallsBackToAPrivateTmpFolder) {
    const std::string fallback = "/tmp/zorva-" + std::to_string(getuid());
    // Unset, empty and non-existent values all lead to the fallback.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("/nonexistent/zorva-runtime")}) {
        test::ScopedEnv runtime("XDG_RUNTIME_DIR", value);
        ASSERT_EQ(UserRuntimeFolder(), fallback) << value.value_or("(unset)");
        struct stat info {};
        // lstat, so a symbolic link at the fallback path would not pass as the folder itself.
        ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
        // Only the owner may read, write or enter it.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

TEST(MakePrivateFolder, MakesOneOnlyTheUserMayEnterAndRefusesALink) {
    test::TempDir dir;
    const std::string folder = dir.File("private");
    ASSERT_TRUE(MakePrivateFolder(folder));
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(MakePrivateFolder(folder)) << "an existing one of ours is fine";

    const std::string link = dir.File("link");
    std::filesystem::create_directory_symlink(folder, link);
    // A link to a private folder is refused even though its target would pass.
    EXPECT_FALSE(MakePrivateFolder(link));
    // The missing parent is not created.
    EXPECT_FALSE(MakePrivateFolder(dir.File("missing/parent")));
}

}  // namespace
}  // namespace zorva
