#include "Enzyme.h"
#include "FileScan.h"
#include "HitSet.h"
#include "ParallelWork.h"
#include "PeptideTable.h"
#include "PeptideTally.h"
#include "SiteTable.h"
#include "StopAfterChecks.h"
#include "TestFiles.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// How the peptides of many strains are counted and put in order: the tally of a
// reading, and the peptide table drawn from a file that fills several of the
// reading's batches.

namespace {

// "strain:site:missed:sequons:letters"
struct Added
{
    int strain;
    int site;
    int missed;
    int sequons;
    QByteArray letters;
};

Added addedFrom(const QString &text)
{
    const QStringList parts = text.split(u':');
    return Added{parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toLatin1()};
}

// Words over A, C and D of up to three letters: many are the start of others, as a
// site's peptides share their beginnings.
QList<QByteArray> words()
{
    QList<QByteArray> words{QByteArray()};
    for (qsizetype from = 0; words.size() < 40; ++from) {
        for (const char letter : {'A', 'C', 'D'})
            words.append(words[from] + letter);
    }
    return words.mid(0, 40);
}

} // namespace

class TestPeptideTable : public QObject
{
    Q_OBJECT

private slots:
    void tally_data();
    void tally();
    void tallyGrows();
    void manyStrains();
    void stopEndsTheTable();

private:
    QTemporaryDir m_dir;
};

void TestPeptideTable::tally_data()
{
    QTest::addColumn<QStringList>("added");
    // "site:missed:letters" -> "strains:sequons"
    QTest::addColumn<QStringList>("counted");

    QTest::newRow("a strain counts once")
        << QStringList{"0:5:0:1:NATR", "0:5:0:1:NATR"} << QStringList{"5:0:NATR=1:1"};
    QTest::newRow("strains add up") << QStringList{"0:5:0:1:NATR", "1:5:0:1:NATR", "4:5:0:1:NATR"}
                                    << QStringList{"5:0:NATR=3:1"};
    QTest::newRow("missed cleavages apart")
        << QStringList{"0:5:0:1:NATR", "1:5:1:1:NATR"} << QStringList{"5:0:NATR=1:1", "5:1:NATR=1:1"};
    QTest::newRow("sites apart") << QStringList{"0:5:0:1:NATR", "1:9:0:1:NATR"}
                                 << QStringList{"5:0:NATR=1:1", "9:0:NATR=1:1"};
    QTest::newRow("a longer peptide apart")
        << QStringList{"0:5:0:1:NATR", "1:5:0:1:NATRG"} << QStringList{"5:0:NATR=1:1", "5:0:NATRG=1:1"};
    QTest::newRow("sequons of the first strain")
        << QStringList{"0:5:0:2:NNSTR", "1:5:0:1:NNSTR"} << QStringList{"5:0:NNSTR=2:2"};
}

void TestPeptideTable::tally()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, counted);

    PeptideTally tally;
    for (const QString &text : added) {
        const Added a = addedFrom(text);
        QVERIFY(tally.add(a.strain, a.site, a.missed, a.sequons, a.letters,
                          PeptideTally::hashOf(a.letters, a.missed)));
    }
    QStringList found;
    for (const PeptideTally::Site &site : tally.sites()) {
        QCOMPARE(tally.find(site.site()), &site);
        for (qsizetype i = 0; i < site.peptideCount(); ++i) {
            const PeptideTally::Peptide &peptide = site.peptide(i);
            const std::string_view letters = PeptideTally::Site::letters(peptide);
            found << QStringLiteral("%1:%2:%3=%4:%5")
                         .arg(site.site())
                         .arg(int(peptide.missed))
                         .arg(QLatin1StringView(letters.data(), qsizetype(letters.size())))
                         .arg(peptide.strains)
                         .arg(int(peptide.sequons));
        }
    }
    found.sort();
    QCOMPARE(found, counted);
    QVERIFY(!tally.find(7));
}

// Thousands of peptides at a site, added again by a second strain: each is found
// after the site's table has grown many times.
void TestPeptideTable::tallyGrows()
{
    PeptideTally tally;
    const auto letters = [](int i) {
        QByteArray word("NAT");
        for (int n = i; n > 0; n /= 4)
            word += "ACDE"[n % 4];
        return word + 'R';
    };
    for (int strain = 0; strain < 2; ++strain) {
        for (int i = 0; i < 5000; ++i)
            QVERIFY(tally.add(strain, 3, i % 3, 1, letters(i), PeptideTally::hashOf(letters(i), i % 3)));
    }
    const PeptideTally::Site *site = tally.find(3);
    QVERIFY(site);
    QCOMPARE(site->peptideCount(), 5000);
    for (qsizetype i = 0; i < site->peptideCount(); ++i)
        QCOMPARE(site->peptide(i).strains, 2u);
}

// Twenty thousand strains, several batches of the reading: every eighth covers the
// site without a sequon, the others carry "NAT" and one of forty words, in an
// order that gives each word its own count. Trypsin with one missed cleavage gives
// NAT<word>R, MKNAT<word>R and NAT<word>RGG.
void TestPeptideTable::manyStrains()
{
    QVERIFY(m_dir.isValid());
    const QList<QByteArray> wordList = words();
    constexpr int strains = 20000;
    QByteArray fasta;
    QMap<QByteArray, int> carrying;
    for (int i = 0; i < strains; ++i) {
        fasta += ">s" + QByteArray::number(i) + '\n';
        if (i % 8 == 7) {
            fasta += "MKA\n";
            continue;
        }
        const QByteArray &word = wordList[(i * 7 + i / 100) % wordList.size()];
        fasta += "MKNAT" + word + "RGG\n";
        ++carrying[word];
    }
    const QString file = m_dir.filePath(QStringLiteral("many.fa"));
    QVERIFY(writeFile(file, fasta));

    ScanSettings settings;
    settings.keepSites = true;
    settings.keepHits = false;
    settings.peptides.enzyme = enzymeNamed(u"trypsin");
    settings.peptides.missed = 1;
    const FileScan scan = FileScan::run(file, settings, nullptr);
    QCOMPARE(scan.status, FileScan::Status::Done);
    const auto sites = std::make_shared<const SiteTable>(*SiteTable::aggregate(scan.hits));
    const std::optional<PeptideTable> table = PeptideTable::aggregate(sites);
    QVERIFY(table);

    // site, missed, peptide, strains, percent of covering strains
    QList<std::pair<int, QByteArray>> expected;
    for (auto word = carrying.cbegin(); word != carrying.cend(); ++word) {
        expected.append({0, "NAT" + word.key() + 'R'});
        expected.append({1, "MKNAT" + word.key() + 'R'});
        expected.append({1, "NAT" + word.key() + "RGG"});
    }
    std::sort(expected.begin(), expected.end());
    QCOMPARE(table->rowCount(), expected.size());
    for (int r = 0; r < table->rowCount(); ++r) {
        const QByteArray word = expected[r]
                                    .second.mid(expected[r].second.startsWith("MK") ? 5 : 3)
                                    .chopped(expected[r].second.endsWith("GG") ? 3 : 1);
        QCOMPARE(table->label(r), QStringLiteral("3"));
        QCOMPARE(table->row(r).missed, expected[r].first);
        QCOMPARE(table->peptide(r).toByteArray(), expected[r].second);
        QCOMPARE(table->row(r).strains, carrying.value(word));
        QCOMPARE(table->row(r).sequons, 1);
        QCOMPARE(table->percentCovered(r), double(carrying.value(word)) / strains * 100);
    }
}

// The cores make the rows a site at a time and ask before each site: a stop ends
// the table within a site a core.
void TestPeptideTable::stopEndsTheTable()
{
    QVERIFY(m_dir.isValid());
    const QList<QByteArray> wordList = words();
    constexpr int sites = 300;
    QByteArray fasta;
    for (int i = 0; i < 3000; ++i) {
        fasta += ">s" + QByteArray::number(i) + "\nM" + QByteArray(i % sites, 'A') + "NAT" +
                 wordList[i % wordList.size()] + "RGG\n";
    }
    const QString file = m_dir.filePath(QStringLiteral("many-sites.fa"));
    QVERIFY(writeFile(file, fasta));
    ScanSettings settings;
    settings.keepSites = true;
    settings.keepHits = false;
    settings.peptides.enzyme = enzymeNamed(u"trypsin");
    const FileScan scan = FileScan::run(file, settings, nullptr);
    QCOMPARE(scan.status, FileScan::Status::Done);
    const auto siteTable = std::make_shared<const SiteTable>(*SiteTable::aggregate(scan.hits));
    QCOMPARE(siteTable->rowCount(), sites);

    StopAfterChecks stop(3);
    QVERIFY(!PeptideTable::aggregate(siteTable, true, &stop));
    // Each core's last question, and the table's own.
    QVERIFY(stop.asked() <= 3 + workCores() + 1);

    StopAfterChecks never(1 << 30);
    const std::optional<PeptideTable> table = PeptideTable::aggregate(siteTable, true, &never);
    QVERIFY(table);
    // Each site's ten strains carry two words: (s + 300 k) % 40 for even and odd k.
    QCOMPARE(table->rowCount(), 2 * sites);
    QVERIFY(never.asked() >= sites);
}

QTEST_APPLESS_MAIN(TestPeptideTable)
#include "tst_peptidetable.moc"
