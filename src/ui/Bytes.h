// Names are bytes everywhere below the window; the window turns them into text only to show
// them. QString replaces bytes that are not valid UTF-8, so text never goes back to a path.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tavrix {

// Bytes shown as text (UTF-8; a byte that is not valid UTF-8 shows as a replacement character).
inline QString Display(std::string_view Bytes) {
    return QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

// What the user typed, as the bytes that name it on disk.
inline std::string Bytes(const QString& Text) {
    return Text.toUtf8().toStdString();
}

}  // namespace tavrix
