// The Options page's preset box: a preset saved in the window is one tavrix-cli lists and runs
// (--presets, --preset) as the window does, one saved by tavrix-cli fills the window's
// patterns, rules and options, a damaged one is refused with its line named and nothing
// changed, and a name that is no plain name is refused. Presets go to a temporary
// XDG_CONFIG_HOME.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "CliRunner.h"
#include "WindowFixture.h"
#include "support/TempTree.h"
#include "ui/PresetBox.h"
#include "ui/Preview.h"
#include "ui/RulesList.h"

using namespace tavrix;
using test::TempTree;

// Checks that the window and tavrix-cli agree on presets by letting each use what the other has
// saved. Both look for presets below XDG_CONFIG_HOME, which init points at a fresh temporary tree
// before the window opens. A typical test sets the page's controls, saves or chooses a preset,
// waits for the preview, and then compares its lines with the output of tavrix-cli -n on the same
// folder. Messages and questions arrive in the fixture's errors and questions, and answer decides
// what a question gets.
class PresetsTest : public QObject, public test::TWindowFixture {
    Q_OBJECT

    std::unique_ptr<TempTree> config_;
    // The value from before the test, put back by cleanup so that nothing later in this process
    // goes on using the temporary folder.
    QByteArray configBefore_;

    TPresetBox* Box() const { return Control<TPresetBox>("Preset_Box"); }
    // The path is built from config_ and not asked of the window, so the tests also pin the place
    // on disk: "mine" is tavrix/presets/mine.preset below the temporary folder. Usable only
    // between init and cleanup, while config_ is set.
    QString PresetFile(const QString& Name) const {
        return test::Q(config_->Folder()) + "/tavrix/presets/" + Name + ".preset";
    }
    // A file that cannot be opened reads as empty, the same as an empty file. Callers therefore
    // also check that Save succeeded or that the text holds what they expect.
    QByteArray ReadPreset(const QString& Name) const {
        QFile f(PresetFile(Name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes the bytes as given, past the window's own Save, so that damaged text can reach the
    // disk. The folders are made first because no preset may have been saved yet.
    void WritePreset(const QString& Name, const QByteArray& Text) {
        config_->Add("tavrix/");
        config_->Add("tavrix/presets/");
        config_->Write("tavrix/presets/" + Name.toStdString() + ".preset", Text.toStdString());
    }
    // "Control=value" settings of the page's controls: a box 1 or 0, a spin box or a combo box
    // its value or index, a line its text; "rule=OLD NEW" adds a further rule.
    void Set(const QStringList& Settings) {
        // Settings are applied in the order given, through the widgets' own setters. Those emit
        // their change signals only when the value differs, so a setting equal to the present one
        // goes unnoticed by the page.
        for (const QString& s : Settings) {
            // Only the first "=" divides name and value, so a value may hold further ones, be
            // empty, or keep its spaces: "Exclude_Edt= *.jpg ; c*" sets a text that begins with a
            // space.
            const QString name = s.section(QLatin1Char('='), 0, 0);
            const QString value = s.section(QLatin1Char('='), 1);
            if (name == "rule") {
                auto* grid = Control<QTableWidget>("Rules_Grid");
                QTest::mouseClick(Control<QPushButton>("AddRule_Btn"), Qt::LeftButton);
                // Read after the click, since the row just added is expected to be the current
                // one.
                const int row = grid->currentRow();
                // An editor still open on the cell holds its own text and could write that over
                // the text set next.
                grid->closePersistentEditor(grid->item(row, 0));
                // OLD ends at the first space and NEW is all the rest: "3-* x{$1}" gives "3-*" and
                // "x{$1}". An old pattern with a space in it cannot be written this way, a new one
                // can.
                grid->item(row, 0)->setText(value.section(QLatin1Char(' '), 0, 0));
                // (Gone when the first cell's change was taken back: names typed in the preview
                // kept.)
                if (QTableWidgetItem* n = grid->item(row, 1))
                    n->setText(value.section(QLatin1Char(' '), 1));
                continue;
            }
            // Looked up as a plain QWidget, then set by its actual type. QFAIL for an unsupported
            // type returns from Set alone: the test is marked as failed, but its caller runs on.
            QWidget* w = Control<QWidget>(name.toLatin1().constData());
            if (auto* b = qobject_cast<QCheckBox*>(w))
                b->setChecked(value == "1");
            else if (auto* n = qobject_cast<QSpinBox*>(w))
                n->setValue(value.toInt());
            else if (auto* c = qobject_cast<QComboBox*>(w))
                c->setCurrentIndex(value.toInt());
            else if (auto* l = qobject_cast<QLineEdit*>(w))
                l->setText(value);
            else
                QFAIL(qPrintable("cannot set " + name));
        }
    }
    // Brings the preview to the same form that OutcomeLines gives for tavrix-cli's output, so the
    // two lists compare directly. It reads the rows as they stand, so call WaitForPreview first
    // after changing an input.
    QStringList PreviewLines() const {
        return test::OutcomeLines(form->findChild<TPreviewModel*>()->Rows());
    }
    // The further rules as one flat list, old and new by turns, so two rules give four strings.
    // The page's main pair of patterns is not among them.
    QStringList Rules() const {
        QStringList rules;
        for (const auto& [o, n] : Control<TRulesList>("Rules_Lst")->Rules())
            rules << QString::fromStdString(o) << QString::fromStdString(n);
        return rules;
    }

  private slots:
    // Runs before every data row. The variable has to be set before Open, so that the window never
    // sees the user's own presets, and the Options page is made current because clicks and
    // keyboard focus need its controls visible.
    void init() {
        configBefore_ = qgetenv("XDG_CONFIG_HOME");
        config_ = std::make_unique<TempTree>();
        qputenv("XDG_CONFIG_HOME", config_->Folder().c_str());
        UseOwnState();
        Open();
        Control<QTabWidget>("PC")->setCurrentWidget(Control<QWidget>("Options_Scroll"));
    }
    // The window is closed while its configuration folder is still there; only then is the
    // variable put back and the temporary tree let go.
    void cleanup() {
        Close();
        RestoreState();
        qputenv("XDG_CONFIG_HOME", configBefore_);
        config_.reset();
    }

    // The listed column is only the beginning of the expected line. What follows it is not
    // compared, so rows may stop early, as those ending in "(-x" do.
    void savedInTheWindowUsedByTheCommandLine_data() {
        QTest::addColumn<QString>("old1");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("listed");  // the line tavrix-cli --presets gives
        QTest::newRow("the default mode") << "*.txt"
                                          << "{$1}.md" << QStringList{"SubFolders_Chk=1"}
                                          << "trip  '*.txt' -> '{$1}.md' with subfolders";
        // The counter runs 5, 3, 1 and on downwards, so "3-*" can only match the second numbered
        // name. The rules work one after the other: 3-c.txt becomes 3-c.md and then xc.md.
        QTest::newRow("two further rules, a counter from 5 by -2, by size descending")
            << "*.*"
            << "{#}-{$1}.{$2}"
            << QStringList{"Extended_Chk=1",   "Start_Spn=5",        "Step_Spn=-2",   "Sort_Cmb=2",
                           "Descending_Chk=1", "rule=*.txt {$1}.md", "rule=3-* x{$1}"}
            << "trip  '*.*' -> '{#}-{$1}.{$2}', then '*.txt' -> '{$1}.md', then '3-*' -> "
               "'x{$1}' (-x";
        // The masks are typed with stray spaces around the semicolon and should still leave out
        // b.jpg and c.txt. The listed text names only the subfolders; kinds, depth, hidden entries
        // and masks are proved by comparing the preview with the run.
        QTest::newRow("the choice of entries")
            << "*"
            << "n_{$1}"
            << QStringList{"SubFolders_Chk=1", "Kinds_Cmb=1", "MaxDepth_Spn=1", "Hidden_Chk=1",
                           "Exclude_Edt= *.jpg ; c*"}
            << "trip  '*' -> 'n_{$1}' with subfolders";
        // The expression moves the first character to the end: the folder sub becomes ubs, and
        // deep becomes eepd.
        QTest::newRow("a regular expression, folders only")
            << "^(.)(.*)$"
            << "{$2}{$1}"
            << QStringList{"Extended_Chk=1", "Regex_Chk=1", "Kinds_Cmb=2", "SubFolders_Chk=1"}
            << "trip  '^(.)(.*)$' -> '{$2}{$1}' with subfolders (-x";
    }
    // The preset is saved from the page, then used by name alone. The folder is passed to
    // tavrix-cli separately, so equal lines mean that the patterns and every option that matters
    // for this tree went through the file.
    void savedInTheWindowUsedByTheCommandLine() {
        QFETCH(QString, old1);
        QFETCH(QString, new1);
        QFETCH(QStringList, settings);
        QFETCH(QString, listed);
        // The tree has something for each choice to act on: two kinds of file, folders two levels
        // deep, and a hidden folder with a file in it.
        TempTree files{"a.txt",     "b.jpg",          "c.txt", "sub/",      "sub/d.txt",
                       "sub/deep/", "sub/deep/e.txt", ".hid/", ".hid/f.txt"};
        ChooseFolder(files.Folder());
        TypePatterns(old1, new1);
        Set(settings);
        QVERIFY(Box()->Save("trip"));
        QCOMPARE(errors, QStringList());
        QCOMPARE(Box()->Chosen(), QString("trip"));
        const test::TCliResult list = test::RunCli({"--presets"});
        QCOMPARE(list.Exit, 0);
        QVERIFY2(list.Out.startsWith(listed.toUtf8()), list.Out.constData());
        WaitForPreview();
        const test::TCliResult run =
            test::RunCli({"--preset", "trip", "-n", "-0", test::Q(files.Folder())});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QCOMPARE(PreviewLines(), test::OutcomeLines(run.Out, files.Root()));
        // Two empty lists would also be equal, so the preview must have at least one line for the
        // comparison to count.
        QVERIFY(!PreviewLines().isEmpty());
    }

    // The shown column names only some of the controls. Options left out of it are still covered,
    // by the comparison with the run and by saving the preset again.
    void savedByTheCommandLineChosenInTheWindow_data() {
        QTest::addColumn<QStringList>("args");   // of tavrix-cli --save-preset p
        QTest::addColumn<QStringList>("rules");  // the window's further rules then
        QTest::addColumn<QStringList>("shown");  // "Control=value" the page shows then
        QTest::newRow("two rules")
            << QStringList{"-x", "*.txt", "{$1}-1.txt", "*-1.txt", "{$1}-2.txt", "a*", "A{$1}"}
            << QStringList{"*-1.txt", "{$1}-2.txt", "a*", "A{$1}"}
            << QStringList{"Extended_Chk=1", "PerName_Chk=0", "Suffix_Chk=0", "Sidecars_Chk=0",
                           "ReplaceInvalid_Chk=0"};
        // With start 3 and step -1 the two .txt files at the top get 3 and 2, and the counter for
        // each folder gives sub/d.txt the 3 again.
        QTest::newRow("regex, subfolders, counter, order")
            << QStringList{"-x",
                           "--regex",
                           "-r",
                           "--start",
                           "3",
                           "--step",
                           "-1",
                           "--sort",
                           "size",
                           "--descending",
                           "--counter-per-folder",
                           "^(.*)\\.txt$",
                           "{#}_{$1}.txt"}
            << QStringList{} << QStringList{"PerFolder_Chk=1", "PerName_Chk=0"};
        // Here --exclude is given twice, while the window keeps its masks in one line, so this row
        // checks that several masks survive the way into that line and back.
        QTest::newRow("the choice of entries")
            << QStringList{"-r", "--files-only", "--max-depth", "0", "--hidden", "--exclude",
                           "c*", "--exclude",    "*.jpg",       "*", "n_{$1}"}
            << QStringList{} << QStringList{"Extended_Chk=0", "ReplaceInvalid_Chk=0"};
        // Each matching name becomes same.txt, so names clash within every folder that has more
        // than one match and the numbering has work to do.
        QTest::newRow("a counter per name, a taken name numbered")
            << QStringList{"-x", "--counter-per-name", "--on-conflict", "suffix", "*.*", "same.txt"}
            << QStringList{}
            << QStringList{"PerName_Chk=1", "Suffix_Chk=1", "Sidecars_Chk=0",
                           "ReplaceInvalid_Chk=0"};
        QTest::newRow("sidecars") << QStringList{"-x", "--with-sidecars", "*.txt", "{$1}.md"}
                                  << QStringList{}
                                  << QStringList{"Sidecars_Chk=1", "PerName_Chk=0", "Suffix_Chk=0"};
        QTest::newRow("invalid characters replaced")
            << QStringList{"--replace-invalid", "_", "*.txt", "{$1}.md"} << QStringList{}
            << QStringList{"ReplaceInvalid_Chk=1", "ReplaceInvalid_Edt=_", "Extended_Chk=0"};
        // The slash in the new name is what gets replaced: a.txt becomes a+x.md. In the row above
        // nothing needs replacing, and only the controls are put to the test.
        QTest::newRow("invalid characters replaced by another, extended")
            << QStringList{"-x", "--replace-invalid", "+", "*.txt", "{$1}/x.md"} << QStringList{}
            << QStringList{"ReplaceInvalid_Chk=1", "ReplaceInvalid_Edt=+", "Extended_Chk=1"};
    }
    // The window starts with other patterns and with the opposite of many expected values, so a
    // control the preset failed to set would show.
    void savedByTheCommandLineChosenInTheWindow() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, rules);
        QFETCH(QStringList, shown);
        TempTree files{"a.txt", "b.jpg", "c.txt", "sub/", "sub/d.txt", ".hid/", ".hid/f.txt"};
        // A window left with every such control ticked: the preset sets each.
        Set({"Extended_Chk=1", "PerName_Chk=1", "Suffix_Chk=1", "Sidecars_Chk=1",
             "ReplaceInvalid_Chk=1", "ReplaceInvalid_Edt=-"});
        // Saved while the window is already open, which is why the box needs Refresh before it can
        // offer the new preset.
        const test::TCliResult saved = test::RunCli(QStringList{"--save-preset", "p"} + args);
        QVERIFY2(saved.Exit == 0, saved.Err.constData());
        ChooseFolder(files.Folder());
        TypePatterns("unrelated*", "x");
        Box()->Refresh();
        // Chosen as a user does, from the keyboard.
        auto* combo = Control<QComboBox>("Preset_Cmb");
        combo->setFocus();
        // Down moves from no choice to the first entry, the only preset there is. A key makes the
        // combo box emit activated as a user's choice does, which setCurrentIndex would not.
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(errors, QStringList());
        QCOMPARE(Box()->Chosen(), QString("p"));
        QCOMPARE(Rules(), rules);
        for (const QString& s : shown) {
            const QString name = s.section(QLatin1Char('='), 0, 0);
            const QString value = s.section(QLatin1Char('='), 1);
            QWidget* w = Control<QWidget>(name.toLatin1().constData());
            // The control's name is added to both sides so that a failure says which control was
            // wrong. Anything that is not a check box must be a line edit here.
            if (auto* b = qobject_cast<QCheckBox*>(w))
                QCOMPARE(QString(b->isChecked() ? "1" : "0") + " " + name, value + " " + name);
            else
                QCOMPARE(qobject_cast<QLineEdit*>(w)->text(), value);
        }
        WaitForPreview();
        const test::TCliResult run =
            test::RunCli({"--preset", "p", "-n", "-0", test::Q(files.Folder())});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QCOMPARE(PreviewLines(), test::OutcomeLines(run.Out, files.Root()));
        // Saved again from the window, it is the same preset.
        QVERIFY(Box()->Save("copy"));
        // Compared byte for byte: the window must write the same keys in the same order as
        // tavrix-cli, and lose none of them.
        QCOMPARE(ReadPreset("copy"), ReadPreset("p"));
    }

    // Each of the controls for tavrix-cli's --counter-per-name, --on-conflict suffix,
    // --with-sidecars and --replace-invalid changes the preview as the option changes
    // `tavrix-cli -n`, on a real folder.
    void eachControlAsTheCommandLine_data() {
        // The settings column is in force before the first preview is taken, so the difference
        // measured later comes from the one control alone. The option column has to repeat those
        // settings, such as -x for Extended_Chk.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("old1");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QStringList>("settings");  // beside the control
        QTest::addColumn<QString>("control");       // ticked, then the line below tavrix-cli's
        QTest::addColumn<QStringList>("option");
        // One counter would run on through all four files. With one for each new name, the md
        // names start afresh instead of going on from the txt names.
        QTest::newRow("a counter for each new name")
            << QStringList{"a.txt", "b.txt", "c.md", "d.md"} << "*.*"
            << "{$2}-{#}.{$2}" << QStringList{"Extended_Chk=1"} << "PerName_Chk"
            << QStringList{"-x", "--counter-per-name"};
        // Both .txt files want the name same.txt, a clash within the run. The next row has the
        // other case, where the name belongs to an entry that is already there and does not match.
        QTest::newRow("a taken name numbered")
            << QStringList{"a.txt", "b.txt", "c.md"} << "*.txt"
            << "same.txt" << QStringList{"Extended_Chk=1"} << "Suffix_Chk"
            << QStringList{"-x", "--on-conflict", "suffix"};
        QTest::newRow("a name already there numbered")
            << QStringList{"a.txt", "same.txt"} << "a.txt"
            << "same.txt" << QStringList{"Extended_Chk=1"} << "Suffix_Chk"
            << QStringList{"-x", "--on-conflict", "suffix"};
        // p1.xmp should go along as trip-p1.xmp although the pattern matches only .jpg; p2.jpg has
        // no sidecar and is renamed alone.
        QTest::newRow("a sidecar follows")
            << QStringList{"p1.jpg", "p1.xmp", "p2.jpg"} << "*.jpg"
            << "trip-{$1}.jpg" << QStringList{"Extended_Chk=1"} << "Sidecars_Chk"
            << QStringList{"-x", "--with-sidecars"};
        // x/a.txt would point into a folder; with the slash replaced it is the plain name x_a.txt.
        QTest::newRow("a slash replaced, default mode")
            << QStringList{"a.txt", "b.txt"} << "*.txt"
            << "x/{$1}.txt" << QStringList{"ReplaceInvalid_Edt="} << "ReplaceInvalid_Chk"
            << QStringList{"--replace-invalid", "_"};
        QTest::newRow("a slash replaced by another, extended")
            << QStringList{"a.txt", "b.txt"} << "*.txt"
            << "{$1}/y.txt" << QStringList{"Extended_Chk=1", "ReplaceInvalid_Edt=+"}
            << "ReplaceInvalid_Chk" << QStringList{"-x", "--replace-invalid", "+"};
    }
    void eachControlAsTheCommandLine() {
        QFETCH(QStringList, entries);
        QFETCH(QString, old1);
        QFETCH(QString, new1);
        QFETCH(QStringList, settings);
        QFETCH(QString, control);
        QFETCH(QStringList, option);
        TempTree files;
        for (const QString& e : entries) files.Add(e.toStdString());
        ChooseFolder(files.Folder());
        TypePatterns(old1, new1);
        Set(settings);
        WaitForPreview();
        // Kept for two uses: the ticked preview must differ from it, and the unticked one must
        // equal it again.
        const QStringList without = PreviewLines();
        Set({control + "=1"});
        WaitForPreview();
        QCOMPARE(errors, QStringList());
        const QStringList base{"-n", "-0", test::Q(files.Folder()), old1, new1};
        const test::TCliResult run = test::RunCli(option + base);
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QCOMPARE(PreviewLines(), test::OutcomeLines(run.Out, files.Root()));
        // Without this, a control and an option that both did nothing would pass as agreeing.
        QVERIFY(PreviewLines() != without);
        // Unticked, the preview is the one without the option again.
        Set({control + "=0"});
        WaitForPreview();
        QCOMPARE(PreviewLines(), without);
    }

    void damagedPresetRefused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        const QByteArray head = "tavrix-preset 1\nold *.txt\nnew {$1}.md\n";
        QTest::newRow("an unknown key") << head + "colour blue\n"
                                        << "line 4: an unknown key";
        QTest::newRow("a bad value") << head + "subfolders maybe\n"
                                     << "line 4: 'maybe'";
        QTest::newRow("a key twice") << head + "extended yes\nextended no\n"
                                     << "line 5: 'extended' given twice";
        QTest::newRow("an old pattern alone") << QByteArray("tavrix-preset 1\nold *.txt\n")
                                              << "line 2: an 'old' pattern without its 'new'";
        QTest::newRow("not a preset") << QByteArray("old *.txt\nnew x\n") << "line 1: not a preset";
        // No single line is at fault here, so the expected message names none.
        QTest::newRow("several rules, not extended") << head + "old a*\nnew b{$1}\n"
                                                     << "several rules, but not 'extended yes'";
    }
    // The page is given patterns, a tick and a further rule of its own first, so that a preset
    // applied in part before the refusal would be noticed.
    void damagedPresetRefused() {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        TempTree files{"keep1.txt"};
        ChooseFolder(files.Folder());
        Set({"Extended_Chk=1", "rule=keep* k{$1}"});
        TypePatterns("keep*", "{$1}");
        WritePreset("bad", text);
        Box()->Refresh();
        Box()->Choose("bad");
        QCOMPARE(errors.size(), qsizetype(1));
        QVERIFY2(errors[0].contains(why) && errors[0].contains("Nothing was changed"),
                 qPrintable(errors[0]));
        // The command line refuses it for the same reason.
        const test::TCliResult cli =
            test::RunCli({"--preset", "bad", "-n", test::Q(files.Folder())});
        QCOMPARE(cli.Exit, 2);
        QVERIFY2(cli.Err.contains(why.toUtf8()), cli.Err.constData());
        QCOMPARE(Control<QLineEdit>("SearchPattern_Edt")->text(), QString("keep*"));
        QCOMPARE(Control<QLineEdit>("NewText_Edt")->text(), QString("{$1}"));
        QVERIFY(Control<QCheckBox>("Extended_Chk")->isChecked());
        QCOMPARE(Rules(), (QStringList{"keep*", "k{$1}"}));
        QCOMPARE(Box()->Chosen(), QString());
        // The refused name must not stay selected either, or the box would claim a preset that is
        // not in force.
        QCOMPARE(Control<QComboBox>("Preset_Cmb")->currentIndex(), -1);
    }

    // A preset whose options the page has no control for is refused rather than changed.
    void aPresetTheWindowCannotShow() {
        // 5000000000 is above 2147483647, the most a QSpinBox can hold, so the page could only
        // show another number. tavrix-cli accepts it, hence the check that saving worked.
        QVERIFY(test::RunCli({"-x", "--save-preset", "far", "--start", "5000000000", "*", "{#}"})
                    .Exit == 0);
        TypePatterns("mine*", "{$1}");
        Box()->Refresh();
        Box()->Choose("far");
        QCOMPARE(errors.size(), qsizetype(1));
        QVERIFY2(errors[0].contains("cannot show") && errors[0].contains("Nothing was changed"),
                 qPrintable(errors[0]));
        QCOMPARE(Control<QLineEdit>("SearchPattern_Edt")->text(), QString("mine*"));
    }

    // Names typed in the preview go only after asking, for a preset as for a further rule; No
    // keeps them and every input as it was.
    void typedNamesKeptOnNo_data() {
        QTest::addColumn<bool>("preset");  // a preset chosen, else a further rule added
        QTest::newRow("a preset chosen") << true;
        QTest::newRow("a rule added") << false;
    }
    // Each row runs the same change twice, first with No and then with Yes. The preset is made
    // beforehand and the page has a rule of its own, so both outcomes can be told apart by Rules.
    void typedNamesKeptOnNo() {
        QFETCH(bool, preset);
        QVERIFY(
            test::RunCli({"-x", "--save-preset", "p", "*.txt", "{$1}.md", "a*", "b{$1}"}).Exit ==
            0);
        TempTree files{"a.txt", "c.txt"};
        ChooseFolder(files.Folder());
        Set({"Extended_Chk=1", "rule=c* d{$1}"});
        TypePatterns("*.txt", "{$1}-1.txt");
        WaitForPreview();
        auto* model = form->findChild<TPreviewModel*>();
        // Column 1 of the preview holds the new name; setting it with EditRole is what typing in
        // the cell does, and the model then counts it among its Edits.
        QVERIFY(model->setData(model->index(0, 1), "typed.txt", Qt::EditRole));
        const QStringList before = PreviewLines();
        answer = false;
        if (preset) {
            Box()->Refresh();
            Box()->Choose("p");
            QCOMPARE(errors.size(), qsizetype(1));
            QVERIFY2(errors[0].contains("kept"), qPrintable(errors[0]));
        } else {
            // On No the row that the click added is taken back as soon as its first cell changes,
            // so Set finds no second cell to fill.
            Set({"rule=d* e{$1}"});
        }
        QCOMPARE(questions.size(), qsizetype(1));
        QCOMPARE(model->Edits().size(), size_t{1});
        QCOMPARE(Control<QLineEdit>("NewText_Edt")->text(), QString("{$1}-1.txt"));
        QCOMPARE(Rules(), (QStringList{"c*", "d{$1}"}));
        WaitForPreview();
        QCOMPARE(PreviewLines(), before);
        // Yes lets them go, and the change is made.
        answer = true;
        if (preset) {
            Box()->Choose("p");
            QCOMPARE(Rules(), (QStringList{"a*", "b{$1}"}));
        } else {
            Set({"rule=d* e{$1}"});
            QCOMPARE(Rules(), (QStringList{"c*", "d{$1}", "d*", "e{$1}"}));
        }
        // The typed name has to be gone, since it belonged to a preview made from the earlier
        // inputs.
        QVERIFY(model->Edits().empty());
    }

    void namesThatAreNotPlain_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a slash") << "trips/2024";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("a tab") << "a\tb";
        QTest::newRow("too long") << QString(201, QLatin1Char('n'));
    }
    void namesThatAreNotPlain() {
        QFETCH(QString, name);
        TypePatterns("*.txt", "{$1}.md");
        // Stands in for the name dialog, which would otherwise wait for a user. The lambda holds
        // name by reference, so it may only be called while this test runs.
        SetInputBox([&](QWidget*, const QString&, const QString&, const QString&) {
            return std::optional<QString>(name);
        });
        QTest::mouseClick(Control<QPushButton>("SavePreset_Btn"), Qt::LeftButton);
        QCOMPARE(errors.size(), qsizetype(1));
        QVERIFY2(errors[0].contains("plain name"), qPrintable(errors[0]));
        // The presets folder may or may not have been made by then; what counts is that nothing
        // was written into it.
        QVERIFY(!QFile::exists(test::Q(config_->Folder()) + "/tavrix/presets") ||
                QDir(test::Q(config_->Folder()) + "/tavrix/presets")
                    .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                    .isEmpty());
        QCOMPARE(Box()->Chosen(), QString());
    }

    // Follows one preset through its life: saved new without a question, kept on No, replaced on
    // Yes, then deleted in the same two steps. The steps build on each other, so their order
    // matters.
    void replacedAfterAskingDeletedAfterAsking() {
        TypePatterns("*.txt", "{$1}.md");
        SetInputBox([](QWidget*, const QString&, const QString&, const QString&) {
            return std::optional<QString>(QStringLiteral("  mine "));
        });
        QTest::mouseClick(Control<QPushButton>("SavePreset_Btn"), Qt::LeftButton);
        QCOMPARE(errors, QStringList());
        // The dialog gave "  mine " with spaces, and the file is found under "mine", so the name
        // is trimmed before use. The bytes are kept to show that No leaves the file untouched.
        const QByteArray first = ReadPreset("mine");
        QVERIFY(first.contains("old *.txt\nnew {$1}.md\n"));
        QVERIFY(questions.isEmpty());
        TypePatterns("*.jpg", "{$1}.jpeg");
        answer = false;
        QVERIFY(!Box()->Save("mine"));
        QCOMPARE(questions.size(), qsizetype(1));
        QCOMPARE(ReadPreset("mine"), first);
        answer = true;
        QVERIFY(Box()->Save("mine"));
        QVERIFY(ReadPreset("mine").contains("old *.jpg\nnew {$1}.jpeg\n"));
        // Deleted: No keeps it, Yes deletes it, and tavrix-cli lists none then.
        answer = false;
        // The button acts on the chosen preset, which is mine since the last Save.
        QTest::mouseClick(Control<QPushButton>("DeletePreset_Btn"), Qt::LeftButton);
        QVERIFY(QFile::exists(PresetFile("mine")));
        answer = true;
        QTest::mouseClick(Control<QPushButton>("DeletePreset_Btn"), Qt::LeftButton);
        QCOMPARE(errors, QStringList());
        QVERIFY(!QFile::exists(PresetFile("mine")));
        QCOMPARE(Control<QComboBox>("Preset_Cmb")->count(), 0);
        QVERIFY(!Control<QPushButton>("DeletePreset_Btn")->isEnabled());
        QVERIFY(test::RunCli({"--presets"}).Out.startsWith("No presets"));
    }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(PresetsTest)
#include "PresetsTest.moc"
