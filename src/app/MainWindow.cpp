#include "MainWindow.h"

#include "ui_MainWindow.h"

#include "AboutDialog.h"
#include "CommandButton.h"
#include "DataProcess.h"
#include "DetailWindow.h"
#include "DialogProgress.h"
#include "Enzyme.h"
#include "EnzymeDialog.h"
#include "FastaReader.h"
#include "FindStrainBar.h"
#include "HitSet.h"
#include "InputWarnings.h"
#include "OutputTable.h"
#include "QuenmarkVersion.h"
#include "RecentFiles.h"
#include "ReferenceDialog.h"
#include "RegionChoice.h"
#include "SequonScanner.h"
#include "SiteViews.h"
#include "SplitWindow.h"
#include "StrainListModel.h"
#include "SummaryWindow.h"
#include "TableFillBatch.h"
#include "TableLook.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTableWidgetItem>
#include <QTextCursor>

#include <type_traits>
#include <utility>

namespace {

// The first line of a file's text (inflated when it is gzip data): what a file
// that is no FASTA holds.
QString firstLineOf(const QString &fileName)
{
    return firstLineShown(FastaReader::textStart(fileName, 4096));
}

// A box about what the reading noticed of a file; it waits for the user.
void showInputWarning(QWidget *parent, QMessageBox::Icon icon, const InputWarning &warning)
{
    QMessageBox box(icon, warning.title, warning.text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(warning.details);
    box.exec();
}

// The most letters of one sequence the text edit shows (the longest known protein
// has about 35,000).
constexpr qsizetype displayedLetters = 50000;

// The first `letters` letters of a highlighted display text, with the span the cut
// falls into closed. The sequence's own letters are escaped in that text, so every
// "<" opens a tag and every "&" an entity, which is one letter.
QString leadingLetters(const QString &display, qsizetype letters)
{
    qsizetype count = 0;
    bool inSpan = false;
    for (qsizetype i = 0; i < display.size();) {
        if (count == letters)
            return display.left(i) + (inSpan ? QStringLiteral("</span>") : QString());
        const QChar c = display.at(i);
        if (c == u'<' || c == u'&') {
            const qsizetype end = display.indexOf(c == u'<' ? u'>' : u';', i);
            if (end < 0)
                break;
            if (c == u'<')
                inSpan = display.at(i + 1) != u'/';
            else
                ++count;
            i = end + 1;
        } else {
            ++i;
            ++count;
        }
    }
    return display;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), bepaint(false), m_file(new FileController),
      m_progress(new DialogProgress)
{
    ui->setupUi(this);
    ui->tableWidget_output->setHorizontalHeaderLabels(
        {QStringLiteral("No. of N-linked\nglycosy-lation\n sites"), QStringLiteral("From"),
         QStringLiteral("To"), QStringLiteral("Sequon"), QStringLiteral("Sequon Position"),
         QStringLiteral("Amino acid\nsequence")});
    ui->tableWidget_output->adjustSize();
    OutputTable::describeColumns(ui->tableWidget_output, SiteNumbering::positions());
    TableLook::fitColumns(ui->tableWidget_output);
    // The chooser may list a million names: its list takes every row to be as high
    // as the first, instead of measuring each.
    if (auto *list = qobject_cast<QListView *>(ui->comboBox_itemTitle->view()))
        list->setUniformItemSizes(true);
    ui->statusBar->showMessage(QStringLiteral("Ready!"));
    m_numberingLabel = new QLabel(ui->statusBar);
    m_numberingLabel->setObjectName(QStringLiteral("label_numbering"));
    m_numberingLabel->setTextFormat(Qt::PlainText);
    ui->statusBar->addPermanentWidget(m_numberingLabel);
    m_file->setProgressReporter(m_progress.get());
    // The result windows aggregate the file in use: it stays while one is open.
    m_file->setInUse([this] { return !findChildren<ResultWindow *>(Qt::FindDirectChildrenOnly).isEmpty(); });
    connect(m_file.get(), &FileController::readingStarted, this, &MainWindow::readingStarted);
    connect(m_file.get(), &FileController::readProgressed, this, [this](const QString &name, int percent) {
        ui->statusBar->showMessage(tr("Reading %1... %2%").arg(name).arg(percent));
    });
    connect(m_file.get(), &FileController::fileRead, this, &MainWindow::fileRead);
    connect(m_file.get(), &FileController::readingRefused, this, &MainWindow::readingRefused);
    connect(m_file.get(), &FileController::storing, this, &MainWindow::setComponentDisable);
    connect(m_file.get(), &FileController::stored, this, &MainWindow::setComponentEnable);
    connect(m_file.get(), &FileController::storingCancelled, this, &MainWindow::setFunctionDisable);
    connect(m_file.get(), &FileController::stored, this, &MainWindow::setFunctionEnable);
    showNumbering();
    connectCommands();
    setUpFileOpening();
    setUpFindStrain();
    m_siteViews = new SiteViews(this);
    connect(m_siteViews, &SiteViews::strainActivated, this, &MainWindow::showItemAtSite);
    // Notes are read from the file of the hits on show, item by item.
    m_siteViews->setNoteProvider([this](int strain) {
        return dataProcess() && !m_file->isReading() ? dataProcess()->itemNote(strain) : QString();
    });
    m_regionChoice = new RegionChoice(this);
    connect(m_regionChoice, &RegionChoice::changed, this, [this](std::shared_ptr<const RegionList> regions) {
        m_siteViews->setRegions(regions);
        ui->action_NoRegions->setEnabled(regions != nullptr);
    });
    const QString regionNotice = followRegions();
    if (!regionNotice.isEmpty())
        ui->statusBar->showMessage(regionNotice);
}

MainWindow::~MainWindow()
{
    // The result windows die with this window and emit destroyed() then: this
    // window must not answer that any more.
    const auto windows = findChildren<QMainWindow *>(Qt::FindDirectChildrenOnly);
    for (QMainWindow *window : windows)
        disconnect(window, nullptr, this, nullptr);
    qDeleteAll(windows);
    delete m_siteViews;
    delete ui;
    m_file.reset();
}

DataProcess *MainWindow::dataProcess() const
{
    return m_file->dataProcess();
}

NumberingRequest MainWindow::numbering() const
{
    return m_file->numbering();
}

PeptideRequest MainWindow::peptideRequest() const
{
    return m_file->peptideRequest();
}

void MainWindow::connectCommands()
{
    m_splitAction = new QAction(ui->clButton_Splitter->text(), this);
    m_splitAction->setObjectName(QStringLiteral("action_Splitter"));
    CommandButton::showAction(ui->clButton_openfile, ui->actionOpen);
    CommandButton::showAction(ui->clButton_bepaint, ui->action_Bepaint);
    CommandButton::showAction(ui->clButton_details, ui->action_Details);
    CommandButton::showAction(ui->clButton_summary, ui->action_Summary);
    CommandButton::showAction(ui->clButton_Splitter, m_splitAction);

    connect(ui->actionOpen, &QAction::triggered, this, &MainWindow::chooseFile);
    connect(ui->action_Bepaint, &QAction::toggled, this, &MainWindow::setBepaint);
    connect(ui->action_Details, &QAction::triggered, this, &MainWindow::openResultWindow<DetailWindow>);
    connect(ui->action_Summary, &QAction::triggered, this, &MainWindow::openResultWindow<SummaryWindow>);
    connect(m_splitAction, &QAction::triggered, this, &MainWindow::openResultWindow<SplitWindow>);
    connect(ui->action_Exit, &QAction::triggered, this, &QWidget::close);
    connect(ui->actionAbout_Qt, &QAction::triggered, this,
            [this] { QMessageBox::aboutQt(this, QStringLiteral("Quenmark v" QUENMARK_VERSION)); });
    connect(ui->actionAbout_Quenmark, &QAction::triggered, this, [this] {
        auto *dialog = new AboutDialog(this);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->show();
    });
    connect(ui->comboBox_itemTitle, &QComboBox::currentIndexChanged, this, &MainWindow::itemChosen);

    connect(ui->action_Aligned, &QAction::toggled, this, [this](bool checked) {
        NumberingRequest request = m_file->numbering();
        request.aligned = checked;
        setNumbering(request);
    });
    connect(ui->action_Reference, &QAction::triggered, this, &MainWindow::chooseReference);
    connect(ui->action_Regions, &QAction::triggered, this, &MainWindow::chooseRegions);
    connect(ui->action_NoRegions, &QAction::triggered, this,
            [this] { m_regionChoice->clear(m_file->numberingInUse()); });
    connect(ui->action_Enzyme, &QAction::triggered, this, &MainWindow::chooseEnzyme);
    connect(ui->action_Peptides, &QAction::triggered, this, &MainWindow::openPeptides);
    connect(ui->action_EnzymeComparison, &QAction::triggered, this, &MainWindow::openEnzymeComparison);
    const std::pair<QAction *, void (SiteViews::*)()> siteViews[] = {
        {ui->action_Sites, &SiteViews::openSites},     {ui->action_Chart, &SiteViews::openChart},
        {ui->action_Years, &SiteViews::openYears},     {ui->action_GainLoss, &SiteViews::openGainLoss},
        {ui->action_Strains, &SiteViews::openStrains}, {ui->action_CountsChart, &SiteViews::openCounts}};
    for (const auto &[action, open] : siteViews)
        connect(action, &QAction::triggered, this, [this, open = open] { openSiteView(open); });
}

void MainWindow::setBepaint(bool checked)
{
    // showItemAtSite() turns it on before the item is shown.
    if (bepaint == checked)
        return;
    bepaint = checked;
    const int index = ui->comboBox_itemTitle->currentIndex();
    if (index < 0 || !dataProcess())
        return;
    showSequence(index);
}

void MainWindow::itemChosen(int index)
{
    m_file->setCurrentItem(index);
    if (index < 0 || !dataProcess())
        return;
    showSequence(index);
    showHits(index);
    showNote(index);
    m_siteViews->setChosenStrain(index);
}

void MainWindow::chooseFile()
{
    QString fileName;
    for (;;) {
        fileName = QFileDialog::getOpenFileName(
            this, QStringLiteral("Open File"), QStringLiteral("."),
            QStringLiteral(
                "fa Files (*.fa);;FASTA files (*.fasta *.fas *.faa *.fa *.fasta.gz *.fas.gz *.faa.gz "
                "*.fa.gz *.gz);;All files (*)"));
        if (!fileName.isEmpty())
            break;
        const auto answer = QMessageBox::question(this, QStringLiteral("Choose File"),
                                                  QStringLiteral("Do you want to choose a file?"),
                                                  QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return;
    }
    openFile(fileName);
}

void MainWindow::chooseReference()
{
    const int index = ui->comboBox_itemTitle->currentIndex();
    const QString itemName =
        dataProcess() && index >= 0 ? ui->comboBox_itemTitle->itemText(index) : QString();
    ReferenceDialog dialog(itemName, m_file->numbering(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    setNumbering(dialog.request());
}

void MainWindow::chooseRegions()
{
    const QString last = m_regionChoice->filePath();
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Regions"), last.isEmpty() ? QStringLiteral(".") : QFileInfo(last).path(),
        tr("Region files (*.tsv *.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!m_regionChoice->choose(path, m_file->numberingInUse(), &error)) {
        QMessageBox box(QMessageBox::Warning, tr("Regions"), error, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    const int count = int(m_regionChoice->regions()->regions().size());
    ui->statusBar->showMessage(
        tr("%1 %2 from %3")
            .arg(count)
            .arg(count == 1 ? tr("region") : tr("regions"), QFileInfo(path).fileName()));
}

void MainWindow::chooseEnzyme()
{
    EnzymeDialog dialog(m_file->peptideRequest(), this);
    if (dialog.exec() == QDialog::Accepted)
        setPeptideRequest(dialog.request());
}

void MainWindow::openPeptides()
{
    openSiteView(&SiteViews::openPeptides);
    // The first time the peptides are asked for, the file is read again with them.
    followChange(m_file->askForPeptides());
}

void MainWindow::openEnzymeComparison()
{
    openSiteView(&SiteViews::openEnzymeComparison);
    followChange(m_file->askForEnzymeComparison());
}

void MainWindow::openFile(const QString &fileName)
{
    const QString requested = QFileInfo(fileName).absoluteFilePath();
    if (m_file->open(fileName))
        m_requestedFile = requested;
}

void MainWindow::setNumbering(const NumberingRequest &request)
{
    followChange(m_file->setNumbering(request));
}

void MainWindow::setPeptideRequest(const PeptideRequest &request)
{
    followChange(m_file->setPeptideRequest(request));
}

void MainWindow::followChange(FileController::Change change)
{
    if (change == FileController::Change::Reading)
        return;
    showNumbering();
    if (change != FileController::Change::Taken)
        return;
    const QString regionNotice = followRegions();
    if (!regionNotice.isEmpty())
        ui->statusBar->showMessage(regionNotice);
}

void MainWindow::showNumbering()
{
    const QSignalBlocker blocker(ui->action_Aligned);
    ui->action_Aligned->setChecked(m_file->numbering().aligned);
    m_numberingLabel->setText(m_file->numberingText());
    m_numberingLabel->setToolTip(TableLook::toolTipLines(m_file->numberingToolTip()));
}

QString MainWindow::followRegions()
{
    return m_regionChoice->follow(m_file->numberingInUse());
}

void MainWindow::readingStarted(const QString &fileName)
{
    // The file is read and scanned off the GUI thread; the controls stay off until
    // it is shown. The Sites window shows nothing meanwhile rather than the file
    // going away.
    setComponentDisable();
    m_siteViews->setHits(nullptr);
    ui->statusBar->showMessage(tr("Reading %1...").arg(QFileInfo(fileName).fileName()));
}

bool MainWindow::isBusy() const
{
    return m_file->isBusy();
}

void MainWindow::fileRead(int first, bool newNumbering)
{
    m_shown.clear();
    showNumbering();

    // Filling the chooser selects entry 0, which shows the first item once.
    ui->comboBox_itemTitle->setModel(new StrainListModel(dataProcess()->hits(), ui->comboBox_itemTitle));
    if (ui->comboBox_itemTitle->currentIndex() != first)
        ui->comboBox_itemTitle->setCurrentIndex(first);

    const QString name = QFileInfo(dataProcess()->filePath()).fileName();
    ui->groupBox_fileDisplay->setTitle(name);
    setWindowTitle(QStringLiteral("%1 - Quenmark").arg(name));
    showNote(first);
    const QString regionNotice = followRegions();
    QString notice = m_file->takeNumberingNotice();
    if (!notice.isEmpty()) {
        if (!regionNotice.isEmpty())
            notice += QLatin1Char(' ') + regionNotice;
        ui->statusBar->showMessage(notice);
        // The label's tooltip keeps it whole for a window too narrow to show it.
        m_numberingLabel->setToolTip(TableLook::toolTipLines(notice) + QStringLiteral("\n\n") +
                                     m_numberingLabel->toolTip());
    } else if (!regionNotice.isEmpty()) {
        ui->statusBar->showMessage(regionNotice);
    }
    m_siteViews->setChosenStrain(first);
    m_siteViews->setHits(dataProcess()->hits());

    disableResultButtons();
    warnAboutInput();
    if (newNumbering)
        warnAboutAlignment();
    emit openFinished(true);
    m_file->store();
}

void MainWindow::warnAboutInput()
{
    // Said before the storing begins: each box waits for the user.
    if (dataProcess()->looksLikeOtherText())
        showInputWarning(this, QMessageBox::Warning,
                         otherTextWarning(firstLineOf(dataProcess()->filePath())));
    const int lowerCase = dataProcess()->lowerCaseItems();
    if (lowerCase > 0)
        showInputWarning(this, QMessageBox::Information,
                         lowerCaseWarning(lowerCase, dataProcess()->itemCount()));
}

void MainWindow::warnAboutAlignment()
{
    const int poor = dataProcess()->poorlyAligned();
    if (poor == 0)
        return;
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Poor Alignment"),
        poorAlignmentWarning(poor, dataProcess()->itemCount(), dataProcess()->hits()->numbering()),
        QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void MainWindow::readingRefused(bool forNumbering, const QString &reason)
{
    // The previous file stays on display and in use.
    setComponentEnable();
    ui->statusBar->showMessage(dataProcess() && !m_shown.isEmpty() ? m_shown.record().note
                                                                   : QStringLiteral("Ready!"));
    showNumbering();
    const QString regionNotice = followRegions();
    if (!regionNotice.isEmpty())
        ui->statusBar->showMessage(regionNotice);
    m_siteViews->setHits(dataProcess() ? dataProcess()->hits() : nullptr);

    std::unique_ptr<QMessageBox> box;
    if (forNumbering) {
        box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Site Numbering"), reason,
                                            QMessageBox::Ok, this);
        box->setTextFormat(Qt::PlainText);
    } else {
        // The reason, when the file could not be read at all, is shown below the text.
        box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("File Format Error"),
                                            QStringLiteral("File Content NULL valid Item!"), QMessageBox::Ok,
                                            this);
        if (!reason.isEmpty()) {
            box->setInformativeText(reason);
            box->setTextFormat(Qt::PlainText);
        }
    }
    box->exec();
    emit openFinished(false);
}

void MainWindow::showNote(int index)
{
    const SequenceRecord &item = shownItem(index);
    if (item.read)
        ui->statusBar->showMessage(item.note);
    else
        ui->statusBar->showMessage(
            tr("%1 cannot be read at this item any more: it has changed or gone since it "
               "was opened. Open it again to see its items.")
                .arg(dataProcess()->filePath()));
}

const SequenceRecord &MainWindow::shownItem(int index)
{
    m_shown.show(*dataProcess(), index);
    return m_shown.record();
}

void MainWindow::showSequence(int index)
{
    // The plain sequence is never taken for markup, whatever letters it holds; the
    // highlighted one is rich text with the sequence's own letters escaped. The
    // text edit lays out a line in time that grows with the square of its length,
    // so a sequence far longer than any protein is shown only in part.
    const QString &sequence = shownItem(index).sequence;
    const qsizetype hidden = sequence.size() - displayedLetters;
    const QString rest =
        hidden > 0 ? tr("... %L1 more letters not shown; the analysis covers the whole sequence.").arg(hidden)
                   : QString();
    if (!bepaint) {
        if (hidden > 0)
            ui->textEdit_fileContent->setPlainText(sequence.left(displayedLetters) + QLatin1Char('\n') +
                                                   rest);
        else
            ui->textEdit_fileContent->setPlainText(sequence);
        return;
    }
    // An aligned row is shown as written, its sequons red across the gaps.
    const QString display = m_shown.highlighted();
    // Blanks and tabs of the sequence are kept, as in the plain view.
    QString html = QStringLiteral("<div style=\"white-space:pre-wrap\">");
    if (hidden > 0)
        html += leadingLetters(display, displayedLetters) +
                QStringLiteral("<br><i>%1</i>").arg(rest.toHtmlEscaped());
    else
        html += display;
    ui->textEdit_fileContent->setHtml(html + QStringLiteral("</div>"));
}

void MainWindow::showHits(int index)
{
    if (index < 0 || !dataProcess())
        return;
    // Positions count the residues scanned, as the hit table of the batch command does.
    shownItem(index);
    const QString &sequence = m_shown.scannedText();
    const SequonScan &scan = m_shown.scan();

    QTableWidget *table = ui->tableWidget_output;
    table->setRowCount(int(scan.hits.size()));
    TableFillBatch batch(table);
    for (int i = 0; i < int(scan.hits.size()); ++i) {
        const ScanHit &hit = scan.hits[size_t(i)];
        const QStringList cells = {
            QString::number(i + 1),
            QString::number(hit.prefixPos + 1),
            QString::number(hit.suffixPos + 1),
            sequence.mid(hit.tagPos, 3),
            QString::number(hit.tagPos + 1),
            sequence.mid(hit.prefixPos, SequonScanner::peptideLength(hit, sequence.size()))};
        for (int c = 0; c < cells.size(); ++c) {
            auto *cell = new QTableWidgetItem(cells.at(c));
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            table->setItem(i, c, cell);
        }
    }
    // Columns widen for this item's cells (the positions of a long protein); the
    // header tooltips name the file's numbering.
    TableLook::fitColumns(table, true);
    OutputTable::describeColumns(table, dataProcess()->hits()->numbering());
}

template <class Window> void MainWindow::openResultWindow()
{
    if (!dataProcess()) {
        QMessageBox::information(this, QStringLiteral("Choose File"),
                                 QStringLiteral("Please Choose a \"*.fa\" file!"), QMessageBox::Ok);
        return;
    }
    // The controls stay off while a result window is open; its destroyed() (it is
    // deleted on close) brings them back.
    setComponentDisable();
    // A file whose storing was abandoned or failed has no results.
    auto *window = new Window(dataProcess()->isStored() ? dataProcess()->hits() : nullptr, this);
    connect(window, &QObject::destroyed, this, &MainWindow::setComponentEnable);
    // A cancelled aggregation turns the result commands off, as a cancelled storing does.
    connect(window, &ResultWindow::aggregationCancelled, this, &MainWindow::setFunctionDisable);
    if constexpr (std::is_same_v<Window, SummaryWindow>)
        connect(window, &SummaryWindow::sitesRequested, this,
                [this] { openSiteView(&SiteViews::openSites); });
    if constexpr (!std::is_same_v<Window, DetailWindow>)
        connect(window, &Window::chartRequested, this, [this] { openSiteView(&SiteViews::openChart); });
    window->show();
}

void MainWindow::openSiteView(void (SiteViews::*open)())
{
    if (!dataProcess()) {
        QMessageBox::information(this, QStringLiteral("Choose File"),
                                 QStringLiteral("Please Choose a \"*.fa\" file!"), QMessageBox::Ok);
        return;
    }
    (m_siteViews->*open)();
}

void MainWindow::showItemAtSite(int item, int site)
{
    if (!dataProcess() || m_file->isReading() || item < 0 || item >= dataProcess()->itemCount())
        return;
    // Highlighting turns on before the item is chosen, which shows it once.
    const bool turnOn = !bepaint;
    if (turnOn) {
        bepaint = true;
        ui->action_Bepaint->setChecked(true);
    }
    if (ui->comboBox_itemTitle->currentIndex() != item)
        ui->comboBox_itemTitle->setCurrentIndex(item);
    else if (turnOn)
        showSequence(item);
    ui->tableWidget_output->clearSelection();
    if (!shownItem(item).read)
        return;
    const qsizetype position = m_shown.positionAtSite(*dataProcess()->hits(), site);
    if (position < 0)
        return;

    // The hit's row in the output table, and its N in the sequence view.
    const std::vector<ScanHit> &hits = m_shown.scan().hits;
    for (int row = 0; row < int(hits.size()); ++row) {
        if (hits[size_t(row)].tagPos == position) {
            ui->tableWidget_output->selectRow(row);
            ui->tableWidget_output->scrollToItem(ui->tableWidget_output->item(row, 0));
            break;
        }
    }
    // A residue beyond the letters shown: the end of those.
    const qsizetype letter = qMin(m_shown.letterOf(position), displayedLetters);
    QTextDocument *document = ui->textEdit_fileContent->document();
    QTextCursor cursor(document);
    cursor.setPosition(int(qMin<qsizetype>(letter, document->characterCount() - 1)));
    ui->textEdit_fileContent->setTextCursor(cursor);
    ui->textEdit_fileContent->ensureCursorVisible();
    raise();
    activateWindow();
}

void MainWindow::setComponentEnable()
{
    ui->mainToolBar->setEnabled(true);
    ui->menuBar->setEnabled(true);
    ui->centralWidget->setEnabled(true);
}

void MainWindow::setComponentDisable()
{
    ui->mainToolBar->setEnabled(false);
    ui->menuBar->setEnabled(false);
    ui->centralWidget->setEnabled(false);
}

void MainWindow::setFunctionEnable()
{
    ui->action_Details->setEnabled(true);
    ui->action_Summary->setEnabled(true);
    m_splitAction->setEnabled(true);
}

void MainWindow::setFunctionDisable()
{
    setComponentEnable();
    disableResultButtons();
}

void MainWindow::disableResultButtons()
{
    ui->action_Details->setEnabled(false);
    ui->action_Summary->setEnabled(false);
    m_splitAction->setEnabled(false);
}

void MainWindow::setUpFileOpening()
{
    setAcceptDrops(true);
    m_recent = new RecentFiles(ui->menu_RecentFiles, this);
    connect(m_recent, &RecentFiles::fileChosen, this, &MainWindow::openFile);
    connect(this, &MainWindow::openFinished, this, &MainWindow::rememberOpened);
}

void MainWindow::rememberOpened(bool opened)
{
    // A reading for a new numbering was not asked for by name: it changes nothing.
    const QString file = std::exchange(m_requestedFile, QString());
    if (file.isEmpty())
        return;
    if (opened)
        m_recent->add(file);
    else if (!QFileInfo::exists(file))
        m_recent->remove(file);
}

QString MainWindow::droppedFile(const QMimeData *data) const
{
    // Not while a file is read or stored, nor while a result window has the
    // controls off: as the Open button, then.
    if (!data || isBusy() || !ui->centralWidget->isEnabled())
        return QString();
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return QString();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    // The moves come here once the enter was taken here, over the read-only text too;
    // a window that has turned busy since refuses.
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    openFile(file);
}

void MainWindow::setUpFindStrain()
{
    // Below the item chooser, shown by Ctrl+F.
    m_findStrain = new FindStrainBar(ui->comboBox_itemTitle, ui->groupBox_fileDisplay);
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(ui->comboBox_itemTitle) + 1, m_findStrain);
    m_findStrain->setSource([this] {
        return dataProcess() && !m_file->isReading()
                   ? FindStrainBar::Source{dataProcess()->filePath(), dataProcess()->hits()}
                   : FindStrainBar::Source();
    });
    auto *find = new QAction(tr("Find Item"), this);
    find->setObjectName(QStringLiteral("actionFind_Item"));
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, m_findStrain, &FindStrainBar::open);
    addAction(find);
    auto *findNext = new QAction(tr("Find Next Item"), this);
    findNext->setObjectName(QStringLiteral("actionFind_Next_Item"));
    findNext->setShortcut(QKeySequence(Qt::Key_F3));
    connect(findNext, &QAction::triggered, m_findStrain, &FindStrainBar::findNext);
    addAction(findNext);
}
