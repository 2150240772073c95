// The file list of a big folder never holds the window: its lines are laid out a bounded batch
// at a turn of the event loop, every name in its place in the end, and a folder chosen while
// another is still being laid out shows only its own names, all of them.
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "ui/FileControls.h"

using namespace tavrix;

namespace {

constexpr int kBatch = TFileListBox::kLayoutBatch;

// Count empty files f00000.txt, f00001.txt, ... in Dir.
void MakeFiles(const QTemporaryDir& Dir, int Count) {
    for (int i = 0; i < Count; ++i) {
        const QByteArray path = QFile::encodeName(Dir.filePath(QString::asprintf("f%05d.txt", i)));
        FILE* f = std::fopen(path.constData(), "w");
        QVERIFY(f != nullptr);
        std::fclose(f);
    }
}

// The line Row is laid out (has a place in the view).
bool LaidOut(TFileListBox& List, int Row) {
    return List.visualRect(List.model()->index(Row, 0)).isValid();
}

// How many lines from the first one are laid out.
int LaidOutLines(TFileListBox& List) {
    int lines = 0;
    while (lines < List.count() && LaidOut(List, lines)) ++lines;
    return lines;
}

}  // namespace

class FileListTest : public QObject {
    Q_OBJECT

  private slots:
    void linesAreLaidOutInBoundedBatches_data() {
        QTest::addColumn<int>("files");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("one short of a batch") << kBatch - 1;
        QTest::newRow("one batch") << kBatch;
        QTest::newRow("one past a batch") << kBatch + 1;
        QTest::newRow("three batches and some") << 3 * kBatch + 7;
    }
    void linesAreLaidOutInBoundedBatches() {
        QFETCH(int, files);
        QTemporaryDir dir;
        MakeFiles(dir, files);
        TFileListBox list(nullptr);
        list.resize(300, 200);
        list.show();
        list.SetDirectory(QFile::encodeName(dir.path()).toStdString());
        list.WaitListed();
        QCOMPARE(list.count(), files);
        // One turn lays out one batch, no more (the view places all but the last line of a
        // batch that is not the last one).
        list.doItemsLayout();
        const int first = LaidOutLines(list);
        if (files <= kBatch) QCOMPARE(first, files);
        if (files > kBatch)
            QVERIFY2(first >= kBatch - 1 && first <= kBatch, qPrintable(QString::number(first)));
        // The turns that follow lay out the rest: every name, in order, one line below another.
        if (files > 0) QTRY_VERIFY(LaidOut(list, files - 1));
        const int height = files > 0 ? list.visualRect(list.model()->index(0, 0)).height() : 0;
        for (int i = 0; i < files; ++i) {
            QCOMPARE(list.Text(i), QString::asprintf("f%05d.txt", i));
            QCOMPARE(list.visualRect(list.model()->index(i, 0)).top(), i * height);
        }
        if (files > 0) {
            list.scrollToBottom();
            QVERIFY(list.viewport()->rect().intersects(
                list.visualRect(list.model()->index(files - 1, 0))));
        }
    }

    // Another folder chosen while a big one is laid out: its names only, every one laid out.
    void aFolderChosenMidLayoutShowsAllItsNames() {
        QTemporaryDir big, small;
        MakeFiles(big, 3 * kBatch);
        MakeFiles(small, kBatch + 3);
        TFileListBox list(nullptr);
        list.resize(300, 200);
        list.show();
        list.SetDirectory(QFile::encodeName(big.path()).toStdString());
        list.WaitListed();
        list.doItemsLayout();  // a batch in, the rest to come
        QVERIFY(LaidOutLines(list) <= kBatch);
        list.SetDirectory(QFile::encodeName(small.path()).toStdString());
        list.WaitListed();
        QCOMPARE(list.count(), kBatch + 3);
        QTRY_COMPARE(LaidOutLines(list), kBatch + 3);
        for (int i = 0; i < kBatch + 3; ++i)
            QCOMPARE(list.Text(i), QString::asprintf("f%05d.txt", i));
        QTest::qWait(50);  // nothing of the big folder comes back later
        QCOMPARE(list.count(), kBatch + 3);
        QCOMPARE(LaidOutLines(list), kBatch + 3);
    }
};

QTEST_MAIN(FileListTest)
#include "FileListTest.moc"
