#include "SiteScan.h"
#include "StrainText.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

// The strains' names and notes as one folded text, and the search in it.

namespace {

// Perth is in 0's name and note (one strain, one match) and in 2's note; 2's name
// and note fold from upper case outside ASCII; 3 has no note.
const QByteArray strains = ">A/Perth/16/2009 H3N2 Perth\nKNAT\n"
                           ">B/Victoria/2/87 no clade\nKNAT\n"
                           ">\xc3\x84rztin/1 \xc3\x84RZTIN perth\nKNAT\n"
                           ">x\nKNAT\n";

} // namespace

class TestStrainText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void find_data();
    void find();
    void changedFile();

private:
    QTemporaryDir m_dir;
    QString m_file;
};

void TestStrainText::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("strains.fa"));
    QVERIFY(writeFile(m_file, strains));
}

void TestStrainText::find_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("strain");
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("count");

    QTest::newRow("first") << "PERTH" << 0 << 0 << 1 << 2;
    QTest::newRow("from the second") << "perth" << 1 << 2 << 2 << 2;
    // None at or after 3: back to the first.
    QTest::newRow("wraps") << "perth" << 3 << 0 << 1 << 2;
    QTest::newRow("unicode folded") << QString::fromUtf8("\xc3\xa4rztin") << 0 << 2 << 1 << 1;
    // A query loses its line breaks; name and note are apart, so nothing spans both.
    QTest::newRow("line break dropped") << "2/8\n7" << 0 << 1 << 1 << 1;
    QTest::newRow("across name and note") << "2009 h3n2" << 0 << -1 << 0 << 0;
    // The reader's stand-in for a missing note is no note.
    QTest::newRow("stand-in note") << "Item with no Note" << 0 << -1 << 0 << 0;
    QTest::newRow("empty") << "" << 0 << -1 << 0 << 0;
}

void TestStrainText::find()
{
    QFETCH(QString, query);
    QFETCH(int, from);

    const std::optional<StrainText> text = StrainText::read(m_file, *siteHitsOf(m_file));
    QVERIFY(text);
    QVERIFY(text->notesRead);
    QCOMPARE(text->strainCount(), 4);
    const std::optional<StrainText::Match> match = text->find(StrainText::foldQuery(query), from);
    QVERIFY(match);
    QTEST(match->strain, "strain");
    QTEST(match->rank, "rank");
    QTEST(match->count, "count");
}

// A file changed since it was read no longer gives the notes: from the first
// record of another name on, the strains are found by their names alone.
void TestStrainText::changedFile()
{
    const std::shared_ptr<const HitSet> hits = siteHitsOf(m_file);
    const QString changed = m_dir.filePath(QStringLiteral("changed.fa"));
    QVERIFY(writeFile(changed, ">A/Perth/16/2009 H3N2 Perth\nKNAT\n>other perth\nKNAT\n"));
    const std::optional<StrainText> text = StrainText::read(changed, *hits);
    QVERIFY(text);
    QVERIFY(!text->notesRead);
    // Names keep the header's '>'.
    QCOMPARE(text->text, QByteArray(">a/perth/16/2009\nh3n2 perth\n>b/victoria/2/87\n\n"
                                    ">\xc3\xa4rztin/1\n\n>x\n\n"));
    const std::optional<StrainText::Match> match = text->find("perth", 1);
    QVERIFY(match);
    QCOMPARE(match->strain, 0);
    QCOMPARE(match->count, 1);
}

QTEST_GUILESS_MAIN(TestStrainText)
#include "tst_straintext.moc"
