#include "JournalWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "JournalStore.h"
#include "base/Words.h"
#include "platform/Path.h"
#include "platform/Process.h"

namespace tavrix {

TUtc UtcOf(int64_t Seconds) {
    long long days = static_cast<long long>(Seconds / 86400);
    long long rest = static_cast<long long>(Seconds % 86400);
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days since 1970-01-01 to a date, by eras of 400 years that start on 1 March.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    TUtc utc{};
    utc.Day = static_cast<unsigned>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    utc.Month =
        static_cast<unsigned>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    utc.Year = yearOfEra + era * 400 + (utc.Month <= 2 ? 1 : 0);
    utc.Hour = static_cast<unsigned>(rest / 3600);
    utc.Minute = static_cast<unsigned>(rest / 60 % 60);
    utc.Second = static_cast<unsigned>(rest % 60);
    return utc;
}

namespace {

// "20261215-125531-123456" and "2026-12-15T12:55:31Z" for the present moment.
void Now(std::string& Id, std::string& Started, long ExtraMicroseconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long micro = now.tv_nsec / 1000 + ExtraMicroseconds;
    now.tv_sec += micro / 1000000;
    micro %= 1000000;
    const TUtc utc = UtcOf(static_cast<int64_t>(now.tv_sec));
    char id[64];
    char started[64];
    std::snprintf(started, sizeof started, "%04lld-%02u-%02uT%02u:%02u:%02uZ", utc.Year, utc.Month,
                  utc.Day, utc.Hour, utc.Minute, utc.Second);
    std::snprintf(id, sizeof id, "%04lld%02u%02u-%02u%02u%02u-%06ld", utc.Year, utc.Month, utc.Day,
                  utc.Hour, utc.Minute, utc.Second, micro);
    Id = id;
    Started = started;
}

}  // namespace

TProblem TJournalWriter::Start(const std::string& Folder, TJournalHeader Header) {
    Close();
    *this = TJournalWriter();
    static std::atomic<uint64_t> serials{0};
    serial_ = ++serials;
    if (Folder.empty())
        return {TStateFault::NoHome, "no home folder to keep it in ($HOME is not set)"};
    TProblem problem;
    folder_ = OpenJournalFolder(Folder, true, problem);
    if (!folder_) return problem;
    // Make room: this journal and at most kJournalsKept - 1 older ones.
    PruneJournals(*folder_, kJournalsKept - 1);

    std::error_code err = std::make_error_code(std::errc::file_exists);
    for (long extra = 0; err == std::errc::file_exists && extra < 1000; ++extra) {
        Now(Header.Id, Header.Started, extra);
        name_ = Header.Id + kJournalSuffix;
        path_ = Folder + "/" + name_;
        file_ = folder_->Create(name_, 0600, err);
    }
    if (!file_) return {err, "cannot create " + path_ + ": " + err.message()};
    file_->KeepBack(kKeptBack);
    const TProcessStamp self = ThisProcess();
    Header.Process = {self.Pid, self.Start};
    header_ = std::move(Header);
    if (!Write(JournalHeaderText(header_))) {
        file_.reset();
        folder_->Remove(name_);
        return {error_, "cannot write " + path_ + ": " + error_.message()};
    }
    problemUntold_.Value = false;
    return {};
}

bool TJournalWriter::Write(std::string_view Bytes) {
    // Room hands out space in the journal itself, or null when there is none, so the bytes are
    // copied straight into place.
    char* const room = Room(Bytes.size());
    if (room != nullptr) std::memcpy(room, Bytes.data(), Bytes.size());
    return room != nullptr;
}

void TJournalWriter::Stopped() {
    error_ = file_->Failure();
    problemUntold_.Value = true;
    // Said in the journal at once, so that also a run killed from here on is known to be
    // journaled only in part.
    WriteKept("incomplete\n");
}

void TJournalWriter::WriteKept(std::string_view Line) {
    if (char* const room = file_ ? file_->KeptRoom(Line.size()) : nullptr)
        std::memcpy(room, Line.data(), Line.size());
}

bool TJournalWriter::WriteDirectory(std::string_view Directory) {
    directory_.assign(Directory);
    directoryWritten_ = true;
    if (!JournalNeedsNoEscape(Directory)) return Write("D ./" + JournalEscape(Directory) + "\n");
    // Laid out in the journal itself: moves of folders side by side change folders at nearly
    // every line.
    char* at = Room(Directory.size() + 5);
    if (at == nullptr) return false;
    at = words::Copy(at, "D ./");
    at = words::Copy(at, Directory);
    *at = '\n';
    return true;
}

size_t TJournalWriter::IntendHeld(std::string_view Directory, std::string_view OldName,
                                  std::string_view NewName, bool Plain) {
    if (!file_) return kNoRecord;
    if (error_) return IsCycleName(NewName) ? kNoRecord : kLost;
    if ((!directoryWritten_ || !SameName(Directory, directory_)) && !WriteDirectory(Directory))
        return kLost;
    const size_t record = file_->Size();
    if (Plain || (JournalNeedsNoEscape(OldName) && JournalNeedsNoEscape(NewName))) {
        // The usual names, which need no escape: the line is laid out in the journal itself.
        char* at = Room(OldName.size() + NewName.size() + 4);
        if (at == nullptr) return IsCycleName(NewName) ? kNoRecord : kLost;
        *at++ = '?';
        *at++ = ' ';
        at = words::Copy(at, OldName);
        *at++ = '\t';
        at = words::Copy(at, NewName);
        *at = '\n';
    } else {
        line_.assign("? ");
        AppendJournalEscaped(line_, OldName);
        line_ += '\t';
        AppendJournalEscaped(line_, NewName);
        line_ += '\n';
        if (!Write(line_)) return IsCycleName(NewName) ? kNoRecord : kLost;
    }
    ++moves_;
    ++moveLines_;
    last_ = record;
    if (countNext_) countedRecord_ = record;
    countNext_ = false;
    if (!decided_ && (IsCycleName(NewName) || IsCycleName(OldName)))
        cycleMoves_.emplace_back(
            record,
            TJournalMove{
                std::string(Directory), std::string(OldName), std::string(NewName), '+', {}, {}});
    return record;
}

bool TJournalWriter::CountCycleStep(size_t Record, bool Made) {
    const auto step = std::find_if(cycleMoves_.begin(), cycleMoves_.end(),
                                   [&](const auto& M) { return M.first == Record; });
    if (step == cycleMoves_.end()) return false;
    if (Made && !decided_) cycleCount_.Add(step->second);
    cycleMoves_.erase(step);
    return true;
}

void TJournalWriter::Folder(std::string_view Directory, std::string_view Path, bool Removed) {
    const auto lock = Guard();
    MarkLater();
    if (!file_ || error_) return;
    if ((!directoryWritten_ || !SameName(Directory, directory_)) && !WriteDirectory(Directory))
        return;
    line_.assign(Removed ? "X " : "M ");
    AppendJournalEscaped(line_, Path);
    line_ += '\n';
    // A folder line counts as a line of the run: its journal is kept even if nothing moves.
    if (Write(line_)) ++moves_;
    last_ = kNoRecord;
}

void TJournalWriter::Note(char Kind, std::string_view Name) {
    // Without a move before it the parser would refuse the note, and the whole journal with it.
    if (!file_ || error_ || moves_ == 0) return;
    line_.assign(1, Kind);
    line_ += ' ';
    AppendJournalEscaped(line_, Name);
    line_ += '\n';
    Write(line_);
}

void TJournalWriter::Temporary(std::string_view Name) {
    const auto lock = Guard();
    Note('T', Name);
}

void TJournalWriter::Reservation(std::string_view Name) {
    const auto lock = Guard();
    Note('R', Name);
}

void TJournalWriter::Finished(size_t Record, bool Made) {
    const auto lock = Guard();
    FinishedHeld(Record, Made);
}

thread_local TJournalWriter::TLaterMark TJournalWriter::later_;

void TJournalWriter::FinishLater(size_t Record, bool Made) {
    if (later_.Journal == 0) {
        later_ = {serial_, Record, Made};
        return;
    }
    // This thread keeps another move for later (two in its hands at once, or another journal's).
    const auto lock = Guard();
    MarkLater();
    FinishedHeld(Record, Made);
}

void TJournalWriter::Settle() {
    if (later_.Journal == 0 || later_.Journal != serial_) return;
    const auto lock = Guard();
    MarkLater();
}

void TJournalWriter::Complete() {
    const auto lock = Guard();
    if (error_)
        WriteKept("end\n");
    else if (!Write("end\n"))
        return;
    complete_ = true;
}

void TJournalWriter::Decide(uint32_t Move, TUndoDecision Decision) {
    const auto lock = Guard();
    if (!file_ || error_) return;
    line_.assign("U ").append(std::to_string(Move + 1));
    switch (Decision) {
        case TUndoDecision::Moves:
            break;
        case TUndoDecision::Nothing:
            line_ += " none";
            break;
        case TUndoDecision::Gone:
            line_ += " gone";
            break;
        case TUndoDecision::Twice:
            line_ += " half";
            break;
        case TUndoDecision::Internal:
            line_ += " aside";
            break;
    }
    line_ += '\n';
    // A decision counts as a line of the undo: its journal is kept even if nothing moves.
    if (!Write(line_)) return;
    ++moves_;
    // From the first decision on, its entries are counted by its decisions to move.
    decided_ = true;
    countNext_ = Decision == TUndoDecision::Moves;
}

TProblem TJournalWriter::TakeNewProblem() {
    if (!HasNewProblem()) return {};  // nearly always
    const auto lock = Guard();
    if (!problemUntold_.Value) return {};
    problemUntold_.Value = false;
    return {error_, "the journal cannot be written (" + error_.message() +
                        "): the renames from here on cannot be undone"};
}

std::error_code TJournalWriter::Close() {
    Settle();  // (the threads that shared the journal have settled their own)
    if (!file_) return {};
    if (error_) WriteKept("lost " + std::to_string(lost_) + "\n");
    const std::error_code err = file_->Close();
    const TFileStamp stamp = file_->Stamp();
    file_.reset();
    if (moves_ == 0 && !complete_) {
        folder_->Remove(name_);
    } else if (!err && !error_) {
        // Its counts, so that a list of the runs need not read it again. (A journal that
        // stopped growing is left to be read.)
        const int32_t entries = decided_ ? decidedEntries_ : plainEntries_ + cycleCount_.Entries();
        RememberJournal(*folder_, name_, stamp,
                        {made_, moveLines_ - finished_, entries, complete_, false, -1});
    }
    folder_.reset();
    return err;
}

void TJournalNotes::Note(char Kind, const std::string& Name) {
    if (!holding_) {
        held_ = journal_.Guard();
        holding_ = true;
        if (journal_.shared_) journal_.MarkLater();
        // Moves of other threads were intended since: this one is written again, so that the
        // note follows it, and its first line says it was not made (nothing is changed yet).
        if (record_ != TJournalWriter::kNoRecord && record_ != journal_.last_) {
            journal_.FinishedHeld(record_, false);
            record_ = journal_.IntendHeld(directory_, oldName_, newName_, plain_);
        }
    }
    journal_.Note(Kind, Name);
}

}  // namespace tavrix
