#include "FileScan.h"
#include "HitSet.h"
#include "SiteScan.h"
#include "SiteTable.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// The tables below are worked out by hand from the rules of the per-site table.

namespace {

const QByteArray header =
    "site\tsequons\thits\tcovered\tpercent_sequons\tpercent_covered\tpeptides\tunknown\n";

// Sites by position: s0's sequon lies farthest in, s2's first sequon has no
// cleavage residue before it, s4 is too short to cover the second site and s5 has
// no residues at all.
const QByteArray plainStrains = ">s0\nAAAAAAAAAAAAKNVTR\n"
                                ">s1\nRNATKANGSK\n"
                                ">s2\nANATKANGSK\n"
                                ">s3\nRNASKAAAAA\n"
                                ">s4\nKNGTR\n"
                                ">s5\n";

std::optional<SiteTable> siteTableOf(const QString &file, bool aligned, const QString &reference)
{
    const std::shared_ptr<const HitSet> hits = siteHitsOf(file, reference, aligned);
    if (!hits)
        return std::nullopt;
    return SiteTable::aggregate(hits);
}

} // namespace

class TestSiteTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void text_data();
    void text();
    void plainRows();

private:
    QTemporaryDir m_dir;
    QString m_plain;
};

void TestSiteTable::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_plain = m_dir.filePath(QStringLiteral("plain.fa"));
    QVERIFY(writeFile(m_plain, plainStrains));
}

void TestSiteTable::text_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("aligned");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QByteArray>("table");

    // Six strains; the empty one counts among the strains but covers nothing.
    QTest::newRow("by position") << m_plain << false << QString()
                                 << header + "2\t4\t3\t5\t66.6667\t80\t3\t0\n"
                                             "7\t2\t2\t4\t33.3333\t50\t1\t0\n"
                                             "14\t1\t1\t1\t16.6667\t100\t1\t0\n";
    // Column 4 holds the N of NS-T and N-ST (other positions, other peptides), which
    // the partial strain does not reach; column 10 that of NAT-P and partial (one
    // peptide) and N-P-T, a sequon without a cleavage residue after it.
    QTest::newRow("by column") << fixture(QStringLiteral("aligned-gap-in-sequon.fa")) << true << QString()
                               << header + "4\t2\t2\t4\t40\t50\t2\t0\n"
                                           "10\t3\t2\t5\t60\t60\t1\t0\n";
    // The reference row begins at column 2 and so does not cover 0a; partial ends at
    // residue 6.
    QTest::newRow("on a reference row")
        << fixture(QStringLiteral("aligned-reference-row.fa")) << true << "ref"
        << header + "0a\t1\t0\t2\t33.3333\t50\t0\t0\n"
                    "2\t1\t1\t3\t33.3333\t33.3333\t1\t0\n"
                    "7b\t1\t1\t2\t33.3333\t50\t1\t0\n"
                    "8\t1\t1\t2\t33.3333\t50\t1\t0\n";
    // Seven strains aligned to reference-40.fa (see tst_sitenumbering): only ends
    // reaches before residue 1 and after residue 40; partial has a sequon at 8
    // without a hit and its own peptide at 30, subst its own at 8.
    QTest::newRow("on a reference file") << fixture(QStringLiteral("reference-strains.fa")) << false
                                         << fixture(QStringLiteral("reference-40.fa"))
                                         << header + "0a\t1\t0\t1\t14.2857\t100\t0\t0\n"
                                                     "8\t6\t5\t7\t85.7143\t85.7143\t2\t0\n"
                                                     "20b\t2\t2\t7\t28.5714\t28.5714\t1\t0\n"
                                                     "30\t6\t6\t7\t85.7143\t85.7143\t2\t0\n"
                                                     "40b\t1\t0\t1\t14.2857\t100\t0\t0\n";
}

void TestSiteTable::text()
{
    QFETCH(QString, file);
    QFETCH(bool, aligned);
    QFETCH(QString, reference);
    QFETCH(QByteArray, table);

    const std::optional<SiteTable> sites = siteTableOf(file, aligned, reference);
    QVERIFY(sites);
    QCOMPARE(sites->text(), table);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(sites->write(buffer));
    QCOMPARE(buffer.data(), table);
}

void TestSiteTable::plainRows()
{
    const std::optional<SiteTable> sites = siteTableOf(m_plain, false, QString());
    QVERIFY(sites);
    QCOMPARE(sites->strainTotal(), 6);
    QCOMPARE(sites->rowCount(), 3);
    const int expected[3][5] = {{1, 4, 3, 5, 3}, {6, 2, 2, 4, 1}, {13, 1, 1, 1, 1}};
    for (int r = 0; r < 3; ++r) {
        const SiteTable::Row &row = sites->row(r);
        QCOMPARE(row.site, expected[r][0]);
        QCOMPARE(row.sequons, expected[r][1]);
        QCOMPARE(row.hits, expected[r][2]);
        QCOMPARE(row.covered, expected[r][3]);
        QCOMPARE(row.peptides, expected[r][4]);
    }
    QCOMPARE(sites->label(2), QStringLiteral("14"));
    QCOMPARE(sites->percentSequons(0), 4.0 / 6 * 100);
    QCOMPARE(sites->percentCovered(0), 80.0);
    QCOMPARE(sites->percentCovered(1), 50.0);
    QCOMPARE(percentNumber(200.0 / 3), QStringLiteral("66.6667"));
    QCOMPARE(percentNumber(100), QStringLiteral("100"));
    QCOMPARE(percentNumber(12.5), QStringLiteral("12.5"));

    // The peptides at a site in order of their first strain, each with its strains.
    const auto peptides = [&sites](int row) {
        QStringList listed;
        for (const SiteTable::PeptideStrains &peptide : sites->peptidesAt(row)) {
            QStringList strains;
            for (int strain : peptide.strains)
                strains << QString::number(strain);
            listed << sites->hits().peptides().text(peptide.peptide) + QLatin1Char(':') +
                          strains.join(QLatin1Char(','));
        }
        return listed;
    };
    QCOMPARE(peptides(0), (QStringList{"RNATKA:1", "RNASKA:3", "KNGTR:4"}));
    QCOMPARE(peptides(1), (QStringList{"KANGSK:1,2"}));
    QCOMPARE(peptides(2), (QStringList{"KNVTR:0"}));
}

QTEST_GUILESS_MAIN(TestSiteTable)
#include "tst_sitetable.moc"
