/*
 * Both kinds of request go into one list, keeping their relative order; ProcessFails changes only
 * CreateProcess's answer, after the call is recorded.
 */
#include "RecordingDesktop.h"

namespace tavrix {

void RecordingDesktop::ShellExecute(const std::string& Verb, const std::string& File,
                                    const std::string& Params) {
    Calls.push_back({"shell", Verb, File, Params, false});
}

pid_t RecordingDesktop::CreateProcess(const std::string& CommandLine, bool Wait) {
    Calls.push_back({"process", "", CommandLine, "", Wait});
    return ProcessFails ? -1 : 1;
}

}  // namespace tavrix
