// A desktop for tests (linked into tests only): records every call, starts nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace tavrix {

class RecordingDesktop final : public Desktop {
  public:
    struct Call {
        std::string Kind;  // "shell" or "process"
        std::string Verb;
        std::string File;  // ShellExecute's file, or the command line
        std::string Params;
        bool Wait = false;
    };

    void ShellExecute(const std::string& Verb, const std::string& File,
                      const std::string& Params) override;
    pid_t CreateProcess(const std::string& CommandLine, bool Wait) override;
    std::string BrowserCommand() override { return Browser; }

    std::vector<Call> Calls;
    std::string Browser = "\"/usr/bin/xdg-open\" \"%1\"";
    bool ProcessFails = false;
};

}  // namespace tavrix
