/*
 * Keeps the hook in a function-local static, built on first use, so even code running before main
 * can set it.
 */
#include "MessagePump.h"

#include <utility>

namespace tavrix {

namespace {
TMessagePump& Current() {
    static TMessagePump pump;
    return pump;
}
}  // namespace

TMessagePump SetMessagePump(TMessagePump Pump) {
    return std::exchange(Current(), std::move(Pump));
}

void ProcessMessages() {
    const TMessagePump& pump = Current();
    if (pump) pump();
}

}  // namespace tavrix
