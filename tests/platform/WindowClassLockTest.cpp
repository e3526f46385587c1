/*
 * Checks a lock held per window-class name. Only one holder may have a class at a time, even
 * within one process. IsHeld only probes, and dropping the holder frees the class. Any name maps
 * to a single file in the lock folder. The kernel frees the lock when a holder process is killed,
 * and the lock also works with no XDG_RUNTIME_DIR set.
 */
#include "platform/WindowClassLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

TEST(WindowClassLock, OneHolderPerClassUntilItLetsGo) {
    test::IsolatedEnvironment env;
    EXPECT_FALSE(WindowClassLock::IsHeld("Winamp v1.x"));
    auto lock = WindowClassLock::Acquire("Winamp v1.x");
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(WindowClassLock::IsHeld("Winamp v1.x"));
    // The refusal holds even when the current holder lives in the same process.
    EXPECT_EQ(WindowClassLock::Acquire("Winamp v1.x"), nullptr) << "a second holder, same process";
    EXPECT_TRUE(WindowClassLock::IsHeld("Winamp v1.x")) << "asking does not take or drop it";

    EXPECT_FALSE(WindowClassLock::IsHeld("Winamp v2.x"));
    EXPECT_NE(WindowClassLock::Acquire("Winamp v2.x"), nullptr) << "classes are apart";

    // Destroying the holder releases the class, and it can then be acquired again.
    lock.reset();
    EXPECT_FALSE(WindowClassLock::IsHeld("Winamp v1.x"));
    EXPECT_NE(WindowClassLock::Acquire("Winamp v1.x"), nullptr);
}

TEST(WindowClassLock, ClassNamesCannotReachOutsideTheLockFolder) {
    test::IsolatedEnvironment env;
    // Slashes and ".." in a class name still give a lock, but never a path outside the lock
    // folder.
    auto lock = WindowClassLock::Acquire("../../escape/x");
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(WindowClassLock::IsHeld("../../escape/x"));
    // The name is not split on slashes, so its last part is not a class of its own.
    EXPECT_FALSE(WindowClassLock::IsHeld("escape"));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(env.Dir().Path())) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // The whole environment holds exactly one regular file, and it sits directly in runtime/zorva.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent_path(), std::filesystem::path(env.Dir().File("runtime/zorva")));
}

TEST(WindowClassLock, TheKernelDropsTheLockOfAKilledHolder) {
    test::IsolatedEnvironment env;
    // The child writes one byte through the pipe once it has tried the lock. The parent waits for
    // that byte, so it never checks before the child holds the lock.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto lock = WindowClassLock::Acquire("Winamp v1.x");
        const char byte = lock ? 'y' : 'n';
        [[maybe_unused]] const ssize_t written = write(ready[1], &byte, 1);
        // The child keeps the lock by never exiting on its own.
        for (;;)
            pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_EQ(byte, 'y');
    EXPECT_TRUE(WindowClassLock::IsHeld("Winamp v1.x"));
    EXPECT_EQ(WindowClassLock::Acquire("Winamp v1.x"), nullptr);

    // SIGKILL runs no destructors, so only the kernel can release the lock. waitpid makes sure the
    // child is gone before the lock is checked.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(WindowClassLock::IsHeld("Winamp v1.x")) << "no stale lock";
    EXPECT_NE(WindowClassLock::Acquire("Winamp v1.x"), nullptr);
}

TEST(WindowClassLock, WorksWithoutARuntimeFolderToo) {
    test::IsolatedEnvironment env;
    test::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    // The process id in the name keeps concurrent runs of this test apart, since the fallback
    // folder is not set up by the environment.
    const std::string name = "Zorva lock test " + std::to_string(getpid());
    auto lock = WindowClassLock::Acquire(name);
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(WindowClassLock::IsHeld(name));
    lock.reset();
    EXPECT_FALSE(WindowClassLock::IsHeld(name));
}

}  // namespace
}  // namespace zorva
