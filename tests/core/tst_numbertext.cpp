/*
 * Checks the number writers against fixed tables. It covers writeInteger and appendInteger over
 * the whole qint64 range, percentNumber and TableText::percentText for shares of a count,
 * writeFourDecimals for exact quotients of two integers, and massNumber for micro-dalton masses
 * and Mz values. Each data function fills QTest rows that the matching test function fetches by
 * column name, so every row must give its values in addColumn order. The buffer writers fill a
 * caller's array of numberRoom chars and return the end pointer, and the tests turn the span from
 * the array's start to that pointer into a QByteArray.
 */
#include "NumberText.h"
#include "TableText.h"

#include <QTest>

#include <limits>

// How numbers are written: integers, shares with six significant digits, and
// quotients with four decimals, an exact tie away from zero.

namespace {

// Wraps writeFourDecimals: the returned pointer is one past the last char written, so the length
// is that pointer minus the array's start, and no terminating NUL is read.
QByteArray written(qint64 numerator, qint64 denominator)
{
    char text[numberRoom];
    return QByteArray(text, writeFourDecimals(text, numerator, denominator) - text);
}

} // namespace

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void integers_data();
    void integers();
    void percents_data();
    void percents();
    void fourDecimals_data();
    void fourDecimals();
    void masses();
};

void TestNumberText::integers_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("zero") << qint64(0) << QByteArray("0");
    QTest::newRow("one") << qint64(1) << QByteArray("1");
    QTest::newRow("negative") << qint64(-42) << QByteArray("-42");
    // 4294967296 is 2^32, one past the largest unsigned 32-bit value, so digits cut to 32 bits
    // would show up here.
    QTest::newRow("past 32 bits") << qint64(4294967296) << QByteArray("4294967296");
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QByteArray("9223372036854775807");
    // The smallest qint64 has no positive counterpart in qint64, so this row checks that its
    // digits are written without overflowing.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << QByteArray("-9223372036854775808");
}

void TestNumberText::integers()
{
    QFETCH(qint64, value);
    QFETCH(QByteArray, text);
    char buffer[numberRoom];
    // Both forms must agree: the buffer writer alone, and appendInteger, which keeps the existing
    // "x" and adds the digits after it.
    QCOMPARE(QByteArray(buffer, writeInteger(buffer, value) - buffer), text);
    QByteArray appended("x");
    appendInteger(appended, value);
    QCOMPARE(appended, "x" + text);
}

void TestNumberText::percents_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("percent");

    // 2/3 x 100 = 66.666...: six significant digits are two before the point and four after, the
    // last rounded up.
    QTest::newRow("two thirds") << 2 << 3 << QStringLiteral("66.6667");
    // Whole results carry no point and no trailing zeros, so 7 of 7 gives 100.
    QTest::newRow("all") << 7 << 7 << QStringLiteral("100");
    QTest::newRow("none") << 0 << 7 << QStringLiteral("0");
    QTest::newRow("an eighth") << 1 << 8 << QStringLiteral("12.5");
    // 1/300000 x 100 = 0.000333...: leading zeros are not significant, so six 3s follow them.
    QTest::newRow("small") << 1 << 300000 << QStringLiteral("0.000333333");
    // 10.03125 exactly: seven digits, the last a tie, which goes up.
    QTest::newRow("exact tie away from zero") << 321 << 3200 << QStringLiteral("10.0313");
}

void TestNumberText::percents()
{
    QFETCH(int, count);
    QFETCH(int, total);
    QFETCH(QString, percent);
    // The share goes in as a double percentage, and percentText writes the same number followed by
    // the count in parentheses, so 2 of 3 gives 66.6667(2).
    QCOMPARE(percentNumber(double(count) / double(total) * 100), percent);
    QCOMPARE(TableText::percentText(count, total), QStringLiteral("%1(%2)").arg(percent).arg(count));
}

void TestNumberText::fourDecimals_data()
{
    QTest::addColumn<qint64>("numerator");
    QTest::addColumn<qint64>("denominator");
    QTest::addColumn<QByteArray>("text");

    // Unlike percentNumber, this writer keeps four decimals even for a whole quotient, so 3/1
    // gives 3.0000.
    QTest::newRow("whole") << qint64(3) << qint64(1) << QByteArray("3.0000");
    QTest::newRow("zero") << qint64(0) << qint64(7) << QByteArray("0.0000");
    // Six decimals whose fifth is 4 round down, whatever the sixth.
    QTest::newRow("2172.132745") << qint64(2172132745) << qint64(1000000) << QByteArray("2172.1327");
    QTest::newRow("480.746549") << qint64(480746549) << qint64(1000000) << QByteArray("480.7465");
    // Ties go up, wherever a double of them would lie: 3.00005 and 0.00015 are stored
    // below themselves, 2172.13275 and 1.00015 above.
    QTest::newRow("tie 3.00005") << qint64(3000050) << qint64(1000000) << QByteArray("3.0001");
    QTest::newRow("tie 0.00015") << qint64(150) << qint64(1000000) << QByteArray("0.0002");
    QTest::newRow("tie 2172.13275") << qint64(2172132750) << qint64(1000000) << QByteArray("2172.1328");
    QTest::newRow("tie 1.00015") << qint64(1000150) << qint64(1000000) << QByteArray("1.0002");
    // A tie that printf's rounding to even takes down.
    QTest::newRow("tie 1.03125") << qint64(33) << qint64(32) << QByteArray("1.0313");
    // One part in 10^9 on either side of 1.00005 decides between 1.0000 and 1.0001.
    QTest::newRow("just below a tie") << qint64(1000049999) << qint64(1000000000) << QByteArray("1.0000");
    QTest::newRow("just above a tie") << qint64(1000050001) << qint64(1000000000) << QByteArray("1.0001");
    // m/z-like quotients by 2, 3 and 4 nano-daltons' worth: ties, and no end.
    QTest::newRow("tie over 2") << qint64(2000100000) << qint64(2000000000) << QByteArray("1.0001");
    QTest::newRow("tie over 3") << qint64(3000150000) << qint64(3000000000) << QByteArray("1.0001");
    QTest::newRow("tie over 4") << qint64(4000200000) << qint64(4000000000) << QByteArray("1.0001");
    QTest::newRow("below a tie over 3") << qint64(3000149999) << qint64(3000000000) << QByteArray("1.0000");
    QTest::newRow("one third") << qint64(1) << qint64(3) << QByteArray("0.3333");
    QTest::newRow("two thirds") << qint64(2) << qint64(3) << QByteArray("0.6667");
    // 9.99995 raises the last 9, and the carry runs through every decimal into the whole part,
    // which gains a digit.
    QTest::newRow("carry into the whole") << qint64(9999950) << qint64(1000000) << QByteArray("10.0000");
    QTest::newRow("below the carry") << qint64(9999949) << qint64(1000000) << QByteArray("9.9999");
    // -1.00005 is a tie, so it moves away from zero to -1.0001, not toward zero to -1.0000.
    QTest::newRow("negative tie away from zero")
        << qint64(-100005) << qint64(100000) << QByteArray("-1.0001");
    QTest::newRow("negative") << qint64(-123456) << qint64(100000) << QByteArray("-1.2346");
    // The quotient is 9223372036854.775807, whose fifth decimal is 0, so it gives .7758; the
    // numerator cannot be multiplied by 10000 within qint64.
    QTest::newRow("large") << std::numeric_limits<qint64>::max() << qint64(1000000)
                           << QByteArray("9223372036854.7758");
    // The quotient is exactly one half, since 99999999999998 is twice the numerator, so the row
    // checks that a denominator near 10^14 still gives 0.5000.
    QTest::newRow("largest denominator")
        << qint64(49999999999999) << qint64(99999999999998) << QByteArray("0.5000");
}

void TestNumberText::fourDecimals()
{
    QFETCH(qint64, numerator);
    QFETCH(qint64, denominator);
    QFETCH(QByteArray, text);
    QCOMPARE(written(numerator, denominator), text);
}

// Masses in micro-daltons and m/z in nano-daltons over the charge.
void TestNumberText::masses()
{
    // 1722788950 micro-daltons is 1722.78895 exactly, a tie that goes up to 1722.7890.
    QCOMPARE(massNumber(qint64(1722788950)), QByteArray("1722.7890"));
    QCOMPARE(massNumber(qint64(18010565)), QByteArray("18.0106"));
    // An Mz pairs nano-daltons with a charge: 3000150000 / 3 = 1000050000 nano-daltons, which is
    // 1.00005, a tie written 1.0001.
    QCOMPARE(massNumber(PeptideMass::Mz{3000150000, 3}), QByteArray("1.0001"));
    // 801374517934 / 2 = 400687258967 nano-daltons, which is 400.687258967; its fifth decimal is
    // 5, so it is written 400.6873.
    QCOMPARE(massNumber(PeptideMass::Mz{801374517934, 2}), QByteArray("400.6873"));
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestNumberText)

#include "tst_numbertext.moc"
