// Opening links, mail links, documents, folders and programs.
//
// OpenLink looks at a target text and picks one of the other three routines: a text with ".exe"
// is a command line to start, a web address goes to the browser, anything else is opened by the
// desktop. Targets are byte strings, as the desktop sees them.
//
// Each routine comes twice: on the desktop of this machine, and on a Desktop that the caller
// hands in (the window passes its own; tests pass a recording one).
#pragma once

#include <stdexcept>
#include <string>

namespace tavrix {

class Desktop;

// The failure of RunProgram: "Unable to run " + the command line.
class TRunError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Classifies Target by its key (A-Z folded to a-z, characters 0..32 trimmed at both ends):
// ".exe" anywhere -> RunProgram(Target + " " + Params, false); else "http:", "/" or "www." ->
// OpenInBrowser(Target); else ShellOpen(Target, Params). The routine called gets Target as is.
void OpenLink(const std::string& Target, const std::string& Params);
void OpenLink(Desktop& Shell, const std::string& Target, const std::string& Params);

// Desktop "open" of a document, folder, link, or a program with arguments. An unquoted Target
// with a blank is split into program and parameters at its first blank (or just behind a ".exe"
// that follows that blank); the rest is cut to 255 characters and Params follows it. The program
// is then enclosed in double quotes.
void ShellOpen(const std::string& Target, const std::string& Params);
void ShellOpen(Desktop& Shell, const std::string& Target, const std::string& Params);

// Starts CommandLine as a new process; with Wait, returns when it ends. Throws TRunError
// "Unable to run " + CommandLine when it cannot be started.
void RunProgram(const std::string& CommandLine, bool Wait);
void RunProgram(Desktop& Shell, const std::string& CommandLine, bool Wait);

// Starts the program of the browser command (the text between its first two double quotes) with
// URL as its only parameter. Without a browser command nothing happens.
void OpenInBrowser(const std::string& URL);
void OpenInBrowser(Desktop& Shell, const std::string& URL);

}  // namespace tavrix
