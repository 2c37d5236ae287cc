#pragma once

#include <QList>
#include <QString>

#include <vector>

class SequonHit;

// One FASTA entry with its sequon matches and hits. The constructor scans the
// sequence; the item owns its hits.
class SequenceItem
{
public:
    SequenceItem(const QString &name, const QString &note, const QString &sequence);
    ~SequenceItem();
    SequenceItem(const SequenceItem &) = delete;
    SequenceItem &operator=(const SequenceItem &) = delete;

    QString name() const { return m_name; }
    QString note() const { return m_note; }
    QString sequence() const { return m_sequence; }

    // The lists themselves, not copies; callers only read them.
    const QList<SequonHit *> &hits() const { return m_hits; }
    const QList<QString> &sequons() const { return m_sequons; }
    const QList<int> &sequonPositions() const { return m_sequonPositions; }

    // The sequence as rich text: every sequon wrapped in a red span, and "<", ">",
    // "&" and '"' written as entities so that they show as written. Rewrites the
    // item's sequence into that display form; a later call returns it unchanged.
    QString highlightedSequence();

private:
    void scanSequons();

    QString m_name;
    QString m_note;
    QString m_sequence;
    QList<SequonHit *> m_hits;         // points into m_hitStore
    std::vector<SequonHit> m_hitStore; // the hit records, in one block per item
    QList<QString> m_sequons;
    QList<int> m_sequonPositions;
    bool m_highlighted = false; // the sequence already holds its display form
};
