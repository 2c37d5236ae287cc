#pragma once

#include <QRegularExpression>
#include <QStringView>

// The three sequon patterns, built once and shared by every item. All are
// case-sensitive: only upper-case letters count.
//
// sequonRegExp:    an N, any character but P, an S or a T, then any character but P;
//                  group 1 is the three sequon letters.
// pairStartRegExp: a sequon whose middle letter is N (NNS, NNT).
// pairRegExp:      a four-letter window of two overlapping sequons (NNSS, NNST, NNTS, NNTT).
extern const QRegularExpression sequonRegExp;
extern const QRegularExpression pairStartRegExp;
extern const QRegularExpression pairRegExp;

// The position of the leftmost match of sequonRegExp in text at or after from, or -1.
// This is the scan's own matcher: a pass over the characters that finds exactly
// what the pattern finds, without the cost of a regular-expression search per
// match. Positions count UTF-16 units, as every sequence position does; a
// character outside the Basic Multilingual Plane, which no residue is, counts as
// two here while the pattern treats it as one.
inline qsizetype findSequon(QStringView text, qsizetype from)
{
    const qsizetype size = text.size();
    const QChar *s = text.data();
    // The N needs three more characters after it.
    while (from + 3 < size) {
        const qsizetype n = text.indexOf(u'N', from);
        if (n < 0 || n + 3 >= size)
            return -1;
        const char16_t third = s[n + 2].unicode();
        if (s[n + 1] != u'P' && (third == u'S' || third == u'T') && s[n + 3] != u'P')
            return n;
        from = n + 1;
    }
    return -1;
}
