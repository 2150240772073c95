/*
 * Routes a target text to the desktop, holding no state of its own. OpenLink reads a normalised
 * copy of the text to pick a route and passes the untouched text on. ShellOpen and OpenInBrowser
 * end in ShellExecute, whose outcome is not looked at here, while RunProgram ends in CreateProcess
 * and turns failure into an exception. The overloads without a Desktop forward to the same code
 * with RealDesktop().
 */
#include "ShellLauncher.h"

#include "platform/Desktop.h"

namespace tavrix {

namespace {

bool IsControlOrBlank(char c) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and Trim would
    // strip parts of UTF-8 names.
    return static_cast<unsigned char>(c) <= 32;
}

std::string Trim(const std::string& s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && IsControlOrBlank(s[begin])) ++begin;
    while (end > begin && IsControlOrBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

std::string LinkKey(const std::string& target) {
    std::string key = target;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return Trim(key);
}

bool Contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

}  // namespace

void OpenLink(Desktop& Shell, const std::string& Target, const std::string& Params) {
    const std::string key = LinkKey(Target);
    // This test must come first: "/opt/tool.exe" also contains "/" and would otherwise go to the
    // browser.
    if (Contains(key, ".exe")) {
        RunProgram(Shell, Target + " " + Params, false);
    } else if (Contains(key, "http:") || Contains(key, "/") || Contains(key, "www.")) {
        OpenInBrowser(Shell, Target);
    } else {
        ShellOpen(Shell, Target, Params);
    }
}

void ShellOpen(Desktop& Shell, const std::string& Target, const std::string& Params) {
    std::string program = Target;
    std::string params = Params;
    // A Target that ends in a double quote counts as already quoted and is not split; Params then
    // passes through untrimmed.
    if (!Target.empty() && Target.back() != '"' && Contains(Target, " ")) {
        const size_t a = Target.find(' ');     // 0-based; the first blank
        const size_t b = Target.find(".exe");  // the first ".exe", case-sensitive
        std::string rest;
        // For "C:\My Apps\a.exe -x" with Params "y", a is 5 and b is 12, so the program is "C:\My
        // Apps\a.exe" and the parameters are "-x y".
        if (b != std::string::npos && a < b) {
            program = Trim(Target.substr(0, b + 4));
            rest = Target.substr(b + 4, 255);
        } else {
            program = Trim(Target.substr(0, a));
            rest = Target.substr(a + 1, 255);
        }
        params = Trim(rest + " " + Params);
    }
    if (program.empty() || program.front() != '"') program.insert(program.begin(), '"');
    if (program.back() != '"') program.push_back('"');
    Shell.ShellExecute("open", program, params);
}

void RunProgram(Desktop& Shell, const std::string& CommandLine, bool Wait) {
    if (Shell.CreateProcess(CommandLine, Wait) < 0) throw TRunError("Unable to run " + CommandLine);
}

void OpenInBrowser(Desktop& Shell, const std::string& URL) {
    const std::string command = Shell.BrowserCommand();
    if (command.empty()) return;
    const size_t first = command.find('"');
    const std::string afterFirst = first == std::string::npos ? command : command.substr(first + 1);
    const size_t second = afterFirst.find('"');
    // A browser command of "/usr/bin/web" %u, quotes included, gives /usr/bin/web; what follows
    // the second quote is dropped.
    const std::string program =
        second == std::string::npos ? std::string() : afterFirst.substr(0, second);
    Shell.ShellExecute("open", program, URL);
}

void OpenLink(const std::string& Target, const std::string& Params) {
    OpenLink(RealDesktop(), Target, Params);
}

void ShellOpen(const std::string& Target, const std::string& Params) {
    ShellOpen(RealDesktop(), Target, Params);
}

void RunProgram(const std::string& CommandLine, bool Wait) {
    RunProgram(RealDesktop(), CommandLine, Wait);
}

void OpenInBrowser(const std::string& URL) {
    OpenInBrowser(RealDesktop(), URL);
}

}  // namespace tavrix
