#include "JobObserver.h"

namespace tavrix {

void Count(TTally& Tally, TOutcomeKind Kind) {
    switch (Kind) {
        case TOutcomeKind::Renamed:
            ++Tally.Renamed;
            break;
        case TOutcomeKind::Unchanged:
            ++Tally.Unchanged;
            break;
        case TOutcomeKind::Skipped:
            ++Tally.Skipped;
            break;
        case TOutcomeKind::Unreadable:
            ++Tally.Unreadable;
            break;
    }
}

void TJobObserver::EntryDone(const TEntryOutcome&, const TTally&) {}
void TJobObserver::Walking(const std::string&, const TTally&) {}
void TJobObserver::Warning(const std::string&) {}
void TJobObserver::Finished(const TJobResult&) {}

}  // namespace tavrix
