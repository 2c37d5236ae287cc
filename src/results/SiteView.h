#pragma once

#include "LatestJob.h"
#include "PictureFile.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Analysis;
class HitSet;
class QAbstractItemModel;
class QBoxLayout;
class QHBoxLayout;
class QIODevice;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;
class SnapshotTableModel;

// A window that shows one view of the open file's sites, counted off the GUI
// thread: a line that says what is shown, a row of controls with the count of what
// is shown and the export buttons, the view itself, and a line that names the file
// the last export wrote. A view with a table also has its model, the table and, in
// most, a filter. What it shows is asked of the analysis of the open file, which
// every view of that file shares. A newer analysis stops the count of an older one.
class SiteView : public QWidget
{
    Q_OBJECT

public:
    // A count still running stops at its next check and deletes itself.
    ~SiteView() override;

    // Shows the products of an analysis: empties what the view shows and counts
    // what it shows of the analysis's hit set anew, when it has any of it to show.
    // Null empties the view.
    void setAnalysis(std::shared_ptr<Analysis> analysis);
    // The same for a hit set that no other view shares: an analysis of its own.
    void setHits(std::shared_ptr<const HitSet> hits);
    const std::shared_ptr<Analysis> &analysis() const { return m_analysis; }
    std::shared_ptr<const HitSet> hits() const;

    // Whether the last hit set is still being counted.
    bool isCounting() const { return m_counting.isRunning(); }

protected:
    // A top-level window of that title, its first line found by headerName.
    SiteView(const QString &title, const QString &headerName, QWidget *parent);

    // What a new hit set empties before it is counted.
    virtual void clearShown() = 0;
    // Starts the count of the analysis (none: nothing of it to show).
    virtual void startCounting() = 0;
    // The lines, the count shown and the buttons as things stand.
    virtual void updateLines() = 0;

    // Counts with `job` (without a parent), stopping any older count: show(job)
    // when it succeeds, then the lines are updated; they are too when it stops or
    // fails on its own.
    template <class JobType> void count(JobType *job, std::function<void(JobType *)> show)
    {
        m_counting.start(
            job,
            [this, show = std::move(show)](Job *done) {
                show(static_cast<JobType *>(done));
                updateLines();
            },
            [this] { updateLines(); });
    }
    template <class JobType> JobType *countingAs() const { return static_cast<JobType *>(m_counting.job()); }
    void stopCounting() { m_counting.stop(); }

    QLabel *headerLine() const { return m_headerLine; }
    QLabel *exportedLine() const { return m_exportedLine; }
    QHBoxLayout *controls() const { return m_controls; }
    // The bottom row: the exported line, and any buttons added after it.
    QHBoxLayout *exportRow() const { return m_exportRow; }
    // Adds a widget below the controls, above the exported line.
    void addToFrame(QWidget *widget, int stretch = 0);

    // Adds "Filter:" and a line edit to the controls.
    QLineEdit *addFilter(const QString &objectName, const QString &placeholder);
    // Adds the count shown to the controls.
    void addShownCount();
    // Adds an export button, to the controls unless to `row`; updateCount()
    // enables it while there is something to export.
    QPushButton *addExportButton(const QString &objectName, const QString &text, const QString &toolTip,
                                 QBoxLayout *row = nullptr);
    // The table of `model`, through `shown` when a filter model stands between
    // them, set up for reading rows; added to nothing.
    QTableView *makeTable(const QString &objectName, SnapshotTableModel *model,
                          QAbstractItemModel *shown = nullptr);
    QTableView *tableView() const { return m_table; }

    // Sets the count shown, and enables the export buttons when canExport.
    void updateCount(const QString &text, bool canExport);
    // "12 of 40 sites".
    QString shownOf(int shown, int total, const char *one, const char *many) const;

    // Writes a file the user chooses through `write`, and names what it wrote on
    // the exported line.
    void saveExport(const QString &caption, const QString &filter, const QString &warningTitle,
                    const std::function<bool(QIODevice &, const QString &fileName)> &write,
                    const std::function<QString()> &what);
    // Writes a picture the user chooses: a name ending in .png or .svg says its
    // format, another takes `format` (the button's). write() gets the format and
    // the file's base name, an SVG's title.
    void savePicture(PictureFormat format, const QString &caption, const QString &warningTitle,
                     const std::function<bool(QIODevice &, PictureFormat, const QString &title)> &write,
                     const std::function<QString()> &what);
    // The export of a table's rows as shown, filtered and sorted, through the
    // model's writer: CSV when the name chosen ends in ".csv", else TSV. The
    // exported line counts the rows as `one` or `many`.
    struct TableExport
    {
        QString text;
        QString toolTip;
        QString caption;
        QString filter;
        QString warningTitle;
        const char *one;
        const char *many;
    };
    // Adds the button of that export, named "exportButton", to the controls.
    QPushButton *addTableExport(const TableExport &how);
    static QString tsvFilter();
    // The model's rows as the table shows them now, top to bottom.
    std::vector<int> rowsAsShown() const;

private:
    void exportShown(const TableExport &how);

    std::shared_ptr<Analysis> m_analysis;
    LatestJob<Job> m_counting;

    QVBoxLayout *m_frame;
    QLabel *m_headerLine;
    QHBoxLayout *m_controls;
    QLabel *m_shownCount;
    QHBoxLayout *m_exportRow;
    QLabel *m_exportedLine;
    std::vector<QPushButton *> m_exportButtons;
    SnapshotTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
};
