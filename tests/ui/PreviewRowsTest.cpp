// The preview's rows as they are held (one store of bytes, folders and reasons by index): every
// row comes back as it was given, whatever its bytes, and the tables show it as before; the
// result list's lines the same.
#include <QTest>

#include "ui/Bytes.h"
#include "ui/LinesMemo.h"
#include "ui/Preview.h"
#include "ui/PreviewWindow.h"
#include "ui/RunPresenter.h"

#include <QCheckBox>
#include <QLabel>

#include "ui/FileControls.h"
#include "ui/NameList.h"

using namespace tavrix;

// QTest keeps a table's cells as QVariant, so an enum used in addColumn and QFETCH has to be known
// to the meta-type system. The macro must stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(TOutcomeKind)

namespace {

// The length is passed along because a string_view need not end in a null byte. Bytes that are not
// valid UTF-8 become the replacement character here, not the escapes the tables show.
QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A row's parts in words, for comparing two rows.
QString Describe(const TPreviewRow& r) {
    // One string for a whole row lets a failed QCOMPARE print both rows in full. The kind goes in
    // as its number, and an empty part still leaves its separators, so parts cannot slide into
    // each other.
    return Q(r.Path) + " | " + Q(r.NewName) + " | " + QString::number(static_cast<int>(r.Kind)) +
           " | " + Q(r.Reason) + " | " + (r.Taken ? "taken" : "-");
}

// 255 is the largest length one byte can hold; the "long names" row goes past it with a new name
// of 256 bytes and a path of 257.
const std::string kLong(255, 'x');

}  // namespace

// QTest runs each private slot as a test. Where a slot of the same name ending in _data exists, it
// is called first and the test then runs once for each row it made.
class PreviewRowsTest : public QObject {
    Q_OBJECT

  private slots:
    // Paths, names and reasons are QByteArray because they need not be valid UTF-8, and a QString
    // could not carry them unchanged. The values of a row must be streamed in the order of the
    // columns, with the same types.
    void rowsComeBackAsGiven_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("newName");
        QTest::addColumn<TOutcomeKind>("kind");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<bool>("taken");
        // What the Preview page's columns show: the entry, the new name, the outcome.
        QTest::addColumn<QString>("entryShown");
        QTest::addColumn<QString>("newShown");
        QTest::addColumn<QString>("outcomeShown");
        using K = TOutcomeKind;
        // A bare literal streamed into a row is stored as a QString. That fits the three shown
        // columns, while the byte columns need the QByteArray wrapper.
        QTest::newRow("plain, top folder") << QByteArray("a.txt") << QByteArray("a.ini")
                                           << K::Renamed << QByteArray() << false << "a.txt"
                                           << "a.ini"
                                           << "will be renamed";
        QTest::newRow("in a subfolder") << QByteArray("2019/Beach/b.txt") << QByteArray("b.ini")
                                        << K::Renamed << QByteArray() << false << "2019/Beach/b.txt"
                                        << "b.ini"
                                        << "will be renamed";
        // UTF-8 sequences of two, three and four bytes are valid text, so the shown columns hold
        // the same characters with nothing escaped.
        QTest::newRow("non-ASCII")
            << QByteArray("F\xC3\xBCr/\xE6\x97\xA5\xE6\x9C\xAC.txt")
            << QByteArray("\xF0\x9F\x98\x80 \xC3\xA9t\xC3\xA9.txt") << K::Renamed << QByteArray()
            << false << QString::fromUtf8("F\xC3\xBCr/\xE6\x97\xA5\xE6\x9C\xAC.txt")
            << QString::fromUtf8("\xF0\x9F\x98\x80 \xC3\xA9t\xC3\xA9.txt") << "will be renamed";
        // Each invalid byte turns into four visible characters, a backslash, an x and two hex
        // digits: the two bytes after "bad" in the new name give eight.
        QTest::newRow("invalid UTF-8 bytes, escaped as everywhere")
            << QByteArray("bad\xff.txt") << QByteArray("bad\xfe\x80.ini") << K::Renamed
            << QByteArray() << false << "bad\\xff.txt"
            << "bad\\xfe\\x80.ini"
            << "will be renamed";
        // Newline and tab have short escapes, while 0x7f is shown in hex although it is valid
        // ASCII. Unescaped, the newline would break the cell's text in two.
        QTest::newRow("control characters") << QByteArray("a\nb\tc") << QByteArray("a\x7f")
                                            << K::Renamed << QByteArray() << false << "a\\nb\\tc"
                                            << "a\\x7f"
                                            << "will be renamed";
        QTest::newRow("long names")
            << QByteArray::fromStdString("d/" + kLong) << QByteArray::fromStdString(kLong + "y")
            << K::Skipped << QByteArray("File name too long") << false << Q("d/" + kLong)
            << Q(kLong + "y") << "skipped: File name too long";
        QTest::newRow("empty new name") << QByteArray("e.txt") << QByteArray() << K::Unchanged
                                        << QByteArray() << false << "e.txt"
                                        << ""
                                        << "unchanged";
        // The stored reason keeps its raw 0xff byte; only the outcome column escapes it, after
        // putting "skipped: " in front.
        QTest::newRow("skipped, taken, the reason naming an entry")
            << QByteArray("s/c.txt") << QByteArray("d.txt") << K::Skipped
            << QByteArray("an entry with the new name already exists (s/\xff.txt)") << true
            << "s/c.txt"
            << "d.txt"
            << "skipped: an entry with the new name already exists (s/\\xff.txt)";
        // The path ends in "/", so the split at the last "/" puts all of it in the folder and
        // leaves the name empty.
        QTest::newRow("folder not read") << QByteArray("locked/") << QByteArray() << K::Unreadable
                                         << QByteArray("Permission denied") << false << "locked/"
                                         << ""
                                         << "folder not read: Permission denied";
        QTest::newRow("folder made") << QByteArray("2024/new/") << QByteArray() << K::FolderMade
                                     << QByteArray() << false << "2024/new/"
                                     << ""
                                     << "new folder will be made";
        QTest::newRow("folder removed") << QByteArray("old/") << QByteArray() << K::FolderRemoved
                                        << QByteArray() << false << "old/"
                                        << ""
                                        << "folder removed";
        // With no "/" and no characters at all, both folder and name are empty, and the row must
        // still keep its place between its neighbours.
        QTest::newRow("empty path")
            << QByteArray() << QByteArray("x") << K::Renamed << QByteArray() << false << ""
            << "x"
            << "will be renamed";
    }
    // The same row is read back whole, part by part, in a loop and from a copy, then through the
    // Preview page's model and the preview window's columns. The row sits at index 1, so a wrong
    // start or end in the shared bytes would show in it or in a neighbour.
    void rowsComeBackAsGiven() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, newName);
        QFETCH(TOutcomeKind, kind);
        QFETCH(QByteArray, reason);
        QFETCH(bool, taken);
        QFETCH(QString, entryShown);
        QFETCH(QString, newShown);
        QFETCH(QString, outcomeShown);
        TPreviewRow row;
        row.Path = path.toStdString();
        row.NewName = newName.toStdString();
        row.Kind = kind;
        row.Reason = reason.toStdString();
        row.Taken = taken;
        // Among other rows, before and after, in other folders and with other reasons.
        TPreviewRow before{"z/before.txt", "b", TOutcomeKind::Skipped, "other reason", true};
        // This neighbour lies in the top folder and has no reason, so it shares both with rows
        // such as "a.txt", while the one before shares neither with them.
        TPreviewRow after{"after.txt", "a", TOutcomeKind::Unchanged, "", false};
        TPreviewRows rows{before, row, after};
        QCOMPARE(rows.size(), size_t{3});
        QCOMPARE(Describe(rows[1]), Describe(row));
        QCOMPARE(Describe(rows[0]), Describe(before));
        QCOMPARE(Describe(rows[2]), Describe(after));
        // The parts where they lie: the path split at its last "/".
        const std::string p = row.Path;
        // The "/" stays with the folder. For "2019/Beach/b.txt" the last "/" is at 10, so cut is
        // 11: folder "2019/Beach/", name "b.txt". Without a "/" cut is 0 and the whole path is the
        // name.
        const size_t cut = p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1;
        QCOMPARE(Q(rows.Folder(1)), Q(p.substr(0, cut)));
        QCOMPARE(Q(rows.Name(1)), Q(p.substr(cut)));
        QCOMPARE(Q(rows.NewName(1)), Q(row.NewName));
        QCOMPARE(Q(rows.Reason(1)), Q(row.Reason));
        QCOMPARE(rows.Kind(1), kind);
        QCOMPARE(rows.Taken(1), taken);
        // Two rows have the same folder index exactly when their folders are equal. No row of the
        // table lies in "z/", so the index has to differ from that of row 0 each time.
        QCOMPARE(rows.FolderIndex(1) == rows.FolderIndex(0), p.substr(0, cut) == "z/");
        // Walked, and copied.
        QStringList walked;
        for (const TPreviewRow& r : rows) walked << Describe(r);
        QCOMPARE(walked, (QStringList{Describe(before), Describe(row), Describe(after)}));
        const TPreviewRows copy = rows;
        QCOMPARE(Describe(copy[1]), Describe(row));

        TPreviewModel model(nullptr);
        // The rows are moved into the model here, so every check on them has to come before this
        // line.
        model.SetRows(std::move(rows), false);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), entryShown);
        QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), newShown);
        QCOMPARE(model.data(model.index(1, 2), Qt::DisplayRole).toString(), outcomeShown);
        QCOMPARE(model.data(model.index(1, 1), Qt::ToolTipRole).toString(), newShown);
        // Only the two kinds that went wrong get a background; for the others the role gives an
        // invalid QVariant.
        QCOMPARE(model.data(model.index(1, 2), Qt::BackgroundRole).isValid(),
                 kind == TOutcomeKind::Skipped || kind == TOutcomeKind::Unreadable);
        // This gives the name's own bytes, not the escaped text that column 1 displays.
        QCOMPARE(model.NewNameAt(1), row.NewName);
        // The new name has an edit value in every row, also where it is empty or the row stands
        // for a folder.
        QCOMPARE(model.data(model.index(1, 1), Qt::EditRole).isValid(), true);
        // The preview window's columns: folder, name, new name, reason.
        TPreviewColumns columns(&model, nullptr);
        const bool unread = kind == TOutcomeKind::Unreadable;
        // The window shows folders without the closing "/": "locked/" becomes "locked", and
        // "2019/Beach/b.txt" gives "2019/Beach". The tests for zero matter because size_t is
        // unsigned: 0 - 1 would wrap to the largest value, and substr would return the whole path
        // instead of nothing.
        const std::string folder = unread ? p.substr(0, p.empty() ? 0 : p.size() - 1)
                                          : p.substr(0, cut == 0 ? 0 : cut - 1);
        QCOMPARE(
            columns.data(columns.index(1, TPreviewColumns::Folder), Qt::DisplayRole).toString(),
            Q(folder));
        // A folder that could not be read has no entry to name, so its whole path is in the Folder
        // column and this cell stays empty.
        QCOMPARE(columns.data(columns.index(1, TPreviewColumns::Name), Qt::DisplayRole).toString(),
                 unread ? QString() : Q(p.substr(cut)));
        QCOMPARE(
            columns.data(columns.index(1, TPreviewColumns::NewName), Qt::DisplayRole).toString(),
            Q(row.NewName));
        QCOMPARE(
            columns.data(columns.index(1, TPreviewColumns::Reason), Qt::DisplayRole).toString(),
            Q(row.Reason));
    }

    // A run's outcomes taken as they come (TPreviewRows::Add) are the rows RowFor makes.
    void outcomesAsRowForMakesThem_data() {
        // The table holds no expected rows: what RowFor makes of the same outcome is the measure.
        // Each directory is absolute, ends in "/" and starts with the root "/r/" that the test
        // passes to Add.
        QTest::addColumn<TOutcomeKind>("kind");
        QTest::addColumn<QByteArray>("directory");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("newName");
        QTest::addColumn<int>("reason");  // an errno, or 0
        QTest::addColumn<QByteArray>("other");
        using K = TOutcomeKind;
        QTest::newRow("renamed, top") << K::Renamed << QByteArray("/r/") << QByteArray("a.txt")
                                      << QByteArray("a.ini") << 0 << QByteArray();
        QTest::newRow("renamed, below")
            << K::Renamed << QByteArray("/r/x/y/") << QByteArray("\xff.txt")
            << QByteArray("\xff.ini") << 0 << QByteArray();
        QTest::newRow("unchanged") << K::Unchanged << QByteArray("/r/x/") << QByteArray("u")
                                   << QByteArray("u") << 0 << QByteArray();
        QTest::newRow("skipped, exists") << K::Skipped << QByteArray("/r/") << QByteArray("a")
                                         << QByteArray("b") << EEXIST << QByteArray();
        QTest::newRow("skipped, naming another")
            << K::Skipped << QByteArray("/r/") << QByteArray("a") << QByteArray("b") << EEXIST
            << QByteArray("x/b");
        // An errno of 0 stands for no reason, so a skipped entry without one is covered too.
        QTest::newRow("skipped, no reason") << K::Skipped << QByteArray("/r/") << QByteArray("a")
                                            << QByteArray("b") << 0 << QByteArray();
        // Here the directory itself is the folder that could not be read and the name is empty.
        // For a folder made or removed, the directory is the parent and the name is the folder.
        QTest::newRow("unreadable") << K::Unreadable << QByteArray("/r/locked/") << QByteArray()
                                    << QByteArray() << EACCES << QByteArray();
        QTest::newRow("folder made") << K::FolderMade << QByteArray("/r/2024/") << QByteArray("May")
                                     << QByteArray() << 0 << QByteArray();
        QTest::newRow("folder removed") << K::FolderRemoved << QByteArray("/r/")
                                        << QByteArray("old") << QByteArray() << 0 << QByteArray();
    }
    void outcomesAsRowForMakesThem() {
        QFETCH(TOutcomeKind, kind);
        QFETCH(QByteArray, directory);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, newName);
        QFETCH(int, reason);
        QFETCH(QByteArray, other);
        const std::string dir = directory.toStdString(), n = name.toStdString(),
                          nn = newName.toStdString(), o = other.toStdString();
        TEntryOutcome outcome;
        outcome.Kind = kind;
        outcome.Directory = dir;
        outcome.Name = n;
        outcome.NewName = nn;
        // With 0 the Reason stays a default std::error_code, which means no error. The generic
        // category is the one whose values are errno numbers.
        if (reason != 0) outcome.Reason = std::error_code(reason, std::generic_category());
        outcome.Other = o;
        TPreviewRows rows;
        rows.Add(outcome, "/r/");
        rows.Add(outcome, "/r/");  // the same folder again
        // The same outcome added twice gives two rows; nothing is merged.
        QCOMPARE(rows.size(), size_t{2});
        QCOMPARE(Describe(rows[0]), Describe(RowFor(outcome, "/r/")));
        QCOMPARE(Describe(rows[1]), Describe(RowFor(outcome, "/r/")));
    }

    // Rows that move away from each other's names, among rows of other folders.
    void skippedForEachOtherAcrossFolders() {
        // Makes a row without a reason. A new name counts from the row's own folder, so a row
        // "s/a" with the new name "b" aims at "s/b".
        const auto row = [](std::string path, std::string newName, TOutcomeKind kind, bool taken) {
            return TPreviewRow{std::move(path), std::move(newName), kind, "", taken};
        };
        using K = TOutcomeKind;
        // A swap in "s/": both skipped, each for the other.
        QCOMPARE(SkippedForEachOther(TPreviewRows{row("a", "x", K::Renamed, false),
                                                  row("s/a", "b", K::Skipped, true),
                                                  row("s/b", "a", K::Skipped, true)}),
                 int64_t{2});
        // The same names in another folder do not count.
        QCOMPARE(SkippedForEachOther(TPreviewRows{row("s/a", "b", K::Skipped, true),
                                                  row("t/b", "a", K::Renamed, false),
                                                  row("s/c", "d", K::Renamed, false)}),
                 int64_t{0});
        // A new name that moves the entry into a subfolder: the target is that folder's entry.
        QCOMPARE(SkippedForEachOther(TPreviewRows{row("s/a", "t/b", K::Skipped, true),
                                                  row("s/t/b", "c", K::Renamed, false)}),
                 int64_t{1});
        // The target is "s/t/b", which no row has. Comparing only the last part, "b", would
        // wrongly match "s/b" and give 1.
        QCOMPARE(SkippedForEachOther(TPreviewRows{row("s/a", "t/b", K::Skipped, true),
                                                  row("s/b", "c", K::Renamed, false)}),
                 int64_t{0});
        // Into a folder no row is in.
        QCOMPARE(SkippedForEachOther(TPreviewRows{row("s/a", "u/b", K::Skipped, true),
                                                  row("s/b", "c", K::Renamed, false)}),
                 int64_t{0});
    }

    // The result list keeps its lines as bytes: each comes back as the text it was, with its
    // length in characters, also beyond the first plane.
    void linesComeBackAsGiven_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("ASCII") << QStringList{"/p/a.txt", "/p/b.txt"};
        QTest::newRow("non-ASCII and beyond the first plane")
            << QStringList{QString::fromUtf8("/p/F\xC3\xBCr \xE6\x97\xA5"),
                           QString::fromUtf8("/p/\xF0\x9F\x98\x80\xF0\x9F\x98\x80.txt")};
        // The escape in this line is already plain text and must not be escaped a second time. The
        // empty lines at both ends must count as lines.
        QTest::newRow("empty and escaped") << QStringList{"", "/p/bad\\xff.txt", ""};
        QTest::newRow("long") << QStringList{QString(5000, QLatin1Char('l')), "s"};
    }
    // The same lines go in twice, first as UTF-8 bytes and then as text, so line i must equal
    // lines[i % lines.size()] whichever way it came.
    void linesComeBackAsGiven() {
        QFETCH(QStringList, lines);
        TLinesMemo memo(nullptr);
        TLineBatch batch;
        for (const QString& line : lines) batch.Add(line.toUtf8().toStdString());
        memo.AppendLines(batch);  // as bytes
        memo.AppendLines(lines);  // as text
        QCOMPARE(memo.LineCount(), 2 * lines.size());
        for (int i = 0; i < memo.LineCount(); ++i) {
            QCOMPARE(memo.Line(i), lines[i % lines.size()]);
            // Sizes are in QString's UTF-16 units, not bytes. The line with two characters beyond
            // the first plane has 3 + 2 * 2 + 4 = 11 units but 3 + 2 * 4 + 4 = 15 bytes.
            QCOMPARE(memo.LineSize(i), memo.Line(i).size());
        }
        QCOMPARE(memo.toPlainText(), (lines + lines).join('\n'));
        // The count includes the line breaks between lines but none after the last: the ASCII case
        // has 4 lines of 8 characters and 3 breaks, 35 in all.
        QCOMPARE(memo.CharacterCount(), memo.toPlainText().size());
    }

    // The run's feed: a plain name as it is, any other escaped, in the list and on the Preview
    // page alike; an undo's lines name each entry by its name again.
    void feedShowsNamesAlike_data() {
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("newName");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain run")
            << true << false << QByteArray("a.txt") << QByteArray("a.ini") << "/p/s/a.txt";
        // An undo renames "a.ini" back to "a.txt", and its line shows the new name, the one the
        // entry has again afterwards.
        QTest::newRow("plain undo")
            << true << true << QByteArray("a.ini") << QByteArray("a.txt") << "/p/s/a.txt";
        QTest::newRow("escaped run")
            << false << false << QByteArray("\xff\n.txt") << QByteArray("b") << "/p/s/\\xff\\n.txt";
        // Only the control byte 0x01 is escaped; the valid two-byte character before it stays as
        // it is.
        QTest::newRow("escaped undo") << false << true << QByteArray("b")
                                      << QByteArray("\xC3\xA9\x01") << "/p/s/\xC3\xA9\\x01";
    }
    // Drives the presenter through its feed without a main window, then reads the result list and
    // the report.
    void feedShowsNamesAlike() {
        QFETCH(bool, plain);
        QFETCH(bool, undo);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, newName);
        QFETCH(QString, line);
        QLabel entryLabel, count;
        TProgressBar bar(nullptr);
        TLinesMemo list(nullptr);
        QCheckBox stop;
        TRunPresenter presenter(nullptr);
        // The presenter is given the addresses of these controls. They are declared before it, so
        // they are destroyed after it and the pointers hold for its whole life.
        presenter.SetControls({&entryLabel, &count, &bar, &list, &stop});
        presenter.Begin("/p", undo, 0);
        const std::string n = name.toStdString(), nn = newName.toStdString();
        TEntryOutcome outcome;
        outcome.Kind = TOutcomeKind::Renamed;
        outcome.Directory = "/p/s/";
        outcome.Name = n;
        outcome.NewName = nn;
        outcome.Plain = plain;
        std::stop_source source;
        auto feed = presenter.Feed(source, true);
        feed->EntryDone(outcome, TTally{});
        outcome.Kind = TOutcomeKind::Unchanged;  // no line
        feed->EntryDone(outcome, TTally{});
        feed->Warning("the journal could not be written");
        // The list is read only after Drain, which brings in what the feed was given.
        presenter.Drain();
        QCOMPARE(list.LineCount(), 2);
        QCOMPARE(list.Line(0), line);
        // The warning was given with a small first letter and is shown with a capital one.
        QCOMPARE(list.Line(1), QStringLiteral("The journal could not be written"));
        const TPreviewRows report = presenter.TakeReport();
        // The unchanged entry has a row in the report though it has no line in the list; the
        // warning has a line but no row.
        QCOMPARE(report.size(), size_t{2});
        // The report keeps the entry's own name and bytes, relative to "/p", also for an undo,
        // where the list shows the new name instead.
        QCOMPARE(Q(report.Path(0)), Q("s/" + n));
        QCOMPARE(Q(report.NewName(0)), Q(nn));
    }

    // The file list's names, sorted ignoring case as before: the case-folded text's bytes, then
    // the names' own bytes; each shown as the window shows a name.
    void fileNamesSortedIgnoringCase_data() {
        QTest::addColumn<QByteArrayList>("names");
        QTest::addColumn<QStringList>("shown");
        // "_" sorts before "a" but after "A" in bytes, so "_x" comes first only because case is
        // folded. "A.txt" and "a.txt" fold to the same text, and their own bytes decide: 0x41
        // before 0x61.
        QTest::newRow("case ignored, then bytes")
            << QByteArrayList{"b.txt", "A.txt", "a.txt", "B", "_x", "a"}
            << QStringList{"_x", "a", "A.txt", "a.txt", "B", "b.txt"};
        QTest::newRow("a prefix first")
            << QByteArrayList{"abc", "ab", "ABCD", "Ab"} << QStringList{"Ab", "ab", "abc", "ABCD"};
        // Both accented names fold to the same bytes, which start with 0xC3 and so sort after "z".
        // The tie goes to 0x9C before 0xBC.
        QTest::newRow("beyond ASCII folded")
            << QByteArrayList{"\xC3\x9C.txt", "\xC3\xBC.txt", "u.txt", "Z.txt"}
            << QStringList{"u.txt", "Z.txt", QString::fromUtf8("\xC3\x9C.txt"),
                           QString::fromUtf8("\xC3\xBC.txt")};
        QTest::newRow("invalid bytes and controls escaped")
            << QByteArrayList{"b\xff", "a\n", ""} << QStringList{"", "a\\n", "b\\xff"};
    }
    void fileNamesSortedIgnoringCase() {
        QFETCH(QByteArrayList, names);
        QFETCH(QStringList, shown);
        // Enough names for the sort's steps and merges (blocks of 4096).
        TNameList list;
        // Three to six names, 3000 times each, make 9000 to 18000 entries, so every case spans at
        // least three blocks.
        for (int copy = 0; copy < 3000; ++copy)
            for (const QByteArray& n : names) list.Add(n.toStdString());
        // The token stays valid after its temporary source is gone, and no stop was ever
        // requested, so the sort must run to its end and return true.
        QVERIFY(list.Sort(std::stop_source().get_token()));
        TNameListModel model;
        model.SetNames(std::move(list));
        QCOMPARE(model.rowCount(), 3000 * static_cast<int>(names.size()));
        QStringList got;
        // Equal names end up next to each other, so every 3000th row starts a new name. The loop
        // further down then checks every copy.
        for (int i = 0; i < model.rowCount(); i += 3000)
            got << model.data(model.index(i), Qt::DisplayRole).toString();
        QCOMPARE(got, shown);
        for (int i = 0; i < model.rowCount(); ++i)
            QCOMPARE(model.data(model.index(i), Qt::DisplayRole).toString(), shown[i / 3000]);
        // A stop asked for: no sort.
        TNameList more;
        for (int i = 0; i < 10000; ++i) more.Add("n");
        std::stop_source stop;
        stop.request_stop();
        // The stop was requested before the call, so Sort has to return false for these 10000
        // names.
        QVERIFY(!more.Sort(stop.get_token()));
    }
};

// The tests create widgets, so they need the application object that this main sets up. The class
// is declared in a .cpp file, which is why its moc output is included below.
QTEST_MAIN(PreviewRowsTest)
#include "PreviewRowsTest.moc"
