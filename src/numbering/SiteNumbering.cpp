#include "SiteNumbering.h"

#include <QRegularExpression>

#include <charconv>
#include <limits>

SiteNumbering SiteNumbering::onReference(const QString &referenceName, int numberingStart, bool alignedInput,
                                         bool inFile)
{
    SiteNumbering numbering(Mode::Reference);
    numbering.m_referenceName = referenceName;
    numbering.m_numberingStart = numberingStart;
    numbering.m_alignedInput = alignedInput;
    numbering.m_referenceInFile = inFile;
    return numbering;
}

int SiteNumbering::referenceNumber(int residueIndex) const
{
    const int start = m_numberingStart - 1; // the index numbered 1
    if (residueIndex < 0)
        return start > 0 ? -start - 1 : 0;
    return residueIndex >= start ? residueIndex - start + 1 : residueIndex - start;
}

QByteArray insertionLetters(int place)
{
    QByteArray letters;
    for (; place > 0; place = (place - 1) / 26)
        letters.prepend(char('a' + (place - 1) % 26));
    return letters;
}

void SiteNumbering::appendLabel(QByteArray &out, int site) const
{
    char digits[16];
    if (m_mode != Mode::Reference) {
        const char *end = std::to_chars(digits, digits + sizeof digits, qint64(site) + 1).ptr;
        out.append(digits, end - digits);
        return;
    }
    const int residue = (site >> insertionBits) - 1;
    const int place = site & maxInsertion;
    const char *end = std::to_chars(digits, digits + sizeof digits, referenceNumber(residue)).ptr;
    out.append(digits, end - digits);
    if (place > 0)
        out += insertionLetters(place);
}

std::optional<int> SiteNumbering::siteOf(QStringView label) const
{
    // The number: an optional minus, then digits without a leading zero (but 0).
    qsizetype at = label.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype digitsFrom = at;
    while (at < label.size() && label[at] >= QLatin1Char('0') && label[at] <= QLatin1Char('9'))
        ++at;
    const qsizetype digits = at - digitsFrom;
    if (digits == 0 || digits > 10 || (digits > 1 && label[digitsFrom] == QLatin1Char('0')))
        return std::nullopt;
    const qint64 number = label.sliced(0, at).toLongLong();
    if (number == 0 && digitsFrom == 1)
        return std::nullopt; // "-0"
    // The letters of a place in an insertion, as insertionLetters() writes them.
    qint64 place = 0;
    for (; at < label.size(); ++at) {
        const QChar c = label[at];
        if (c < QLatin1Char('a') || c > QLatin1Char('z') || m_mode != Mode::Reference)
            return std::nullopt;
        place = place * 26 + (c.unicode() - 'a' + 1);
        if (place > maxInsertion)
            return std::nullopt;
    }
    if (m_mode != Mode::Reference) {
        if (number < 1 || number - 1 > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(number - 1);
    }
    // The inverse of referenceNumber(): numbers run ..., -2, -1, 1, 2, ... around
    // the numbering start, and the index before the first residue (-1) has the
    // number just below the first residue's (0 when the first residue is 1).
    const qint64 start = m_numberingStart - 1;
    qint64 index;
    if (number >= 1)
        index = number - 1 + start;
    else if (number <= -1)
        index = number + start;
    else
        index = start == 0 ? -1 : -2;
    if (index < -1 || index + 1 > qint64(std::numeric_limits<int>::max() >> insertionBits) - 1 ||
        referenceNumber(int(index)) != number)
        return std::nullopt;
    return referenceSite(int(index), int(place));
}

QString SiteNumbering::label(int site) const
{
    QByteArray text;
    appendLabel(text, site);
    return QString::fromLatin1(text);
}

QString SiteNumbering::description() const
{
    switch (m_mode) {
    case Mode::Position:
        return QStringLiteral("Sites by position in each sequence");
    case Mode::Column:
        return QStringLiteral("Sites by alignment column");
    case Mode::Reference:
        break;
    }
    QString text = QStringLiteral("Sites in %1 numbering").arg(referenceShortName(m_referenceName));
    if (m_numberingStart != 1)
        text += QStringLiteral(", from residue %1").arg(m_numberingStart);
    return text;
}

QString SiteNumbering::inWords() const
{
    switch (m_mode) {
    case Mode::Position:
        return QStringLiteral("by position");
    case Mode::Column:
        return QStringLiteral("by aligned columns");
    case Mode::Reference:
        break;
    }
    QString text = QStringLiteral("on reference %1 from residue %2")
                       .arg(referenceLabel(m_referenceName))
                       .arg(m_numberingStart);
    if (m_alignedInput)
        text += QStringLiteral(" (aligned input)");
    return text;
}

QString referenceItemName(const QString &header)
{
    const QString name = header.startsWith(u'>') ? header.mid(1) : header;
    // The first word ends at a blank or a field's bar.
    static const QRegularExpression wordEnd(QStringLiteral("[\\s|]"));
    return name.trimmed().section(wordEnd, 0, 0);
}

QString referenceLabel(const QString &header)
{
    const QString firstWord = referenceItemName(header);
    const QString shortName = referenceShortName(header);
    if (firstWord.isEmpty())
        return shortName;
    return shortName == firstWord ? firstWord : QStringLiteral("%1 (%2)").arg(firstWord, shortName);
}

QString poorAlignmentWarning(int poorlyAligned, int strains, const SiteNumbering &numbering)
{
    const QString reference = referenceLabel(numbering.referenceName());
    return (poorlyAligned == 1
                ? QStringLiteral("%1 of %2 strains aligns poorly to reference %3: less than half of its "
                                 "residues are identical to the reference residues they align to.")
                : QStringLiteral("%1 of %2 strains align poorly to reference %3: less than half of their "
                                 "residues are identical to the reference residues they align to."))
               .arg(poorlyAligned)
               .arg(strains)
               .arg(reference) +
           QStringLiteral(" Sites of such strains may be numbered wrongly: a reference closer to them "
                          "numbers them better.");
}

QString referenceShortName(const QString &header)
{
    const QString name = header.startsWith(u'>') ? header.mid(1) : header;
    // A strain name ends at its year, two or four digits after a slash; it may hold
    // blanks before that ("A/Puerto Rico/8/1934").
    static const QRegularExpression yearEnd(QStringLiteral("/(\\d{2}|\\d{4})$"));
    static const QRegularExpression bracket(QStringLiteral("[()\\[\\]]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const auto stripped = [](QString words) {
        // A name in brackets, as a description of the virus writes it:
        // "(A/Boston/DOA2107/2012(H3N2))". It ends at the subtype or the bracket.
        while (words.startsWith(u'(') || words.startsWith(u'['))
            words.remove(0, 1);
        const qsizetype end = words.indexOf(bracket);
        if (end > 0)
            words.truncate(end);
        return words;
    };
    QString firstWord;
    for (const QString &field : name.split(u'|', Qt::SkipEmptyParts)) {
        const QStringList words = field.split(blanks, Qt::SkipEmptyParts);
        if (firstWord.isEmpty() && !words.isEmpty())
            firstWord = words.first();
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (!words[i].contains(u'/'))
                continue;
            // The name with the words after it in its field, up to the one that
            // ends it; without such a word, its first word.
            QString joined;
            for (qsizetype j = i; j < words.size() && j < i + 6; ++j) {
                joined += (j > i ? QStringLiteral(" ") : QString()) + words[j];
                const QString candidate = stripped(joined);
                if (yearEnd.match(candidate).hasMatch())
                    return candidate;
                if (candidate.size() < joined.size())
                    break; // a bracket closed the name
            }
            return stripped(words[i]);
        }
    }
    return firstWord.isEmpty() ? name : firstWord;
}
