// Handing a file to the user's text editor (tavrix-cli --edit): which editor, a private file
// for it, and the editor run until it exits.
#pragma once

#include <string>

#include "Problem.h"

namespace tavrix {

// The editor the user chose: $VISUAL, else $EDITOR (when not empty), else the first of Debian's
// sensible-editor, then editor and vi found on $PATH; empty when there is none.
std::string EditorCommand();

// A new file only the user can read and write (0600), in $TMPDIR (else /tmp), holding Text;
// Path gets its name.
TProblem WritePrivateFile(const std::string& Text, const std::string& Prefix, std::string& Path);
TProblem ReadWholeFile(const std::string& Path, std::string& Text);
void RemoveFile(const std::string& Path);

// Runs Command as the shell splits it (as other programs do with $EDITOR: "emacs -nw" or
// "code --wait"), with Path as one argument more, on this process's terminal, and waits for it.
// Status gets its exit status, or 128 + the signal that ended it. Ctrl-C while it runs goes to
// the editor alone.
TProblem RunEditor(const std::string& Command, const std::string& Path, int& Status);

}  // namespace tavrix
