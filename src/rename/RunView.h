// What a front end shows of a run, and the run's one way to ask it for a stop. Every function
// has a do-nothing default; all are called on the thread that runs the walk.
#pragma once

#include <string>

#include "Outcome.h"

namespace tavrix {

class TRunView {
  public:
    virtual ~TRunView() = default;
    // The entry now being handled (after the "." / ".." and produced-name checks).
    virtual void ShowEntry(const std::string& Directory, const std::string& Name);
    // What became of it; a renamed entry is already counted.
    virtual void EntryHandled(const TEntryOutcome& Outcome);
    // A folder entry was listed (whether or not its name matched): for a status line.
    virtual void EntryListed(const std::string& Directory);
    // Read after every handled entry: true ends the walk after it (the "Stop" box).
    virtual bool StopRequested();
    // Handles the front end's pending events; called after every listed and every handled entry.
    virtual void ProcessMessages();
    // Something the user must know that concerns the whole run (say, that from here on it
    // cannot be undone), in words.
    virtual void Warning(const std::string& Message);
};

}  // namespace tavrix
