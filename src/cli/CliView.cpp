#include "CliView.h"

#include <unistd.h>

#include <cerrno>

#include "platform/Console.h"

namespace tavrix {

namespace {

constexpr int64_t kStatusIntervalMs = 100;

void Write(std::string_view Text, std::FILE* To) {
    std::fwrite(Text.data(), 1, Text.size(), To);
}

}  // namespace

std::string FitStatusLine(const std::string& Line, int Columns) {
    if (Columns < 2) return {};
    const auto width = static_cast<size_t>(Columns - 1);
    if (Line.size() <= width) return Line;
    const std::string ellipsis = width > 3 ? "..." : "";
    size_t from = Line.size() - (width - ellipsis.size());
    // Never begin inside a UTF-8 sequence.
    while (from < Line.size() && (static_cast<unsigned char>(Line[from]) & 0xC0) == 0x80) ++from;
    return ellipsis + Line.substr(from);
}

TCliView::TCliView(std::FILE* Out, std::FILE* Err, bool DryRun)
    : out_(Out), err_(Err), dryRun_(DryRun), live_(IsTerminal(fileno(Err))) {}

void TCliView::EntryHandled(const TEntryOutcome& Outcome) {
    switch (Outcome.Kind) {
        case TOutcomeKind::Renamed:
            ClearStatus();
            Renamed(Outcome);
            break;
        case TOutcomeKind::Unchanged:
            break;
        case TOutcomeKind::Skipped:
            ClearStatus();
            Problem("skipped", Outcome);
            break;
        case TOutcomeKind::Unreadable:
            ClearStatus();
            Problem("unreadable", Outcome);
            break;
    }
}

void TCliView::Renamed(const TEntryOutcome& Outcome) {
    ++renamed_;
    Write(Outcome.Directory, out_);
    Write(Outcome.Name, out_);
    if (dryRun_) {
        std::fputs(" -> ", out_);
        Write(Outcome.NewName, out_);
    }
    std::fputc('\n', out_);
    CheckOutput();
}

// "skipped: PATH -> NEW NAME: reason" or "unreadable: FOLDER: reason".
void TCliView::Problem(const char* Kind, const TEntryOutcome& Outcome) {
    std::fflush(out_);  // keeps stdout and stderr in order on one terminal
    CheckOutput();
    std::fprintf(err_, "%s: ", Kind);
    Write(Outcome.Directory, err_);
    Write(Outcome.Name, err_);
    if (Outcome.Kind == TOutcomeKind::Skipped) {
        std::fputs(" -> ", err_);
        Write(Outcome.NewName, err_);
    }
    std::fprintf(err_, ": %s\n", RefusalReason(Outcome.Reason).c_str());
}

void TCliView::CheckOutput() {
    if (outputError_ != 0 || !std::ferror(out_)) return;
    outputError_ = errno != 0 ? errno : EIO;
    if (run_ != nullptr) run_->Stop();
}

void TCliView::EntryListed(const std::string& Directory) {
    ++seen_;
    if (!live_) return;
    const int64_t now = MonotonicMs();
    if (now - lastDraw_ < kStatusIntervalMs) return;
    lastDraw_ = now;
    const std::string line = FitStatusLine(
        std::to_string(seen_) + " seen, " + std::to_string(renamed_) + " renamed, in " + Directory,
        TerminalColumns(fileno(err_)));
    std::fprintf(err_, "\r\033[K%s", line.c_str());
    std::fflush(err_);
    statusShown_ = true;
}

void TCliView::ProcessMessages() {
    if (run_ != nullptr && InterruptRequested()) run_->Stop();
}

void TCliView::ClearStatus() {
    if (!statusShown_) return;
    std::fputs("\r\033[K", err_);
    statusShown_ = false;
}

bool TCliView::Finish(int32_t Renamed) {
    ClearStatus();
    std::fprintf(out_, "Finished! Found and Renamed %d files.\n", Renamed);
    std::fflush(out_);
    CheckOutput();
    return outputError_ == 0;
}

}  // namespace tavrix
