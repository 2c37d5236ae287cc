#include "PeptideMass.h"

#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The figures below are written to six decimals.
constexpr double tolerance = 1e-6;

QString massText(std::optional<double> mass)
{
    return mass ? QString::number(*mass, 'f', 6) : QStringLiteral("none");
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
};

void TestPeptideMass::residues_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<std::optional<double>>("mass");

    QTest::newRow("G") << 'G' << std::optional<double>(57.021464);
    QTest::newRow("W") << 'W' << std::optional<double>(186.079313);
    QTest::newRow("C bare") << 'C' << std::optional<double>(103.009185);
    QTest::newRow("I") << 'I' << std::optional<double>(113.084064);
    QTest::newRow("L as I") << 'L' << std::optional<double>(113.084064);
    QTest::newRow("U") << 'U' << std::optional<double>(150.953636);
    QTest::newRow("O") << 'O' << std::optional<double>(237.147727);
    QTest::newRow("X") << 'X' << std::optional<double>();
    QTest::newRow("B") << 'B' << std::optional<double>();
    QTest::newRow("Z") << 'Z' << std::optional<double>();
    QTest::newRow("J") << 'J' << std::optional<double>();
    QTest::newRow("stop") << '*' << std::optional<double>();
    QTest::newRow("gap") << '-' << std::optional<double>();
    QTest::newRow("lower case a") << 'a' << std::optional<double>();
    QTest::newRow("NUL") << '\0' << std::optional<double>();
    QTest::newRow("byte beyond ASCII") << char(0xc3) << std::optional<double>();
}

void TestPeptideMass::residues()
{
    QFETCH(char, letter);
    QFETCH(std::optional<double>, mass);
    QCOMPARE(massText(PeptideMass::residue(letter)), massText(mass));
}

void TestPeptideMass::peptide_data()
{
    QTest::addColumn<QByteArray>("residues");
    QTest::addColumn<bool>("carbamidomethylC");
    QTest::addColumn<std::optional<double>>("mass");

    // 97.052764 + 129.042593 + 97.052764 + 101.047679 + 113.084064 + 115.026943
    // + 129.042593 + water 18.010565
    QTest::newRow("PEPTIDE") << QByteArray("PEPTIDE") << true << std::optional<double>(799.359965);
    // 57.021464 + 71.037114 + 87.032028 + 97.052764 + 18.010565
    QTest::newRow("GASP") << QByteArray("GASP") << true << std::optional<double>(330.153935);
    // 114.042927 + 71.037114 + 101.047679 + 128.094963 + 18.010565
    QTest::newRow("NATK") << QByteArray("NATK") << true << std::optional<double>(432.233248);
    // 71.037114 + 103.009185 + 115.026943 + 128.094963 + 18.010565, and 57.021464
    // on the C.
    QTest::newRow("ACDK bare C") << QByteArray("ACDK") << false << std::optional<double>(435.178770);
    QTest::newRow("ACDK carbamidomethyl C")
        << QByteArray("ACDK") << true << std::optional<double>(492.200234);
    // 2 x 103.009185 + 128.094963 + 18.010565, and 2 x 57.021464.
    QTest::newRow("CCK bare C") << QByteArray("CCK") << false << std::optional<double>(352.123898);
    QTest::newRow("CCK carbamidomethyl C") << QByteArray("CCK") << true << std::optional<double>(466.166826);
    // 150.953636 + 237.147727 + 18.010565
    QTest::newRow("U and O") << QByteArray("UO") << true << std::optional<double>(406.111928);
    QTest::newRow("water alone") << QByteArray() << true << std::optional<double>(18.010565);
    QTest::newRow("X") << QByteArray("PEPXIDE") << true << std::optional<double>();
    QTest::newRow("X at the end") << QByteArray("PEPTIDEX") << false << std::optional<double>();
    QTest::newRow("lower case") << QByteArray("peptide") << true << std::optional<double>();
    QTest::newRow("one lower-case letter") << QByteArray("PEPtIDE") << true << std::optional<double>();
    QTest::newRow("B and Z") << QByteArray("BZ") << true << std::optional<double>();
    QTest::newRow("stop") << QByteArray("PEPTIDE*") << true << std::optional<double>();
}

void TestPeptideMass::peptide()
{
    QFETCH(QByteArray, residues);
    QFETCH(bool, carbamidomethylC);
    QFETCH(std::optional<double>, mass);

    const std::optional<double> computed = PeptideMass::peptide(QByteArrayView(residues), carbamidomethylC);
    QCOMPARE(computed.has_value(), mass.has_value());
    if (mass)
        QVERIFY2(qAbs(*computed - *mass) < tolerance, qPrintable(massText(computed)));
    // The default carbamidomethylates.
    if (carbamidomethylC)
        QCOMPARE(massText(PeptideMass::peptide(QByteArrayView(residues))), massText(computed));
}

void TestPeptideMass::mz_data()
{
    QTest::addColumn<double>("mass");
    QTest::addColumn<int>("charge");
    QTest::addColumn<double>("mz");

    // PEPTIDE: (799.359965 + z x 1.007276467) / z
    QTest::newRow("PEPTIDE 1+") << 799.359965 << 1 << 800.367241;
    QTest::newRow("PEPTIDE 2+") << 799.359965 << 2 << 400.687259;
    QTest::newRow("PEPTIDE 3+") << 799.359965 << 3 << 267.460598;
    QTest::newRow("PEPTIDE 4+") << 799.359965 << 4 << 200.847268;
    // ACDK with carbamidomethyl C: (492.200234 + 2.014552934) / 2
    QTest::newRow("ACDK 2+") << 492.200234 << 2 << 247.107393;
}

void TestPeptideMass::mz()
{
    QFETCH(double, mass);
    QFETCH(int, charge);
    QFETCH(double, mz);
    QVERIFY2(qAbs(PeptideMass::mz(mass, charge) - mz) < tolerance,
             qPrintable(QString::number(PeptideMass::mz(mass, charge), 'f', 6)));
}

void TestPeptideMass::detectable_data()
{
    QTest::addColumn<QByteArray>("residues");
    QTest::addColumn<bool>("detectable");

    QTest::newRow("four") << QByteArray("NATK") << false;
    QTest::newRow("five") << QByteArray("ANATK") << true;
    QTest::newRow("forty") << QByteArray(40, 'G') << true;
    QTest::newRow("forty-one") << QByteArray(41, 'G') << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("X") << QByteArray("ANAXTK") << false;
    QTest::newRow("lower case") << QByteArray("anatk") << false;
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
    const std::vector<PeptideMass::GlycanForm> &forms = PeptideMass::glycanForms();
    QStringList names;
    for (const PeptideMass::GlycanForm &form : forms)
        names << form.name;
    QCOMPARE(names,
             QStringList({"deamidated", "HexNAc", "Man5", "Man9", "HexNAc4Hex5Fuc1", "HexNAc4Hex5NeuAc2"}));

    // HexNAc 203.079373, Hex 162.052824, Fuc 146.057909, NeuAc 291.095417.
    const double added[] = {
        0.984016,    203.079373,
        1216.422866, // 2 x 203.079373 + 5 x 162.052824
        1864.634162, // 2 x 203.079373 + 9 x 162.052824
        1768.639521, // 4 x 203.079373 + 5 x 162.052824 + 146.057909
        2204.772446, // 4 x 203.079373 + 5 x 162.052824 + 2 x 291.095417
    };
    for (size_t i = 0; i < forms.size(); ++i)
        QVERIFY2(qAbs(forms[i].added - added[i]) < tolerance, qPrintable(forms[i].name));
}

QTEST_GUILESS_MAIN(TestPeptideMass)
#include "tst_peptidemass.moc"
