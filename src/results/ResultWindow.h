#pragma once

#include "LatestJob.h"
#include "ResultTable.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class AggregateJob;
class DialogProgress;
class EnTableWidget;
class HitSet;
class QAction;
class QIODevice;

// What the detail, summary and split windows share: the aggregation of their hit
// set that fills their tables, the Copy, Save and Close keys, and the language
// change. A window holds its own share of the hits it shows, so that nothing it
// uses goes with the file. A result window is deleted when it is closed; its opener
// listens to destroyed().
class ResultWindow : public QMainWindow
{
    Q_OBJECT

public:
    ~ResultWindow() override;

    // Whether an aggregation is still filling a table.
    bool isAggregating() const { return m_job.isRunning(); }
    // The hits the window shows; null for a file without stored results.
    std::shared_ptr<const HitSet> hits() const { return m_hits; }

signals:
    // Every table of the window has been filled, or left empty by a cancel.
    void tablesReady();
    // The user asked for the conservation chart of the file's sites.
    void chartRequested();
    // The user cancelled an aggregation: its table stays empty.
    void aggregationCancelled();

protected:
    // hits: those of a file whose hits were stored, null for one whose storing was
    // abandoned or failed (it has no results).
    ResultWindow(std::shared_ptr<const HitSet> hits, QWidget *parent);

    // The actions whose slots the Copy and the Save key run.
    void setKeyActions(QAction *copyAction, QAction *saveAction);
    // The form's retranslateUi().
    virtual void retranslate() = 0;
    // Names the file's numbering after the form's title when sites are not
    // numbered by position; called once the form is set up.
    void nameNumbering();

    // Aggregates the file's hits into a table of that kind behind a window-modal
    // progress dialog, fills the table and then calls next with true; a cancel, or
    // a file whose hits are not stored, leaves the table without rows and calls
    // next with false (after aggregationCancelled() for a cancel). next is always
    // called from the event loop.
    void fillTable(EnTableWidget *table, TableKind kind, std::function<void(bool)> next);

    // Saves through ResultSaver (dialog caption, warning title, the text's writer)
    // and says in the status bar which file a finished save wrote.
    void saveText(const QString &caption, const QString &warningTitle,
                  const std::function<bool(QIODevice &)> &write);

    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::shared_ptr<const HitSet> m_hits;
    QAction *copyAction = nullptr;
    QAction *saveAction = nullptr;
    std::unique_ptr<DialogProgress> m_progress;
    // A window closed while it aggregates leaves the job to stop on its own.
    LatestJob<AggregateJob> m_job;
};
