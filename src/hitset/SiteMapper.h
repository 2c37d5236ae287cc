#pragma once

#include "HitSet.h"
#include "ReferenceLookup.h"
#include "SiteNumbering.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class WorkControl;

// Numbers the sites of a reading's records as its request asks: by position, by
// alignment column (on a reference row or not), or by aligning each strain to a
// reference. Records go through prepare(); when sites come from pairwise
// alignment, the residues to align are collected and aligned by alignPending(),
// each distinct sequence once, before sitesOf() can answer.
class SiteMapper
{
public:
    // Finds the reference and sets up the numbering; false with *error when the
    // request cannot be met.
    bool setUp(const QString &fileName, const NumberingRequest &request, QString *error);

    // On a reference: false with *error when the numbering start lies past the
    // reference's last residue. Any other numbering passes.
    bool startWithinReference(QString *error) const;

    const SiteNumbering &numbering() const { return m_numbering; }
    // On a reference: the reference's sequons and residues as sites of the numbering.
    const SequenceSites &referenceSites() const { return m_referenceSites; }
    bool byPosition() const { return m_numbering.mode() == SiteNumbering::Mode::Position; }
    bool pairwise() const { return m_pairwise; }

    // The residues of a record, gaps removed, as UTF-8, and the column of each;
    // returns the record's length with its gaps, in letters.
    qsizetype removeGaps(QByteArrayView gapped, bool ascii, QByteArray *residuesUtf8,
                         std::vector<int> *columns);
    // Aligned input: the residues of a record (gaps removed) and the site of each.
    // False when the record's length differs from the alignment's.
    bool columnSites(QByteArrayView gapped, bool ascii, QByteArray *residuesUtf8, std::vector<int> *sites);
    QString notAlignedMessage() const;

    // Pairwise: the number of a sequence of residues (UTF-8, no gaps). When the
    // sequence is new, its letters and the positions of its sequons are kept for
    // alignPending().
    int sequenceOf(QByteArrayView residuesUtf8, bool ascii, const std::vector<int> &sequons);
    // Aligns the sequences numbered but not yet aligned, on every core. False when
    // control asked to stop first: the sequences are then not aligned, and their
    // sites may not be asked for.
    bool alignPending(WorkControl *control);
    // The sites of an aligned sequence's sequons (as many as it has), and of its
    // first and last residue.
    const int *sequonSites(int sequence) const { return m_sites.data() + m_aligned[size_t(sequence)].at; }
    int firstSite(int sequence) const { return m_aligned[size_t(sequence)].first; }
    int lastSite(int sequence) const { return m_aligned[size_t(sequence)].last; }
    // Whether an aligned sequence aligns poorly (ReferenceAligner::alignsPoorly()).
    bool alignsPoorly(int sequence) const { return m_aligned[size_t(sequence)].poor; }

private:
    struct SequenceKey
    {
        quint64 a, b;
        qsizetype length;
        bool operator==(const SequenceKey &other) const
        {
            return a == other.a && b == other.b && length == other.length;
        }
    };
    struct KeyHash
    {
        size_t operator()(const SequenceKey &key) const { return size_t(key.a); }
    };

    SiteNumbering m_numbering = SiteNumbering::positions();
    bool m_pairwise = false;
    // Aligned input.
    qsizetype m_alignedLength = -1;
    std::vector<int> m_columnSites; // on a reference row; empty: the column itself
    std::vector<int> m_columns;
    SequenceSites m_referenceSites;
    qsizetype m_referenceResidues = 0;
    QString m_decoded;
    QString m_residueText;
    // Pairwise.
    QByteArray m_referenceLetters;
    std::unordered_map<SequenceKey, int, KeyHash> m_sequences;
    struct Aligned
    {
        size_t at = 0; // in m_sites
        int first = 1;
        int last = 0;
        bool poor = false;
    };
    std::vector<Aligned> m_aligned; // by sequence number
    std::vector<int> m_sites;
    struct Pending
    {
        int sequence;
        QByteArray letters;
        std::vector<int> sequons;
    };
    std::vector<Pending> m_pending;
    QByteArray m_letters;
};
