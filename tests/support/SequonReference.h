#pragma once

// A plain, slow restatement of the sequon and hit rules, for tests to hold the
// scan against: a regular-expression search restarted one position after every
// match, and windows found by walking all matches.

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace SequonReference {

struct Match
{
    int position;
    QString letters;
};

struct Hit
{
    int indexNo;
    int prefixPos;
    int suffixPos;
    QString tag;
    int tagPos;
    QString truncation;

    bool operator==(const Hit &other) const
    {
        return indexNo == other.indexNo && prefixPos == other.prefixPos && suffixPos == other.suffixPos &&
               tag == other.tag && tagPos == other.tagPos && truncation == other.truncation;
    }
    QString toString() const
    {
        return QStringLiteral("%1,%2,%3,%4,%5,%6")
            .arg(indexNo)
            .arg(prefixPos)
            .arg(suffixPos)
            .arg(tag)
            .arg(tagPos)
            .arg(truncation);
    }
};

inline QList<Match> matches(const QString &sequence)
{
    static const QRegularExpression pattern(QStringLiteral("(N[^P][ST])[^P]"));
    QList<Match> found;
    qsizetype start = 0;
    for (;;) {
        const QRegularExpressionMatch match = pattern.match(sequence, start);
        if (!match.hasMatch())
            return found;
        found.append({int(match.capturedStart(1)), match.captured(1)});
        start = match.capturedStart(1) + 1;
    }
}

// cleavage: the residues after which the protease cuts.
inline QList<Hit> hits(const QString &sequence, const QString &cleavage = QStringLiteral("KR"))
{
    const QList<Match> found = matches(sequence);
    const auto isBoundary = [&cleavage](QChar c) { return cleavage.contains(c); };
    QList<Hit> result;
    int count = 0;
    for (const Match &match : found) {
        const int p = match.position;
        // Neighbours are the nearest matches at least two positions away.
        int low = 0;
        int high = int(sequence.size()) - 1;
        for (const Match &other : found) {
            if (other.position <= p - 2)
                low = other.position + 3;
        }
        for (qsizetype k = found.size() - 1; k >= 0; --k) {
            if (found.at(k).position >= p + 2)
                high = found.at(k).position - 1;
        }
        int left = -1;
        for (int i = p; i >= low; --i) {
            if (isBoundary(sequence.at(i))) {
                left = i;
                break;
            }
        }
        int right = -1;
        for (int j = p + 2; j <= high; ++j) {
            if (isBoundary(sequence.at(j))) {
                right = j;
                break;
            }
        }
        if (left < 0 || right < 0)
            continue;
        result.append({++count, left, right, match.letters, p, sequence.mid(left, right - left + 2)});
    }
    return result;
}

} // namespace SequonReference
