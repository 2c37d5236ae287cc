#include "SiteNumbering.h"

#include <QRegularExpression>

#include <charconv>

SiteNumbering SiteNumbering::onReference(const QString &referenceName, int numberingStart, bool alignedInput)
{
    SiteNumbering numbering(Mode::Reference);
    numbering.m_referenceName = referenceName;
    numbering.m_numberingStart = numberingStart;
    numbering.m_alignedInput = alignedInput;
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

QString referenceShortName(const QString &header)
{
    QString name = header.startsWith(u'>') ? header.mid(1) : header;
    const QStringList words = name.split(QRegularExpression(QStringLiteral("[\\s|]+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return name;
    for (QString word : words) {
        if (!word.contains(u'/'))
            continue;
        // A name in brackets, as a description of the virus writes it:
        // "(A/Boston/DOA2107/2012(H3N2))". It ends at the subtype or the bracket.
        while (word.startsWith(u'(') || word.startsWith(u'['))
            word.remove(0, 1);
        static const QRegularExpression bracket(QStringLiteral("[()\\[\\]]"));
        const qsizetype end = word.indexOf(bracket);
        if (end > 0)
            word.truncate(end);
        return word;
    }
    return words.first();
}
