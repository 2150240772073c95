// What the window benchmarks share: finding a control of the window by its object name, and
// typing both patterns.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QString>

// A control of the window, by its object name; ends the benchmark when there is none.
template <typename W>
W* Control(const QObject& form, const char* name) {
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("no control %s", name);
    return w;
}

// Types the old-name and the new-name pattern, given as command-line bytes.
inline void SetPatterns(const QObject& form, const char* oldPattern, const char* newPattern) {
    Control<QLineEdit>(form, "SearchPattern_Edt")->setText(QString::fromLocal8Bit(oldPattern));
    Control<QLineEdit>(form, "NewText_Edt")->setText(QString::fromLocal8Bit(newPattern));
}
