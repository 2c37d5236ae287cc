#include "FileController.h"

#include "DataProcess.h"
#include "Enzyme.h"
#include "HitSet.h"
#include "SiteNumbering.h"

#include <QFileInfo>

#include <utility>

namespace {

QString shortName(const QString &fileName)
{
    return fileName.split(QLatin1Char('/')).last();
}

bool sameNumbering(const NumberingRequest &a, const NumberingRequest &b)
{
    return a.aligned == b.aligned && a.reference == b.reference &&
           (a.reference.isEmpty() || a.numberingStart == b.numberingStart);
}

bool samePeptides(const PeptideRequest &a, const PeptideRequest &b)
{
    return a.enzyme == b.enzyme && a.missed == b.missed && a.compareEnzymes == b.compareEnzymes;
}

QString sentence(QString text)
{
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

} // namespace

FileController::FileController(QObject *parent) : QObject(parent)
{
    m_peptides.enzyme = &defaultEnzyme();
    // Enzymes are compared once the comparison is first asked for: it costs the
    // reading of every file a sixth more time. The peptides are digested once the
    // Peptides view or an enzyme is first asked for (m_digest).
    m_peptides.compareEnzymes = false;
}

FileController::~FileController()
{
    delete m_opening;
    delete m_shown;
}

bool FileController::isBusy() const
{
    return m_opening || (m_shown && m_shown->isBusy());
}

void FileController::setProgressReporter(ProgressReporter *reporter)
{
    m_reporter = reporter;
    if (m_shown)
        m_shown->setProgressReporter(reporter);
}

bool FileController::open(const QString &fileName)
{
    m_keptItem = -1;
    if (isBusy())
        return false;
    const NumberingRequest numbering = numberingForNewFile(fileName);
    m_fallBackToPosition = !numbering.isPlain();
    startReading(fileName, numbering, m_peptides);
    return true;
}

NumberingRequest FileController::numberingForNewFile(const QString &fileName)
{
    m_numberingNotice.clear();
    NumberingRequest numbering = m_numbering;
    if (!m_shown)
        return numbering;
    const SiteNumbering &inUse = m_shown->hits()->numbering();
    const bool sameFile =
        QFileInfo(fileName).absoluteFilePath() == QFileInfo(m_shown->filePath()).absoluteFilePath();
    if (inUse.mode() != SiteNumbering::Mode::Reference || !inUse.referenceInFile() || sameFile)
        return numbering;
    // An item of one file says nothing of another, even one with an item of that
    // name: the numbering goes with the file.
    numbering.reference.clear();
    numbering.numberingStart = 1;
    m_numberingNotice << tr("Reference %1 of %2 dropped.")
                             .arg(referenceItemName(inUse.referenceName()), shortName(m_shown->filePath()));
    return numbering;
}

FileController::Change FileController::setNumbering(const NumberingRequest &request)
{
    return readAgain(request, m_peptides);
}

FileController::Change FileController::setPeptideRequest(const PeptideRequest &request)
{
    PeptideRequest peptides = request;
    if (!peptides.enzyme)
        peptides.enzyme = &defaultEnzyme();
    // Once asked for, the comparison stays, and so do the peptides: an enzyme chosen
    // asks for them.
    peptides.compareEnzymes = peptides.compareEnzymes || m_peptides.compareEnzymes;
    m_digest = true;
    return readAgain(m_numbering, peptides);
}

FileController::Change FileController::askForPeptides()
{
    if (!m_shown || m_digest)
        return Change::Kept;
    m_digest = true;
    return readAgain(m_numbering, m_peptides);
}

FileController::Change FileController::askForEnzymeComparison()
{
    // The enzymes are compared while the file is read.
    if (!m_shown || m_peptides.compareEnzymes)
        return Change::Kept;
    PeptideRequest peptides = m_peptides;
    peptides.compareEnzymes = true;
    return readAgain(m_numbering, peptides);
}

PeptideRequest FileController::readingRequest(PeptideRequest choice) const
{
    if (!m_digest)
        choice.enzyme = nullptr;
    return choice;
}

void FileController::keepPeptidesRead(const PeptideRequest &read)
{
    const Enzyme *chosen = m_peptides.enzyme;
    m_peptides = read;
    if (!m_peptides.enzyme)
        m_peptides.enzyme = chosen;
}

FileController::Change FileController::readAgain(const NumberingRequest &numbering,
                                                 const PeptideRequest &peptides)
{
    const PeptideRequest read = m_shown ? m_shown->peptideRequest() : readingRequest(m_peptides);
    if (isBusy() || (m_shown && m_inUse && m_inUse()) ||
        (sameNumbering(numbering, m_numbering) && samePeptides(readingRequest(peptides), read)))
        return Change::Kept;
    if (!m_shown) {
        m_numbering = numbering;
        m_peptides = peptides;
        return Change::Taken;
    }
    // Sites are numbered and peptides digested while the file is read: it is read
    // again, and shown with the same item once that worked. A numbering that fails
    // here leaves the file as it was.
    m_keptItem = m_currentItem;
    m_fallBackToPosition = false;
    m_numberingNotice.clear();
    startReading(m_shown->filePath(), numbering, peptides);
    return Change::Reading;
}

SiteNumbering FileController::numberingInUse() const
{
    // The file on display is numbered as its hits are; without one, the next file
    // will be numbered as asked.
    return m_shown ? m_shown->hits()->numbering() : m_numbering.numbering();
}

QString FileController::numberingText() const
{
    QString text = tr("Numbering: %1").arg(numberingInUse().inWords());
    if (m_shown && m_shown->poorlyAligned() > 0)
        text +=
            tr("; %1 of %2 strains poorly aligned").arg(m_shown->poorlyAligned()).arg(m_shown->itemCount());
    return text;
}

QString FileController::numberingToolTip() const
{
    const SiteNumbering numbering = numberingInUse();
    QString tip;
    switch (numbering.mode()) {
    case SiteNumbering::Mode::Position:
        tip = tr("Sites are numbered by the position of the sequon's N in each sequence.");
        break;
    case SiteNumbering::Mode::Column:
        tip = tr("Sites are numbered by the alignment column of the sequon's N.");
        break;
    case SiteNumbering::Mode::Reference: {
        const QString reference = m_shown ? m_shown->numberingRequest().reference : m_numbering.reference;
        tip = tr("Sites are numbered on the reference %1, %2; its residue %3 is number 1.")
                  .arg(numbering.referenceName(), numbering.referenceInFile()
                                                      ? tr("an item of the file")
                                                      : tr("the first sequence of %1").arg(reference))
                  .arg(numbering.numberingStart());
        break;
    }
    }
    if (!m_shown)
        tip += QLatin1Char(' ') + tr("The next file opened is numbered so.");
    if (m_shown && m_shown->poorlyAligned() > 0)
        tip += QLatin1Char(' ') +
               poorAlignmentWarning(m_shown->poorlyAligned(), m_shown->itemCount(), numbering);
    tip += QLatin1Char(' ') +
           tr("Tools ▸ \"Sequences are aligned\" and \"Number sites on a reference…\" change it.");
    return tip;
}

QString FileController::takeNumberingNotice()
{
    if (m_numberingNotice.isEmpty() || !m_shown)
        return QString();
    const QString notice =
        tr("%1 Sites now numbered %2.")
            .arg(m_numberingNotice.join(QLatin1Char(' ')), m_shown->hits()->numbering().inWords());
    m_numberingNotice.clear();
    return notice;
}

void FileController::startReading(const QString &fileName, const NumberingRequest &numbering,
                                  const PeptideRequest &peptides)
{
    if (isBusy())
        return;
    m_opening = new DataProcess(fileName);
    m_opening->setNumbering(numbering);
    m_opening->setPeptideRequest(readingRequest(peptides));
    emit readingStarted(fileName);
    const QString name = shortName(fileName);
    connect(m_opening, &DataProcess::readProgressed, this, [this, name](qint64 done, qint64 total) {
        if (total > 0)
            emit readProgressed(name, int(done * 100 / total));
    });
    DataProcess *opened = m_opening;
    connect(m_opening, &DataProcess::readFinished, this, [this, opened] { finishReading(opened); });
    m_opening->read();
}

bool FileController::readByPositionInstead(DataProcess *opened)
{
    // A numbering never keeps a file from opening.
    if (!opened->numberingFailed() || !std::exchange(m_fallBackToPosition, false))
        return false;
    m_numberingNotice << sentence(opened->readError());
    const QString file = opened->filePath();
    const PeptideRequest peptides = opened->peptideRequest();
    delete opened;
    startReading(file, NumberingRequest(), peptides);
    return true;
}

void FileController::finishReading(DataProcess *opened)
{
    m_opening = nullptr;
    if (readByPositionInstead(opened))
        return;
    m_fallBackToPosition = false;
    if (opened->numberingFailed() || opened->itemCount() == 0) {
        refuse(opened);
        return;
    }

    // Strains that align poorly are told of once for a file and numbering, not again
    // when it is read for other peptides.
    const bool sameAsBefore = m_shown && m_shown->filePath() == opened->filePath() &&
                              sameNumbering(m_shown->numberingRequest(), opened->numberingRequest());
    // Nothing refers to the previous file any more: the result windows and views
    // hold their own share of its hits.
    delete m_shown;
    m_shown = opened;
    m_shown->setProgressReporter(m_reporter);
    connect(m_shown, &DataProcess::processing, this, &FileController::storing);
    connect(m_shown, &DataProcess::processed, this, &FileController::stored);
    connect(m_shown, &DataProcess::processCancel, this, &FileController::storingCancelled);
    m_numbering = m_shown->numberingRequest();
    keepPeptidesRead(m_shown->peptideRequest());

    const int first = m_keptItem > 0 && m_keptItem < m_shown->itemCount() ? m_keptItem : 0;
    m_keptItem = -1;
    emit fileRead(first, !sameAsBefore);
}

void FileController::refuse(DataProcess *opened)
{
    // The previous file stays on display and in use, with its numbering (the plain
    // one when there is no file).
    m_keptItem = -1;
    m_numberingNotice.clear();
    m_numbering = m_shown ? m_shown->numberingRequest() : NumberingRequest();
    if (m_shown)
        keepPeptidesRead(m_shown->peptideRequest());
    const bool forNumbering = opened->numberingFailed();
    QString reason = opened->readError();
    if (!forNumbering && reason.isEmpty() && QFileInfo(opened->filePath()).size() == 0)
        reason = QStringLiteral("the file is empty");
    delete opened;
    emit readingRefused(forNumbering, reason);
}

void FileController::store()
{
    if (m_shown)
        m_shown->insertData();
}
