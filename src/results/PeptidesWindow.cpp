#include "PeptidesWindow.h"

#include "HitSet.h"
#include "PeptideJob.h"
#include "PeptideTableModel.h"
#include "ResultLines.h"
#include "ResultSaver.h"
#include "TableLook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using ResultLines::counted;

PeptidesWindow::PeptidesWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_model(new PeptideTableModel(this)),
      m_filter(new PeptideFilterModel(this))
{
    setWindowTitle(tr("Peptides"));
    m_filter->setSourceModel(m_model);

    m_digestLine = ResultLines::plainLine(QStringLiteral("digestLine"), this);
    m_digestLine->setWordWrap(true);

    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setObjectName(QStringLiteral("peptideFilter"));
    m_filterEdit->setPlaceholderText(tr("Site or peptide"));
    m_filterEdit->setClearButtonEnabled(true);
    auto *filterLabel = new QLabel(tr("&Filter:"), this);
    filterLabel->setBuddy(m_filterEdit);

    m_detectableOnly = new QCheckBox(tr("&Detectable only"), this);
    m_detectableOnly->setObjectName(QStringLiteral("detectableOnly"));
    m_detectableOnly->setToolTip(
        tr("Hides the peptides outside 5 to 40 residues or with a letter without mass"));
    m_carbamidomethyl = new QCheckBox(tr("&Carbamidomethyl C"), this);
    m_carbamidomethyl->setObjectName(QStringLiteral("carbamidomethylC"));
    m_carbamidomethyl->setChecked(true);
    m_carbamidomethyl->setToolTip(tr("Each C carries +57.0215 Da, as after reduction and alkylation"));

    m_shownCount = new QLabel(this);
    m_shownCount->setObjectName(QStringLiteral("shownCount"));
    m_export = new QPushButton(tr("Export &TSV…"), this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setToolTip(tr("Writes every peptide row, with its masses, as tab-separated values"));
    m_exportGlycopeptides = new QPushButton(tr("Export &glycopeptides…"), this);
    m_exportGlycopeptides->setObjectName(QStringLiteral("exportGlycopeptidesButton"));
    m_exportGlycopeptides->setToolTip(
        tr("Writes the m/z of every peptide with each glycan form on its N, at 2+, 3+ and 4+"));

    auto *controls = new QHBoxLayout;
    controls->addWidget(filterLabel);
    controls->addWidget(m_filterEdit, 1);
    controls->addSpacing(12);
    controls->addWidget(m_detectableOnly);
    controls->addWidget(m_carbamidomethyl);
    controls->addSpacing(12);
    controls->addWidget(m_shownCount);
    controls->addWidget(m_export);
    controls->addWidget(m_exportGlycopeptides);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("peptideTable"));
    m_table->setModel(m_filter);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(PeptideTableModel::Site, Qt::AscendingOrder);
    TableLook::setUpRowTable(m_table);
    m_table->setAlternatingRowColors(true);
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_exportedLine = ResultLines::exportedLine(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_digestLine);
    layout->addLayout(controls);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_exportedLine);
    resize(1150, 640);

    connect(m_filterEdit, &QLineEdit::textChanged, m_filter, &PeptideFilterModel::setText);
    connect(m_detectableOnly, &QCheckBox::toggled, m_filter, &PeptideFilterModel::setDetectableOnly);
    connect(m_carbamidomethyl, &QCheckBox::toggled, this, &PeptidesWindow::count);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &PeptidesWindow::updateLines);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &PeptidesWindow::updateLines);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &PeptidesWindow::updateLines);
    connect(m_export, &QPushButton::clicked, this, [this] { exportRows(false); });
    connect(m_exportGlycopeptides, &QPushButton::clicked, this, [this] { exportRows(true); });

    updateLines();
}

// A count still running stops at its next check and deletes itself.
PeptidesWindow::~PeptidesWindow() = default;

PeptideJob *PeptidesWindow::countingJob() const
{
    return m_counting.job();
}

void PeptidesWindow::setHits(std::shared_ptr<const HitSet> hits)
{
    m_hits = std::move(hits);
    m_model->setTable(nullptr);
    m_exportedLine->hide();
    count();
}

void PeptidesWindow::count()
{
    m_counting.stop();
    if (m_hits && m_hits->keepsSites() && m_hits->peptideRequest().enzyme) {
        // The rows on show stay until the new ones come; for new masses only, their
        // sites need no counting again.
        const std::shared_ptr<const PeptideTable> shown = m_model->table();
        const bool carbamidomethylC = m_carbamidomethyl->isChecked();
        auto *job = shown && &shown->hits() == m_hits.get()
                        ? new PeptideJob(shown->siteTable(), carbamidomethylC)
                        : new PeptideJob(m_hits, carbamidomethylC);
        const auto showTable = [this](PeptideJob *finished) {
            const bool first = !m_model->table();
            m_model->setTable(finished->table());
            if (first) {
                TableLook::fitColumns(m_table);
                // Room for the longest detectable peptide; a longer one is cut, and
                // its tooltip names it whole.
                const int longest =
                    m_table->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('A'))) + 12;
                m_table->setColumnWidth(PeptideTableModel::Peptide,
                                        std::min(m_table->columnWidth(PeptideTableModel::Peptide), longest));
            }
            updateLines();
        };
        m_counting.start(job, showTable, [this] { updateLines(); });
    }
    updateLines();
}

void PeptidesWindow::updateLines()
{
    const PeptideTable *table = m_model->table().get();
    QString line;
    const QString digest = m_hits ? PeptideTableModel::requestText(m_hits->peptideRequest()) : QString();
    if (!m_hits) {
        setWindowTitle(tr("Peptides"));
    } else if (!m_hits->keepsSites() || digest.isEmpty()) {
        setWindowTitle(tr("Peptides"));
        line = tr("The file was read without the peptides of its sequons.");
    } else {
        setWindowTitle(tr("Peptides — %1").arg(digest));
        line = tr("Peptides of %1 — %2").arg(digest, m_hits->numbering().description());
        if (isCounting())
            line += tr(" — counting…");
        else if (table)
            line += QStringLiteral(" — ") + counted(table->sites().strainTotal(), "strain", "strains");
    }
    m_digestLine->setText(line);
    m_shownCount->setText(table ? QStringLiteral("%1 of %2")
                                      .arg(m_filter->rowCount())
                                      .arg(counted(table->rowCount(), "peptide", "peptides"))
                                : QString());
    m_export->setEnabled(table != nullptr);
    m_exportGlycopeptides->setEnabled(table != nullptr);
}

void PeptidesWindow::exportRows(bool glycopeptides)
{
    const std::shared_ptr<const PeptideTable> table = m_model->table();
    if (!table)
        return;
    const QString saved =
        ResultSaver::save(this, glycopeptides ? tr("Export Glycopeptides") : tr("Export Peptides"),
                          tr("Tab-separated values (*.tsv);;All files (*)"), tr("Peptides"),
                          [&](QIODevice &out, const QString &) {
                              return glycopeptides ? table->writeGlycopeptides(out) : table->write(out);
                          });
    if (saved.isEmpty())
        return;
    const QString peptides = counted(table->rowCount(), "peptide", "peptides");
    ResultLines::tellExported(m_exportedLine,
                              glycopeptides ? tr("the glycopeptides of %1").arg(peptides) : peptides, saved);
}
