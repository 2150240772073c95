/*
 * Empty defaults let a front end override just the calls it needs; without an override, no stop is
 * requested.
 */
#include "RunView.h"

namespace tavrix {

void TRunView::ShowEntry(const std::string&, const std::string&) {}
void TRunView::EntryHandled(const TEntryOutcome&) {}
void TRunView::EntryListed(const std::string&) {}
bool TRunView::StopRequested() {
    return false;
}
void TRunView::ProcessMessages() {}
void TRunView::Warning(const std::string&) {}

}  // namespace tavrix
