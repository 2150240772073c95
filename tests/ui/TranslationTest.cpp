// The window in German and in French: the catalogue of the locale is installed as the program
// installs it, and the window's texts, its boxes (with the count worded by number) and its
// summary speak that language. The locale comes from TAVRIX_TEST_LANGUAGE (de or fr).
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "WindowFixture.h"
#include "platform/testing/RecordingDesktop.h"
#include "support/TempTree.h"
#include "ui/Dialogs.h"
#include "ui/FileControls.h"
#include "ui/MainWords.h"
#include "ui/Preview.h"
#include "ui/Tr.h"
#include "ui/uMain.h"

using namespace tavrix;

class TranslationTest : public QObject {
    Q_OBJECT

  private slots:
    void windowSpeaksTheLocalesLanguage() {
        const bool german = qgetenv("TAVRIX_TEST_LANGUAGE") == "de";
        RecordingDesktop desktop;
        TMain_Frm form(nullptr, desktop);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto text = [&](const char* name) {
            return form.findChild<QObject*>(QString::fromLatin1(name))->property("text").toString();
        };
        QCOMPARE(text("Execute_Btn"),
                 german ? QStringLiteral("&Ausführen") : QStringLiteral("&Exécuter"));
        QCOMPARE(text("Label7"), german ? QStringLiteral("Neues Namensmuster")
                                        : QStringLiteral("Nouveau modèle de nom"));
        QCOMPARE(form.findChild<QTabWidget*>(QStringLiteral("PC"))->tabText(2),
                 german ? QStringLiteral("Vorschau") : QStringLiteral("Aperçu"));
        // Every keyboard letter is the window's own in this language too, and Undo is not
        // worded as the boxes' Cancel.
        // Every caption and button shows its whole text, a wrapped one in the lines it needs.
        const QStringList cut = test::CutTexts(&form);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        const QStringList shared = test::SharedAccessKeys(&form);
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join("; ")));
        const QString undo = text("Undo_Btn").remove(QLatin1Char('&'));
        for (const char* cancel : {"Cancel", "&Cancel"})
            QVERIFY2(undo != QCoreApplication::translate("QPlatformTheme", cancel).remove('&'),
                     qPrintable(undo));

        test::TempTree tree{"a.txt", "b.txt"};
        form.OpenFolder(tree.Folder());
        form.findChild<QLineEdit*>(QStringLiteral("SearchPattern_Edt"))->setText("*.txt");
        form.findChild<QLineEdit*>(QStringLiteral("NewText_Edt"))->setText("{$1}.md");
        auto* previewer = form.findChild<TPreviewer*>(QStringLiteral("Previewer"));
        QTRY_VERIFY(!previewer->Busy() && text("PreviewSummary_Lab").startsWith("2"));
        QCOMPARE(text("PreviewSummary_Lab"),
                 german ? QStringLiteral("2 umzubenennen") : QStringLiteral("2 à renommer"));
        QStringList boxes;
        SetInformationBox([&](QWidget*, const QString& t, const QString&) { boxes << t; });
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Execute_Btn")),
                          Qt::LeftButton);
        QTRY_VERIFY(!form.Busy());
        SetInformationBox(nullptr);
        QCOMPARE(boxes,
                 QStringList{german ? QStringLiteral("Fertig! 2 Dateien gefunden und umbenannt.")
                                    : QStringLiteral("Terminé ! 2 fichiers trouvés et renommés.")});
        // Counts are grouped as the language groups digits ("3,011" would read as a
        // fraction in both).
        QCOMPARE(Thousands(3011), german ? QStringLiteral("3.011") : QStringLiteral("3\u202f011"));
        QCOMPARE(Thousands(-1234567),
                 german ? QStringLiteral("-1.234.567") : QStringLiteral("-1\u202f234\u202f567"));
        QCOMPARE(Thousands(999), QStringLiteral("999"));
        // The summary's counts worded by number where the language does (French: 0 and 1 are
        // one, 2 is many).
        for (const auto& [count, fr] : std::initializer_list<std::pair<int, const char*>>{
                 {0, "0 ignoré"}, {1, "1 ignoré"}, {2, "2 ignorés"}, {3011, "3\u202f011 ignorés"}})
            QCOMPARE(Tr("%1 skipped", Numerus(count)).arg(Thousands(count)),
                     german ? Thousands(count) + QStringLiteral(" übersprungen")
                            : QString::fromUtf8(fr));
        QCOMPARE(Tr("%1 renamed", Numerus(int64_t{5'000'000'000})).arg(2),
                 german ? QStringLiteral("2 umbenannt") : QStringLiteral("2 renommés"));
        // The window's own summary after the run of two files.
        QCOMPARE(text("PreviewSummary_Lab"),
                 german ? QStringLiteral("Letzter Lauf: 2 umbenannt")
                        : QStringLiteral("Derni\u00e8re ex\u00e9cution : 2 renomm\u00e9s"));
        // One file: the singular.
        QCOMPARE(Tr("Finished! Found and Renamed %n files.", 1),
                 german ? QStringLiteral("Fertig! 1 Datei gefunden und umbenannt.")
                        : QStringLiteral("Terminé ! 1 fichier trouvé et renommé."));

        // On picked entries: the page says so in this language, and every text fits.
        test::TempTree picked{"d1/a.txt", "d2/b.txt"};
        form.OpenEntries({picked.Path("d1/a.txt"), picked.Path("d2/b.txt")});
        QVERIFY2(text("Picked_Lab")
                     .startsWith(german ? "Ausgewählte Einträge: 2 in 2 Ordnern"
                                        : "Entrées choisies : 2 dans 2 dossiers"),
                 qPrintable(text("Picked_Lab")));
        QVERIFY2(text("PickedNote_Lab").contains(german ? "Mit Unterordnern" : "Sous-dossiers"),
                 qPrintable(text("PickedNote_Lab")));
        const QStringList cutPicked = test::CutTexts(&form);
        QVERIFY2(cutPicked.isEmpty(), qPrintable(cutPicked.join("; ")));
        const QStringList sharedPicked = test::SharedAccessKeys(&form);
        QVERIFY2(sharedPicked.isEmpty(), qPrintable(sharedPicked.join("; ")));
    }
};

int main(int argc, char** argv) {
    const QByteArray language = qgetenv("TAVRIX_TEST_LANGUAGE");
    if (language != "de" && language != "fr") qFatal("set TAVRIX_TEST_LANGUAGE to de or fr");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QString::fromLatin1(language)));
    // The catalogue follows the environment, as gettext reads it.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    qputenv("LANG", language == "de" ? "de_DE.UTF-8" : "fr_FR.UTF-8");
    InstallTranslations(app);
    TranslationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TranslationTest.moc"
