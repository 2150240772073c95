// The journal writer: starts a run's journal in the journal folder (JournalStore.h), and writes
// every move to it before the move is made, through a shared memory map (platform/StateFiles.h),
// so that a killed process leaves every line behind, followed by zero bytes. While its run goes
// on, a journal is locked as being written.
//
// Moves may be journaled from several threads at once (a run that works on folders side by
// side; SetShared): each call takes the writer's lock, and a move's notes are written under the
// lock held until the move is finished. A note is for the move intended last; when other moves were
// intended since, the move is written again first, and its earlier line marked "not made" (a
// note comes before the move changes anything), so that every note follows its own move.
// A shared journal takes its lock once a move: the outcome of a thread's move without notes is
// marked when the thread next takes the lock (its next intent, or Settle at the end of its
// folder). Until then the move's line says "?", as it does when a run is killed between a move
// and its mark, which an undo settles by looking.
#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "JobObserver.h"
#include "JournalFormat.h"
#include "platform/FileSystem.h"
#include "platform/StateFiles.h"

namespace tavrix {

// The lock of a journal written from several threads: held for the few bytes of a line, so a
// thread that finds it taken first waits a little without sleeping (a sleep and a wake-up cost
// more processor time than a line), and only then sleeps until it is let go.
class TJournalLock {
  public:
    void lock() {
        int expected = kFree;
        if (state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire)) return;
        for (int spin = 0; spin < kSpins; ++spin) {
            Pause();
            expected = kFree;
            if (state_.load(std::memory_order_relaxed) == kFree &&
                state_.compare_exchange_weak(expected, kTaken, std::memory_order_acquire))
                return;
        }
        // Sleeps until let go; taken from here on as kWaited, so that its holder wakes the next.
        while (state_.exchange(kWaited, std::memory_order_acquire) != kFree)
            state_.wait(kWaited, std::memory_order_relaxed);
    }
    void unlock() {
        if (state_.exchange(kFree, std::memory_order_release) == kWaited) state_.notify_one();
    }

  private:
    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
    static constexpr int kFree = 0, kTaken = 1, kWaited = 2;
    static constexpr int kSpins = 200;
    std::atomic<int> state_{kFree};
};

// A new journal leaves at most this many in the folder, itself included.
inline constexpr int kJournalsKept = 50;

// The date and time of day in UTC of Seconds since the epoch (the proleptic Gregorian calendar,
// as gmtime_r tells it), for a journal's id and start. Worked out here: gmtime_r reads the
// system's time zone the first time it is called, which a time in UTC does not need.
struct TUtc {
    long long Year;
    unsigned Month, Day, Hour, Minute, Second;
};
TUtc UtcOf(int64_t Seconds);

class TJournalWriter {
  public:
    // Creates a new journal for Header (Id and Started are filled in) in Folder, which is made
    // with mode 0700 when missing and must be private; the file gets mode 0600. Removes the
    // oldest journals so that at most kJournalsKept remain. A problem says what went wrong.
    TProblem Start(const std::string& Folder, TJournalHeader Header);

    bool Active() const { return file_ != nullptr; }
    const TJournalHeader& Header() const { return header_; }
    const std::string& Path() const { return path_; }

    // Before a move of OldName to NewName in Directory (relative to the chosen folder, "" or
    // ending in "/"): writes the intent, and returns the record to pass to Finished. Plain: the
    // two names are known to be IsPrintableAsciiNoBackslash (Outcome.h), so they are not looked at
    // again.
    size_t Intend(std::string_view Directory, std::string_view OldName, std::string_view NewName,
                  bool Plain = false) {
        const auto lock = Guard();
        if (shared_) MarkLater();
        return IntendHeld(Directory, OldName, NewName, Plain);
    }
    // Before the folder Path ("2024/05/", below Directory) is made (Removed: removed by an
    // undo): "M PATH" ("X PATH"). A run killed after this line and before or after the folder
    // was made leaves its undo something to look at, never a folder it does not know.
    void Folder(std::string_view Directory, std::string_view Path, bool Removed = false);
    // Before the move intended last makes a name of its own (TMoveNotes).
    void Temporary(std::string_view Name);
    void Reservation(std::string_view Name);
    void Finished(size_t Record, bool Made);
    // Marks the outcome of this thread's last move, if still to be marked (a shared journal;
    // done by every thread before it stops journaling, say at the end of each folder).
    void Settle();
    // An undo went through every move: written last, so that a stopped or killed one is told.
    void Complete();
    // An undo's decision about the run's move Move (its index among the run's move lines),
    // written before the undo acts on it (docs/journal.md).
    void Decide(uint32_t Move, TUndoDecision Decision);

    // Why the journal stopped growing (say ENOSPC), when it did: the moves after that are not
    // journaled.
    std::error_code Error() const { return error_; }
    // Once after the journal stopped growing: the problem, with the words that tell the user;
    // otherwise none. HasNewProblem: whether there may be one to take (asked after every move).
    TProblem TakeNewProblem();
    bool HasNewProblem() const { return problemUntold_.Value.load(std::memory_order_acquire); }
    // Moves made after the journal stopped growing, which it does not hold (a cycle's steps
    // aside not counted).
    int64_t Lost() const { return lost_; }

    // Moves are journaled from several threads from now on (SetShared(true) before they start):
    // each call takes the writer's lock, which a writer used by one thread does without.
    void SetShared(bool Value) { shared_ = Value; }

    // Cuts and closes the file; removes it when nothing was written to it (a run that found
    // nothing to rename leaves no journal).
    std::error_code Close();

  private:
    friend class TJournalNotes;
    size_t IntendHeld(std::string_view Directory, std::string_view OldName,
                      std::string_view NewName, bool Plain);
    bool Write(std::string_view Bytes);
    // "D ./Directory": the moves from here on are in Directory.
    bool WriteDirectory(std::string_view Directory);
    // Size bytes at the journal's end to write a line into; null when it cannot grow (Write).
    char* Room(size_t Size) {
        if (!file_ || error_) return nullptr;
        char* const room = file_->AppendRoom(Size);
        if (room == nullptr) Stopped();
        return room;
    }
    // The journal stopped growing: the file's failure is kept, to be told once.
    void Stopped();
    void Note(char Kind, std::string_view Name);
    void FinishedHeld(size_t Record, bool Made) {
        if (Record < kLost) {
            if (file_) file_->Overwrite(Record, Made ? '+' : '-');
            Count(Record, Made);
        } else if (Record == kLost && Made) {
            ++lost_;
        }
    }
    // Counts the journal's lines as a reader adds them up (TJournalParser), for the store's
    // index: the outcome of the move line at Record.
    void Count(size_t Record, bool Made) {
        ++finished_;
        const bool cycleStep = !cycleMoves_.empty() && CountCycleStep(Record, Made);
        if (!Made) return;
        ++made_;
        if (decided_) {
            if (Record == countedRecord_) ++decidedEntries_;
        } else if (!cycleStep) {
            ++plainEntries_;  // (a move that is no cycle's step is one entry)
        }
    }
    // Whether Record is a cycle's step; counted as the reader's TEntryCount does when made.
    bool CountCycleStep(size_t Record, bool Made);
    static constexpr size_t kNoRecord = static_cast<size_t>(-1);
    // The record of a move that the journal could not hold, once it had stopped growing.
    static constexpr size_t kLost = static_cast<size_t>(-2);
    // Bytes at the end of the journal's room kept for its last lines ("incomplete", "lost N",
    // "end"), so that they can be written once it cannot grow.
    static constexpr size_t kKeptBack = 64;
    // Writes a last line into the room kept back.
    void WriteKept(std::string_view Line);

    // The outcome of a move of a shared journal, to be marked when its thread next holds the
    // lock (one a thread: Journal is the writer's Serial, 0 for none).
    struct TLaterMark {
        uint64_t Journal = 0;
        size_t Record = 0;
        bool Made = false;
    };
    static thread_local TLaterMark later_;
    // Marks this thread's move kept for later, if it is this journal's (the lock held).
    void MarkLater() {
        if (later_.Journal == 0 || later_.Journal != serial_) return;
        later_.Journal = 0;
        FinishedHeld(later_.Record, later_.Made);
    }
    // Finished for a move without notes of a shared journal: kept for later (the lock not held).
    void FinishLater(size_t Record, bool Made);

    // A lock that a new writer (Start) does not take over.
    struct TLock {
        TJournalLock Mutex;
        TLock() = default;
        TLock(const TLock&) {}
        TLock& operator=(const TLock&) { return *this; }
    };
    TLock lock_;
    bool shared_ = false;
    uint64_t serial_ = 0;  // this journal's, apart from every other in the process (Start)
    std::unique_lock<TJournalLock> Guard() {
        if (shared_) return std::unique_lock<TJournalLock>(lock_.Mutex);
        assert(OneThread() && "a journal used from several threads must be shared first");
        return {};
    }
    // Whether every unshared call came from one thread (checked in debug builds only).
    bool OneThread() {
        if (owner_ == std::thread::id()) owner_ = std::this_thread::get_id();
        return owner_ == std::this_thread::get_id();
    }
    std::thread::id owner_;
    size_t last_ = static_cast<size_t>(-1);  // the record of the move intended last

    TJournalHeader header_;
    std::string path_;
    std::string name_;
    std::unique_ptr<PrivateFolder> folder_;
    std::unique_ptr<AppendFile> file_;
    std::string directory_;
    bool directoryWritten_ = false;
    std::string line_;
    size_t moves_ = 0;
    int64_t lost_ = 0;
    // The counts of the lines written, as a reader adds them up (Count).
    int32_t moveLines_ = 0;
    int32_t finished_ = 0;
    int32_t made_ = 0;
    int32_t plainEntries_ = 0;
    TEntryCount cycleCount_;
    bool decided_ = false;    // an undo's journal that names its decisions
    bool countNext_ = false;  // the next move line is the first of a decision to move
    size_t countedRecord_ = kNoRecord;
    int32_t decidedEntries_ = 0;
    // The move lines of a cycle's steps (to or from a temporary name) not yet finished.
    std::vector<std::pair<size_t, TJournalMove>> cycleMoves_;
    bool complete_ = false;
    std::error_code error_;
    // Whether the journal stopped growing and TakeNewProblem has not told it yet. Read without
    // the lock after every move (HasNewProblem), so atomic; copied by Start.
    struct TFlag {
        std::atomic<bool> Value{false};
        TFlag() = default;
        TFlag(const TFlag& Other) : Value(Other.Value.load()) {}
        TFlag& operator=(const TFlag& Other) {
            Value = Other.Value.load();
            return *this;
        }
    };
    TFlag problemUntold_;
};

// The journal's side of one move: its intent, written when made, the names the move makes of
// its own (TMoveNotes), and its outcome (Finished).
class TJournalNotes final : public TMoveNotes {
  public:
    // Inline, as Finished: one of each for every move.
    TJournalNotes(TJournalWriter& Journal, std::string_view Directory, std::string_view OldName,
                  std::string_view NewName, bool Plain = false)
        : journal_(Journal),
          directory_(Directory),
          oldName_(OldName),
          newName_(NewName),
          plain_(Plain),
          record_(Journal.Intend(Directory, OldName, NewName, Plain)) {}
    void Temporary(const std::string& Name) override { Note('T', Name); }
    void Reservation(const std::string& Name) override { Note('R', Name); }
    [[gnu::always_inline]] void Finished(bool Made) {
        // A journal of one thread has no lock to take; a shared journal's is held since the
        // first note, or the outcome waits for the thread's next time under it.
        if (holding_) {
            journal_.FinishedHeld(record_, Made);
            if (held_.owns_lock()) held_.unlock();  // (none taken for a journal of one thread)
            holding_ = false;
        } else if (journal_.shared_) {
            journal_.FinishLater(record_, Made);
        } else {
            journal_.FinishedHeld(record_, Made);
        }
    }

  private:
    void Note(char Kind, const std::string& Name);

    TJournalWriter& journal_;
    std::string_view directory_;
    std::string_view oldName_;
    std::string_view newName_;
    bool plain_;
    size_t record_;
    std::unique_lock<TJournalLock> held_;  // from the first note to the end of the move (shared)
    bool holding_ = false;                 // a note was written: the move ends under held_
};

// The names a move into another folder makes of its own there, told on to Inner below the
// move's folder ("2024/05/NAME"), as the journal's move line names the entry.
class TNotesBelow final : public TMoveNotes {
  public:
    TNotesBelow(TMoveNotes& Inner, const std::string& Folders) : inner_(Inner), folders_(Folders) {}
    void Temporary(const std::string& Name) override { inner_.Temporary(folders_ + Name); }
    void Reservation(const std::string& Name) override { inner_.Reservation(folders_ + Name); }

  private:
    TMoveNotes& inner_;
    const std::string& folders_;
};

// Makes a move by calling Move(TMoveNotes*) (which answers with its error), written to Journal
// first when there is one: the intent before the move, the names it makes of its own before
// it makes them, its outcome after. When the journal has just become unwritable, View is told
// that the moves from here on cannot be undone. Plain: the names are known to be
// IsPrintableAsciiNoBackslash.
template <typename MoveFn>
std::error_code MoveJournaled(TJournalWriter* Journal, TJobObserver& View,
                              std::string_view Directory, std::string_view OldName,
                              std::string_view NewName, MoveFn Move, bool Plain = false) {
    if (Journal == nullptr) return Move(nullptr);
    TJournalNotes notes(*Journal, Directory, OldName, NewName, Plain);
    const std::error_code err = Move(&notes);
    notes.Finished(!err);
    if (Journal->HasNewProblem())
        if (const TProblem problem = Journal->TakeNewProblem()) View.Warning(problem.Words);
    return err;
}

}  // namespace tavrix
