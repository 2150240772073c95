#include "CliView.h"

#include <unistd.h>

#include "platform/Console.h"

namespace tavrix {

namespace {

constexpr int64_t kStatusIntervalMs = 100;

void Write(std::string_view Text, std::FILE* To) {
    std::fwrite(Text.data(), 1, Text.size(), To);
}

}  // namespace

TCliView::TCliView(std::FILE* Out, std::FILE* Err, bool DryRun)
    : out_(Out), err_(Err), dryRun_(DryRun), live_(IsTerminal(fileno(Err))) {}

void TCliView::EntryHandled(const TEntryOutcome& Outcome) {
    ClearStatus();
    if (Outcome.Kind == TOutcomeKind::Renamed) {
        Renamed(Outcome);
    } else {
        Skipped(Outcome);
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
}

void TCliView::Skipped(const TEntryOutcome& Outcome) {
    std::fflush(out_);  // keeps stdout and stderr in order on one terminal
    ++skipped_;
    std::fputs("skipped: ", err_);
    Write(Outcome.Directory, err_);
    Write(Outcome.Name, err_);
    std::fputs(" -> ", err_);
    Write(Outcome.NewName, err_);
    std::fprintf(err_, ": %s\n", RefusalReason(Outcome.Reason).c_str());
}

void TCliView::EntryListed(const std::string& Directory) {
    ++seen_;
    if (!live_) return;
    const int64_t now = MonotonicMs();
    if (now - lastDraw_ < kStatusIntervalMs) return;
    lastDraw_ = now;
    std::string line =
        std::to_string(seen_) + " seen, " + std::to_string(renamed_) + " renamed, in " + Directory;
    const size_t width = static_cast<size_t>(TerminalColumns(fileno(err_))) - 1;
    if (line.size() > width) line = "..." + line.substr(line.size() - width + 3);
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

}  // namespace tavrix
