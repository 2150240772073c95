// Words the main window builds from numbers and pattern errors, shared by its units (uMain.cpp,
// MainJobs.cpp, MainPreview.cpp).
#pragma once

#include <QString>
#include <cstdint>

#include "Bytes.h"
#include "Tr.h"
#include "patterns/Extended.h"

namespace tavrix {

// "New pattern: {foo} is no token (see --help), at character 3." for the extended mode.
inline QString PatternProblem(const TPatternError& Error) {
    return (Error.InNewPattern ? Tr("New pattern: %1, at character %2.")
                               : Tr("Old pattern: %1, at character %2."))
        .arg(Display(Error.Message))
        .arg(Error.Position);
}

// 1234567 as "1,234,567".
inline QString Thousands(int64_t Value) {
    QString digits = QString::number(Value);
    for (int at = digits.size() - 3; at > (digits.startsWith('-') ? 1 : 0); at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

}  // namespace tavrix
