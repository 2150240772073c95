// Words the main window builds from numbers and pattern errors, shared by its units (uMain.cpp,
// MainJobs.cpp, MainPreview.cpp).
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>

#include "Bytes.h"
#include "Tr.h"
#include "patterns/Extended.h"

namespace tavrix {

// "New pattern: {foo} is no token (see --help), at character 3." for the extended mode.
// A further rule's (Options page) says which: "Rule 2, new pattern: ...".
inline QString PatternProblem(const TPatternError& Error) {
    if (Error.Rule > 0)
        return (Error.InNewPattern ? Tr("Rule %1, new pattern: %2, at character %3.")
                                   : Tr("Rule %1, old pattern: %2, at character %3."))
            .arg(Error.Rule + 1)
            .arg(Display(Error.Message))
            .arg(Error.Position);
    return (Error.InNewPattern ? Tr("New pattern: %1, at character %2.")
                               : Tr("Old pattern: %1, at character %2."))
        .arg(Display(Error.Message))
        .arg(Error.Position);
}

// A count as Tr's N, which chooses how a catalogue words the text by number ("1 ignoré",
// "2 ignorés"): past what an int holds, every language words it as many.
inline int Numerus(int64_t Count) {
    return static_cast<int>(std::min<int64_t>(Count, 1'000'000'000));
}

// 1234567 as "1,234,567", grouped as the window's language groups digits ("1.234.567" in
// German, "1 234 567" in French): the catalogue words "%1,%2" (thousands, then the next three
// digits) with its own separator.
inline QString Thousands(int64_t Value) {
    const QString grouped = Tr("%1,%2");
    const QString separator = grouped.mid(2, grouped.size() - 4);
    QString digits = QString::number(Value);
    for (int at = digits.size() - 3; at > (digits.startsWith('-') ? 1 : 0); at -= 3)
        digits.insert(at, separator);
    return digits;
}

}  // namespace tavrix
