#pragma once

#include "LatestJob.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class HitSet;
class QComboBox;
class QLabel;
class QLineEdit;
class StrainSearchJob;
struct StrainText;
class StrainTextJob;

// Finds an item of the file on display by a piece of its name or note, in any case,
// and chooses it in the item chooser. Typing searches from the item chosen on,
// Enter and findNext() from the one after it, wrapping round at the end. The notes
// are read from the file once for each file shown, and every search runs, on a
// worker thread: a file of a million items keeps the window answering.
class FindStrainBar : public QWidget
{
    Q_OBJECT

public:
    // What the bar searches: the file on display and its hits; no hits while none
    // is shown.
    struct Source
    {
        QString fileName;
        std::shared_ptr<const HitSet> hits;
    };

    FindStrainBar(QComboBox *chooser, QWidget *parent = nullptr);
    ~FindStrainBar() override;

    void setSource(std::function<Source()> source);

    // Shows the bar with its text selected, for typing.
    void open();
    // Chooses the next item that matches.
    void findNext();

    // Whether the notes are being read or a search runs.
    bool isBusy() const { return m_reading.isRunning() || m_searching.isRunning(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    enum class From { Chosen, AfterChosen };
    void search(From from);
    void readNotes(const Source &source);
    void showMatch(int strain, int rank, int count);
    // Lets go of the text of a file no longer on display.
    void dropOldText();

    QComboBox *m_chooser;
    QLineEdit *m_field;
    QLabel *m_status;
    std::function<Source()> m_source;

    std::shared_ptr<const StrainText> m_text;
    std::weak_ptr<const HitSet> m_textHits; // the hits m_text was read for
    LatestJob<StrainTextJob> m_reading;
    LatestJob<StrainSearchJob> m_searching;
    // A search asked for while the notes are read or a search runs, made after it.
    bool m_waiting = false;
    From m_waitingFrom = From::Chosen;
};
