/*
 * Checks PeptideMass's integer masses and the writers that print them. Residues, peptides with or
 * without carbamidomethylated C, m/z values and glycan forms are compared with fixed figures in
 * micro-daltons, or in nano-daltons over the charge for m/z, and any letter without a mass leaves
 * the result empty. agreesWithFractions then recomputes random peptides with an independent
 * Fraction type that sums the same six-decimal constants exactly. It requires equal values, and
 * the same four-decimal text from writeMass as the test's own long division, which rounds ties up.
 */
#include "NumberText.h"
#include "PeptideMass.h"

#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <numeric>
#include <optional>
#include <string>

// Lets QTest columns hold std::optional<qint64>, so a row can expect no mass at all.
Q_DECLARE_METATYPE(std::optional<qint64>)

// Masses are exact sums of six-decimal constants: checked against figures worked out
// by hand, and against the test's own fractions on a million random peptides.

namespace {

// Compares as text, so an empty result and a value can be told apart in a failure message, with
// "none" for no mass.
QString massText(std::optional<qint64> mass)
{
    return mass ? QString::number(*mass) : QStringLiteral("none");
}

// The m/z form of writeMass, turned into bytes the same way: the returned end pointer minus the
// buffer's start.
QByteArray written(PeptideMass::Mz mz)
{
    char text[numberRoom];
    return QByteArray(text, writeMass(text, mz) - text);
}

// A fraction, for sums worked out apart from the program's integers.
struct Fraction
{
    // Fractions are never reduced: sums keep a least common denominator, and operator== compares
    // by cross-multiplying.
    qint64 numerator;
    qint64 denominator;
};

Fraction operator+(Fraction a, Fraction b)
{
    // Over the least common multiple, so 1/10^6 plus 1/10^9 has denominator 10^9, not 10^15, which
    // keeps the products within qint64.
    const qint64 common = std::lcm(a.denominator, b.denominator);
    return Fraction{a.numerator * (common / a.denominator) + b.numerator * (common / b.denominator), common};
}

Fraction operator*(qint64 times, Fraction a)
{
    // Scales only the numerator and keeps the denominator.
    return Fraction{times * a.numerator, a.denominator};
}

bool operator==(Fraction a, Fraction b)
{
    // Cross-multiplies after removing the denominators' common factor, so equal values with
    // different denominators compare equal: 5/10 against 1/2 has gcd 2, and 5 x 1 == 1 x 5.
    return a.numerator * (b.denominator / std::gcd(a.denominator, b.denominator)) ==
           b.numerator * (a.denominator / std::gcd(a.denominator, b.denominator));
}

// "57.021464" as 57021464 / 10^6.
Fraction decimal(const char *text)
{
    Fraction value{0, 1};
    bool decimals = false;
    for (const char *c = text; *c; ++c) {
        if (*c == '.') {
            decimals = true;
            continue;
        }
        // Every character but the point is taken as a digit, and each digit after the point
        // multiplies the denominator by ten, so "1.007276467" gives 1007276467 / 10^9.
        value.numerator = value.numerator * 10 + (*c - '0');
        if (decimals)
            value.denominator *= 10;
    }
    return value;
}

// The fraction's decimals by long division, to the fifth; half a unit of the fourth
// or more (an exact tie too) rounds the fourth up, the carry going left digit by
// digit. For a fraction of zero or more.
std::string fourDecimals(Fraction value)
{
    // Whole part first; then each step multiplies the remainder by ten, and the quotient by the
    // denominator is the next decimal.
    std::string text = std::to_string(value.numerator / value.denominator) + '.';
    qint64 rest = value.numerator % value.denominator;
    char fifth = '0';
    for (int place = 1; place <= 5; ++place) {
        rest *= 10;
        const char digit = char('0' + rest / value.denominator);
        rest %= value.denominator;
        if (place <= 4)
            text += digit;
        else
            fifth = digit;
    }
    // A fifth digit of 5 or more rounds up, a tie included; later digits cannot change that for a
    // value of zero or more, so 0.00004999 gives 0.0000 and 0.00005 gives 0.0001.
    if (fifth < '5')
        return text;
    // Walks left from the last digit, skipping the point: a 9 becomes 0 and the carry moves on,
    // and the first other digit is raised, which ends the walk; 9.99995 goes from 9.9999 to
    // 10.0000.
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] == '.')
            continue;
        if (text[i] != '9') {
            ++text[i];
            return text;
        }
        text[i] = '0';
    }
    // Every digit was 9, so the carry adds a leading 1: 99.99995 becomes 100.0000.
    return '1' + text;
}

} // namespace

class TestPeptideMass : public QObject
{
    Q_OBJECT

private slots:
    void residues_data();
    void residues();
    void peptide_data();
    void peptide();
    void mz_data();
    void mz();
    void detectable_data();
    void detectable();
    void glycanForms();
    void agreesWithFractions();
};

void TestPeptideMass::residues_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<std::optional<qint64>>("mass");

    QTest::newRow("G") << 'G' << std::optional<qint64>(57021464);
    QTest::newRow("W") << 'W' << std::optional<qint64>(186079313);
    // residue gives C bare; peptide adds 57.021464 for each C only when asked.
    QTest::newRow("C bare") << 'C' << std::optional<qint64>(103009185);
    QTest::newRow("I") << 'I' << std::optional<qint64>(113084064);
    QTest::newRow("L as I") << 'L' << std::optional<qint64>(113084064);
    QTest::newRow("U") << 'U' << std::optional<qint64>(150953636);
    QTest::newRow("O") << 'O' << std::optional<qint64>(237147727);
    // X, B, Z, J, the stop and the gap all expect an empty optional, as do lower case and NUL.
    QTest::newRow("X") << 'X' << std::optional<qint64>();
    QTest::newRow("B") << 'B' << std::optional<qint64>();
    QTest::newRow("Z") << 'Z' << std::optional<qint64>();
    QTest::newRow("J") << 'J' << std::optional<qint64>();
    QTest::newRow("stop") << '*' << std::optional<qint64>();
    QTest::newRow("gap") << '-' << std::optional<qint64>();
    QTest::newRow("lower case a") << 'a' << std::optional<qint64>();
    QTest::newRow("NUL") << '\0' << std::optional<qint64>();
    // char(0xc3) is negative where char is signed, so this row checks a negative char value.
    QTest::newRow("byte beyond ASCII") << char(0xc3) << std::optional<qint64>();
}

void TestPeptideMass::residues()
{
    QFETCH(char, letter);
    QFETCH(std::optional<qint64>, mass);
    QCOMPARE(massText(PeptideMass::residue(letter)), massText(mass));
}

void TestPeptideMass::peptide_data()
{
    QTest::addColumn<QByteArray>("residues");
    QTest::addColumn<bool>("carbamidomethylC");
    QTest::addColumn<std::optional<qint64>>("mass"); // micro-daltons
    QTest::addColumn<QByteArray>("text");

    // 97.052764 + 129.042593 + 97.052764 + 101.047679 + 113.084064 + 115.026943
    // + 129.042593 + water 18.010565
    QTest::newRow("PEPTIDE") << QByteArray("PEPTIDE") << true << std::optional<qint64>(799359965)
                             << QByteArray("799.3600");
    // 57.021464 + 71.037114 + 87.032028 + 97.052764 + 18.010565
    QTest::newRow("GASP") << QByteArray("GASP") << true << std::optional<qint64>(330153935)
                          << QByteArray("330.1539");
    // 114.042927 + 71.037114 + 101.047679 + 128.094963 + 18.010565
    QTest::newRow("NATK") << QByteArray("NATK") << true << std::optional<qint64>(432233248)
                          << QByteArray("432.2332");
    // 71.037114 + 103.009185 + 115.026943 + 128.094963 + 18.010565, and 57.021464
    // on the C.
    QTest::newRow("ACDK bare C") << QByteArray("ACDK") << false << std::optional<qint64>(435178770)
                                 << QByteArray("435.1788");
    QTest::newRow("ACDK carbamidomethyl C")
        << QByteArray("ACDK") << true << std::optional<qint64>(492200234) << QByteArray("492.2002");
    // 2 x 103.009185 + 128.094963 + 18.010565, and 2 x 57.021464.
    QTest::newRow("CCK bare C") << QByteArray("CCK") << false << std::optional<qint64>(352123898)
                                << QByteArray("352.1239");
    QTest::newRow("CCK carbamidomethyl C")
        << QByteArray("CCK") << true << std::optional<qint64>(466166826) << QByteArray("466.1668");
    // 150.953636 + 237.147727 + 18.010565
    QTest::newRow("U and O") << QByteArray("UO") << true << std::optional<qint64>(406111928)
                             << QByteArray("406.1119");
    // Exact ties, which a floating sum of the same constants writes a unit lower.
    QTest::newRow("tie EQNFSFSIFENFSK") << QByteArray("EQNFSFSIFENFSK") << true
                                        << std::optional<qint64>(1722788950) << QByteArray("1722.7890");
    QTest::newRow("tie MEDEVASLVVDNGSGMCK carbamidomethyl C")
        << QByteArray("MEDEVASLVVDNGSGMCK") << true << std::optional<qint64>(1939832550)
        << QByteArray("1939.8326");
    // An empty peptide weighs only the water, which is added once per peptide.
    QTest::newRow("water alone") << QByteArray() << true << std::optional<qint64>(18010565)
                                 << QByteArray("18.0106");
    // One letter without a mass anywhere, even the last, empties the whole result, and the
    // expected text is then never used.
    QTest::newRow("X") << QByteArray("PEPXIDE") << true << std::optional<qint64>() << QByteArray();
    QTest::newRow("X at the end") << QByteArray("PEPTIDEX") << false << std::optional<qint64>()
                                  << QByteArray();
    QTest::newRow("lower case") << QByteArray("peptide") << true << std::optional<qint64>() << QByteArray();
    QTest::newRow("one lower-case letter")
        << QByteArray("PEPtIDE") << true << std::optional<qint64>() << QByteArray();
    QTest::newRow("B and Z") << QByteArray("BZ") << true << std::optional<qint64>() << QByteArray();
    QTest::newRow("stop") << QByteArray("PEPTIDE*") << true << std::optional<qint64>() << QByteArray();
}

void TestPeptideMass::peptide()
{
    QFETCH(QByteArray, residues);
    QFETCH(bool, carbamidomethylC);
    QFETCH(std::optional<qint64>, mass);
    QFETCH(QByteArray, text);

    // The flag decides whether each C gets 57.021464 added.
    const std::optional<qint64> computed = PeptideMass::peptide(QByteArrayView(residues), carbamidomethylC);
    QCOMPARE(massText(computed), massText(mass));
    // Text is compared only when a mass is expected, since computed is empty otherwise.
    if (mass)
        QCOMPARE(massNumber(*computed), text);
    // The default carbamidomethylates.
    if (carbamidomethylC)
        QCOMPARE(massText(PeptideMass::peptide(QByteArrayView(residues))), massText(computed));
}

void TestPeptideMass::mz_data()
{
    QTest::addColumn<qint64>("mass"); // micro-daltons
    QTest::addColumn<int>("charge");
    QTest::addColumn<qint64>("nano"); // mass + charge x 1.007276467, in nano-daltons
    QTest::addColumn<QByteArray>("text");

    // PEPTIDE: (799.359965 + z x 1.007276467) / z
    QTest::newRow("PEPTIDE 1+") << qint64(799359965) << 1 << qint64(800367241467) << QByteArray("800.3672");
    QTest::newRow("PEPTIDE 2+") << qint64(799359965) << 2 << qint64(801374517934) << QByteArray("400.6873");
    // 267.46059813366..., a quotient with no end.
    QTest::newRow("PEPTIDE 3+") << qint64(799359965) << 3 << qint64(802381794401) << QByteArray("267.4606");
    QTest::newRow("PEPTIDE 4+") << qint64(799359965) << 4 << qint64(803389070868) << QByteArray("200.8473");
    // ACDK with carbamidomethyl C: (492.200234 + 2.014552934) / 2
    QTest::newRow("ACDK 2+") << qint64(492200234) << 2 << qint64(494214786934) << QByteArray("247.1074");
    // The tied masses: the proton's last digits keep an m/z off a tie.
    QTest::newRow("EQNFSFSIFENFSK 2+")
        << qint64(1722788950) << 2 << qint64(1724803502934) << QByteArray("862.4018");
    QTest::newRow("MEDEVASLVVDNGSGMCK 3+")
        << qint64(1939832550) << 3 << qint64(1942854379401) << QByteArray("647.6181");
}

void TestPeptideMass::mz()
{
    QFETCH(qint64, mass);
    QFETCH(int, charge);
    QFETCH(qint64, nano);
    QFETCH(QByteArray, text);
    // mz is expected to keep the undivided sum and the charge, and massNumber and writeMass must
    // write the same text for it.
    const PeptideMass::Mz mz = PeptideMass::mz(mass, charge);
    QCOMPARE(mz.nano, nano);
    QCOMPARE(mz.charge, charge);
    QCOMPARE(massNumber(mz), text);
    QCOMPARE(written(mz), text);
}

void TestPeptideMass::detectable_data()
{
    QTest::addColumn<QByteArray>("residues");
    QTest::addColumn<bool>("detectable");

    // Five to forty residues are expected to be detectable, and any letter without a mass rules a
    // peptide out.
    QTest::newRow("four") << QByteArray("NATK") << false;
    QTest::newRow("five") << QByteArray("ANATK") << true;
    QTest::newRow("forty") << QByteArray(40, 'G') << true;
    QTest::newRow("forty-one") << QByteArray(41, 'G') << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("X") << QByteArray("ANAXTK") << false;
    QTest::newRow("lower case") << QByteArray("anatk") << false;
    // U and O have masses, so this five-letter peptide passes.
    QTest::newRow("U and O") << QByteArray("UNATO") << true;
}

void TestPeptideMass::detectable()
{
    QFETCH(QByteArray, residues);
    QFETCH(bool, detectable);
    QCOMPARE(PeptideMass::detectable(QByteArrayView(residues)), detectable);
}

void TestPeptideMass::glycanForms()
{
    // Order matters: agreesWithFractions picks a form by one index into both this list and its own
    // fractions.
    const std::vector<PeptideMass::GlycanForm> &forms = PeptideMass::glycanForms();
    QStringList names;
    QList<qint64> added;
    for (const PeptideMass::GlycanForm &form : forms) {
        names << form.name;
        added << form.added;
    }
    // Names and added masses are checked in order, the masses in micro-daltons: deamidated adds
    // 984016, and the others follow from the sugar masses below.
    QCOMPARE(names,
             QStringList({"deamidated", "HexNAc", "Man5", "Man9", "HexNAc4Hex5Fuc1", "HexNAc4Hex5NeuAc2"}));
    // HexNAc 203.079373, Hex 162.052824, Fuc 146.057909, NeuAc 291.095417.
    QCOMPARE(added, QList<qint64>({
                        984016, 203079373,
                        1216422866, // 2 x 203.079373 + 5 x 162.052824
                        1864634162, // 2 x 203.079373 + 9 x 162.052824
                        1768639521, // 4 x 203.079373 + 5 x 162.052824 + 146.057909
                        2204772446, // 4 x 203.079373 + 5 x 162.052824 + 2 x 291.095417
                    }));
}

// A million random peptides, with and without carbamidomethyl C, each with a random
// glycan form: the mass and the m/z at charges 2 to 4 are the fractions' sums, and are
// written as the fractions' decimals say. About one mass in a hundred is a tie.
void TestPeptideMass::agreesWithFractions()
{
    struct Letter
    {
        char letter;
        const char *mass;
    };
    static constexpr Letter letters[] = {
        {'G', "57.021464"},  {'A', "71.037114"},  {'S', "87.032028"},  {'P', "97.052764"},
        {'V', "99.068414"},  {'T', "101.047679"}, {'C', "103.009185"}, {'L', "113.084064"},
        {'I', "113.084064"}, {'N', "114.042927"}, {'D', "115.026943"}, {'Q', "128.058578"},
        {'K', "128.094963"}, {'E', "129.042593"}, {'M', "131.040485"}, {'H', "137.058912"},
        {'F', "147.068414"}, {'R', "156.101111"}, {'Y', "163.063329"}, {'W', "186.079313"},
        {'U', "150.953636"}, {'O', "237.147727"},
    };
    constexpr int letterCount = int(std::size(letters));
    std::array<Fraction, letterCount> residueMass{};
    for (int i = 0; i < letterCount; ++i)
        residueMass[size_t(i)] = decimal(letters[i].mass);
    const Fraction water = decimal("18.010565");
    const Fraction carbamidomethyl = decimal("57.021464");
    // The proton has nine decimals, so sums that include it have denominator 10^9, the same scale
    // as the nano-dalton m/z.
    const Fraction proton = decimal("1.007276467");
    const Fraction hexNAc = decimal("203.079373");
    const Fraction hex = decimal("162.052824");
    const Fraction fucose = decimal("146.057909");
    const Fraction neuAc = decimal("291.095417");
    // In the order glycanForms() returns them, which is checked by count below and used by index
    // in the loop.
    const std::array<Fraction, 6> forms{
        decimal("0.984016"),           hexNAc,
        2 * hexNAc + 5 * hex,          2 * hexNAc + 9 * hex,
        4 * hexNAc + 5 * hex + fucose, 4 * hexNAc + 5 * hex + 2 * neuAc,
    };
    QCOMPARE(PeptideMass::glycanForms().size(), forms.size());

    // A fixed seed, so every run draws the same peptides and a failure repeats.
    QRandomGenerator random(20240611);
    QByteArray residues;
    int ties = 0;
    // One buffer reused for every write; only the span up to the returned end is read.
    char text[numberRoom];
    for (int round = 0; round < 1000000; ++round) {
        // Letters counted, each weighed once: the fractions are summed by kind.
        std::array<int, letterCount> counts{};
        // From 0 to 60 letters, so the empty peptide, water alone, is drawn too.
        residues.resize(qsizetype(random.bounded(61)));
        for (char &letter : residues) {
            const int kind = int(random.bounded(letterCount));
            letter = letters[kind].letter;
            ++counts[size_t(kind)];
        }
        const bool carbamidomethylC = random.bounded(2) == 0;
        // Water once, plus each letter's count times its fraction, plus 57.021464 per C when
        // carbamidomethylated; all constants have six decimals, so the denominator stays 10^6.
        Fraction mass = water;
        for (int i = 0; i < letterCount; ++i) {
            mass = mass + counts[size_t(i)] * residueMass[size_t(i)];
            if (letters[i].letter == 'C' && carbamidomethylC)
                mass = mass + counts[size_t(i)] * carbamidomethyl;
        }
        const std::optional<qint64> computed =
            PeptideMass::peptide(QByteArrayView(residues), carbamidomethylC);
        QVERIFY(computed);
        // Exact equality: the micro-dalton integer over 10^6 against the fraction sum.
        if (!(Fraction{*computed, 1000000} == mass))
            QFAIL(qPrintable(
                QStringLiteral("%1: %2 micro-daltons").arg(QString::fromLatin1(residues)).arg(*computed)));
        const std::string expected = fourDecimals(mass);
        // writeMass on the micro-dalton mass must give the long-division digits, ties included.
        if (std::string_view(text, size_t(writeMass(text, *computed) - text)) != expected)
            QFAIL(qPrintable(
                QStringLiteral("%1: not %2").arg(QString::fromLatin1(residues)).arg(expected.c_str())));
        // A tie leaves a remainder of exactly half the denominator after scaling by 10^4:
        // 1722788950 x 10^4 leaves 500000 of 10^6.
        ties += mass.numerator * 10000 % mass.denominator * 2 == mass.denominator;

        // One index for both the test's fraction and the program's added mass.
        const size_t form = size_t(random.bounded(int(forms.size())));
        const Fraction carried = mass + forms[form];
        for (int charge = 2; charge <= 4; ++charge) {
            // The program adds the form's integer to its own mass; the test adds the form's
            // fraction to its own sum, so the two paths meet only in the comparison.
            const PeptideMass::Mz mz =
                PeptideMass::mz(*computed + PeptideMass::glycanForms()[form].added, charge);
            // (mass + form + charge x proton) / charge, kept exact by multiplying the denominator
            // by the charge.
            const Fraction exact{(carried + charge * proton).numerator,
                                 (carried + charge * proton).denominator * charge};
            // mz.nano over charge x 10^9 is the m/z in daltons, compared exactly with the
            // fraction.
            if (!(Fraction{mz.nano, qint64(mz.charge) * 1000000000} == exact))
                QFAIL(qPrintable(QStringLiteral("%1 %2+: %3 nano-daltons")
                                     .arg(QString::fromLatin1(residues))
                                     .arg(charge)
                                     .arg(mz.nano)));
            // For charge 3 the quotient need not end, but fourDecimals still stops at the fifth
            // digit.
            const std::string expectedMz = fourDecimals(exact);
            if (std::string_view(text, size_t(writeMass(text, mz) - text)) != expectedMz)
                QFAIL(qPrintable(QStringLiteral("%1 %2+: not %3")
                                     .arg(QString::fromLatin1(residues))
                                     .arg(charge)
                                     .arg(expectedMz.c_str())));
        }
    }
    // The ties were met, and written as the fractions say.
    QVERIFY2(ties > 5000, qPrintable(QString::number(ties)));
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPeptideMass)
#include "tst_peptidemass.moc"
