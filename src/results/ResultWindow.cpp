/*
 * Subclasses set their key actions and name the numbering, then call fillTable() for each table.
 * fillTable() hands the aggregation to m_job. Its finish callback fills the table, and its cancel
 * callback emits aggregationCancelled(); both then call next. Key presses run the subclass's
 * actions, and a language change retranslates the form and renames the title.
 */
#include "ResultWindow.h"

#include "AnalysisJobs.h"
#include "DialogProgress.h"
#include "EnTableWidget.h"
#include "HitSet.h"
#include "ResultAggregation.h"
#include "ResultSaver.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QStatusBar>

#include <utility>

ResultWindow::ResultWindow(std::shared_ptr<const HitSet> hits, QWidget *parent)
    : QMainWindow(parent), m_hits(std::move(hits)), m_progress(new DialogProgress(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
}

// Defined here, where DialogProgress is a complete type, so the unique_ptr can delete it.
ResultWindow::~ResultWindow() = default;

void ResultWindow::setKeyActions(QAction *copyAction, QAction *saveAction)
{
    this->copyAction = copyAction;
    this->saveAction = saveAction;
}

void ResultWindow::fillTable(EnTableWidget *table, TableKind kind, std::function<void(bool)> next)
{
    table->setTableKind(kind);
    // Set before aggregating, so the site header's tooltip names the numbering while the table has
    // no rows.
    if (m_hits)
        table->setNumbering(m_hits->numbering());
    AggregateJob *job = ResultAggregation::make(m_hits, kind, m_progress.get(), this);
    if (!job) {
        // Told from the event loop, as after an aggregation: whoever made the
        // window hears tablesReady() too.
        QMetaObject::invokeMethod(
            this, [next] { next(false); }, Qt::QueuedConnection);
        return;
    }
    m_job.start(
        job,
        [table, next](AggregateJob *done) {
            table->setTable(done->table());
            next(true);
        },
        [this, next] {
            emit aggregationCancelled();
            next(false);
        });
}

void ResultWindow::saveText(const QString &caption, const QString &warningTitle,
                            const std::function<bool(QIODevice &)> &write)
{
    const QString saved = ResultSaver::save(this, caption, warningTitle, write);
    if (!saved.isEmpty())
        statusBar()->showMessage(tr("Saved %1").arg(QDir::toNativeSeparators(saved)));
}

void ResultWindow::nameNumbering()
{
    if (!m_hits || m_hits->numbering().mode() == SiteNumbering::Mode::Position)
        return;
    setWindowTitle(windowTitle() + QStringLiteral(" \u2014 ") + m_hits->numbering().description());
}

void ResultWindow::keyPressEvent(QKeyEvent *event)
{
    QAction *action = nullptr;
    if (event->matches(QKeySequence::Copy)) {
        action = copyAction;
    } else if (event->matches(QKeySequence::Save)) {
        action = saveAction;
    } else if (event->matches(QKeySequence::Close)) {
        close();
        return;
    } else {
        // Other keys are ignored, so they go on to the parent widget.
        event->ignore();
        return;
    }
    // A matched key whose action was never set is taken and does nothing.
    if (action)
        action->trigger();
}

void ResultWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // nameNumbering() appends to the title that retranslate() leaves, so it must come after
        // it.
        retranslate();
        nameNumbering();
    }
}
