// The message-pump hook: one process-wide function that handles every pending event of the
// program and returns. The window sets it to Qt's event processing, the command line to its
// signal check, tests to their own function. Unset, pumping does nothing.
#pragma once

#include <functional>

namespace tavrix {

using TMessagePump = std::function<void()>;

// Installs Pump (an empty function removes it) and returns the one it replaces.
TMessagePump SetMessagePump(TMessagePump Pump);

// Handles every pending event, then returns.
void ProcessMessages();

}  // namespace tavrix
