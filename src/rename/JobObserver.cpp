/*
 * Gives each notification an empty default, so a front end overrides just those it needs.
 */
#include "JobObserver.h"

namespace tavrix {

void TJobObserver::EntryDone(const TEntryOutcome&, const TTally&) {}
void TJobObserver::Walking(const std::string&, const TTally&) {}
void TJobObserver::Warning(const std::string&) {}
void TJobObserver::Finished(const TJobResult&) {}

}  // namespace tavrix
