/*
 * Tests how sites are numbered and labelled: by position, by alignment column, or on a reference
 * with insertion letters and a chosen numbering start. They also cover how reference headers are
 * shortened and how a file scan turns each strain's sequons and hits into sites. The helpers run a
 * FileScan with numbering settings and print each strain as one line, "name: sequons; hits;
 * covers", so whole files are checked as string lists. Data functions write temporary FASTA files
 * into m_dir, which initTestCase checks first. The last two tests stop SiteMapper and FileScan
 * midway with StopAfterChecks and compare the result with an unstopped run.
 */
#include "FileScan.h"
#include "HitSet.h"
#include "ReferenceAligner.h"
#include "ResultRows.h"
#include "ResultTable.h"
#include "ParallelWork.h"
#include "SiteMapper.h"
#include "SiteNumbering.h"
#include "StopAfterChecks.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <optional>

// Every expected site below is worked out by hand from the numbering rules.

namespace {

// Expected for both unequal-length rows in numberingFails, with and without a reference row, so
// the two cases must produce exactly the same text.
const QString notAlignedMessage = QStringLiteral(
    "The sequences are not aligned (lengths differ): align them first, or number the sites on a reference");

// numberingStart defaults to 1, so callers that leave it out get residue 1 labelled "1";
// numberingFails passes 0 to reach the start check.
FileScan scanNumbered(const QString &file, bool aligned, const QString &reference, int numberingStart = 1)
{
    ScanSettings settings;
    settings.numbering.aligned = aligned;
    settings.numbering.reference = reference;
    settings.numbering.numberingStart = numberingStart;
    // Set because every caller reads per-hit sites and per-strain sequon and coverage sites back
    // from scan.hits.
    settings.keepSites = true;
    // A null stop pointer lets the scan run to the end; readingStopsWhileAligning passes a real
    // one instead.
    return FileScan::run(file, settings, nullptr);
}

QString listed(const QStringList &labels)
{
    // An empty list prints as "-", so a strain without hits still reads "hits -" in the expected
    // strings.
    return labels.isEmpty() ? QStringLiteral("-") : labels.join(QLatin1Char(' '));
}

// One strain as "name: sequons S...; hits SITE@POSITION...; covers FIRST..LAST", every
// site as its label and a hit's position (its N, from 1, gaps removed).
QString strainSites(const HitSet &set, int strain)
{
    // Labels come from the set's own numbering, so the same site prints as "4" by column or as
    // "-9" on a reference from residue 17.
    const SiteNumbering &numbering = set.numbering();
    QStringList sequons;
    // firstSequon(strain)..firstSequon(strain + 1) is a half-open range: each strain's sequons are
    // stored together, and the bound for the last strain is firstSequon(strainCount()).
    for (qsizetype i = set.firstSequon(strain); i < set.firstSequon(strain + 1); ++i)
        sequons << numbering.label(set.sequonSite(i));
    QStringList hits;
    // Hits use the same half-open scheme through firstHit; tagPos counts from 0 in the gap-free
    // residues, so adding 1 prints the N's place from 1, e.g. tagPos 2 prints "@3".
    for (qsizetype h = set.firstHit(strain); h < set.firstHit(strain + 1); ++h)
        hits << numbering.label(set.site(h)) + QLatin1Char('@') + QString::number(set.hit(h).tagPos + 1);
    // The name is a string_view, so it is converted with its explicit size rather than read up to
    // a terminator.
    const std::string_view name = set.name(strain);
    return QStringLiteral("%1: sequons %2; hits %3; covers %4..%5")
        .arg(QString::fromUtf8(name.data(), qsizetype(name.size())), listed(sequons), listed(hits),
             numbering.label(set.firstCoveredSite(strain)), numbering.label(set.lastCoveredSite(strain)));
}

// Distinct proteins of 40 residues, each with a sequon, from a fixed seed.
QList<QByteArray> randomProteins(int count)
{
    // Fixed seed 29, so every run builds the same proteins and the timings and stops in
    // alignmentStops and readingStopsWhileAligning repeat.
    QRandomGenerator random(29);
    // The alphabet holds no N, so the random tail can never add a sequon; the only N in each
    // protein is the one in the MKNGT prefix, at index 2.
    const QByteArray residues = "ACDEFGHIKLMPQRSTVWY";
    QList<QByteArray> proteins;
    for (int i = 0; i < count; ++i) {
        QByteArray protein = "MKNGT";
        // Five fixed residues plus 35 random ones make 40, the length of the reference in
        // reference-40.fa.
        while (protein.size() < 40)
            protein += residues.at(random.bounded(int(residues.size())));
        proteins << protein;
    }
    return proteins;
}

// One line per strain in strain order, so a QStringList comparison checks both the count and the
// order.
QStringList allStrainSites(const HitSet &set)
{
    QStringList strains;
    for (int strain = 0; strain < set.strainCount(); ++strain)
        strains << strainSites(set, strain);
    return strains;
}

} // namespace

// Data-driven Qt test: each foo_data() fills a table, and foo() runs once per row using QFETCH.
class TestSiteNumbering : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void referenceLabels_data();
    void referenceLabels();
    void columnAndPositionLabels();
    void notALabel_data();
    void notALabel();
    void labelsRoundTrip();
    void referenceShortName_data();
    void referenceShortName();
    void description_data();
    void description();
    void alignedColumns();
    void alignedOnReferenceRow_data();
    void alignedOnReferenceRow();
    void pairwise_data();
    void pairwise();
    void nonAsciiResidue_data();
    void nonAsciiResidue();
    void referenceCounted_data();
    void referenceCounted();
    void alignmentIdentity_data();
    void alignmentIdentity();
    void poorlyAlignedCounted_data();
    void poorlyAlignedCounted();
    void numberingFails_data();
    void numberingFails();
    void tableRowsMergedByColumn();
    void alignmentStops();
    void readingStopsWhileAligning();

private:
    // One temporary directory for the whole class; data functions write their FASTA files here,
    // and it is removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestSiteNumbering::initTestCase()
{
    // Checked once up front, since several _data functions write into m_dir without checking it
    // again.
    QVERIFY(m_dir.isValid());
}

void TestSiteNumbering::referenceLabels_data()
{
    QTest::addColumn<int>("numberingStart");
    QTest::addColumn<int>("index"); // the reference residue, from 0; -1 before the first
    QTest::addColumn<int>("place"); // in the insertion after it; 0 for the residue
    QTest::addColumn<QString>("label");
    // Insertion places are lettered like spreadsheet columns: 1..26 are a..z, 27 is aa, 52 is az,
    // 53 is ba, 702 (26 + 26*26) is zz and 703 is aaa.
    QTest::newRow("first residue") << 1 << 0 << 0 << "1";
    QTest::newRow("residue 158") << 1 << 157 << 0 << "158";
    QTest::newRow("insertion a") << 1 << 157 << 1 << "158a";
    QTest::newRow("insertion z") << 1 << 157 << 26 << "158z";
    QTest::newRow("insertion aa") << 1 << 157 << 27 << "158aa";
    QTest::newRow("insertion ab") << 1 << 157 << 28 << "158ab";
    QTest::newRow("insertion az") << 1 << 157 << 52 << "158az";
    QTest::newRow("insertion ba") << 1 << 157 << 53 << "158ba";
    QTest::newRow("insertion zz") << 1 << 157 << 702 << "158zz";
    QTest::newRow("insertion aaa") << 1 << 157 << 703 << "158aaa";
    // With start 1, index -1 is residue 0, so insertions before the first residue read "0a", "0b".
    QTest::newRow("before the first, a") << 1 << -1 << 1 << "0a";
    QTest::newRow("before the first, b") << 1 << -1 << 2 << "0b";
    // With start 17, index 16 (residue 17) reads 1 and index 15 reads -1: no residue is labelled
    // 0, so index 0 reads 1 - 17 = -16, and insertions before it hang off -17.
    QTest::newRow("start 17: residue 17") << 17 << 16 << 0 << "1";
    QTest::newRow("start 17: residue 18") << 17 << 17 << 0 << "2";
    QTest::newRow("start 17: residue 16") << 17 << 15 << 0 << "-1";
    QTest::newRow("start 17: residue 1") << 17 << 0 << 0 << "-16";
    QTest::newRow("start 17: before the first") << 17 << -1 << 1 << "-17a";
    QTest::newRow("start 17: after residue 16") << 17 << 15 << 1 << "-1a";
    QTest::newRow("start 17: after residue 17") << 17 << 16 << 2 << "1b";
    // With start 2 the same rule gives index 0 the label -1 and the place before it -2, so three
    // places before the first residue read "-2c".
    QTest::newRow("start 2: before the first") << 2 << -1 << 3 << "-2c";
    QTest::newRow("start 2: residue 1") << 2 << 0 << 0 << "-1";
}

void TestSiteNumbering::referenceLabels()
{
    QFETCH(int, numberingStart);
    QFETCH(int, index);
    QFETCH(int, place);
    QFETCH(QString, label);

    // Built from a bare header, so no sequence is needed; only the label arithmetic is tested
    // here.
    const SiteNumbering numbering =
        SiteNumbering::onReference(QStringLiteral(">ref"), numberingStart, false, true);
    // referenceSite packs the residue index and the insertion place into one int; label() and
    // siteOf() convert between that int and the text.
    const int site = SiteNumbering::referenceSite(index, place);
    QCOMPARE(numbering.label(site), label);
    // appendLabel must add the same text as label() after bytes already present, leaving them
    // untouched.
    QByteArray appended("x");
    numbering.appendLabel(appended, site);
    QCOMPARE(appended, "x" + label.toLatin1());
    // And the label names the site again.
    QCOMPARE(numbering.siteOf(label), std::optional<int>(site));
    // Sites order as researchers list them: a residue, its insertion, the next residue.
    QVERIFY(SiteNumbering::referenceSite(index, place) < SiteNumbering::referenceSite(index, place + 1));
    // Together with the line before, this requires the packed ints to sort residue, then its
    // insertions, then the next residue, so sorting by site gives reading order.
    QVERIFY(SiteNumbering::referenceSite(index, place + 1) < SiteNumbering::referenceSite(index + 1, 0));
}

void TestSiteNumbering::columnAndPositionLabels()
{
    // Columns and positions count from 0 and are written from 1.
    QCOMPARE(SiteNumbering::columns().label(0), QStringLiteral("1"));
    // Site 572 prints as "573": both modes add 1, and siteOf() subtracts it again.
    QCOMPARE(SiteNumbering::columns().label(572), QStringLiteral("573"));
    QCOMPARE(SiteNumbering::positions().label(0), QStringLiteral("1"));
    QCOMPARE(SiteNumbering::positions().label(41), QStringLiteral("42"));
    QCOMPARE(SiteNumbering::columns().siteOf(u"573"), std::optional<int>(572));
    QCOMPARE(SiteNumbering::positions().siteOf(u"1"), std::optional<int>(0));
}

// Text that no label is names no site.
void TestSiteNumbering::notALabel_data()
{
    // Any row with numberingStart 0 uses positions; the other rows build a reference numbering
    // from that start.
    QTest::addColumn<int>("numberingStart"); // 0: by position
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << 0 << "";
    // Positions are written from 1 and have no insertions, so "0", negatives and "158a" name
    // nothing.
    QTest::newRow("position 0") << 0 << "0";
    QTest::newRow("negative position") << 0 << "-3";
    QTest::newRow("insertion by position") << 0 << "158a";
    // Only the canonical spelling is read back: "07" and "+7" would otherwise give a second label
    // for site 6.
    QTest::newRow("leading zero") << 1 << "07";
    QTest::newRow("plus sign") << 1 << "+7";
    // With start 17 no residue is 0, so "-0" and "0" are rejected; with start 1, "-1" would be
    // before residue 0, which has only insertions.
    QTest::newRow("minus zero") << 17 << "-0";
    QTest::newRow("0 after a numbering start") << 17 << "0";
    QTest::newRow("before residue 0") << 1 << "-1";
    QTest::newRow("before the residue before the first") << 17 << "-18";
    QTest::newRow("upper-case letter") << 1 << "158A";
    QTest::newRow("letter first") << 1 << "a158";
    QTest::newRow("blank") << 1 << "158 ";
    QTest::newRow("decimal") << 1 << "1.5";
    // 99999999999 does not fit in an int, so it is rejected rather than wrapped.
    QTest::newRow("too long a number") << 1 << "99999999999";
    // Four insertion letters are refused while three, as in "158aaa", are read.
    QTest::newRow("too long an insertion") << 1 << "158zzzz";
}

void TestSiteNumbering::notALabel()
{
    QFETCH(int, numberingStart);
    QFETCH(QString, text);
    const SiteNumbering numbering =
        numberingStart == 0 ? SiteNumbering::positions()
                            : SiteNumbering::onReference(QStringLiteral(">ref"), numberingStart, false, true);
    // nullopt here, not a wrong site, is how callers tell typed text that names no site.
    QCOMPARE(numbering.siteOf(text), std::nullopt);
}

// label() and siteOf() undo each other over many sites of every kind.
void TestSiteNumbering::labelsRoundTrip()
{
    // Fixed seed 23, so any failing site can be reproduced.
    QRandomGenerator random(23);
    const SiteNumbering numberings[] = {
        SiteNumbering::positions(), SiteNumbering::columns(),
        SiteNumbering::onReference(QStringLiteral(">ref"), 1, false, true),
        SiteNumbering::onReference(QStringLiteral(">ref"), 17, false, true),
        SiteNumbering::onReference(QStringLiteral(">ref"), 345, true, true)};
    for (const SiteNumbering &numbering : numberings) {
        // Reference numberings get sites from referenceSite with indexes -1..4999 and places
        // 0..799 (bounded's upper end is exclusive); position and column numberings get any int in
        // [0, 2^30).
        const bool reference = numbering.mode() == SiteNumbering::Mode::Reference;
        for (int i = 0; i < 200000; ++i) {
            const int site = reference ? SiteNumbering::referenceSite(int(random.bounded(-1, 5000)),
                                                                     int(random.bounded(0, 800)))
                                       : int(random.bounded(0, 1 << 30));
            const QString label = numbering.label(site);
            // The message gives both the label and the site, since a mismatch is only found by
            // running 200000 draws per numbering.
            if (numbering.siteOf(label) != std::optional<int>(site))
                QFAIL(qPrintable(QStringLiteral("%1 from %2").arg(label).arg(site)));
        }
    }
}

void TestSiteNumbering::referenceShortName_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label"); // the accession, then the strain name when that is another
    QTest::newRow("accession, strain with subtype") << ">CAA24269 A/Aichi/2/1968(H3N2) hemagglutinin"
                                                    << "A/Aichi/2/1968"
                                                    << "CAA24269 (A/Aichi/2/1968)";
    QTest::newRow("bare name") << ">HXB2"
                               << "HXB2"
                               << "HXB2";
    QTest::newRow("without >") << "HXB2"
                               << "HXB2"
                               << "HXB2";
    QTest::newRow("strain before a date") << ">AGV29172 A/California/21/2013 2013/05/03 HA"
                                          << "A/California/21/2013"
                                          << "AGV29172 (A/California/21/2013)";
    QTest::newRow("bar separated") << ">A/Brisbane/10/2007|EPI_ISL_1"
                                   << "A/Brisbane/10/2007"
                                   << "A/Brisbane/10/2007";
    QTest::newRow("no strain name") << ">XFH20517.1 |hemagglutinin [Influenza A virus]|USA|2024-04-29"
                                    << "XFH20517.1"
                                    << "XFH20517.1";
    QTest::newRow("strain in parentheses")
        << ">CY121680.1 Influenza A virus (A/Boston/DOA2107/2012(H3N2)) hemagglutinin"
        << "A/Boston/DOA2107/2012"
        << "CY121680.1 (A/Boston/DOA2107/2012)";
    QTest::newRow("strain in parentheses, no subtype") << ">KF789866.1 HA (A/Texas/50/2012) segment 4"
                                                       << "A/Texas/50/2012"
                                                       << "KF789866.1 (A/Texas/50/2012)";
    QTest::newRow("strain name with blanks") << ">ACF41834 A/Puerto Rico/8/1934 1934// HA"
                                             << "A/Puerto Rico/8/1934"
                                             << "ACF41834 (A/Puerto Rico/8/1934)";
    QTest::newRow("strain name with blanks, two-digit year") << ">X A/Hong Kong/1/68 (H3N2)"
                                                             << "A/Hong Kong/1/68"
                                                             << "X (A/Hong Kong/1/68)";
    // A strain name with blanks is kept whole in the rows above, which end in a year; here none
    // ends, so the name stops at the first blank, "A/New".
    QTest::newRow("strain name that never ends") << ">X A/New York lab strain"
                                                 << "A/New"
                                                 << "X (A/New)";
    // A bar ends the name even inside a strain name, so "A/x|y/2007" gives "A/x" rather than
    // running into the next field.
    QTest::newRow("strain name does not run into the next field") << ">A/x|y/2007"
                                                                  << "A/x"
                                                                  << "A/x";
    // A dotted name without a strain part is kept whole, and the label equals the name.
    QTest::newRow("dotted name") << ">w004.31.KC247583"
                                 << "w004.31.KC247583"
                                 << "w004.31.KC247583";
}

void TestSiteNumbering::referenceShortName()
{
    QFETCH(QString, header);
    QFETCH(QString, name);
    QFETCH(QString, label);
    // The leading :: picks the free functions, not the slot of the same name.
    QCOMPARE(::referenceShortName(header), name);
    QCOMPARE(::referenceLabel(header), label);
}

void TestSiteNumbering::description_data()
{
    QTest::addColumn<int>("mode"); // 0 positions, 1 columns, else on the reference
    QTest::addColumn<int>("numberingStart");
    QTest::addColumn<bool>("aligned"); // the reference is a row of an aligned file
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words"); // as the window's status bar names it
    // In these rows, description() shows the start only when it is not 1, while inWords() for a
    // reference always states it and adds "(aligned input)" when the reference is an aligned row.
    QTest::newRow("positions") << 0 << 1 << false << "Sites by position in each sequence"
                               << "by position";
    QTest::newRow("columns") << 1 << 1 << true << "Sites by alignment column"
                             << "by aligned columns";
    QTest::newRow("reference") << 2 << 1 << false << "Sites in A/Aichi/2/1968 numbering"
                               << "on reference CAA24269 (A/Aichi/2/1968) from residue 1";
    QTest::newRow("reference from 17")
        << 2 << 17 << false << "Sites in A/Aichi/2/1968 numbering, from residue 17"
        << "on reference CAA24269 (A/Aichi/2/1968) from residue 17";
    QTest::newRow("reference row from 17")
        << 2 << 17 << true << "Sites in A/Aichi/2/1968 numbering, from residue 17"
        << "on reference CAA24269 (A/Aichi/2/1968) from residue 17 (aligned input)";
}

void TestSiteNumbering::description()
{
    QFETCH(int, mode);
    QFETCH(int, numberingStart);
    QFETCH(bool, aligned);
    QFETCH(QString, text);
    QFETCH(QString, words);
    const SiteNumbering numbering =
        mode == 0 ? SiteNumbering::positions()
        : mode == 1
            ? SiteNumbering::columns()
            : SiteNumbering::onReference(QStringLiteral(">CAA24269 A/Aichi/2/1968(H3N2) hemagglutinin"),
                                         numberingStart, aligned, false);
    QCOMPARE(numbering.description(), text);
    QCOMPARE(numbering.inWords(), words);
}

// The fixture's rows, one column per place:
//   NS-T     A-KNS-T-GRAAAAAA  the gapped text holds no sequon, the residues NSTG do
//   NAT-P    AKNAT-PRKNGTAR--  NAT then a gap looks like a sequon, but P is the next residue
//   N-P-T    -KN-P-TSRNVSA---  NPT is none; NVSA is one without a cleavage residue after it
//   N-ST     AKRN-STGR----AAA  N-ST is a sequon at the N's column; an inner deletion
//   partial  ------GRKNGTAR--  leading and trailing gaps
void TestSiteNumbering::alignedColumns()
{
    // Aligned input with no reference gives column numbering; the QString() reference means no
    // reference.
    const FileScan scan = scanNumbered(fixture(QStringLiteral("aligned-gap-in-sequon.fa")), true, QString());
    QCOMPARE(scan.error, QString());
    QCOMPARE(scan.status, FileScan::Status::Done);
    QVERIFY(!scan.numberingFailed);
    const HitSet &set = *scan.hits;
    QCOMPARE(set.numbering().mode(), SiteNumbering::Mode::Column);
    QVERIFY(set.numbering().alignedInput());
    // For ">NS-T", row "A-KNS-T-GRAAAAAA", the N sits in column 4 but is the third residue (A, K,
    // N), hence "4@3"; ">partial" has residues in columns 7..14 and its N is its fourth residue,
    // hence "10@4".
    QCOMPARE(allStrainSites(set), (QStringList{
                                      ">NS-T: sequons 4; hits 4@3; covers 1..16",
                                      ">NAT-P: sequons 10; hits 10@9; covers 1..14",
                                      ">N-P-T: sequons 10; hits -; covers 2..13",
                                      ">N-ST: sequons 4; hits 4@4; covers 1..16",
                                      ">partial: sequons 10; hits 10@4; covers 7..14",
                                  }));
    // The cleavage residues and the peptide come from the residues, gaps removed.
    const HitSet::Hit &hit = set.hit(set.firstHit(0));
    // Counted from 0 in those residues, 1 is the K before the N and 6 is the R after the window;
    // gaps inside the sequon do not shift them.
    QCOMPARE(hit.prefixPos, 1);
    QCOMPARE(hit.suffixPos, 6);
    QCOMPARE(set.peptides().text(hit.peptide), QStringLiteral("KNSTGRA"));
    // Sites count from 0 while column labels count from 1, so the hit labelled 4 is found at site
    // 3, and site 2 has no hit (-1).
    QCOMPARE(set.hitAt(0, 3), set.firstHit(0));
    QCOMPARE(set.hitAt(0, 2), qsizetype(-1));
    // Strain 4 is ">partial", with residues in columns 7..14, so it covers sites 6..13 and neither
    // 5 nor 14.
    QVERIFY(set.covers(4, 6) && set.covers(4, 13));
    QVERIFY(!set.covers(4, 5) && !set.covers(4, 14));
}

// The reference row -KNGTA-RK--NASGR numbers its residues K1 N2 G3 T4 A5 R6 K7 N8
// A9 S10 G11 R12; its gap columns are insertions: 0a before K1, 5a after A5, 7a and
// 7b after K7. With residue 3 numbered 1 they become -2 -1 1 ... 10, and -3a, 3a,
// 5a, 5b.
void TestSiteNumbering::alignedOnReferenceRow_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("numberingStart");
    QTest::addColumn<QStringList>("strains");
    // "ref" and ">ref" must both find the same row, with or without the header's >.
    QTest::newRow("by name") << "ref" << 1
                             << QStringList{
                                    ">ref: sequons 2 8; hits 2@2 8@8; covers 1..12",
                                    ">insertion: sequons 7b; hits 7b@11; covers 0a..12",
                                    ">partial: sequons 0a; hits -; covers 0a..6",
                                };
    // With start 3, residue 1 becomes -2, residue 3 becomes 1, and the insertion before the first
    // residue, 0a, becomes -3a.
    QTest::newRow("by header, from residue 3") << ">ref" << 3
                                               << QStringList{
                                                      ">ref: sequons -1 6; hits -1@2 6@8; covers -2..10",
                                                      ">insertion: sequons 5b; hits 5b@11; covers -3a..10",
                                                      ">partial: sequons -3a; hits -; covers -3a..4",
                                                  };
}

void TestSiteNumbering::alignedOnReferenceRow()
{
    QFETCH(QString, reference);
    QFETCH(int, numberingStart);
    QFETCH(QStringList, strains);

    // Aligned input plus a reference names a row of the file, so columns are relabelled on that
    // row with no pairwise alignment.
    const FileScan scan =
        scanNumbered(fixture(QStringLiteral("aligned-reference-row.fa")), true, reference, numberingStart);
    QCOMPARE(scan.error, QString());
    QCOMPARE(scan.status, FileScan::Status::Done);
    QCOMPARE(scan.hits->numbering().mode(), SiteNumbering::Mode::Reference);
    QVERIFY(scan.hits->numbering().alignedInput());
    QCOMPARE(allStrainSites(*scan.hits), strains);
}

// Each strain aligned to the 40 residues of reference-40.fa:
//   lower       the reference in lower case: no sequons, but it covers all of it
//   upper       the reference itself
//   insert      GNKTQ inserted after residue 20: 20a to 20e, its N 20b
//   insertCopy  the same letters again
//   partial     residues 5 to 38; its first sequon has no cleavage residue before it
//   ends        NKTW before residue 1 (0a to 0d) and GNQSA after residue 40 (40a to 40e)
//   subst       residue 12 written O, a letter the matrix lacks
void TestSiteNumbering::pairwise_data()
{
    QTest::addColumn<int>("numberingStart");
    QTest::addColumn<QStringList>("strains");
    // In ">insert" the N of GNKTQ is the 22nd residue (20 plus G, N), and residue 30 moves to 35;
    // ">ends" adds NKTW in front, so 8 reads @12; ">partial" starts at residue 5, so 30 reads @26.
    QTest::newRow("from residue 1")
        << 1
        << QStringList{
               ">lower: sequons -; hits -; covers 1..40",
               ">upper: sequons 8 30; hits 8@8 30@30; covers 1..40",
               ">insert: sequons 8 20b 30; hits 8@8 20b@22 30@35; covers 1..40",
               ">insertCopy: sequons 8 20b 30; hits 8@8 20b@22 30@35; covers 1..40",
               ">partial: sequons 8 30; hits 30@26; covers 5..38",
               ">ends: sequons 0a 8 30 40b; hits 8@12 30@34; covers 0a..40e",
               ">subst: sequons 8 30; hits 8@8 30@30; covers 1..40",
           };
    // With start 17, residues from 17 lose 16 and those before lose 17 to skip 0: 8 becomes -9, 30
    // becomes 14, 40 becomes 24, 5 becomes -12 and 0a becomes -17a.
    QTest::newRow("from residue 17")
        << 17
        << QStringList{
               ">lower: sequons -; hits -; covers -16..24",
               ">upper: sequons -9 14; hits -9@8 14@30; covers -16..24",
               ">insert: sequons -9 4b 14; hits -9@8 4b@22 14@35; covers -16..24",
               ">insertCopy: sequons -9 4b 14; hits -9@8 4b@22 14@35; covers -16..24",
               ">partial: sequons -9 14; hits 14@26; covers -12..22",
               ">ends: sequons -17a -9 14 24b; hits -9@12 14@34; covers -17a..24e",
               ">subst: sequons -9 14; hits -9@8 14@30; covers -16..24",
           };
}

void TestSiteNumbering::pairwise()
{
    QFETCH(int, numberingStart);
    QFETCH(QStringList, strains);

    // Unaligned input with a file path as the reference makes each strain align pairwise to that
    // file's sequence.
    const FileScan scan = scanNumbered(fixture(QStringLiteral("reference-strains.fa")), false,
                                       fixture(QStringLiteral("reference-40.fa")), numberingStart);
    QCOMPARE(scan.error, QString());
    QCOMPARE(scan.status, FileScan::Status::Done);
    const SiteNumbering &numbering = scan.hits->numbering();
    QCOMPARE(numbering.mode(), SiteNumbering::Mode::Reference);
    QVERIFY(!numbering.alignedInput());
    QCOMPARE(numbering.numberingStart(), numberingStart);
    QVERIFY(!numbering.referenceInFile());
    // A reference read from a file is no strain of the file.
    QCOMPARE(scan.hits->strainCount(), 7);
    QCOMPARE(allStrainSites(*scan.hits), strains);
    // Lower case, inserted, partial and changed, every strain is mostly the reference.
    QCOMPARE(scan.poorlyAligned, 0);
}

// A letter beyond ASCII is one residue: positions count it once, and the matrix
// takes it for X.
void TestSiteNumbering::nonAsciiResidue_data()
{
    // In "KÉ-NSTAR" the É counts as one residue, so the N is the third residue although É takes
    // two bytes in UTF-8.
    const QString aligned = m_dir.filePath(QStringLiteral("aligned-accent.fa"));
    QVERIFY(writeFile(aligned, QStringLiteral(">u\nK\u00c9-NSTAR\n>v\nK--NSTAR\n").toUtf8()));
    const QString strain = m_dir.filePath(QStringLiteral("strain-accent.fa"));
    // The É sits before the reference's first residue, so it aligns as 0a, covers start at 0a, and
    // each hit moves one place: 8@9, 30@31.
    QVERIFY(writeFile(strain,
                      QStringLiteral(">accent\n\u00c9MEKWYCHNGTLDFRQVIPAESWHKCYFDMNITLQVGERPA\n").toUtf8()));

    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("aligned");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("strains");
    QTest::newRow("by column") << aligned << true << QString()
                               << QStringList{">u: sequons 4; hits 4@3; covers 1..8",
                                              ">v: sequons 4; hits 4@2; covers 1..8"};
    // Aligned against reference-40.fa pairwise, like the pairwise rows.
    QTest::newRow("on a reference file")
        << strain << false << fixture(QStringLiteral("reference-40.fa"))
        << QStringList{">accent: sequons 8 30; hits 8@9 30@31; covers 0a..40"};
}

void TestSiteNumbering::nonAsciiResidue()
{
    QFETCH(QString, file);
    QFETCH(bool, aligned);
    QFETCH(QString, reference);
    QFETCH(QStringList, strains);

    // The default start of 1 keeps these labels comparable with the pairwise rows from residue 1.
    const FileScan scan = scanNumbered(file, aligned, reference);
    QCOMPARE(scan.error, QString());
    QCOMPARE(allStrainSites(*scan.hits), strains);
}

void TestSiteNumbering::referenceCounted_data()
{
    // The reference fixture's own bytes plus one strain, so the reference item is first and
    // ">insert" second.
    QByteArray withStrain = fileBytes(fixture(QStringLiteral("reference-40.fa")));
    withStrain += ">insert\nMEKWYCHNGTLDFRQVIPAEGNKTQSWHKCYFDMNITLQVGERPA\n";
    const QString both = m_dir.filePath(QStringLiteral("reference-and-strain.fa"));
    QVERIFY(writeFile(both, withStrain));

    // REF40 aligned to itself, the same line as ">upper" in the pairwise rows.
    const QString reference = QStringLiteral(">REF40: sequons 8 30; hits 8@8 30@30; covers 1..40");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("strains");
    QTest::newRow("item by name") << fixture(QStringLiteral("reference-40.fa")) << "REF40"
                                  << QStringList{reference};
    QTest::newRow("item by name with >")
        << fixture(QStringLiteral("reference-40.fa")) << ">REF40" << QStringList{reference};
    QTest::newRow("item among strains")
        << both << "REF40"
        << QStringList{reference, ">insert: sequons 8 20b 30; hits 8@8 20b@22 30@35; covers 1..40"};
}

// A reference that is an item of the file is one of its strains.
void TestSiteNumbering::referenceCounted()
{
    QFETCH(QString, file);
    QFETCH(QString, reference);
    QFETCH(QStringList, strains);

    // The run at start 17 checks the strain count and description; the labels are checked on the
    // second run at start 1.
    const FileScan scan = scanNumbered(file, false, reference, 17);
    QCOMPARE(scan.error, QString());
    QCOMPARE(scan.hits->strainCount(), int(strains.size()));
    // Labels by the numbering start are checked above; here from residue 1.
    const FileScan fromOne = scanNumbered(file, false, reference);
    QCOMPARE(allStrainSites(*fromOne.hits), strains);
    // Titles name the reference by the strain in its header.
    QCOMPARE(scan.hits->numbering().description(),
             QStringLiteral("Sites in A/Test/1/2000 numbering, from residue 17"));
}

// The strains of numbering-poor-alignment.fa, each against its reference (REF40):
// how many of its residues are identical to the reference residue they align to, and
// whether that is less than half of them. X, an unknown residue, is identical to
// none; "unrelated" shares with the reference no common subsequence longer than 15
// residues, so no alignment makes more than 15 of its 54 residues identical.
void TestSiteNumbering::alignmentIdentity_data()
{
    QTest::addColumn<QByteArray>("strain");
    QTest::addColumn<int>("fewest"); // identical residues
    QTest::addColumn<int>("most");
    QTest::addColumn<bool>("poor");
    // Lower case still counts as identical, so "same in lower case" scores 40 like "same".
    QTest::newRow("same") << QByteArray("MEKWYCHNGTLDFRQVIPAESWHKCYFDMNITLQVGERPA") << 40 << 40 << false;
    QTest::newRow("same in lower case")
        << QByteArray("mekwychngtldfrqvipaeswhkcyfdmnitlqvgerpa") << 40 << 40 << false;
    // Eight substitutions leave 32 of 40 identical.
    QTest::newRow("8 of 40 changed") << QByteArray("MEAWYCHSGTLDGRQVIDAESWAKCYFGMNITEQVGESPA") << 32 << 32
                                     << false;
    QTest::newRow("partial: its 20 residues are the reference's")
        << QByteArray("LDFRQVIPAESWHKCYFDMN") << 20 << 20 << false;
    // Five inserted G's are extra letters opposite no reference residue, so the 40 shared residues
    // all still match.
    QTest::newRow("5 inserted") << QByteArray("MEKWYCHNGTLDFRQVIPAEGGGGGSWHKCYFDMNITLQVGERPA") << 40 << 40
                                << false;
    // 20 of 40 is not less than half, so not poor; 19 of 40 in the next row is.
    QTest::newRow("exactly half") << QByteArray("MEKWYCHNGTLDFRQVIPAEXXXXXXXXXXXXXXXXXXXX") << 20 << 20
                                  << false;
    QTest::newRow("one short of half")
        << QByteArray("MEKWYCHNGTLDFRQVIPAXXXXXXXXXXXXXXXXXXXXX") << 19 << 19 << true;
    QTest::newRow("unrelated") << QByteArray("MALWMRLLPLLALLALWGPDPAAAFVNQHLCGSHLVEALYLVCGERGFFYTPKT") << 0
                               << 15 << true;
    // Ten X's match nothing: 0 of 10 is poor, while the empty strain, 0 of 0, is not.
    QTest::newRow("all unknown") << QByteArray("XXXXXXXXXX") << 0 << 0 << true;
    QTest::newRow("empty") << QByteArray() << 0 << 0 << false;
}

void TestSiteNumbering::alignmentIdentity()
{
    QFETCH(QByteArray, strain);
    QFETCH(int, fewest);
    QFETCH(int, most);
    QFETCH(bool, poor);

    QByteArray reference;
    // Both sequences go through alignmentLetters first; that conversion is what makes lower case
    // match upper case and X match nothing.
    ReferenceAligner::alignmentLetters(QByteArrayView("MEKWYCHNGTLDFRQVIPAESWHKCYFDMNITLQVGERPA"),
                                       &reference);
    const ReferenceAligner aligner(reference);
    QByteArray letters;
    ReferenceAligner::alignmentLetters(QByteArrayView(strain), &letters);
    std::vector<int> sites;
    // align() returns the number of identical residues and fills one site per letter; the sites
    // are not checked here.
    const int identical = aligner.align(letters, &sites);
    QVERIFY2(identical >= fewest && identical <= most, qPrintable(QString::number(identical)));
    // alignsPoorly decides from the letter count and the identical count alone, so the same
    // numbers always give the same verdict.
    QCOMPARE(ReferenceAligner::alignsPoorly(letters.size(), identical), poor);
}

// The strains that align poorly are counted as strains: "unrelated" and its copy
// are one sequence, aligned once, and two strains.
void TestSiteNumbering::poorlyAlignedCounted_data()
{
    const QString file = fixture(QStringLiteral("numbering-poor-alignment.fa"));
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("aligned");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("strains");
    QTest::addColumn<int>("poorlyAligned");
    // below, unrelated and unrelatedCopy; the reference item aligns to itself.
    QTest::newRow("on an item") << file << false << "ref" << 9 << 3;
    QTest::newRow("on a file") << file << false << fixture(QStringLiteral("reference-40.fa")) << 9 << 3;
    // With no reference nothing is aligned, so nothing can align poorly.
    QTest::newRow("by position: nothing aligned") << file << false << QString() << 9 << 0;
    QTest::newRow("on an aligned row: nothing aligned pairwise")
        << fixture(QStringLiteral("aligned-reference-row.fa")) << true << "ref" << 3 << 0;
}

void TestSiteNumbering::poorlyAlignedCounted()
{
    QFETCH(QString, file);
    QFETCH(bool, aligned);
    QFETCH(QString, reference);
    QFETCH(int, strains);
    QFETCH(int, poorlyAligned);

    const FileScan scan = scanNumbered(file, aligned, reference);
    QCOMPARE(scan.error, QString());
    QCOMPARE(scan.hits->strainCount(), strains);
    QCOMPARE(scan.poorlyAligned, poorlyAligned);
}

void TestSiteNumbering::numberingFails_data()
{
    const QString unequal = m_dir.filePath(QStringLiteral("unequal.fa"));
    // Rows of 6, 5 and 6 characters: the gap in ">a" keeps it at 6, and the lengths still differ.
    QVERIFY(writeFile(unequal, ">a\nKNST-A\n>b\nKNSTA\n>c\nKNSTAA\n"));
    const QString gapsOnly = m_dir.filePath(QStringLiteral("gaps-only.fa"));
    QVERIFY(writeFile(gapsOnly, ">gaps\n-----\n>b\nKNSTA\n"));
    const QString empty = m_dir.filePath(QStringLiteral("empty.fa"));
    QVERIFY(writeFile(empty, ""));
    const QString strains = fixture(QStringLiteral("reference-strains.fa"));
    // Never written, so this path names no file.
    const QString missing = m_dir.filePath(QStringLiteral("missing.fa"));

    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("aligned");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("numberingStart");
    QTest::addColumn<QString>("error");
    QTest::newRow("lengths differ") << unequal << true << QString() << 1 << notAlignedMessage;
    QTest::newRow("lengths differ from the reference row")
        << unequal << true << "b" << 1 << notAlignedMessage;
    QTest::newRow("reference neither item nor file")
        << strains << false << "nope" << 1
        << "The reference \"nope\" is neither an item of the file nor a FASTA file.";
    QTest::newRow("reference file missing")
        << strains << false << missing << 1
        << QStringLiteral("The reference \"%1\" is neither an item of the file nor a FASTA file.")
               .arg(missing);
    QTest::newRow("aligned, reference not an item")
        << fixture(QStringLiteral("aligned-gap-in-sequon.fa")) << true << "nope" << 1
        << "The reference \"nope\" is neither an item of the file nor a FASTA file.";
    QTest::newRow("reference file empty")
        << strains << false << empty << 1
        << QStringLiteral("The reference file %1 holds no sequence.").arg(empty);
    QTest::newRow("reference of gaps only")
        << gapsOnly << true << "gaps" << 1 << "The reference >gaps holds no residues.";
    // Start 0 is refused even with a valid reference, since labels have no residue 0.
    QTest::newRow("numbering start 0") << strains << false << fixture(QStringLiteral("reference-40.fa")) << 0
                                       << "The numbering start must be 1 or more.";
}

void TestSiteNumbering::numberingFails()
{
    QFETCH(QString, file);
    QFETCH(bool, aligned);
    QFETCH(QString, reference);
    QFETCH(int, numberingStart);
    QFETCH(QString, error);

    const FileScan scan = scanNumbered(file, aligned, reference, numberingStart);
    QCOMPARE(scan.status, FileScan::Status::Failed);
    QVERIFY(scan.numberingFailed);
    QCOMPARE(scan.error, error);
    // A failed numbering still returns a HitSet, with no strains, so callers can read scan.hits
    // without a null check.
    QCOMPARE(scan.hits->strainCount(), 0);
}

// Two strains whose N sits in one column at different positions make one row,
// labelled by the column; the detail rows keep each strain's own cleavage window.
void TestSiteNumbering::tableRowsMergedByColumn()
{
    const FileScan scan = scanNumbered(fixture(QStringLiteral("aligned-gap-in-sequon.fa")), true, QString());
    QCOMPARE(scan.status, FileScan::Status::Done);
    const std::shared_ptr<const HitSet> hits = scan.hits;

    // The summary merges hits by site: columns 4 and 10 each give one row whatever their positions
    // in the strains.
    const std::optional<ResultTable> summary = ResultTable::aggregate(hits, TableKind::Summary);
    QVERIFY(summary);
    QCOMPARE(rowsOf(*summary), (QVector<QStringList>{
                                   {"1", "4", "40(2)", "KNSTGRA\nRNSTGRA\n"},
                                   {"2", "10", "40(2)", "KNGTAR\n"},
                               }));

    // Detail rows split by window: NS-T's prefixPos 1 and suffixPos 6 print as "2-7", from 1,
    // while N-ST, one residue later, prints "3-8".
    const std::optional<ResultTable> detail = ResultTable::aggregate(hits, TableKind::Detail);
    QVERIFY(detail);
    QCOMPARE(rowsOf(*detail), (QVector<QStringList>{
                                  {"1", "4", "2-7", "20(1)", "(K)NSTGR(A)", ">NS-T\n"},
                                  {"2", "4", "3-8", "20(1)", "(R)NSTGR(A)", ">N-ST\n"},
                                  {"3", "10", "3-8", "20(1)", "(K)NGTA(R)", ">NAT-P\n>partial\n"},
                                  {"4", "10", "8-13", "20(1)", "(K)NGTA(R)", ">NAT-P\n>partial\n"},
                              }));
    // Rebuilding the summary from the detail table must give exactly the rows aggregated directly.
    QCOMPARE(rowsOf(ResultTable::summaryOf(*detail)), rowsOf(*summary));
}

// Each core asks before each chunk of sequences it aligns: a stop ends the
// alignment within a chunk per core, and the sequences wait for the next call.
void TestSiteNumbering::alignmentStops()
{
    NumberingRequest request;
    request.reference = fixture(QStringLiteral("reference-40.fa"));
    const QString file = fixture(QStringLiteral("reference-strains.fa"));
    QString error;
    SiteMapper stopped;
    SiteMapper whole;
    // Both mappers get the same file and request, so their sequence numbers and results can be
    // compared one for one.
    QVERIFY(stopped.setUp(file, request, &error));
    QVERIFY(whole.setUp(file, request, &error));
    // A reference file with unaligned input needs pairwise alignment, which is what the stop
    // checks take place in.
    QVERIFY(stopped.pairwise());
    // 16 chunks a core.
    const QList<QByteArray> proteins = randomProteins(16 * 16 * workCores());
    std::vector<int> sequences;
    for (const QByteArray &protein : proteins) {
        // Each protein is added to both mappers in the same order, and both must return the same
        // sequence number.
        sequences.push_back(stopped.sequenceOf(protein, true, {2}));
        QCOMPARE(whole.sequenceOf(protein, true, {2}), sequences.back());
    }

    // Stops after two checks; each core may still ask once before it sees the stop, hence the
    // bound of 2 + workCores().
    StopAfterChecks stop(2);
    // A stopped alignPending reports false and must leave the unaligned sequences queued, not
    // dropped.
    QVERIFY(!stopped.alignPending(&stop));
    QVERIFY(stop.asked() <= 2 + workCores());

    // A second call without a stop finishes the queued sequences; the loop below then requires the
    // same sites as the mapper that was never stopped.
    QVERIFY(stopped.alignPending(nullptr));
    QVERIFY(whole.alignPending(nullptr));
    for (int sequence : sequences) {
        // Only the first sequon is compared, since the only N in each protein is the one in its
        // MKNGT prefix.
        QCOMPARE(stopped.sequonSites(sequence)[0], whole.sequonSites(sequence)[0]);
        QCOMPARE(stopped.firstSite(sequence), whole.firstSite(sequence));
        QCOMPARE(stopped.lastSite(sequence), whole.lastSite(sequence));
    }
}

// A stop that comes while a batch's sequences are aligned ends the reading, and
// the batch is not added.
void TestSiteNumbering::readingStopsWhileAligning()
{
    QByteArray fasta;
    // 4000 proteins make a file large enough to need alignment in batches, named s0 to s3999.
    const QList<QByteArray> proteins = randomProteins(4000);
    for (qsizetype i = 0; i < proteins.size(); ++i)
        fasta += ">s" + QByteArray::number(i) + '\n' + proteins[i] + '\n';
    const QString file = m_dir.filePath(QStringLiteral("many-to-align.fa"));
    QVERIFY(writeFile(file, fasta));
    ScanSettings settings;
    // Only a reference file is set, so the input is unaligned and each strain is aligned pairwise.
    settings.numbering.reference = fixture(QStringLiteral("reference-40.fa"));
    settings.keepSites = true;

    // The reading asks before it fills its first batch; the alignment next.
    StopAfterChecks stop(1);
    const FileScan stopped = FileScan::run(file, settings, &stop);
    QCOMPARE(stopped.status, FileScan::Status::Stopped);
    // No strain is kept, since the only batch read was still being aligned when the stop came.
    QCOMPARE(stopped.hits->strainCount(), 0);
    QVERIFY(stop.asked() <= 2 + workCores());

    // The same settings without a stop read all 4000 strains, showing the stop alone caused the
    // empty result.
    const FileScan whole = FileScan::run(file, settings, nullptr);
    QCOMPARE(whole.status, FileScan::Status::Done);
    QCOMPARE(whole.hits->strainCount(), 4000);
}

QTEST_GUILESS_MAIN(TestSiteNumbering)
#include "tst_sitenumbering.moc"
