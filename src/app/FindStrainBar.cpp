/*
 * A find bar that looks for an item by a piece of its name or note and chooses it in the combo box
 * it was given. Reading the file's text and searching it both run as background jobs, each held in
 * its own LatestJob. search() needs text read for the hits that are on display now. Until that
 * text arrives, or while another search is running, the request is parked in m_waiting and
 * m_waitingFrom, and the finishing job's callback replays it. showMatch() chooses the match and
 * reports its rank, and dropOldText() releases text and jobs that belong to hits no longer shown.
 */
#include "FindStrainBar.h"

#include "HitSet.h"
#include "StrainTextJob.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

FindStrainBar::FindStrainBar(QComboBox *chooser, QWidget *parent) : QWidget(parent), m_chooser(chooser)
{
    setObjectName(QStringLiteral("findStrainBar"));
    auto *label = new QLabel(tr("Find:"), this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("findStrainField"));
    m_field->setPlaceholderText(tr("Part of an item's name or note"));
    m_field->setClearButtonEnabled(true);
    label->setBuddy(m_field);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("findStrainStatus"));
    m_status->setTextFormat(Qt::PlainText);
    auto *next = new QToolButton(this);
    next->setObjectName(QStringLiteral("findStrainNext"));
    next->setText(tr("Next"));
    next->setToolTip(tr("The next item that matches (Enter, F3)"));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("findStrainClose"));
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setAutoRaise(true);
    close->setToolTip(tr("Close (Esc)"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(m_field, 1);
    layout->addWidget(next);
    layout->addWidget(m_status);
    layout->addWidget(close);

    // textEdited comes only from the user's typing, so text set by code starts no search; a typed
    // change searches from the chosen item itself.
    connect(m_field, &QLineEdit::textEdited, this, [this] { search(From::Chosen); });
    connect(m_field, &QLineEdit::returnPressed, this, &FindStrainBar::findNext);
    connect(next, &QToolButton::clicked, this, &FindStrainBar::findNext);
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        m_chooser->setFocus();
    });
    // Choosing a match also lands here, but then the hits still match and nothing is dropped.
    connect(m_chooser, &QComboBox::currentIndexChanged, this, &FindStrainBar::dropOldText);
    hide();
}

// Running jobs end on their own and delete themselves; they hold their own shares
// of the hits and the text.
FindStrainBar::~FindStrainBar() = default;

void FindStrainBar::setSource(std::function<Source()> source)
{
    m_source = std::move(source);
}

void FindStrainBar::open()
{
    // The shortcuts reach these slots even while the bar is disabled, so each slot checks for
    // itself.
    if (!isEnabled())
        return;
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FindStrainBar::findNext()
{
    if (!isEnabled())
        return;
    if (!isVisible())
        open();
    search(From::AfterChosen);
}

void FindStrainBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        m_chooser->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FindStrainBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A window minimized hides the bar too, and comes back with it.
    if (event->spontaneous())
        return;
    // The notes stay for the next search in the same file: some tens of megabytes
    // for a million items, which take a second to read.
    m_searching.stop();
    // Clearing the pending request keeps a read that finishes later from searching behind a closed
    // bar.
    m_waiting = false;
    m_status->clear();
}

void FindStrainBar::search(From from)
{
    // The query is folded so that matching ignores case; a query that folds to empty clears the
    // status and starts nothing.
    const QByteArray query = StrainText::foldQuery(m_field->text());
    if (from == From::Chosen) {
        // A changed text makes any search under way, or waiting, pointless.
        m_waiting = false;
        m_searching.stop();
    }
    if (query.isEmpty()) {
        m_waiting = false;
        m_status->clear();
        return;
    }
    const Source source = m_source ? m_source() : Source();
    if (!source.hits) {
        m_status->setText(tr("No file is shown"));
        return;
    }
    // m_textHits is weak, so a freed or different hit set shows the text is stale. A read that is
    // already running for these same hits is left to finish rather than restarted.
    if (!m_text || m_textHits.lock() != source.hits) {
        m_waiting = true;
        m_waitingFrom = from;
        if (!m_reading.isRunning() || m_reading.job()->hits() != source.hits)
            readNotes(source);
        return;
    }
    if (m_searching.isRunning()) {
        // Next after the match still being looked for: once it is chosen.
        m_waiting = true;
        m_waitingFrom = from;
        return;
    }

    // With item 4 chosen, AfterChosen starts at 5; if there are 5 items, that wraps round to 0.
    // With nothing chosen (-1), the start is 0 or 1.
    int start = qMax(m_chooser->currentIndex(), 0) + (from == From::AfterChosen ? 1 : 0);
    if (start >= m_text->strainCount())
        start = 0;
    const std::weak_ptr<const HitSet> searched = source.hits;
    // The callback holds only a weak pointer, so a search does not keep a closed file's hits
    // alive. A result for hits no longer shown is dropped, along with any pending request.
    m_searching.start(new StrainSearchJob(m_text, query, start), [this, searched](StrainSearchJob *job) {
        const Source now = m_source ? m_source() : Source();
        if (!now.hits || now.hits != searched.lock())
            return;
        const StrainText::Match match = job->match();
        showMatch(match.strain, match.rank, match.count);
        if (m_waiting) {
            m_waiting = false;
            search(m_waitingFrom);
        }
    });
}

void FindStrainBar::readNotes(const Source &source)
{
    m_reading.stop();
    // Resetting the text first makes searches asked for during the read wait for it instead of
    // using the old file's text.
    m_text.reset();
    m_textHits.reset();
    m_status->setText(tr("Reading notes…"));
    m_reading.start(new StrainTextJob(source.fileName, source.hits), [this](StrainTextJob *job) {
        m_text = job->text();
        m_textHits = job->hits();
        m_status->clear();
        if (m_waiting) {
            m_waiting = false;
            search(m_waitingFrom);
        }
    });
    m_reading.connect(&Job::progressed, [this](qint64 done, qint64 total) {
        // A total of zero would divide by zero; for example, 3 of 8 done shows 37%.
        if (total > 0)
            m_status->setText(tr("Reading notes… %1%").arg(done * 100 / total));
    });
}

void FindStrainBar::showMatch(int strain, int rank, int count)
{
    // The suffix is added when notes were not read, so only names were searched.
    const QString namesOnly = m_text && !m_text->notesRead
                                  ? tr(" (names only: the file has changed or gone since it was opened)")
                                  : QString();
    // A negative strain means no item matched.
    if (strain < 0 || strain >= m_chooser->count()) {
        m_status->setText(tr("Not found") + namesOnly);
        return;
    }
    m_chooser->setCurrentIndex(strain);
    m_status->setText(tr("%1 of %2").arg(rank).arg(count) + namesOnly);
}

void FindStrainBar::dropOldText()
{
    const Source source = m_source ? m_source() : Source();
    // A read that is under way for a file no longer shown is stopped, and its queued search is
    // dropped with it.
    if (m_reading.isRunning() && m_reading.job()->hits() != source.hits) {
        m_reading.stop();
        m_waiting = false;
        m_status->clear();
    }
    if (m_text && m_textHits.lock() != source.hits) {
        m_searching.stop();
        m_waiting = false;
        m_text.reset();
        m_textHits.reset();
        m_status->clear();
    }
}
