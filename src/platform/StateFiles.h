// The program's own files under the user's state folder: the journals of its runs.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tavrix {

// $XDG_STATE_HOME/tavrix when that is set to an absolute path, else $HOME/.local/state/tavrix;
// empty when neither can be told.
std::string StateFolder();

// Creates Path and every missing folder above it with Mode (0700: private). Returns 0 or errno.
int MakeFolders(const std::string& Path, mode_t Mode);

// A file that only grows at its end. Appended bytes go straight into a shared memory map of the
// file, so they are in the kernel's hands the moment Append returns: a process killed at any
// point leaves every byte it appended in the file (the rest of the last block is zero bytes),
// and appending costs no system call. Space is claimed ahead in blocks, so a full disk is an
// error from Append, never a fault on a later write.
class AppendFile {
  public:
    virtual ~AppendFile() = default;
    // Adds Bytes at the end. Returns 0, or the errno that made the file stop growing (nothing
    // more is appended after a failure).
    virtual int Append(std::string_view Bytes) = 0;
    // Overwrites one byte already appended, at Offset.
    virtual void Overwrite(size_t Offset, char Byte) = 0;
    // Bytes appended so far.
    virtual size_t Size() const = 0;
    // Cuts the file to Size and closes it. Returns 0 or errno. Destroying an open file does it.
    virtual int Close() = 0;
};

// Creates the file Path (it must not exist) with Mode. Null with Error set on failure.
std::unique_ptr<AppendFile> CreateAppendFile(const std::string& Path, mode_t Mode, int& Error);

// Reads the whole file at Path into Bytes. Returns 0 or errno.
int ReadWholeFile(const std::string& Path, std::string& Bytes);

// Removes the file at Path. Returns 0 or errno.
int RemoveFile(const std::string& Path);

}  // namespace tavrix
