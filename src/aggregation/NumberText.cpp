#include "NumberText.h"

#include <charconv>
#include <cstring>

char *writeInteger(char *at, qint64 n)
{
    return std::to_chars(at, at + numberRoom, n).ptr;
}

void appendInteger(QByteArray &out, qint64 n)
{
    char digits[numberRoom];
    out.append(digits, writeInteger(digits, n) - digits);
}

QString percentNumber(double percent)
{
    return QString::number(percent, 'g', 6);
}

char *writeFourDecimals(char *at, qint64 numerator, qint64 denominator)
{
    Q_ASSERT(denominator > 0 && denominator < qint64(1e14));
    if (numerator < 0)
        *at++ = '-';
    const quint64 magnitude = numerator < 0 ? 0 - quint64(numerator) : quint64(numerator);
    const auto divisor = quint64(denominator);
    quint64 whole = magnitude / divisor;
    // The remainder times 10^4 stays below 2^64 for a denominator below 10^14.
    const quint64 scaled = magnitude % divisor * 10000;
    quint64 fraction = scaled / divisor;
    if (2 * (scaled % divisor) >= divisor)
        ++fraction;
    if (fraction == 10000) {
        fraction = 0;
        ++whole;
    }
    at = std::to_chars(at, at + numberRoom, whole).ptr;
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    *at = '.';
    std::memcpy(at + 1, pairs + 2 * (fraction / 100), 2);
    std::memcpy(at + 3, pairs + 2 * (fraction % 100), 2);
    return at + 5;
}

char *writeMass(char *at, qint64 mass)
{
    return writeFourDecimals(at, mass, 1'000'000);
}

char *writeMass(char *at, PeptideMass::Mz mz)
{
    return writeFourDecimals(at, mz.nano, qint64(mz.charge) * 1'000'000'000);
}

QByteArray massNumber(qint64 mass)
{
    char text[numberRoom];
    return QByteArray(text, writeMass(text, mass) - text);
}

QByteArray massNumber(PeptideMass::Mz mz)
{
    char text[numberRoom];
    return QByteArray(text, writeMass(text, mz) - text);
}
