// The desktop half of the platform layer: opening a document, folder or link with the desktop's
// handler, starting a program, and the command that opens web pages.
//
// Nothing here ever goes through a shell: blanks, quotes, ';', '$( )' or a leading '-' of a
// target reach the started program as data.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tavrix {

class Desktop {
  public:
    virtual ~Desktop() = default;

    // Opens File with Verb ("open"). Double quotes enclosing File are removed. Without Params
    // the target is handed to xdg-open as one argument; with Params, File is a program started
    // with them (split by the Windows command-line rules). The result is not reported.
    virtual void ShellExecute(const std::string& Verb, const std::string& File,
                              const std::string& Params) = 0;

    // Starts the program of CommandLine (split by the Windows command-line rules; the first
    // token is the program, looked up on PATH) detached, in its own process group, without the
    // caller's file descriptors beyond stdin, stdout and stderr. With Wait, returns when it
    // ends. Returns the process id, or -1 when it could not be started.
    virtual pid_t CreateProcess(const std::string& CommandLine, bool Wait) = 0;

    // The command that opens a web page: "\"<full path of xdg-open>\" \"%1\"", or empty when
    // there is no xdg-open on PATH.
    virtual std::string BrowserCommand() = 0;
};

// The desktop of this machine. It keeps no state: any thread may use it.
Desktop& RealDesktop();

// Splits a command line into arguments the way Windows programs do: blanks and tabs separate
// arguments; double quotes group and are removed ("" inside quotes is one quote); 2n backslashes
// before a quote give n backslashes and the quote acts, 2n+1 give n backslashes and a literal
// quote; other backslashes are literal. The first token (the program) only groups by quotes.
std::vector<std::string> SplitCommandLine(const std::string& CommandLine);

}  // namespace tavrix
