#include "MainWindow.h"

#include "ui_MainWindow.h"

#include "AboutDialog.h"
#include "DataProcess.h"
#include "DetailWindow.h"
#include "DialogProgress.h"
#include "SequenceItem.h"
#include "SequonHit.h"
#include "SplitWindow.h"
#include "SummaryWindow.h"
#include "TableFillBatch.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTableWidgetItem>

namespace {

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
    : QMainWindow(parent), ui(new Ui::MainWindow), bepaint(false), storedItems(nullptr),
      currentHits(nullptr), currentHit(nullptr), dataProcess(nullptr), m_progress(new DialogProgress)
{
    ui->setupUi(this);
    ui->tableWidget_output->setHorizontalHeaderLabels(
        {QStringLiteral("No. of N-linked\nglycosy-lation\n sites"), QStringLiteral("From"), QStringLiteral("To"),
         QStringLiteral("Sequon"), QStringLiteral("Sequon Position"), QStringLiteral("Amino acid\nsequence")});
    ui->tableWidget_output->adjustSize();
    ui->statusBar->showMessage(QStringLiteral("Ready!"));
}

MainWindow::~MainWindow()
{
    // The hidden result windows die with this window and emit destroyed() then:
    // this window must not answer that any more.
    const auto windows = findChildren<QMainWindow *>(Qt::FindDirectChildrenOnly);
    for (QMainWindow *window : windows)
        disconnect(window, nullptr, this, nullptr);
    delete ui;
    // The result windows are children of this window and go with it; the file's
    // data goes with them.
    delete dataProcess;
}

void MainWindow::on_actionAbout_Qt_triggered()
{
    QMessageBox::aboutQt(this, QStringLiteral("Quenmark v1.0"));
}

void MainWindow::on_actionAbout_Quenmark_triggered()
{
    auto *dialog = new AboutDialog(this);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

void MainWindow::on_clButton_Splitter_clicked()
{
    openResultWindow<SplitWindow>();
}

void MainWindow::on_action_Exit_triggered()
{
    close();
}

void MainWindow::on_action_Summary_triggered()
{
    on_clButton_summary_clicked();
}

void MainWindow::on_action_Details_triggered()
{
    on_clButton_details_clicked();
}

void MainWindow::on_action_Bepaint_toggled(bool checked)
{
    on_clButton_bepaint_toggled(checked);
}

void MainWindow::on_actionOpen_triggered()
{
    on_clButton_openfile_clicked();
}

void MainWindow::on_clButton_summary_clicked()
{
    openResultWindow<SummaryWindow>();
}

void MainWindow::on_clButton_details_clicked()
{
    openResultWindow<DetailWindow>();
}

void MainWindow::on_clButton_bepaint_toggled(bool checked)
{
    bepaint = checked;
    const int index = ui->comboBox_itemTitle->currentIndex();
    if (index < 0)
        return;
    showSequence(index);
}

void MainWindow::on_comboBox_itemTitle_currentIndexChanged(int index)
{
    if (index < 0 || !dataProcess)
        return;
    showSequence(index);
    showHits(index);
    ui->statusBar->showMessage(dataProcess->itemNote(index));
}

void MainWindow::on_clButton_openfile_clicked()
{
    QString fileName;
    for (;;) {
        fileName = QFileDialog::getOpenFileName(
            this, QStringLiteral("Open File"), QStringLiteral("."),
            QStringLiteral("fa Files (*.fa);;FASTA files (*.fasta *.fas *.faa *.fa);;All files (*)"));
        if (!fileName.isEmpty())
            break;
        const auto answer =
            QMessageBox::question(this, QStringLiteral("Choose File"), QStringLiteral("Do you want to choose a file?"),
                                  QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return;
    }
    openFile(fileName);
}

bool MainWindow::openFile(const QString &fileName)
{
    auto *opened = new DataProcess(fileName);
    if (opened->itemCount() == 0) {
        // The previous file stays on display and in use, so that the chooser and
        // every index handed to the file's data keep matching. The reason, when the
        // file could not be read at all, is shown below the text.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("File Format Error"),
                        QStringLiteral("File Content NULL valid Item!"), QMessageBox::Ok, this);
        if (!opened->readError().isEmpty()) {
            box.setInformativeText(opened->readError());
            box.setTextFormat(Qt::PlainText);
        }
        delete opened;
        box.exec();
        return false;
    }

    // Nothing refers to the previous file any more: the hidden result windows
    // only read it while they were built.
    m_listedItem = nullptr;
    currentHits = nullptr;
    currentHit = nullptr;
    storedItems = nullptr;
    delete dataProcess;
    dataProcess = opened;
    dataProcess->setProgressReporter(m_progress.get());

    QStringList names;
    names.reserve(dataProcess->itemCount());
    for (int i = 0; i < dataProcess->itemCount(); ++i)
        names << dataProcess->itemName(i);

    // Filling the chooser selects entry 0, which shows the first item once.
    ui->comboBox_itemTitle->clear();
    ui->comboBox_itemTitle->insertItems(ui->comboBox_itemTitle->count(), names);
    ui->comboBox_itemTitle->setCurrentIndex(0);

    const QString shortName = fileName.split(QLatin1Char('/')).last();
    ui->groupBox_fileDisplay->setTitle(shortName);
    setWindowTitle(QStringLiteral("%1 - Quenmark").arg(shortName));
    ui->statusBar->showMessage(dataProcess->itemNote(0));

    connect(dataProcess, &DataProcess::processing, this, &MainWindow::setComponentDisable);
    connect(dataProcess, &DataProcess::processed, this, &MainWindow::setComponentEnable);
    connect(dataProcess, &DataProcess::processCancel, this, &MainWindow::setFunctionDisable);
    connect(dataProcess, &DataProcess::processed, this, &MainWindow::setFunctionEnable);

    storedItems = dataProcess->insertData();
    if (!storedItems)
        disableResultButtons();

    showHits(0);
    showSequence(0);
    return true;
}

void MainWindow::showSequence(int index)
{
    // The plain sequence is never taken for markup, whatever letters it holds; the
    // highlighted one is rich text with the sequence's own letters escaped. The
    // text edit lays out a line in time that grows with the square of its length,
    // so a sequence far longer than any protein is shown only in part.
    const QString sequence = dataProcess->itemSequence(index);
    const qsizetype hidden = sequence.size() - displayedLetters;
    const QString rest =
        hidden > 0 ? tr("... %L1 more letters not shown; the analysis covers the whole sequence.").arg(hidden)
                   : QString();
    if (!bepaint) {
        if (hidden > 0)
            ui->textEdit_fileContent->setPlainText(sequence.left(displayedLetters) + QLatin1Char('\n') + rest);
        else
            ui->textEdit_fileContent->setPlainText(sequence);
        return;
    }
    // Blanks and tabs of the sequence are kept, as in the plain view.
    SequenceItem *item = dataProcess->createItem(index);
    QString html = QStringLiteral("<div style=\"white-space:pre-wrap\">");
    if (hidden > 0)
        html += leadingLetters(item->highlightedSequence(), displayedLetters) +
                QStringLiteral("<br><i>%1</i>").arg(rest.toHtmlEscaped());
    else
        html += item->highlightedSequence();
    ui->textEdit_fileContent->setHtml(html + QStringLiteral("</div>"));
    dataProcess->releaseItem(item);
}

void MainWindow::showHits(int index)
{
    if (index < 0 || !dataProcess)
        return;
    SequenceItem *previous = m_listedItem;
    m_listedItem = dataProcess->createItem(index);
    currentHits = &m_listedItem->hits();

    QTableWidget *table = ui->tableWidget_output;
    table->setRowCount(currentHits->size());
    TableFillBatch batch(table);
    for (int i = 0; i < currentHits->size(); ++i) {
        currentHit = currentHits->at(i);
        const QStringList cells = {QString::number(currentHit->indexNo()),
                                   QString::number(currentHit->prefixPos() + 1),
                                   QString::number(currentHit->suffixPos() + 1),
                                   currentHit->tag(),
                                   QString::number(currentHit->tagPos() + 1),
                                   currentHit->truncation()};
        for (int c = 0; c < cells.size(); ++c) {
            auto *cell = new QTableWidgetItem(cells.at(c));
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            table->setItem(i, c, cell);
        }
    }
    currentHit = nullptr;
    if (previous)
        dataProcess->releaseItem(previous);
}

template <class Window> void MainWindow::openResultWindow()
{
    if (!dataProcess) {
        QMessageBox::information(this, QStringLiteral("Choose File"), QStringLiteral("Please Choose a \"*.fa\" file!"),
                                 QMessageBox::Ok);
        return;
    }
    // The window's constructor aggregates and lets events through while it does:
    // the controls are off from here on, so that no second window can start meanwhile.
    setComponentDisable();
    auto *window = new Window(dataProcess, this);
    if (!dataProcess->aggregateError().isEmpty()) {
        // The database failed while the window was filled, and the user has been
        // told: its tables would look complete but are not, so it is not shown.
        delete window;
        setComponentEnable();
        return;
    }
    connect(window, &QObject::destroyed, this, &MainWindow::setComponentEnable);
    window->show();
    setComponentDisable();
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
    ui->clButton_details->setEnabled(true);
    ui->clButton_summary->setEnabled(true);
    ui->clButton_Splitter->setEnabled(true);
}

void MainWindow::setFunctionDisable()
{
    setComponentEnable();
    disableResultButtons();
}

void MainWindow::disableResultButtons()
{
    ui->clButton_details->setEnabled(false);
    ui->clButton_summary->setEnabled(false);
    ui->clButton_Splitter->setEnabled(false);
}
