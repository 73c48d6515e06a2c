#pragma once
// Output files that never cost the user a file. A render can fail half-way
// (full disk, file too large, a plug-in that cannot be served), so the bytes
// go to a temporary file in the target's own folder, which replaces the
// target in one rename only once it is complete. Until then the old file is
// untouched; if the output is abandoned the temporary file is removed.
//
// A symlink is written through, as any program writing to it would: the
// link stays and its target gets the new contents. A device or pipe (say
// /dev/null) is written directly, since there is nothing to replace.

#include <cstdint>
#include <memory>
#include <string>

namespace zelta::render {

// What a path names once every symlink is followed: the file's device and
// inode when it exists, so symlinks and hard links to one file compare
// equal; for a file yet to be made, the path it will be made at.
struct FileIdentity {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string resolved;
};

FileIdentity identifyFile(const std::string& path);
bool isSameFile(const FileIdentity& a, const FileIdentity& b);

// Makes an interrupted run (Ctrl-C, a closed terminal, kill) remove the
// temporary files it was writing before it ends as the signal says, and
// makes a file size limit a write error rather than the end of the process.
// For the program's main(); tests run the cleanup directly.
void cleanUpOnSignals();
// Removes every temporary file in the making; safe inside a signal handler.
void removeTemporaryFiles();

class OutputFile {
public:
    // Null with `error` set when the target cannot be written (no such
    // folder, a folder in its place, no permission).
    static std::unique_ptr<OutputFile> create(const std::string& path, std::string& error);
    // Removes the temporary file unless commit() succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where the caller writes; stays owned by this object.
    int descriptor() const { return fd; }

    // Flushes the bytes to the disk and moves them into place, keeping the
    // old file's permissions and owner. False with `error` set when that
    // fails; the target then keeps its old contents.
    bool commit(std::string& error);

private:
    OutputFile(std::string path, std::string target, std::string temporary, int fd);

    std::string path;       // as the user wrote it, for messages
    std::string target;     // with symlinks resolved
    std::string temporary;  // empty when writing straight into a device or pipe
    int fd;
    bool committed = false;
    int pendingSlot = -1;  // where the signal handler finds the temporary name
    bool replacing = false;  // the target exists: keep its mode and owner
    uint32_t oldMode = 0;
    uint32_t oldOwner = 0;
    uint32_t oldGroup = 0;
};

}  // namespace zelta::render
