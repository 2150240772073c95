// Starting the built tavrix-cli from a test, and reading what it printed.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/Subprocess.h"

namespace tavrix::test {

// Runs tavrix-cli with Args and waits for it.
inline ProcessResult Cli(std::vector<std::string> Args) {
    Args.insert(Args.begin(), TAVRIX_CLI);
    return RunProcess(Args);
}

#ifdef TAVRIX_TEXT_MODULE
// A copy of tavrix-cli in Folder + "bin/", with its module of PCRE2 and libunistring where an
// installed program finds it (Folder + "lib/tavrix/modules/"), but none of the readers' modules:
// the program as installed without them. Its path.
inline std::string CopyCliWithoutReaders(const std::string& Folder) {
    const std::string copy = Folder + "bin/tavrix-cli";
    const std::string modules = Folder + "lib/tavrix/modules/";
    const std::string command = "mkdir -p '" + Folder + "bin' '" + modules + "' && cp '" +
                                TAVRIX_CLI + "' '" + copy + "' && cp '" + TAVRIX_TEXT_MODULE +
                                "' '" + modules + "'";
    return std::system(command.c_str()) == 0 ? copy : std::string();
}
#endif

// Text cut into its lines, without the newlines.
inline std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> out;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// One record of a -0 report: its status, its path below the chosen folder, its new name.
using TNullRecord = std::tuple<std::string, std::string, std::string>;

// The records of the -0 report Out, in their order; paths that begin with Root (which ends in
// "/") are given below it.
inline std::vector<TNullRecord> NullRecords(const std::string& Out, const std::string& Root) {
    std::vector<std::string> fields;
    for (size_t from = 0; from < Out.size();) {
        const size_t to = Out.find('\0', from);
        fields.push_back(Out.substr(from, to - from));
        from = to == std::string::npos ? Out.size() : to + 1;
    }
    std::vector<TNullRecord> records;
    for (size_t i = 0; i + 2 < fields.size(); i += 3) {
        std::string path = fields[i + 1];
        if (path.rfind(Root, 0) == 0) path = path.substr(Root.size());
        records.emplace_back(fields[i], path, fields[i + 2]);
    }
    return records;
}

}  // namespace tavrix::test
