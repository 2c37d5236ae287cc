/*
 * Builds the detail window from its designer form, binds the copy and save actions to the detail
 * table, and starts filling that table from the hits. The window emits tablesReady once the fill
 * reports back, whatever the boolean it passes.
 */
#include "DetailWindow.h"

#include "EnTableWidget.h"
#include "ui_DetailWindow.h"

#include <utility>

DetailWindow::DetailWindow(std::shared_ptr<const HitSet> hits, QWidget *parent)
    : ResultWindow(std::move(hits), parent), ui(new Ui_DetailWindow)
{
    ui->setupUi(this);
    setKeyActions(ui->actionCopy_Selected_Detail, ui->actionSave_Detail);
    nameNumbering();
    // The kind is set before the fill starts, so the columns already exist while the aggregation
    // runs.
    ui->tableWidget_detail->setTableKind(TableKind::Detail);
    ui->tableWidget_detail->adjustSize();
    fillTable(ui->tableWidget_detail, TableKind::Detail, [this](bool) { emit tablesReady(); });
}

DetailWindow::~DetailWindow()
{
    delete ui;
}

void DetailWindow::on_actionCopy_Selected_Detail_triggered()
{
    ui->tableWidget_detail->copySelection();
}

void DetailWindow::on_actionSave_Detail_triggered()
{
    saveText(QStringLiteral("Save Detail"), QStringLiteral("Detail Window"),
             [this](QIODevice &out) { return ui->tableWidget_detail->writeText(out); });
}

void DetailWindow::retranslate()
{
    ui->retranslateUi(this);
}
