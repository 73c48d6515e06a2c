/*
 * Tests OutputFile, which writes rendered bytes to a temporary file in the target's folder and
 * puts them in the target's place only on commit(). Each case starts from an emptied scratch
 * folder, writes through the raw descriptor, and then checks the target's bytes and mode and the
 * number of entries in the folder. A destroyed, uncommitted file and removeTemporaryFiles() must
 * both leave only the user's file behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tools/RenderFixtures.h"
#include "tools/render/OutputFile.h"

namespace zelta::render {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

// Success only when a single write() takes every byte; a short write or -1 counts as failure.
bool writeAll(const OutputFile& file, const std::string& bytes) {
    return write(file.descriptor(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Counting the folder's entries is how the tests see a leftover temporary file.
std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Until commit() the old file is all there is; after it, the new bytes with
// the old file's permissions (a private file stays private), or the usual
// permissions for a new file. Nothing else is left in the folder.
TEST(OutputFile, ReplacesOnlyOnCommitAndKeepsTheOldPermissions) {
    // A fixed umask of 022 makes the mode of a newly created target predictable (0644); the old
    // mask is put back at the end.
    const mode_t mask = umask(022);
    const struct {
        bool existed;
        mode_t mode;
        bool commit;
    } cases[] = {{true, 0600, false}, {true, 0600, true}, {true, 0754, true}, {false, 0, false}, {false, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "existed " << c.existed << " mode " << std::oct << c.mode << " commit "
                                          << c.commit);
        const fs::path folder = fs::path(testing::scratchPath("folder"));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path target = folder / "out.wav";
        if (c.existed) {
            std::ofstream(target) << "the user's file";
            ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        }
        {
            std::string error;
            const auto file = OutputFile::create(target.string(), error);
            ASSERT_TRUE(file) << error;
            ASSERT_TRUE(writeAll(*file, "rendered"));
            EXPECT_EQ(fs::exists(target) ? contents(target) : "", c.existed ? "the user's file" : "");
            if (c.commit) {
                EXPECT_TRUE(file->commit(error)) << error;
            }
        }
        // Uncommitted with no old file leaves nothing to read, hence the skip.
        EXPECT_EQ(entries(folder), c.existed || c.commit ? 1u : 0u) << "no temporary file is left";
        if (!c.existed && !c.commit) continue;
        EXPECT_EQ(contents(target), c.commit ? "rendered" : "the user's file");
        struct stat info {};
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        // Masking with 07777 drops the file-type bits so only the permission bits are compared.
        EXPECT_EQ(info.st_mode & 07777, c.existed ? c.mode : 0644u);
    }
    umask(mask);
}

// What an interrupted run does before it ends: the file being written goes,
// the user's file stays.
TEST(OutputFile, AnInterruptionRemovesOnlyTheTemporaryFile) {
    const fs::path folder = fs::path(testing::scratchPath("folder"));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = folder / "out.wav";
    std::ofstream(target) << "the user's file";
    std::string error;
    const auto first = OutputFile::create(target.string(), error);
    const auto second = OutputFile::create((folder / "new.png").string(), error);
    ASSERT_TRUE(first && second) << error;
    // The user's file plus one temporary for each of the two pending outputs; new.png does not
    // exist yet.
    ASSERT_EQ(entries(folder), 3u);
    removeTemporaryFiles();
    // Both temporaries go while their OutputFile objects are still alive.
    EXPECT_EQ(entries(folder), 1u);
    EXPECT_EQ(contents(target), "the user's file");
}

}  // namespace
}  // namespace zelta::render
