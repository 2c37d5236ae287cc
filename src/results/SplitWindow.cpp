#include "SplitWindow.h"

#include "DataProcess.h"
#include "EnTableWidget.h"
#include "ResultSaver.h"
#include "TableText.h"
#include "ui_SplitWindow.h"

#include <QSplitter>

namespace {

constexpr int detailAggregation = 1;
constexpr int summaryAggregation = 2;
constexpr int detailColumns = 5;
constexpr int summaryColumns = 3;

} // namespace

SplitWindow::SplitWindow(DataProcess *dataProcess, QWidget *parent)
    : ResultWindow(parent), ui(new Ui_SplitWindow), dataProcess(dataProcess)
{
    ui->setupUi(this);
    setKeyActions(ui->actionCopy_Selection, ui->actionSave_All);

    // The group boxes move from the form's grid into the splitter; while the
    // handle is dragged only a marker moves.
    splitter = new QSplitter(this);
    splitter->setOpaqueResize(false);
    splitter->addWidget(ui->groupBox_detail);
    splitter->addWidget(ui->groupBox_summary);
    ui->gridLayout_3->addWidget(splitter);

    ui->tableWidget_detail->setHorizontalHeaderLabels(detailHeaderLabels());
    ui->tableWidget_detail->adjustSize();
    // Both aggregations append to the one row vector of the process: the detail
    // rows are taken out before the summary is aggregated.
    detailRows = dataProcess ? dataProcess->aggregate(detailAggregation) : nullptr;
    fillDetailTable();

    ui->tableWidget_summary->setHorizontalHeaderLabels(summaryHeaderLabels());
    ui->tableWidget_summary->adjustSize();
    // A cancelled detail aggregation means the user wants neither table.
    summaryRows = detailRows ? dataProcess->aggregate(summaryAggregation) : nullptr;
    fillSummaryTable();
}

SplitWindow::~SplitWindow()
{
    delete ui;
}

void SplitWindow::fillDetailTable()
{
    fillTable(ui->tableWidget_detail, detailRows, detailColumns, &detailAnnotations);
}

void SplitWindow::fillSummaryTable()
{
    fillTable(ui->tableWidget_summary, summaryRows, summaryColumns, &summaryAnnotations);
}

void SplitWindow::on_actionCopy_Selection_triggered()
{
    QWidget *focused = focusWidget();
    if (focused == ui->tableWidget_detail)
        ui->tableWidget_detail->copySelection();
    else if (focused == ui->tableWidget_summary)
        ui->tableWidget_summary->copySelection();
}

void SplitWindow::on_actionSave_All_triggered()
{
    ResultSaver::save(this, QStringLiteral("Save All"), QStringLiteral("Split Window"), [this] {
        return TableText::combine(ui->tableWidget_detail->toText(), ui->tableWidget_summary->toText());
    });
}

void SplitWindow::retranslate()
{
    ui->retranslateUi(this);
}
