/*
 * Builds the frame every site window shares and runs its count and its exports. The frame holds a
 * header line, a row of controls, and an export row that carries the exported line; subclasses put
 * their own widgets between the controls and the export row. setAnalysis stops any running count,
 * lets the subclass empty its view, and starts a new count through the subclass hooks before it
 * updates the lines. A table export reads the rows in the order they are shown at click time, maps
 * them to model rows and passes them to the model's writer, and ResultSaver writes the file.
 */
#include "SiteView.h"

#include "Analysis.h"
#include "ArrangedRowsModel.h"
#include "ResultLines.h"
#include "ResultSaver.h"
#include "SnapshotTableModel.h"
#include "TableLook.h"
#include "WindowKeys.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <numeric>

SiteView::SiteView(const QString &title, const QString &headerName, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(title);
    WindowKeys::closeOnKeys(this);

    m_headerLine = ResultLines::plainLine(headerName, this);
    m_shownCount = new QLabel(this);
    m_shownCount->setObjectName(QStringLiteral("shownCount"));
    m_exportedLine = ResultLines::exportedLine(this);

    m_controls = new QHBoxLayout;
    m_exportRow = new QHBoxLayout;
    m_exportRow->addWidget(m_exportedLine, 1);
    // The frame holds header, controls and export row in that order, and addToFrame relies on the
    // export row staying last.
    m_frame = new QVBoxLayout(this);
    m_frame->addWidget(m_headerLine);
    m_frame->addLayout(m_controls);
    m_frame->addLayout(m_exportRow);
}

SiteView::~SiteView() = default;

void SiteView::setAnalysis(std::shared_ptr<Analysis> analysis)
{
    // The older count is stopped before the analysis is replaced, so it cannot show its result
    // over the new one.
    m_counting.stop();
    m_analysis = std::move(analysis);
    clearShown();
    if (m_analysis)
        startCounting();
    // This runs after startCounting, so isCounting() is already true and the lines can say a count
    // is running.
    updateLines();
}

void SiteView::setHits(std::shared_ptr<const HitSet> hits)
{
    // A null hit set gives a null analysis, which empties the view.
    setAnalysis(hits ? std::make_shared<Analysis>(std::move(hits)) : nullptr);
}

std::shared_ptr<const HitSet> SiteView::hits() const
{
    return m_analysis ? m_analysis->hits() : nullptr;
}

void SiteView::addToFrame(QWidget *widget, int stretch)
{
    // Inserting before the last item keeps the export row at the bottom. With header, controls and
    // export row (count 3) a widget goes in at index 2, and a second call goes below the first.
    m_frame->insertWidget(m_frame->count() - 1, widget, stretch);
}

QLineEdit *SiteView::addFilter(const QString &objectName, const QString &placeholder)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    edit->setClearButtonEnabled(true);
    auto *label = new QLabel(tr("&Filter:"), this);
    // The buddy lets the label's mnemonic move focus to the edit.
    label->setBuddy(edit);
    m_controls->addWidget(label);
    m_controls->addWidget(edit, 1);
    return edit;
}

void SiteView::addShownCount()
{
    m_controls->addWidget(m_shownCount);
}

QPushButton *SiteView::addExportButton(const QString &objectName, const QString &text, const QString &toolTip,
                                       QBoxLayout *row)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    (row ? row : m_controls)->addWidget(button);
    // Kept so updateCount can enable or disable every export button together.
    m_exportButtons.push_back(button);
    return button;
}

QTableView *SiteView::makeTable(const QString &objectName, SnapshotTableModel *model,
                                QAbstractItemModel *shown)
{
    // The model is kept apart from the view's model, which may be a proxy, because the writer and
    // the row order come from the model itself.
    m_model = model;
    m_table = new QTableView(this);
    m_table->setObjectName(objectName);
    m_table->setModel(shown ? shown : model);
    TableLook::setUpRowTable(m_table);
    return m_table;
}

void SiteView::updateCount(const QString &text, bool canExport)
{
    m_shownCount->setText(text);
    for (QPushButton *button : m_exportButtons)
        button->setEnabled(canExport);
}

QString SiteView::shownOf(int shown, int total, const char *one, const char *many) const
{
    return QStringLiteral("%1 of %2").arg(shown).arg(ResultLines::counted(total, one, many));
}

void SiteView::saveExport(const QString &caption, const QString &filter, const QString &warningTitle,
                          const std::function<bool(QIODevice &, const QString &)> &write,
                          const std::function<QString()> &what)
{
    const QString saved = ResultSaver::save(this, caption, filter, warningTitle, write);
    // An empty name means nothing was written, and the exported line then keeps its last text.
    if (!saved.isEmpty())
        ResultLines::tellExported(m_exportedLine, what(), saved);
}

void SiteView::savePicture(PictureFormat format, const QString &caption, const QString &warningTitle,
                           const std::function<bool(QIODevice &, PictureFormat, const QString &)> &write,
                           const std::function<QString()> &what)
{
    // The dialog's filter follows the button's format, but the name the user types still decides.
    const QString filter = format == PictureFormat::Svg ? tr("SVG drawings (*.svg);;All files (*)")
                                                        : tr("PNG pictures (*.png);;All files (*)");
    saveExport(
        caption, filter, warningTitle,
        [&](QIODevice &out, const QString &fileName) {
            // "map.svg" chosen from the PNG button is written as SVG, and "map" takes the button's
            // format. For "out/map.v2.svg" the title is "map.v2".
            return write(out, pictureFormatOf(fileName).value_or(format),
                         QFileInfo(fileName).completeBaseName());
        },
        what);
}

QPushButton *SiteView::addTableExport(const TableExport &how)
{
    QPushButton *button = addExportButton(QStringLiteral("exportButton"), how.text, how.toolTip);
    // `how` is captured by value, so the button keeps its own copy after the caller's struct is
    // gone.
    connect(button, &QPushButton::clicked, this, [this, how] { exportShown(how); });
    return button;
}

QString SiteView::tsvFilter()
{
    return tr("Tab-separated values (*.tsv);;All files (*)");
}

void SiteView::exportShown(const TableExport &how)
{
    // The rows are read when the button is clicked, so the export follows the filter and sort in
    // force at that moment.
    std::vector<int> rows = rowsAsShown();
    // The count is taken before the rows are moved into the writer.
    const qsizetype count = qsizetype(rows.size());
    const SnapshotTableModel::Writer write = m_model->writer(std::move(rows));
    // A null writer means there is nothing to export, so no dialog opens.
    if (!write)
        return;
    saveExport(
        how.caption, how.filter, how.warningTitle,
        [&](QIODevice &out, const QString &fileName) {
            // The ending is checked without case, so "sites.CSV" gets CSV and any other name gets
            // TSV.
            return write(out, fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive));
        },
        [&] { return ResultLines::counted(count, how.one, how.many); });
}

std::vector<int> SiteView::rowsAsShown() const
{
    std::vector<int> rows;
    // Through a proxy, each shown row is mapped to its model row. Column 0 is enough because whole
    // rows map together.
    if (auto *filter = qobject_cast<const QSortFilterProxyModel *>(m_table->model())) {
        rows.reserve(size_t(filter->rowCount()));
        for (int r = 0; r < filter->rowCount(); ++r)
            rows.push_back(filter->mapToSource(filter->index(r, 0)).row());
    } else if (auto *arranged = qobject_cast<const ArrangedRowsModel *>(m_model)) {
        // An arranged model keeps its own order of shown rows.
        rows = arranged->shownRows();
    } else {
        rows.resize(size_t(m_model->rowCount()));
        // With neither, the rows run 0 to n-1 in model order.
        std::iota(rows.begin(), rows.end(), 0);
    }
    return rows;
}
