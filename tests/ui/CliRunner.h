// tavrix-cli run beside the window in its tests: what the command line does with the same
// patterns and options is what the window must do.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTest>
#include <iterator>
#include <string>

#include "ui/Preview.h"

namespace tavrix::test {

struct TCliResult {
    int Exit = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs the built tavrix-cli with Args (the environment is the test's own: its XDG folders).
inline TCliResult RunCli(const QStringList& Args) {
    QProcess p;
    p.start(QStringLiteral(TAVRIX_CLI), Args);
    TCliResult r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

// "renamed a.txt -> b.txt" lines of a dry run's -0 output (paths below Root, which ends in
// "/"), in its order.
inline QStringList OutcomeLines(const QByteArray& Null, const std::string& Root) {
    QStringList lines;
    const QList<QByteArray> parts = Null.split('\0');
    for (qsizetype i = 0; i + 2 < parts.size(); i += 3) {
        QByteArray path = parts[i + 1];
        if (path.startsWith(QByteArray::fromStdString(Root))) path.remove(0, Root.size());
        lines << QString::fromUtf8(parts[i] + ' ' + path + " -> " + parts[i + 2]);
    }
    return lines;
}

// The same lines for the preview's rows.
inline QStringList OutcomeLines(const TPreviewRows& Rows) {
    // As tavrix-cli -0 names each kind.
    static const char* const kinds[] = {"renamed",    "unchanged", "skipped",
                                        "unreadable", "folder",    "folder-removed"};
    static_assert(std::size(kinds) == static_cast<size_t>(TOutcomeKind::FolderRemoved) + 1);
    QStringList lines;
    for (const TPreviewRow& r : Rows)
        lines << QString::fromUtf8(std::string(kinds[static_cast<int>(r.Kind)]) + ' ' + r.Path +
                                   " -> " + r.NewName);
    return lines;
}

}  // namespace tavrix::test
