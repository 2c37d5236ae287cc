#include "DetailWindow.h"

#include "DataProcess.h"
#include "EnTableWidget.h"
#include "ResultSaver.h"
#include "ui_DetailWindow.h"

namespace {

constexpr int detailAggregation = 1;
constexpr int detailColumns = 5;

} // namespace

DetailWindow::DetailWindow(DataProcess *dataProcess, QWidget *parent)
    : ResultWindow(parent), ui(new Ui_DetailWindow), dataProcess(dataProcess)
{
    ui->setupUi(this);
    setKeyActions(ui->actionCopy_Selected_Detail, ui->actionSave_Detail);
    ui->tableWidget_detail->setHorizontalHeaderLabels(detailHeaderLabels());
    ui->tableWidget_detail->adjustSize();
    rows = dataProcess ? dataProcess->aggregate(detailAggregation) : nullptr;
    fillTable();
}

DetailWindow::~DetailWindow()
{
    delete ui;
}

void DetailWindow::fillTable()
{
    ResultWindow::fillTable(ui->tableWidget_detail, rows, detailColumns, &annotations);
}

void DetailWindow::on_actionCopy_Selected_Detail_triggered()
{
    ui->tableWidget_detail->copySelection();
}

void DetailWindow::on_actionSave_Detail_triggered()
{
    ResultSaver::save(this, QStringLiteral("Save Detail"), QStringLiteral("Detail Window"),
                      [this] { return ui->tableWidget_detail->toText(); });
}

void DetailWindow::retranslate()
{
    ui->retranslateUi(this);
}
