// Names are bytes everywhere below the window; the window turns them into text only to show
// them. QString replaces bytes that are not valid UTF-8, so text never goes back to a path.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "patterns/Printable.h"

namespace tavrix {

// Bytes shown as text (UTF-8; a byte that is not valid UTF-8 shows as a replacement character).
inline QString Display(std::string_view Bytes) {
    return QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

// A name, or a path, as the window paints it wherever it shows one: escaped as the command line
// writes it (patterns/Printable.h), so that a control, an invisible or direction-changing
// character shows as \n, \u202e, ..., and each byte that is not UTF-8 as \xHH, telling names
// apart that would otherwise look alike.
inline QString DisplayName(std::string_view Bytes) {
    return Display(Printable(Bytes));
}

// What the user typed, as the bytes that name it on disk.
inline std::string Bytes(const QString& Text) {
    return Text.toUtf8().toStdString();
}

}  // namespace tavrix
