// How the program and its metadata modules (tavrix-exiv2.so, tavrix-taglib.so, tavrix-poppler.so,
// tavrix-hash.so) talk: plain C across the dlopen boundary, so that no C++ object or exception
// crosses it.
#pragma once

#include <stddef.h>

extern "C" {
// Takes Size bytes of the value; called once, or not at all when there is none.
using TavrixPutValue = void (*)(void* Sink, const char* Bytes, size_t Size);
// Non-zero once the reading should give up (Stop or Ctrl-C during a long read).
using TavrixStopped = int (*)(void* Arg);
// Each module's entry "tavrix_read_value": the value Key ("tag:artist", "hash:md5", ...) of the
// regular file open as Fd, handed to Put; 0, or an errno: ENODATA the file has none (or is no
// file the module knows, or a damaged one), EINVAL a key the module does not know, EIO the file
// cannot be read, ECANCELED Stopped said so.
using TavrixReadValue = int (*)(int Fd, const char* Key, TavrixPutValue Put, void* Sink,
                                TavrixStopped Stopped, void* StopArg);
}
