#include "ResultWindow.h"

#include "AnalysisJobs.h"
#include "DataProcess.h"
#include "DialogProgress.h"
#include "EnTableWidget.h"
#include "HitSet.h"
#include "ResultSaver.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QStatusBar>

ResultWindow::ResultWindow(DataProcess *dataProcess, QWidget *parent)
    : QMainWindow(parent), dataProcess(dataProcess), m_progress(new DialogProgress(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
}

ResultWindow::~ResultWindow() = default;

void ResultWindow::setKeyActions(QAction *copyAction, QAction *saveAction)
{
    this->copyAction = copyAction;
    this->saveAction = saveAction;
}

void ResultWindow::fillTable(EnTableWidget *table, TableKind kind, std::function<void(bool)> next)
{
    table->setTableKind(kind);
    if (dataProcess && dataProcess->hits())
        table->setNumbering(dataProcess->hits()->numbering());
    // The results are those of the stored hits: a file whose storing was abandoned
    // or failed has none, and its tables stay empty.
    AggregateJob *job = dataProcess && dataProcess->isStored()
                            ? dataProcess->aggregate(kind, m_progress.get(), this)
                            : nullptr;
    if (!job) {
        // Told from the event loop, as after an aggregation: whoever made the
        // window hears tablesReady() too.
        QMetaObject::invokeMethod(
            this, [next] { next(false); }, Qt::QueuedConnection);
        return;
    }
    m_job.follow(
        job,
        [table, next](AggregateJob *done) {
            table->setTable(done->table());
            next(true);
        },
        [next] { next(false); });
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
    const std::shared_ptr<const HitSet> hits = dataProcess ? dataProcess->hits() : nullptr;
    if (!hits || hits->numbering().mode() == SiteNumbering::Mode::Position)
        return;
    setWindowTitle(windowTitle() + QStringLiteral(" \u2014 ") + hits->numbering().description());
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
        event->ignore();
        return;
    }
    if (action)
        action->trigger();
}

void ResultWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        nameNumbering();
    }
}
