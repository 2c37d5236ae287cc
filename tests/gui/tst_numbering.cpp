// Site numbering in the window: the Tools menu's aligned choice and reference
// dialog read the file again and the result windows show the new labels and name the
// numbering; a numbering that fails warns and leaves the file as it was; the Sites
// window follows the file on display and shows a strain's site in the main window.
// Labels of the fixtures, worked out by hand:
// - numbering-aligned.fa (four rows of 11 columns): by position a1 has a hit at 5
//   and a3 at 6 (a2's "N-AT" is no sequon as written, a4's sequon has no cleavage
//   residue); by column a1 and a2 have hits at column 5, a3 at 6, a4 a sequon at 5.
// - numbering-reference.fa: ins is ref with an N inserted after residue 19 (Y),
//   which makes a sequon NGT there: 19a on ref, 15a from residue 5; the sequon at
//   residue 6 of both is 6, or 2 from residue 5.

#include "DialogProgress.h"
#include "EnTableWidget.h"
#include "HitSet.h"
#include "ReferenceDialog.h"
#include "ResultWindow.h"
#include "SitesWindow.h"
#include "SummaryWindow.h"

#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "ModelCells.h"
#include "TestFiles.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest>

namespace {

// The warning given when aligned numbering is asked of a file whose rows differ in length.
// openingAnotherFile_data appends a sentence to it for the status bar form.
const QString notAligned = QStringLiteral("The sequences are not aligned (lengths differ): align them first, "
                                          "or number the sites on a reference");

// Builds the expected result-window title: the bare form title when there is no description,
// otherwise the form title, an em dash and the description. For example, "Sites by alignment
// column" gives "MainWindow — Sites by alignment column".
QString titled(const QString &description)
{
    return description.isEmpty() ? QStringLiteral("MainWindow")
                                 : QStringLiteral("MainWindow \u2014 ") + description;
}

// How a test fills in the reference dialog.
struct ReferenceChoice
{
    // Item picks an entry of the file on display. TypedFile enters a path directly. BrowsedFile
    // goes through the Browse button's file dialog. None chooses no reference, which numbers by
    // position again.
    enum Kind { Item, TypedFile, BrowsedFile, None };
    Kind kind = Item;
    // Read only by the TypedFile and BrowsedFile kinds.
    QString path;
    // The residue that is numbered 1. referenceSteps sets it on the dialog for every kind, None
    // included.
    int start = 1;
};

} // namespace

// Registers the struct so that QTest can use it as a data column type.
Q_DECLARE_METATYPE(ReferenceChoice)

class TestNumbering : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; every later test relies on it succeeding.
    void initTestCase() { QVERIFY(m_main.openStore()); }
    void init() { QVERIFY(m_main.showWindow()); }
    // After every test and data row, closing the window must leave nothing else shown. An empty
    // string from shownAfterClosing means that holds.
    void cleanup() { QCOMPARE(m_main.shownAfterClosing(), QString()); }

    // Takes one file through by-position numbering, aligned numbering and back, and checks the
    // view, the hit table and the summary at each step.
    void alignedChoiceReadsAgainByColumn()
    {
        QVERIFY(m_main.open(fixture("numbering-aligned.fa")));
        // Index 1 is the second row, a2, whose sequon is split by a gap.
        m_main.chooser()->setCurrentIndex(1);
        // Turns highlighting on, so redText reports the sequon marked in the view.
        m_main.button("clButton_bepaint")->click();
        // By position a2's sequon is broken by its gap.
        QCOMPARE(m_main.output()->rowCount(), 0);
        QCOMPARE(m_main.redText(), QString());
        QString title;
        // There are four strains. By position, a1's hit at 5 and a3's at 6 each cover one strain,
        // so both rows read 25(1).
        QCOMPARE(summaryRows(&title), QList<QStringList>({{"1", "5", "25(1)"}, {"2", "6", "25(1)"}}));
        QCOMPARE(title, titled(QString()));

        // Ticking the aligned action reads the file again, and the test expects that read to
        // succeed.
        QVERIFY(m_main.readAfter([this] { m_main.action("action_Aligned")->trigger(); }));
        QVERIFY(m_main.action("action_Aligned")->isChecked());
        QVERIFY(m_main.numbering().aligned);
        // The same item, as written, its sequon red across the gap; the hit table
        // counts residues, gaps removed.
        QCOMPARE(m_main.chooser()->currentIndex(), 1);
        QCOMPARE(m_main.sequenceView()->toPlainText(), QStringLiteral("MKRAN-ATLKV"));
        QCOMPARE(m_main.redText(), QStringLiteral("N-AT"));
        QCOMPARE(m_main.outputRows(), QList<QStringList>({{"1", "3", "9", "NAT", "5", "RANATLKV"}}));
        // By column, a1 and a2 both hit column 5, so 2 of 4 strains give 50(2). a3 keeps 25(1) at
        // column 6.
        QCOMPARE(summaryRows(&title), QList<QStringList>({{"1", "5", "50(2)"}, {"2", "6", "25(1)"}}));
        QCOMPARE(title, titled(QStringLiteral("Sites by alignment column")));

        // A second trigger unticks the action and restores the by-position summary and the plain
        // title.
        QVERIFY(m_main.readAfter([this] { m_main.action("action_Aligned")->trigger(); }));
        QVERIFY(!m_main.action("action_Aligned")->isChecked());
        QCOMPARE(summaryRows(&title), QList<QStringList>({{"1", "5", "25(1)"}, {"2", "6", "25(1)"}}));
        QCOMPARE(title, titled(QString()));
    }

    // A numbering that the file on display cannot take warns, and the file's own
    // numbering stays in use; no "File Format Error" comes.
    void unalignedFileWarnsAndKeepsNumbering()
    {
        QVERIFY(m_main.open(fixture("numbering-unaligned.fa")));
        const QStringList namesBefore = m_main.chooserNames();
        const QString titleBefore = m_main->windowTitle();

        // The script is made before the trigger so that it can press OK on the warning box. titles
        // and texts record each box it answers.
        ModalScript script({clickButton(QStringLiteral("OK"))});
        // The re-read must fail, because the rows differ in length and cannot be numbered by
        // column.
        QVERIFY(!m_main.readAfter([this] { m_main.action("action_Aligned")->trigger(); }));
        // Waits until the script has answered its step, in case the box comes after readAfter
        // returns.
        QTRY_VERIFY(script.done());
        QCOMPARE(script.titles, QStringList({"Site Numbering"}));
        QCOMPARE(script.texts, QStringList({notAligned}));
        QVERIFY(!m_main.action("action_Aligned")->isChecked());
        QVERIFY(!m_main.numbering().aligned);
        QCOMPARE(numberingLabel()->text(), QStringLiteral("Numbering: by position"));
        // The item names, title, enabled controls and the two-row summary all stay as they were
        // before the failed numbering.
        QCOMPARE(m_main.chooserNames(), namesBefore);
        QCOMPARE(m_main->windowTitle(), titleBefore);
        QVERIFY(m_main.controlsEnabled());
        QCOMPARE(summaryRows().size(), 2);
    }

    // Another file opens whatever the numbering in use: a reference that is an item
    // of the file on display is dropped, as is a numbering that cannot number the
    // new file; the status bar says so, and its label shows the numbering now in
    // use.
    void openingAnotherFile_data()
    {
        const QString reference = fixture("numbering-reference.fa");
        // A copy under a new name has the same items as the reference file. A reference that was
        // an item of the old file therefore finds an item of that name in the new file, and the
        // test expects it to be dropped anyway.
        const QString copy = m_main.filePath(QStringLiteral("copy-of-numbering-reference.fa"));
        // Removed first so that the copy succeeds, since QFile::copy does not overwrite an
        // existing file.
        QFile::remove(copy);
        QVERIFY(QFile::copy(reference, copy));
        // Only a path here: the row that uses it creates the file just before the reference is
        // chosen, and deletes it before the next file opens.
        const QString gone = m_main.filePath(QStringLiteral("reference-gone.fa"));
        const QString alone = fixture("numbering-reference-alone.fa");
        const QString dropped = QStringLiteral(
            "Reference ref of numbering-reference.fa dropped. Sites now numbered by position.");
        const QString unalignedByPosition = notAligned + QStringLiteral(". Sites now numbered by position.");
        // numbering-reference.fa by position: the shared sequon at 6 is in both strains, 100(2),
        // and ins's inserted sequon at 20 is in one strain, 50(1).
        const QList<QStringList> referenceByPosition{{"1", "6", "100(2)"}, {"2", "20", "50(1)"}};
        const QList<QStringList> unalignedRows{{"1", "4", "50(1)"}, {"2", "5", "50(1)"}};

        QTest::addColumn<bool>("tick");      // aligned chosen before the first file
        QTest::addColumn<QString>("before"); // the file on display; empty: none
        QTest::addColumn<ReferenceChoice>("choice");
        QTest::addColumn<bool>("removeReference"); // the reference file is deleted before the next file
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("message"); // the status bar's, once the file is shown
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<QStringList>>("rows"); // its summary

        // The old reference is the item ref, and numbering-aligned.fa has no such item, so the
        // status bar reports it dropped and the summary is the by-position one.
        QTest::newRow("item of the old file, absent from the new")
            << false << reference << ReferenceChoice{ReferenceChoice::Item, QString(), 5} << false
            << fixture("numbering-aligned.fa") << dropped << "Numbering: by position"
            << QList<QStringList>{{"1", "5", "25(1)"}, {"2", "6", "25(1)"}};
        QTest::newRow("item of the old file, one of that name in the new")
            << false << reference << ReferenceChoice{ReferenceChoice::Item, QString(), 1} << false << copy
            << dropped << "Numbering: by position" << referenceByPosition;
        // A reference typed as a FASTA file outlives a change of file. ins's sequon, inserted
        // after ref's residue 19, is labelled 19a.
        QTest::newRow("FASTA file: kept")
            << false << reference << ReferenceChoice{ReferenceChoice::TypedFile, alone, 1} << false << copy
            << "reference strain"
            << "Numbering: on reference X/ref/1999 from residue 1"
            << QList<QStringList>{{"1", "6", "100(2)"}, {"2", "19a", "50(1)"}};
        // The reference file exists when chosen but is gone when the next file opens, so numbering
        // falls back to position with this message.
        QTest::newRow("FASTA file gone since")
            << false << reference << ReferenceChoice{ReferenceChoice::TypedFile, gone, 1} << true << copy
            << "The reference \"" + gone +
                   "\" is neither an item of the file nor a FASTA file. Sites now numbered by position."
            << "Numbering: by position" << referenceByPosition;
        // Aligned is ticked with no file open, so the first file read uses it. That file's rows
        // differ in length, and the status bar carries the warning with no box.
        QTest::newRow("aligned chosen before any file, file not aligned")
            << true << QString() << ReferenceChoice{ReferenceChoice::None, QString(), 1} << false
            << fixture("numbering-unaligned.fa") << unalignedByPosition << "Numbering: by position"
            << unalignedRows;
        QTest::newRow("aligned file by column, next not aligned")
            << true << fixture("numbering-aligned.fa") << ReferenceChoice{ReferenceChoice::None, QString(), 1}
            << false << fixture("numbering-unaligned.fa") << unalignedByPosition << "Numbering: by position"
            << unalignedRows;
        // The aligned choice is the user's word on the files, not the reference's.
        QTest::newRow("aligned, on a row of the old file")
            << true << fixture("aligned-reference-row.fa")
            << ReferenceChoice{ReferenceChoice::Item, QString(), 1} << false
            << fixture("numbering-aligned.fa")
            << "Reference ref of aligned-reference-row.fa dropped. Sites now numbered by aligned columns."
            << "Numbering: by aligned columns"
            << QList<QStringList>{{"1", "5", "50(2)"}, {"2", "6", "25(1)"}};
    }

    void openingAnotherFile()
    {
        QFETCH(bool, tick);
        QFETCH(QString, before);
        QFETCH(ReferenceChoice, choice);
        QFETCH(bool, removeReference);
        QFETCH(QString, next);
        QFETCH(QString, message);
        QFETCH(QString, label);
        QFETCH(QList<QStringList>, rows);

        // The action is ticked before any file opens, so the open that follows takes aligned as
        // its setting.
        if (tick)
            m_main.action("action_Aligned")->trigger();
        if (!before.isEmpty())
            QVERIFY(m_main.open(before));
        // For the "gone" row, the reference file is created only now, from the standalone
        // reference fixture.
        if (removeReference)
            QVERIFY(QFile::copy(fixture("numbering-reference-alone.fa"), choice.path));
        // Choosing a reference reads the file on display again, so the choice is wrapped in
        // readAfter.
        if (choice.kind != ReferenceChoice::None)
            QVERIFY(m_main.readAfter([&] { chooseReference(choice); }));
        // Deleted after the choice, so that only the next open finds the reference missing.
        if (removeReference)
            QVERIFY(QFile::remove(choice.path));

        // No box: the file opens.
        QVERIFY(m_main.open(next));
        // The title names the new file, which shows that it opened without a blocking box.
        QCOMPARE(m_main->windowTitle(), QFileInfo(next).fileName() + QStringLiteral(" - Quenmark"));
        QCOMPARE(m_main->statusBar()->currentMessage(), message);
        QCOMPARE(numberingLabel()->text(), label);
        // A notice too long for the window is kept whole in the label's tooltip.
        if (message.contains(QStringLiteral("Sites now numbered")))
            QVERIFY2(numberingLabel()->toolTip().simplified().contains(message),
                     qPrintable(numberingLabel()->toolTip()));
        // A reference counts as kept only when the label names one. The request must then still
        // hold the chosen path, and otherwise none.
        const bool kept = label.contains(QStringLiteral("on reference"));
        QCOMPARE(m_main.numbering().reference, kept ? choice.path : QString());
        // The action's tick and the request's aligned flag must both agree with the label.
        const bool aligned = label == QStringLiteral("Numbering: by aligned columns");
        QCOMPARE(m_main.action("action_Aligned")->isChecked(), aligned);
        QCOMPARE(m_main.numbering().aligned, aligned);
        QCOMPARE(summaryRows(), rows);
    }

    // The status bar's label and the output table's "Sequon Position" tooltip name
    // the numbering in use.
    void numberingShown_data()
    {
        const QString alone = fixture("numbering-reference-alone.fa");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("file"); // empty: none open
        QTest::addColumn<ReferenceChoice>("choice");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("about"); // in the label's tooltip

        // words is the label's text after "Numbering: ". about must appear in the label's tooltip,
        // compared after whitespace is simplified.
        QTest::newRow("by position") << false << fixture("numbering-aligned.fa")
                                     << ReferenceChoice{ReferenceChoice::None, QString(), 1} << "by position"
                                     << "by the position of the sequon's N in each sequence.";
        QTest::newRow("aligned columns")
            << true << fixture("numbering-aligned.fa") << ReferenceChoice{ReferenceChoice::None, QString(), 1}
            << "by aligned columns"
            << "by the alignment column of the sequon's N.";
        // An item reference counted from residue 5: the label names the item without its leading
        // ">".
        QTest::newRow("on an item from residue 5")
            << false << fixture("numbering-reference.fa")
            << ReferenceChoice{ReferenceChoice::Item, QString(), 5} << "on reference ref from residue 5"
            << "on the reference >ref reference strain, an item of the file; its residue 5 is number 1.";
        QTest::newRow("on a FASTA file")
            << false << fixture("numbering-reference.fa")
            << ReferenceChoice{ReferenceChoice::TypedFile, alone, 1}
            << "on reference X/ref/1999 from residue 1"
            << ">X/ref/1999 (H0N0) the reference alone, the first sequence of " + alone;
        // Aligned input with an item reference adds "(aligned input)" to the label.
        QTest::newRow("on an aligned row") << true << fixture("aligned-reference-row.fa")
                                           << ReferenceChoice{ReferenceChoice::Item, QString(), 1}
                                           << "on reference ref from residue 1 (aligned input)"
                                           << "its residue 1 is number 1.";
        // With no file open, the label names the reference file and the tooltip says the next file
        // will be numbered that way.
        QTest::newRow("no file yet") << false << QString()
                                     << ReferenceChoice{ReferenceChoice::TypedFile, alone, 17}
                                     << "on reference numbering-reference-alone.fa from residue 17"
                                     << "The next file opened is numbered so.";
    }

    void numberingShown()
    {
        QFETCH(bool, tick);
        QFETCH(QString, file);
        QFETCH(ReferenceChoice, choice);
        QFETCH(QString, words);
        QFETCH(QString, about);

        if (tick)
            m_main.action("action_Aligned")->trigger();
        if (!file.isEmpty())
            QVERIFY(m_main.open(file));
        // With no file open there is nothing to read again, so the choice is made directly and not
        // through readAfter.
        if (choice.kind != ReferenceChoice::None) {
            if (file.isEmpty())
                chooseReference(choice);
            else
                QVERIFY(m_main.readAfter([&] { chooseReference(choice); }));
        }
        QCOMPARE(numberingLabel()->text(), QStringLiteral("Numbering: ") + words);
        const QString tip = numberingLabel()->toolTip().simplified();
        QVERIFY2(tip.contains(about), qPrintable(tip));
        // With no file there is no output to check.
        if (file.isEmpty())
            return;
        // Column 4 is "Sequon Position", and its tooltip must repeat the label's words.
        const QString header = m_main.output()->horizontalHeaderItem(4)->toolTip().simplified();
        QVERIFY2(header.contains(QStringLiteral("Sites are numbered ") + words), qPrintable(header));
    }

    // Strains that align poorly to the reference are told of once, with their count;
    // the label keeps the count.
    void poorAlignmentWarnsOnce()
    {
        QVERIFY(m_main.open(fixture("numbering-poor-alignment.fa")));
        const QString warning = QStringLiteral(
            "3 of 9 strains align poorly to reference ref: less than half of their residues are "
            "identical to the reference residues they align to.");
        {
            // Fills in the dialog with item ref from residue 1, then presses OK on the warning
            // that follows.
            ModalScript script(referenceSteps(ReferenceChoice{ReferenceChoice::Item, QString(), 1})
                               << clickButton(QStringLiteral("OK")));
            QVERIFY(m_main.readAfter([this] { m_main.action("action_Reference")->trigger(); }));
            QVERIFY(script.done());
            QCOMPARE(script.titles, QStringList({"Number Sites on a Reference", "Poor Alignment"}));
            // value(1) is the second box's text. value() gives an empty string when there is none,
            // so a missing box fails with a message instead of an out-of-range access.
            QVERIFY2(script.texts.value(1).startsWith(warning), qPrintable(script.texts.value(1)));
            // The warning box must show its text as plain text.
            QCOMPARE(script.textFormats.value(1), Qt::PlainText);
        }
        const QString label =
            QStringLiteral("Numbering: on reference ref from residue 1; 3 of 9 strains poorly aligned");
        QCOMPARE(numberingLabel()->text(), label);
        QVERIFY(numberingLabel()->toolTip().simplified().contains(warning));

        // Read again for other peptides, and opened again: no second warning.
        {
            // Would answer a box if one came; the empty titles list afterwards proves neither read
            // warned again.
            ModalScript none({clickButton(QStringLiteral("OK"))});
            PeptideRequest peptides = m_main.peptideRequest();
            // A different peptide request (missed set to 1) forces a read under the same
            // reference.
            peptides.missed = 1;
            QVERIFY(m_main.readAfter([&] { m_main.setPeptideRequest(peptides); }));
            // Opening the same file again also reads it under the same reference.
            QVERIFY(m_main.readAfter([this] { m_main.openFile(fixture("numbering-poor-alignment.fa")); }));
            QVERIFY(none.titles.isEmpty());
        }
        // The item reference is kept with its leading ">", and the label still carries the count
        // from the first warning.
        QCOMPARE(m_main.numbering().reference, QStringLiteral(">ref"));
        QCOMPARE(numberingLabel()->text(), label);

        // By position, nothing aligns poorly.
        ModalScript script(referenceSteps(ReferenceChoice{ReferenceChoice::None, {}, 1})
                           << clickButton(QStringLiteral("OK")));
        QVERIFY(m_main.readAfter([this] { m_main.action("action_Reference")->trigger(); }));
        QCOMPARE(script.titles, QStringList({"Number Sites on a Reference"}));
        QCOMPARE(numberingLabel()->text(), QStringLiteral("Numbering: by position"));
    }

    void referenceDialogNumbersOnReference_data()
    {
        QTest::addColumn<ReferenceChoice>("choice");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("description");

        const QString alone = fixture("numbering-reference-alone.fa");
        // From residue 1, the shared sequon at ref residue 6 is 6 and the inserted one is 19a.
        // From residue 5, residue 5 is number 1, so 6 becomes 6−5+1 = 2 and 19a becomes 15a.
        const QList<QStringList> fromOne{{"1", "6", "100(2)"}, {"2", "19a", "50(1)"}};
        const QList<QStringList> fromFive{{"1", "2", "100(2)"}, {"2", "15a", "50(1)"}};
        QTest::newRow("chosen item") << ReferenceChoice{ReferenceChoice::Item, QString(), 1} << fromOne
                                     << "Sites in ref numbering";
        QTest::newRow("chosen item from residue 5") << ReferenceChoice{ReferenceChoice::Item, QString(), 5}
                                                    << fromFive << "Sites in ref numbering, from residue 5";
        QTest::newRow("typed file") << ReferenceChoice{ReferenceChoice::TypedFile, alone, 1} << fromOne
                                    << "Sites in X/ref/1999 numbering";
        QTest::newRow("file through Browse from residue 5")
            << ReferenceChoice{ReferenceChoice::BrowsedFile, alone, 5} << fromFive
            << "Sites in X/ref/1999 numbering, from residue 5";
    }

    void referenceDialogNumbersOnReference()
    {
        QFETCH(ReferenceChoice, choice);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, description);

        QVERIFY(m_main.open(fixture("numbering-reference.fa")));
        // By position first: 6 in both strains and 20 only in ins.
        QCOMPARE(summaryRows(), QList<QStringList>({{"1", "6", "100(2)"}, {"2", "20", "50(1)"}}));

        QString offeredItem;
        // offeredItem receives the text of the dialog's item label; for this file that is >ref.
        QVERIFY(m_main.readAfter([&] { chooseReference(choice, &offeredItem); }));
        QCOMPARE(offeredItem, QStringLiteral(">ref"));
        const NumberingRequest request = m_main.numbering();
        // An item reference is stored as its item name, and a file reference as its path.
        QCOMPARE(request.reference,
                 choice.kind == ReferenceChoice::Item ? QStringLiteral(">ref") : choice.path);
        QCOMPARE(request.numberingStart, choice.start);
        // Choosing a reference leaves aligned off.
        QVERIFY(!request.aligned);
        QString title;
        QCOMPARE(summaryRows(&title), rows);
        QCOMPARE(title, titled(description));

        // No reference: by position again.
        QVERIFY(m_main.readAfter([&] { chooseReference(ReferenceChoice{ReferenceChoice::None, {}, 1}); }));
        QVERIFY(m_main.numbering().isPlain());
        QCOMPARE(summaryRows(&title), QList<QStringList>({{"1", "6", "100(2)"}, {"2", "20", "50(1)"}}));
        QCOMPARE(title, titled(QString()));
    }

    void missingReferenceWarns()
    {
        QVERIFY(m_main.open(fixture("numbering-reference.fa")));
        const QString missing = m_main.filePath(QStringLiteral("no-such-reference.fa"));
        ModalScript script(referenceSteps(ReferenceChoice{ReferenceChoice::TypedFile, missing, 1})
                           << clickButton(QStringLiteral("OK")));
        // The read must fail, because the path names neither an item nor an existing file.
        QVERIFY(!m_main.readAfter([this] { m_main.action("action_Reference")->trigger(); }));
        QTRY_VERIFY(script.done());
        QCOMPARE(script.titles, QStringList({"Number Sites on a Reference", "Site Numbering"}));
        QVERIFY2(
            script.texts.value(1).contains(QStringLiteral("neither an item of the file nor a FASTA file")),
            qPrintable(script.texts.value(1)));
        // The failed choice is not kept: numbering stays plain and the summary is unchanged.
        QVERIFY(m_main.numbering().isPlain());
        QCOMPARE(summaryRows(), QList<QStringList>({{"1", "6", "100(2)"}, {"2", "20", "50(1)"}}));
    }

    // The dialog offers the numbering in use again and takes only a complete choice.
    void referenceDialogState()
    {
        NumberingRequest current;
        current.aligned = true;
        {
            // No item is offered, so the item option is disabled, the file option is chosen, and
            // OK stays disabled until a file name is entered.
            ReferenceDialog dialog(QString(), current);
            auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            QVERIFY(!dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_item"))->isEnabled());
            QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_file"))->isChecked());
            QVERIFY(!ok->isEnabled());
            dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_file"))->setText(QStringLiteral("h3.fa"));
            QVERIFY(ok->isEnabled());
            // The request carries the aligned flag passed in, whatever reference is chosen.
            const NumberingRequest request = dialog.request();
            QCOMPARE(request.reference, QStringLiteral("h3.fa"));
            QVERIFY(request.aligned);
            // Choosing no reference disables the start spin box but keeps aligned.
            dialog.chooseNoReference();
            QVERIFY(!dialog.findChild<QSpinBox *>(QStringLiteral("spinBox_start"))->isEnabled());
            QVERIFY(dialog.request().reference.isEmpty());
            QVERIFY(dialog.request().aligned);
        }
        current.reference = QStringLiteral("/data/h3.fa");
        current.numberingStart = 17;
        {
            // With a file reference in use, the dialog opens on that file and its start. Switching
            // to the offered item keeps start 17.
            ReferenceDialog dialog(QStringLiteral(">s1"), current);
            QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_file"))->isChecked());
            QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_file"))->text(),
                     current.reference);
            auto *start = dialog.findChild<QSpinBox *>(QStringLiteral("spinBox_start"));
            QCOMPARE(start->value(), 17);
            // The start can range from 1 to 100000.
            QCOMPARE(start->minimum(), 1);
            QCOMPARE(start->maximum(), 100000);
            dialog.chooseItem();
            QCOMPARE(dialog.request().reference, QStringLiteral(">s1"));
            QCOMPARE(dialog.request().numberingStart, 17);
        }
    }

    void resultWindowsNameNumbering_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("aligned");
        // Three result buttons, each once by position and once by column, give six rows named by
        // addRow's format.
        for (const char *trigger : {"clButton_details", "clButton_summary", "clButton_Splitter"}) {
            QTest::addRow("%s, by position", trigger) << trigger << false;
            QTest::addRow("%s, by column", trigger) << trigger << true;
        }
    }

    void resultWindowsNameNumbering()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, aligned);
        if (aligned)
            m_main.action("action_Aligned")->trigger();
        QVERIFY(m_main.open(fixture("numbering-aligned.fa")));
        m_main.button(qPrintable(trigger))->click();
        // The QPointer lets the test see, at the end, that the window has been deleted.
        QPointer<ResultWindow> window = m_main.readyResultWindow();
        QVERIFY(window);
        const QString expected = titled(aligned ? QStringLiteral("Sites by alignment column") : QString());
        QCOMPARE(window->windowTitle(), expected);
        // A language change sets the form's title again, and the numbering after it.
        QEvent languageChange(QEvent::LanguageChange);
        // sendEvent delivers the event synchronously, so the title can be checked right after it.
        QApplication::sendEvent(window, &languageChange);
        QCOMPARE(window->windowTitle(), expected);
        window->close();
        // The test requires that closing deletes the window, not just hides it.
        QTRY_VERIFY(window.isNull());
    }

    void showItemAtSite_data()
    {
        QTest::addColumn<bool>("aligned");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("site");
        QTest::addColumn<int>("cursor"); // where the sequence view's cursor lands
        QTest::addColumn<QString>("red");
        QTest::addColumn<int>("selectedHit"); // -1: none
        // cursor is the view's 0-based character offset. red is the highlighted text. selectedHit
        // is the output row expected to be selected, or -1 where the site has no row in the table.
        QTest::newRow("hit by position") << false << 2 << 5 << 5 << "NGS" << 0;
        QTest::newRow("hit by column, gap in the sequon") << true << 1 << 4 << 4 << "N-AT" << 0;
        QTest::newRow("sequon without a peptide") << true << 3 << 4 << 4 << "NGT" << -1;
        QTest::newRow("no sequon there, by column") << true << 0 << 8 << 8 << "NAT" << -1;
    }

    void showItemAtSite()
    {
        QFETCH(bool, aligned);
        QFETCH(int, item);
        QFETCH(int, site);
        QFETCH(int, cursor);
        QFETCH(QString, red);
        QFETCH(int, selectedHit);
        if (aligned)
            m_main.action("action_Aligned")->trigger();
        QVERIFY(m_main.open(fixture("numbering-aligned.fa")));
        QVERIFY(!m_main.button("clButton_bepaint")->isChecked());

        // Must select the item in the chooser and turn highlighting on in both the button and the
        // action.
        m_main.showItemAtSite(item, site);
        QCOMPARE(m_main.chooser()->currentIndex(), item);
        QVERIFY(m_main.button("clButton_bepaint")->isChecked());
        QVERIFY(m_main.action("action_Bepaint")->isChecked());
        QCOMPARE(m_main.redText(), red);
        QCOMPARE(m_main.sequenceView()->textCursor().position(), cursor);
        // Checks the output table's selection: empty for a site with no row, otherwise starting at
        // the expected row.
        const QList<QTableWidgetItem *> selected = m_main.output()->selectedItems();
        if (selectedHit < 0) {
            QVERIFY(selected.isEmpty());
        } else {
            QVERIFY(!selected.isEmpty());
            QCOMPARE(selected.first()->row(), selectedHit);
        }
        // Highlighting stays on; the button turns it off as before.
        m_main.showItemAtSite(item, site);
        QCOMPARE(m_main.redText(), red);
        m_main.button("clButton_bepaint")->click();
        QCOMPARE(m_main.redText(), QString());
    }

    void showItemAtSiteScrollsToTheResidue()
    {
        // A row far longer than the view, its sequon near the end behind gaps.
        const QByteArray head = QByteArray("MKR") + QByteArray("AG-").repeated(2000);
        const QByteArray path = m_main.filePath(QStringLiteral("long-aligned.fa")).toLocal8Bit();
        QVERIFY(writeFile(QString::fromLocal8Bit(path), ">x\n" + head + "KNATSK\n>y\n" + head + "KAAAAK\n"));
        m_main.action("action_Aligned")->trigger();
        QVERIFY(m_main.open(QString::fromLocal8Bit(path)));
        // Another item is chosen first, so the call has to switch back to item 0.
        m_main.chooser()->setCurrentIndex(1);
        // column is 6004, and the cursor must land on offset 6004, the N of x's sequon.
        const int column = int(head.size()) + 1;
        m_main.showItemAtSite(0, column);
        QCOMPARE(m_main.chooser()->currentIndex(), 0);
        QCOMPARE(m_main.redText(), QStringLiteral("NAT"));
        QCOMPARE(m_main.sequenceView()->textCursor().position(), column);
        // The view must have scrolled down, and the cursor's rectangle must lie inside the visible
        // viewport.
        QVERIFY(m_main.sequenceView()->verticalScrollBar()->value() > 0);
        QVERIFY(m_main.sequenceView()->viewport()->rect().contains(m_main.sequenceView()->cursorRect()));
    }

    void sitesWindowFollowsTheFile()
    {
        // With no file open, the Sites action shows a box and creates no window.
        ModalScript noFile({clickButton(QStringLiteral("OK"))});
        m_main.action("action_Sites")->trigger();
        QTRY_VERIFY(noFile.done());
        QCOMPARE(noFile.titles, QStringList({"Choose File"}));
        QVERIFY(!m_main->findChild<SitesWindow *>());

        QVERIFY(m_main.open(fixture("numbering-aligned.fa")));
        m_main.action("action_Sites")->trigger();
        QPointer<SitesWindow> sites = m_main->findChild<SitesWindow *>();
        QVERIFY(sites);
        QVERIFY(sites->isVisible());
        QVERIFY(sites->isWindow());
        QVERIFY(sites->hits());
        // numbering-aligned.fa has four strains.
        QCOMPARE(sites->hits()->strainCount(), 4);
        // Once: the action raises the same window.
        m_main.action("action_Sites")->trigger();
        QCOMPARE(m_main->findChildren<SitesWindow *>().size(), 1);

        // A new numbering: nothing while the file is read, then the new hits.
        Openings finished(m_main);
        m_main.action("action_Aligned")->trigger();
        // While the file is read again, the Sites window holds no hits.
        QVERIFY(m_main.isBusy());
        QVERIFY(!sites->hits());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(sites->hits());
        QCOMPARE(sites->hits()->numbering().mode(), SiteNumbering::Mode::Column);
        QTRY_VERIFY(!m_main.isBusy());

        // Another file that cannot be numbered so opens by position.
        m_main.openFile(fixture("numbering-reference.fa"));
        QVERIFY(!sites->hits());
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(finished.at(1).at(0).toBool());
        QVERIFY(sites->hits());
        QCOMPARE(sites->hits()->strainCount(), 2);
        QCOMPARE(sites->hits()->numbering().mode(), SiteNumbering::Mode::Position);
        QTRY_VERIFY(!m_main.isBusy());

        // A numbering that the file on display cannot take: the window gets its
        // hits back.
        const HitSet *shown = sites->hits().get();
        {
            ModalScript warning({clickButton(QStringLiteral("OK"))});
            m_main.action("action_Aligned")->trigger();
            QVERIFY(!sites->hits());
            QTRY_COMPARE(finished.count(), 3);
            QVERIFY(!finished.at(2).at(0).toBool());
            QCOMPARE(warning.titles, QStringList({"Site Numbering"}));
            QCOMPARE(sites->hits().get(), shown);
        }
        QTRY_VERIFY(!m_main.isBusy());

        // A strain chosen in the window is shown in the main window.
        emit sites->strainActivated(1, 5);
        QCOMPARE(m_main.chooser()->currentIndex(), 1);
        QVERIFY(m_main.button("clButton_bepaint")->isChecked());
        QCOMPARE(m_main.redText(), QStringLiteral("NGS|NGT"));
        QCOMPARE(m_main.sequenceView()->textCursor().position(), 5);

        // Closed, it goes; the action makes a new one.
        sites->close();
        QTRY_VERIFY(sites.isNull());
        m_main.action("action_Sites")->trigger();
        sites = m_main->findChild<SitesWindow *>();
        QVERIFY(sites);
        QCOMPARE(sites->hits()->strainCount(), 2);
        // Waits for counting to end before reading the site table.
        QTRY_VERIFY(!sites->isCounting());

        // A site's strains are listed with their notes, read from the file.
        auto *table = sites->findChild<QTableView *>(QStringLiteral("siteTable"));
        QVERIFY(table);
        // Finds the one row whose first column shows 6, the shared site, and makes it current.
        const QModelIndexList sixth = table->model()->match(table->model()->index(0, 0), Qt::DisplayRole,
                                                            QStringLiteral("6"), 1, Qt::MatchExactly);
        QCOMPARE(sixth.size(), 1);
        table->setCurrentIndex(sixth.first());
        auto *tree = sites->findChild<QTreeWidget *>(QStringLiteral("peptideTree"));
        QVERIFY(tree);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *peptide = tree->topLevelItem(0);
        // The peptide entry is expanded, and each child lists a strain's name and, in column 2,
        // its note.
        QVERIFY(peptide->isExpanded());
        QStringList strains;
        for (int i = 0; i < peptide->childCount(); ++i)
            strains << peptide->child(i)->text(0) + QLatin1Char(':') + peptide->child(i)->text(2);
        QCOMPARE(strains, (QStringList{">ref:reference strain",
                                       ">ins:one residue inserted before the second sequon"}));
    }

    // The program ends while the Sites window counts: the window and its work go
    // with the main window.
    void closingWhileSitesCount()
    {
        QVERIFY(m_main.open(fixture("numbering-aligned.fa")));
        m_main.action("action_Sites")->trigger();
        QPointer<SitesWindow> sites = m_main->findChild<SitesWindow *>();
        QVERIFY(sites);
        // The check is immediate, with no event processing in between: the Sites window must be
        // deleted along with the main window.
        m_main.closeWindow();
        QVERIFY(sites.isNull());
    }

    void summaryWindowOpensSites()
    {
        QVERIFY(m_main.open(fixture("numbering-aligned.fa")));
        m_main.button("clButton_summary")->click();
        QPointer<ResultWindow> summary = m_main.readyResultWindow();
        QVERIFY(summary);
        auto *sitesButton = summary->findChild<QPushButton *>(QStringLiteral("pushButton_sites"));
        QVERIFY(sitesButton);
        // The button text ends in the single ellipsis character.
        QCOMPARE(sitesButton->text(), QStringLiteral("Sites…"));
        // Below the table.
        QVERIFY(sitesButton->mapTo(summary, QPoint()).y() >
                summary->findChild<EnTableWidget *>()->mapTo(summary, QPoint()).y());

        // Shows that the button works through the summary window's sitesRequested signal.
        QSignalSpy requested(qobject_cast<SummaryWindow *>(summary.data()), &SummaryWindow::sitesRequested);
        sitesButton->click();
        QCOMPARE(requested.count(), 1);
        auto *sites = m_main->findChild<SitesWindow *>();
        QVERIFY(sites);
        QVERIFY(sites->isVisible());
        QCOMPARE(sites->hits()->strainCount(), 4);
        summary->close();
        QTRY_VERIFY(summary.isNull());
        // The Sites window stays open after the summary closes, and the main window's controls
        // stay enabled.
        QVERIFY(sites->isVisible());
        QVERIFY(m_main.controlsEnabled());
        QTRY_VERIFY(!sites->isCounting());
    }

private:
    // Opens the reference dialog from the Tools menu and fills it in.
    void chooseReference(const ReferenceChoice &choice, QString *offeredItem = nullptr)
    {
        // The script must exist before the trigger that opens the dialog.
        ModalScript script(referenceSteps(choice, offeredItem));
        m_main.action("action_Reference")->trigger();
        // A failed QVERIFY in a helper is recorded but only leaves the helper; the caller
        // continues.
        QVERIFY(script.done());
    }

    // The answers that fill in the reference dialog, and its file dialog when the
    // choice browses.
    static QList<ModalScript::Step> referenceSteps(const ReferenceChoice &choice,
                                                   QString *offeredItem = nullptr)
    {
        // Checks that the modal widget is the reference dialog, records the offered item if asked,
        // sets the start, applies the choice and accepts. For Browse it leaves accepting to the
        // second step.
        auto fill = [choice, offeredItem](QWidget *w) {
            auto *dialog = qobject_cast<ReferenceDialog *>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Number Sites on a Reference"));
            if (offeredItem)
                *offeredItem = dialog->findChild<QLabel *>(QStringLiteral("label_item"))->text();
            // Set before the choice, for every kind.
            dialog->setNumberingStart(choice.start);
            switch (choice.kind) {
            case ReferenceChoice::Item:
                dialog->chooseItem();
                break;
            case ReferenceChoice::TypedFile:
                dialog->chooseFile(choice.path);
                break;
            case ReferenceChoice::BrowsedFile:
                // The file dialog opens from the button; the next step answers it.
                QMetaObject::invokeMethod(
                    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_browse")), "click",
                    Qt::QueuedConnection);
                // The dialog is not accepted here; the second step accepts it after the file
                // dialog closes.
                return;
            case ReferenceChoice::None:
                dialog->chooseNoReference();
                break;
            }
            dialog->accept();
        };
        QList<ModalScript::Step> steps{fill};
        if (choice.kind == ReferenceChoice::BrowsedFile) {
            // Runs on the file dialog, whose parent is the reference dialog. After the path is
            // chosen, a queued call checks that the line edit shows it and then accepts the
            // reference dialog.
            steps << [path = choice.path](QWidget *w) {
                // Kept in a QPointer so that the queued call does not act on a dialog that has
                // been deleted.
                QPointer<QWidget> dialog = w->parentWidget();
                chooseFile(path)(w);
                // Queued so it runs only after the file dialog's own handling has returned.
                QMetaObject::invokeMethod(
                    dialog,
                    [dialog, path] {
                        auto *reference = qobject_cast<ReferenceDialog *>(dialog.data());
                        QVERIFY(reference);
                        QCOMPARE(reference->findChild<QLineEdit *>(QStringLiteral("lineEdit_file"))->text(),
                                 path);
                        reference->accept();
                    },
                    Qt::QueuedConnection);
            };
        }
        return steps;
    }

    // The summary window's rows, and its title; the window is closed again.
    QList<QStringList> summaryRows(QString *title = nullptr)
    {
        // Opens a fresh summary window on every call. Each failure returns a one-cell marker row,
        // so the caller's QCOMPARE prints it.
        m_main.button("clButton_summary")->click();
        QPointer<ResultWindow> window = m_main.readyResultWindow();
        if (!window)
            return {{"no summary window"}};
        if (title)
            *title = window->windowTitle();
        const QList<QStringList> rows = cellRows(window->findChild<EnTableWidget *>()->model());
        window->close();
        // qWaitFor processes events until the window has been deleted or its default timeout has
        // passed.
        if (!QTest::qWaitFor([&] { return window.isNull(); }))
            return {{"summary window still open"}};
        return rows;
    }

    // Found by name anywhere under the main window.
    QLabel *numberingLabel() { return m_main->findChild<QLabel *>(QStringLiteral("label_numbering")); }

    // One fixture serves the whole class, so the store opened in initTestCase stays open across
    // tests, and init shows the window for each.
    MainWindowFixture m_main;
};

QTEST_MAIN(TestNumbering)
#include "tst_numbering.moc"
