#include "PeptideMass.h"
#include "PeptideTable.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <limits>

// Masses and m/z as the tables write them must be "%.4f" of the number computed,
// rounded once: the fast writer is checked against the C library.

namespace {

QByteArray printfText(double value)
{
    char text[massRoom];
    const int length = std::snprintf(text, sizeof text, "%.4f", value);
    return QByteArray(text, length);
}

QByteArray written(double value)
{
    char text[massRoom];
    return QByteArray(text, writeMass(text, value) - text);
}

} // namespace

class TestMassText : public QObject
{
    Q_OBJECT

private slots:
    void nearHalf_data();
    void nearHalf();
    void agreesWithPrintf();
};

void TestMassText::nearHalf_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");

    // Six decimals whose fifth is 4 round down, whatever the sixth.
    QTest::newRow("2172.132745") << 2172.132745 << QByteArray("2172.1327");
    QTest::newRow("480.746549") << 480.746549 << QByteArray("480.7465");
    QTest::newRow("2122.905447") << 2122.905447 << QByteArray("2122.9054");
    QTest::newRow("just below a half") << 1000.000049999 << QByteArray("1000.0000");
    QTest::newRow("just above a half") << 1000.000050001 << QByteArray("1000.0001");
    // A decimal half is stored a little below or above itself: 3.00005 and
    // 0.00015 below, 2172.13275 and 1.00015 above.
    QTest::newRow("decimal half stored below") << 3.00005 << QByteArray("3.0000");
    QTest::newRow("small decimal half stored below") << 0.00015 << QByteArray("0.0001");
    QTest::newRow("decimal half stored above") << 2172.13275 << QByteArray("2172.1328");
    QTest::newRow("small decimal half stored above") << 1.00015 << QByteArray("1.0002");
    // Odd multiples of 1/32 are exact halves of the fourth decimal: to even.
    QTest::newRow("exact half to even, down") << 1.03125 << QByteArray("1.0312");
    QTest::newRow("exact half to even, up") << 1.09375 << QByteArray("1.0938");
    QTest::newRow("carry into the whole") << 99.99995 << printfText(99.99995);
    QTest::newRow("zero") << 0.0 << QByteArray("0.0000");
    QTest::newRow("large") << 987654.32105 << printfText(987654.32105);
    QTest::newRow("negative") << -1.23456 << QByteArray("-1.2346");
    QTest::newRow("none") << std::numeric_limits<double>::quiet_NaN() << QByteArray("NA");
}

void TestMassText::nearHalf()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QCOMPARE(written(value), text);
    QCOMPARE(massNumber(value), text);
}

// A million masses and m/z values: sums of residue masses as peptides have them,
// their m/z at charges 2 to 4 with and without a glycan, plain random values, and
// values at and beside the halves of the fourth decimal.
void TestMassText::agreesWithPrintf()
{
    QRandomGenerator random(20261213);
    const QByteArray letters = "GASPVTCLINDQKEMHFRYW";
    QString firstDifference;
    const auto check = [&firstDifference](double value) {
        const QByteArray fast = written(value);
        const QByteArray expected = printfText(value);
        if (fast == expected)
            return true;
        firstDifference = QStringLiteral("%1: %2, not %3")
                              .arg(value, 0, 'g', 17)
                              .arg(QString::fromLatin1(fast), QString::fromLatin1(expected));
        return false;
    };
    for (int round = 0; round < 125000; ++round) {
        QByteArray peptide(4 + int(random.bounded(60)), Qt::Uninitialized);
        for (char &letter : peptide)
            letter = letters.at(int(random.bounded(int(letters.size()))));
        const double mass = *PeptideMass::peptide(QByteArrayView(peptide));
        if (!check(mass))
            QFAIL(qPrintable(firstDifference));
        for (int charge = 2; charge <= 4; ++charge) {
            if (!check(PeptideMass::mz(mass, charge)) ||
                !check(PeptideMass::mz(mass + PeptideMass::glycanForms()[size_t(round % 6)].added, charge)))
                QFAIL(qPrintable(firstDifference));
        }
        const double plain = random.generateDouble() * 20000;
        const double half = (std::floor(plain * 10000) + 0.5) / 10000;
        if (!check(plain) || !check(half) || !check(std::nextafter(half, 0.0)) ||
            !check(std::nextafter(half, 1e9)) || !check(double(2 * int(random.bounded(640000)) + 1) / 32))
            QFAIL(qPrintable(firstDifference));
    }
}

QTEST_GUILESS_MAIN(TestMassText)

#include "tst_masstext.moc"
