#include "SplitWindow.h"

#include "EnTableWidget.h"
#include "ui_SplitWindow.h"

#include <QIODevice>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>

#include <utility>

SplitWindow::SplitWindow(std::shared_ptr<const HitSet> hits, QWidget *parent)
    : ResultWindow(std::move(hits), parent), ui(new Ui_SplitWindow)
{
    ui->setupUi(this);
    setKeyActions(ui->actionCopy_Selection, ui->actionSave_All);
    nameNumbering();

    // The group boxes move from the form's grid into the splitter; while the
    // handle is dragged only a marker moves.
    splitter = new QSplitter(this);
    splitter->setOpaqueResize(false);
    splitter->addWidget(ui->groupBox_detail);
    splitter->addWidget(ui->groupBox_summary);
    ui->gridLayout_3->addWidget(splitter, 0, 0, 1, 2);
    connect(ui->pushButton_chart, &QPushButton::clicked, this, &ResultWindow::chartRequested);

    ui->tableWidget_detail->setTableKind(TableKind::Detail);
    ui->tableWidget_detail->adjustSize();
    ui->tableWidget_summary->setTableKind(TableKind::Summary);
    ui->tableWidget_summary->adjustSize();
    fillTable(ui->tableWidget_detail, TableKind::Detail, [this](bool filled) {
        // A cancelled detail aggregation means the user wants neither table.
        if (!filled) {
            emit tablesReady();
            return;
        }
        fillTable(ui->tableWidget_summary, TableKind::Summary, [this](bool) {
            shareWidth();
            emit tablesReady();
        });
    });
}

SplitWindow::~SplitWindow()
{
    delete ui;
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
    // The detail text, one line break, the summary text.
    saveText(QStringLiteral("Save All"), QStringLiteral("Split Window"), [this](QIODevice &out) {
        return ui->tableWidget_detail->writeText(out) && out.write("\n", 1) == 1 &&
               ui->tableWidget_summary->writeText(out);
    });
}

void SplitWindow::shareWidth()
{
    // The summary's three columns need far less than the detail's five.
    // Room for a vertical scroll bar too: it may not be shown yet.
    const EnTableWidget *summary = ui->tableWidget_summary;
    const int summaryPane = ui->groupBox_summary->width() - summary->width() + 2 * summary->frameWidth() +
                            summary->fittedWidth() +
                            summary->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, summary);
    const int both = splitter->width() - splitter->handleWidth();
    if (summaryPane > 0 && summaryPane < both / 2)
        splitter->setSizes({both - summaryPane, summaryPane});
}

void SplitWindow::retranslate()
{
    ui->retranslateUi(this);
}
