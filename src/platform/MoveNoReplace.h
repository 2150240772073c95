// A rename in one folder that never replaces an existing entry, in tiers, each tried only when
// the one before cannot be used:
//
//   1. renameat2 with RENAME_NOREPLACE: one call, atomic (nearly every move ends here);
//   2. the file system refuses the flag (FUSE mounts such as sshfs, older kernels), and the entry
//      is a file: a hard link under the new name (link never replaces), then the old name
//      unlinked;
//   3. the entry is a folder, or the file system has no hard links: the new name reserved by an
//      empty entry of our own (made only where nothing is), and the entry renamed onto it;
//   and, beside them, a case-only rename where the file system sees both spellings as one
//   name: two moves of the tiers above, through a temporary name of our own.
//
// Whatever fails on the way leaves every entry as it was, or answers a TMoveFault that says
// what is left.
#pragma once

#include <stdio.h>
#include <sys/types.h>

#include <string>
#include <system_error>

#include "FileSystem.h"
#include "Mounts.h"
#include "SysCalls.h"

// glibc names the flag in <stdio.h> from 2.28 on; the kernel's value, for older headers.
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1u << 0)
#endif

namespace tavrix {

class TMover {
  public:
    TMover(SysCalls& Calls, TKnownMounts& Mounts) : calls_(Calls), mounts_(Mounts) {}

    // Renames From to To in the folder Dir (on Device, 0 when unknown), never replacing: tier 1,
    // or where the mount refused the flag before (it answers EINVAL to every such call), straight
    // to tiers 2 and 3, sparing a failing call, a round trip on a network, per move. Inline up to
    // the call that nearly always succeeds (a move costs no call of its own).
    [[gnu::always_inline]] std::error_code MoveNoReplace(int Dir, dev_t Device,
                                                         const std::string& From,
                                                         const std::string& To, TMoveNotes* Notes) {
        if (mounts_.FlagRefusedOn(Device)) return MoveWithoutFlag(Dir, Dir, From, To, Notes);
        const int r = calls_.RenameAt2(Dir, From.c_str(), Dir, To.c_str(), RENAME_NOREPLACE);
        if (r == 0) return {};
        return MoveNotMade(-r, Dir, Dir, Device, From, To, Notes);
    }

    // The same move from the folder FromDir into another folder ToDir of the same mount:
    // From of FromDir becomes To of ToDir, never replacing, by the same tiers (a reservation is
    // made in ToDir).
    std::error_code MoveNoReplaceInto(int FromDir, int ToDir, dev_t Device, const std::string& From,
                                      const std::string& To, TMoveNotes* Notes) {
        if (mounts_.FlagRefusedOn(Device)) return MoveWithoutFlag(FromDir, ToDir, From, To, Notes);
        const int r = calls_.RenameAt2(FromDir, From.c_str(), ToDir, To.c_str(), RENAME_NOREPLACE);
        if (r == 0) return {};
        return MoveNotMade(-r, FromDir, ToDir, Device, From, To, Notes);
    }

    // Changes From's spelling to To, which the file system takes for From itself: From to a
    // free temporary name, then to To (back to From when that fails).
    std::error_code MoveThroughTemporaryName(int Dir, dev_t Device, const std::string& From,
                                             const std::string& To, TMoveNotes* Notes);

    // True when the entry under To is From itself under another spelling: one and the same
    // directory entry (one inode with one link, or a folder, which cannot be hard-linked, has
    // only one name: two hard links of one file are two entries), or, on a file system whose
    // numbers differ for each spelling, a case variant of the same kind, size and time that no
    // entry is listed under exactly.
    bool IsEntryItself(int Dir, const std::string& From, const std::string& To);

  private:
    // renameat2 answered Errno: the answer, or tiers 2 and 3 when the flag was refused.
    [[gnu::noinline]] std::error_code MoveNotMade(int Errno, int FromDir, int ToDir, dev_t Device,
                                                  const std::string& From, const std::string& To,
                                                  TMoveNotes* Notes);
    // Tier 2 (a link, then an unlink), or tier 3 where no link can be made.
    std::error_code MoveWithoutFlag(int FromDir, int ToDir, const std::string& From,
                                    const std::string& To, TMoveNotes* Notes);
    // Tier 3: a reservation under To, From renamed onto it.
    std::error_code MoveOntoReservation(int FromDir, int ToDir, const std::string& From,
                                        const std::string& To, bool Folder, TMoveNotes* Notes);

    SysCalls& calls_;
    TKnownMounts& mounts_;
};

}  // namespace tavrix
