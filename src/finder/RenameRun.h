// The handling of one entry that the finder reports during a rename run, shared by the window and
// the command line so that both rename exactly alike.
//
// For each reported entry other than the "." and ".." folders: the new name is built with
// ReplaceByPattern(name, old pattern, new pattern, 0) and the entry is moved from Directory + name
// to Directory + new name, never replacing anything. After every handled entry, moved or not,
// the front end's stop state is copied into the finder's Stop argument and one round of events
// is pumped.
//
// Two guards go beyond a plain rename loop:
//  - a new name that is empty, "." or "..", or holds "/" or a NUL byte is refused: it would move
//    the entry out of its folder or is no name at all;
//  - a name that this run has already produced in the folder being listed is not handled again
//    when the listing shows it once more (without this, "*" -> "{$1}.bak" could rename a file
//    over and over). Only the current folder's produced names are remembered (as 64-bit hashes),
//    since a folder is listed once and all its reports come together.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "patterns/Text.h"
#include "platform/FileSystem.h"

namespace tavrix {

// Refusals that are not errno values of the file system.
inline constexpr int kRefusedEmptyName = -1;  // the new name is empty
inline constexpr int kRefusedDotName = -2;    // the new name is "." or ".."
inline constexpr int kRefusedSeparator = -3;  // the new name holds "/"
inline constexpr int kRefusedNul = -4;        // the new name holds a NUL byte

// Why a move did not happen, in words (an errno value or one of the refusals above).
std::string RefusalReason(int Error);

// The refusal for a new name, or 0 when it is a name that stays in its folder.
int CheckNewName(const std::string& NewName);

// What a front end shows of a run. Every function has a do-nothing default.
class TRunView {
  public:
    virtual ~TRunView() = default;
    // The entry now being handled (after the "." / ".." and produced-name checks).
    virtual void ShowEntry(const std::string& Directory, const std::string& Name);
    // The entry was renamed (or, in a dry run, would be); FRenamed is already counted.
    virtual void EntryRenamed(const std::string& OldPath, const std::string& NewName);
    // The move was refused; nothing changed.
    virtual void EntryRefused(const std::string& OldPath, const std::string& NewName, int Error);
    // The state of the stop control, read after every handled entry.
    virtual bool StopRequested();
};

// The run state: the five fields of a run, plus what the guards remember.
class TRenameState {
  public:
    int32_t FRenamed = 0;     // entries renamed so far in the current run
    int32_t FRootLen = 0;     // length of the chosen folder, without a trailing "/"
    std::string FShortRoot;   // "…" (U+2026): the chosen folder, shortened, in the entry label
    std::string FOldPattern;  // the old-name pattern as the run started
    std::string FNewPattern;  // the new-name pattern as the run started

    // Starts a run: fixes the inputs and sets the count to 0.
    void PrepareRun(const std::string& ChosenFolder, const std::string& OldPattern,
                    const std::string& NewPattern, bool DryRun = false);

    // The whole handling of one reported entry.
    void HandleFoundEntry(const std::string& Directory, const TSearchRec& SearchRec, bool& Stop,
                          TRunView& View);

    // The text of the entry label: FShortRoot, then at most 255 bytes of Directory behind the
    // chosen folder (so "…/2019/IMG_1.JPG" for IMG_1.JPG in <chosen folder>/2019/), then Name.
    std::string EntryLabel(const std::string& Directory, const std::string& Name) const;

    // The progress bar position after Renamed entries: Renamed mod 100, where 0 gives 100.
    static int ProgressPosition(int32_t Renamed);

    // The new name for an entry name under the run's patterns.
    std::string NewNameFor(const std::string& Name) const;

  private:
    // A small set of 64-bit name hashes, cleared whenever the folder changes.
    class NameSet {
      public:
        bool Contains(uint64_t h) const;
        void Insert(uint64_t h);
        void Clear();

      private:
        std::vector<uint64_t> slots_;
        size_t count_ = 0;
    };

    void EnterFolder(const std::string& Directory);
    int PlanMove(const std::string& Directory, const std::string& Name, const std::string& NewName);

    Text oldPattern_;
    Text newPattern_;
    bool dryRun_ = false;
    std::string folder_;                    // the folder whose names the sets below describe
    NameSet produced_;                      // names this run produced in folder_
    NameSet vacated_;                       // dry run: names planned away from folder_
    std::set<std::string> renamedFolders_;  // dry run: folders planned to be renamed, with "/"
    bool insideRenamedFolder_ = false;      // dry run: folder_ lies in one of them
};

}  // namespace tavrix
