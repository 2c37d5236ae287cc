#include "SummaryWindow.h"

#include "EnTableWidget.h"
#include "ui_SummaryWindow.h"

#include <QPushButton>

#include <utility>

SummaryWindow::SummaryWindow(std::shared_ptr<const HitSet> hits, QWidget *parent)
    : ResultWindow(std::move(hits), parent), ui(new Ui_SummaryWindow)
{
    ui->setupUi(this);
    setKeyActions(ui->actionCopy_Select, ui->actionSave_Summary);
    nameNumbering();
    connect(ui->pushButton_sites, &QPushButton::clicked, this, &SummaryWindow::sitesRequested);
    connect(ui->pushButton_chart, &QPushButton::clicked, this, &ResultWindow::chartRequested);
    ui->tableWidget_summary->setTableKind(TableKind::Summary);
    ui->tableWidget_summary->adjustSize();
    fillTable(ui->tableWidget_summary, TableKind::Summary, [this](bool) { emit tablesReady(); });
}

SummaryWindow::~SummaryWindow()
{
    delete ui;
}

void SummaryWindow::on_actionCopy_Select_triggered()
{
    ui->tableWidget_summary->copySelection();
}

void SummaryWindow::on_actionSave_Summary_triggered()
{
    // The summary's save dialog and warning carry the detail window's texts.
    saveText(QStringLiteral("Save Detail"), QStringLiteral("Detail Window"),
             [this](QIODevice &out) { return ui->tableWidget_summary->writeText(out); });
}

void SummaryWindow::retranslate()
{
    ui->retranslateUi(this);
}
