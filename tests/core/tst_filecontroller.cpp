// The open file's controller without widgets: reading, reading again for a new
// numbering or new peptides, the fall-back to numbering by position, the notices,
// refusals and the busy state.

#include "DataProcess.h"
#include "FileController.h"
#include "HitSet.h"
#include "SiteNumbering.h"

#include "TestDatabase.h"
#include "TestFiles.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

// Milliseconds allowed for a background read or store to report back before a wait gives up.
constexpr int waitLimit = 30000;

// Builds a request that numbers sites on the named item; every other field keeps
// NumberingRequest's defaults.
NumberingRequest referenceNumbering(const QString &reference)
{
    NumberingRequest request;
    request.reference = reference;
    return request;
}

} // namespace

// Each test starts from init with a new temporary database, a new controller and spies on its read
// and refusal signals, so counts begin at zero.
class TestFileController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensAndStores();
    void refusesFilesWithoutItems_data();
    void refusesFilesWithoutItems();
    void readsAgainWithTheSameItem();
    void numberingFallsBackToPosition();
    void failedNumberingKeepsTheFile();
    void referenceItemStaysWithItsFile();
    void numberingWithoutFileIsTaken();
    void busyOrInUseReadsNothing();
    void peptidesAskedForOnce();

private:
    // Opens a file and waits until it is shown (true) or refused (false).
    bool openAndWait(const QString &fileName);

    // Kept for the whole test so the controller works beside an open database, which init checks.
    std::unique_ptr<TemporaryDatabase> m_database;
    std::unique_ptr<FileController> m_file;
    // Counts fileRead emissions; each one holds the current item and a flag, e.g. {0, true} after
    // the first read.
    std::unique_ptr<QSignalSpy> m_read;
    // Counts readingRefused emissions; argument 0 tells whether the refused read was for the file
    // already shown, argument 1 holds the reason.
    std::unique_ptr<QSignalSpy> m_refused;
};

void TestFileController::init()
{
    // The database comes first, before the controller.
    m_database = std::make_unique<TemporaryDatabase>();
    QVERIFY(m_database->isOpen());
    m_file = std::make_unique<FileController>();
    // The spies are attached before any call, so no signal of the test is missed.
    m_read = std::make_unique<QSignalSpy>(m_file.get(), &FileController::fileRead);
    m_refused = std::make_unique<QSignalSpy>(m_file.get(), &FileController::readingRefused);
}

void TestFileController::cleanup()
{
    // Tears down in the reverse order of init: spies, then controller, then database.
    m_read.reset();
    m_refused.reset();
    m_file.reset();
    m_database.reset();
}

bool TestFileController::openAndWait(const QString &fileName)
{
    // Counts are taken before opening, so the helper also works after earlier reads and refusals,
    // e.g. read is 1 after one file and 2 > 1 then means success.
    const qsizetype read = m_read->count();
    const qsizetype refused = m_refused->count();
    // open returns false at once when it cannot start, for example while another file is being
    // read.
    if (!m_file->open(fileName))
        return false;
    if (!QTest::qWaitFor([&] { return m_read->count() > read || m_refused->count() > refused; }, waitLimit))
        return false;
    // Whichever signal came, only a new fileRead counts as shown; a refusal or a timeout gives
    // false.
    return m_read->count() > read;
}

void TestFileController::opensAndStores()
{
    QSignalSpy started(m_file.get(), &FileController::readingStarted);
    const QString file = fixture("window-three-strains.fa");
    QVERIFY(m_file->open(file));
    // Reading runs in the background: the controller is busy and has no data process until
    // fileRead arrives.
    QVERIFY(m_file->isBusy());
    QVERIFY(m_file->isReading());
    QCOMPARE(m_file->dataProcess(), nullptr);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toString(), file);
    QTRY_COMPARE_WITH_TIMEOUT(m_read->count(), 1, waitLimit);
    QCOMPARE(m_read->first(), QVariantList({0, true}));
    QVERIFY(!m_file->isReading());
    QVERIFY(m_file->dataProcess());
    QCOMPARE(m_file->dataProcess()->itemCount(), 3);
    QCOMPARE(m_file->numberingText(), QStringLiteral("Numbering: by position"));
    // Nothing fell back here, so there is no notice to take.
    QVERIFY(m_file->takeNumberingNotice().isEmpty());

    QSignalSpy storing(m_file.get(), &FileController::storing);
    QSignalSpy stored(m_file.get(), &FileController::stored);
    // storing is emitted within the call, and the controller stays busy until stored arrives.
    m_file->store();
    QCOMPARE(storing.count(), 1);
    QVERIFY(m_file->isBusy());
    QTRY_COMPARE_WITH_TIMEOUT(stored.count(), 1, waitLimit);
    QVERIFY(!m_file->isBusy());
    QVERIFY(m_file->dataProcess()->isStored());
}

void TestFileController::refusesFilesWithoutItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no entries") << "no-entries.fa"
                                << "";
    QTest::newRow("missing") << "does-not-exist.fa"
                             << "No such file or directory";
}

void TestFileController::refusesFilesWithoutItems()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // A file is shown first so the test can check that the refusal leaves it in place.
    QVERIFY(openAndWait(fixture("window-three-strains.fa")));
    DataProcess *shown = m_file->dataProcess();
    QVERIFY(!openAndWait(name == QLatin1String("does-not-exist.fa") ? m_database->filePath(name)
                                                                    : fixture(name)));
    QCOMPARE(m_refused->count(), 1);
    // false marks a refusal of a newly opened file, as opposed to a read again of the file on
    // display.
    QCOMPARE(m_refused->first().at(0).toBool(), false);
    QVERIFY2(m_refused->first().at(1).toString().contains(reason),
             qPrintable(m_refused->first().at(1).toString()));
    // The file before stays on display.
    QCOMPARE(m_file->dataProcess(), shown);
    QVERIFY(!m_file->isBusy());
}

void TestFileController::readsAgainWithTheSameItem()
{
    QVERIFY(openAndWait(fixture("numbering-aligned.fa")));
    // The chosen item must survive the read again: the new fileRead carries 2.
    m_file->setCurrentItem(2);
    NumberingRequest aligned;
    aligned.aligned = true;
    QCOMPARE(m_file->setNumbering(aligned), FileController::Change::Reading);
    QVERIFY(m_file->isReading());
    QTRY_COMPARE_WITH_TIMEOUT(m_read->count(), 2, waitLimit);
    QCOMPARE(m_read->last(), QVariantList({2, true}));
    // An aligned request numbers sites by column.
    QCOMPARE(m_file->numberingInUse().mode(), SiteNumbering::Mode::Column);
    QVERIFY(m_file->numbering().aligned);
    QVERIFY(m_file->takeNumberingNotice().isEmpty());
    // The same numbering again reads nothing.
    QCOMPARE(m_file->setNumbering(aligned), FileController::Change::Kept);
    QVERIFY(!m_file->isBusy());
}

// Before any file is open, a request is only taken; the missing reference shows up at the first
// read, which falls back to position rather than refusing the file.
void TestFileController::numberingFallsBackToPosition()
{
    QCOMPARE(m_file->setNumbering(referenceNumbering(QStringLiteral("no-such-item"))),
             FileController::Change::Taken);
    QVERIFY(openAndWait(fixture("numbering-unaligned.fa")));
    QCOMPARE(m_read->count(), 1);
    QCOMPARE(m_file->numberingInUse().mode(), SiteNumbering::Mode::Position);
    // The fall-back also resets the stored request to plain, so the next file is not refused for
    // it.
    QVERIFY(m_file->numbering().isPlain());
    const QString notice = m_file->takeNumberingNotice();
    QVERIFY2(notice.contains(QStringLiteral("no-such-item")), qPrintable(notice));
    QVERIFY2(notice.endsWith(QStringLiteral(". Sites now numbered by position.")), qPrintable(notice));
    // Said once.
    QVERIFY(m_file->takeNumberingNotice().isEmpty());
}

void TestFileController::failedNumberingKeepsTheFile()
{
    QVERIFY(openAndWait(fixture("numbering-unaligned.fa")));
    DataProcess *shown = m_file->dataProcess();
    // Read again for the file on display, a numbering that fails does not fall back.
    QCOMPARE(m_file->setNumbering(referenceNumbering(QStringLiteral("no-such-item"))),
             FileController::Change::Reading);
    QTRY_COMPARE_WITH_TIMEOUT(m_refused->count(), 1, waitLimit);
    // true marks a failed read again of the file on display; unlike at opening, this keeps the old
    // numbering and leaves no notice.
    QCOMPARE(m_refused->first().at(0).toBool(), true);
    QVERIFY(m_refused->first().at(1).toString().contains(QStringLiteral("no-such-item")));
    QCOMPARE(m_file->dataProcess(), shown);
    QVERIFY(m_file->numbering().isPlain());
    QCOMPARE(m_file->numberingInUse().mode(), SiteNumbering::Mode::Position);
    QVERIFY(m_file->takeNumberingNotice().isEmpty());
}

// A reference numbering belongs to the file holding that item: opening another file drops the
// reference and reports the drop with both the item and its file.
void TestFileController::referenceItemStaysWithItsFile()
{
    QVERIFY(openAndWait(fixture("numbering-reference.fa")));
    QCOMPARE(m_file->setNumbering(referenceNumbering(QStringLiteral("ref"))),
             FileController::Change::Reading);
    QTRY_COMPARE_WITH_TIMEOUT(m_read->count(), 2, waitLimit);
    QCOMPARE(m_file->numberingInUse().mode(), SiteNumbering::Mode::Reference);
    QVERIFY(m_file->numberingToolTip().contains(QStringLiteral("an item of the file")));

    // Another file is read without it, and told so once it is shown.
    QVERIFY(openAndWait(fixture("numbering-unaligned.fa")));
    QCOMPARE(m_file->numberingInUse().mode(), SiteNumbering::Mode::Position);
    QVERIFY(m_file->numbering().reference.isEmpty());
    QCOMPARE(m_file->takeNumberingNotice(),
             QStringLiteral("Reference ref of numbering-reference.fa dropped. Sites now numbered %1.")
                 .arg(m_file->numberingInUse().inWords()));
}

void TestFileController::numberingWithoutFileIsTaken()
{
    NumberingRequest aligned;
    aligned.aligned = true;
    // With no file there is nothing to read: the request is stored and the tooltip points to the
    // next file.
    QCOMPARE(m_file->setNumbering(aligned), FileController::Change::Taken);
    QVERIFY(m_file->numbering().aligned);
    QVERIFY(m_file->numberingToolTip().endsWith(
        QStringLiteral("The next file opened is numbered so. Tools ▸ \"Sequences are aligned\" and "
                       "\"Number sites on a reference…\" change it.")));
    QCOMPARE(m_file->setNumbering(aligned), FileController::Change::Kept);
    // Neither call started a read.
    QCOMPARE(m_read->count(), 0);
    // The next file is read so.
    QVERIFY(openAndWait(fixture("numbering-aligned.fa")));
    QCOMPARE(m_file->numberingInUse().mode(), SiteNumbering::Mode::Column);
}

void TestFileController::busyOrInUseReadsNothing()
{
    QVERIFY(openAndWait(fixture("numbering-aligned.fa")));
    NumberingRequest aligned;
    aligned.aligned = true;
    // A result window holds the file: it is not read again.
    bool inUse = true;
    // While the callback returns true the file may not be read again, so the request is refused as
    // Kept and not even stored.
    m_file->setInUse([&inUse] { return inUse; });
    QCOMPARE(m_file->setNumbering(aligned), FileController::Change::Kept);
    QVERIFY(!m_file->numbering().aligned);
    inUse = false;

    // While a file is read, nothing else is.
    QVERIFY(m_file->open(fixture("window-three-strains.fa")));
    // A second open is refused during a read, and so is a numbering change, which also is not
    // stored.
    QVERIFY(!m_file->open(fixture("numbering-unaligned.fa")));
    QCOMPARE(m_file->setNumbering(aligned), FileController::Change::Kept);
    // Two reads in all: the first openAndWait and the file opened above; the refused open never
    // started.
    QTRY_COMPARE_WITH_TIMEOUT(m_read->count(), 2, waitLimit);
    QCOMPARE(QFileInfo(m_file->dataProcess()->filePath()).fileName(),
             QStringLiteral("window-three-strains.fa"));
    QVERIFY(!m_file->numbering().aligned);
}

void TestFileController::peptidesAskedForOnce()
{
    QVERIFY(openAndWait(fixture("peptides-four-strains.fa")));
    // Read without the peptides until they are asked for.
    QCOMPARE(m_file->dataProcess()->peptideRequest().enzyme, nullptr);
    QVERIFY(m_file->peptideRequest().enzyme);
    QCOMPARE(m_file->askForPeptides(), FileController::Change::Reading);
    QTRY_COMPARE_WITH_TIMEOUT(m_read->count(), 2, waitLimit);
    // Only the peptides changed: the alignment is not warned of again.
    QCOMPARE(m_read->last(), QVariantList({0, false}));
    QCOMPARE(m_file->dataProcess()->peptideRequest().enzyme, m_file->peptideRequest().enzyme);
    // Asking again once the file holds the same enzyme reads nothing.
    QCOMPARE(m_file->askForPeptides(), FileController::Change::Kept);

    // Comparing enzymes is a separate request: it reads once more, then sets compareEnzymes and is
    // Kept on a second ask.
    QCOMPARE(m_file->askForEnzymeComparison(), FileController::Change::Reading);
    QTRY_COMPARE_WITH_TIMEOUT(m_read->count(), 3, waitLimit);
    QVERIFY(m_file->peptideRequest().compareEnzymes);
    QCOMPARE(m_file->askForEnzymeComparison(), FileController::Change::Kept);
}

QTEST_GUILESS_MAIN(TestFileController)
#include "tst_filecontroller.moc"
