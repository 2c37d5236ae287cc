#include "SummaryWindow.h"

#include "DataProcess.h"
#include "EnTableWidget.h"
#include "ResultSaver.h"
#include "ui_SummaryWindow.h"

namespace {

constexpr int summaryAggregation = 2;
constexpr int summaryColumns = 3;

} // namespace

SummaryWindow::SummaryWindow(DataProcess *dataProcess, QWidget *parent)
    : ResultWindow(parent), ui(new Ui_SummaryWindow), dataProcess(dataProcess)
{
    ui->setupUi(this);
    setKeyActions(ui->actionCopy_Select, ui->actionSave_Summary);
    ui->tableWidget_summary->setHorizontalHeaderLabels(summaryHeaderLabels());
    ui->tableWidget_summary->adjustSize();
    rows = dataProcess ? dataProcess->aggregate(summaryAggregation) : nullptr;
    fillTable();
}

SummaryWindow::~SummaryWindow()
{
    delete ui;
}

void SummaryWindow::fillTable()
{
    ResultWindow::fillTable(ui->tableWidget_summary, rows, summaryColumns, &annotations);
}

void SummaryWindow::on_actionCopy_Select_triggered()
{
    ui->tableWidget_summary->copySelection();
}

void SummaryWindow::on_actionSave_Summary_triggered()
{
    // The summary's save dialog and warning carry the detail window's texts.
    ResultSaver::save(this, QStringLiteral("Save Detail"), QStringLiteral("Detail Window"),
                      [this] { return ui->tableWidget_summary->toText(); });
}

void SummaryWindow::retranslate()
{
    ui->retranslateUi(this);
}
