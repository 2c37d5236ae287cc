// Every site view with a table exports what it shows through the same path: after a
// click on a header the table is sorted in the order that column starts with, and
// Export writes the table's own header line, then one line per row shown, in the
// order shown, and names the rows it wrote on the exported line.

#include "Enzyme.h"
#include "EnzymeComparisonModel.h"
#include "EnzymeComparisonWindow.h"
#include "GainLossModel.h"
#include "GainLossTable.h"
#include "GainLossWindow.h"
#include "HitSet.h"
#include "PeptideTable.h"
#include "PeptideTableModel.h"
#include "PeptidesWindow.h"
#include "ResultSaver.h"
#include "SiteTable.h"
#include "SiteTableModel.h"
#include "SitesWindow.h"

#include "SiteScan.h"
#include "TestFiles.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A view shown with a file's hits, and its table's name.
struct ViewCase
{
    std::function<SiteView *()> make;
    const char *table;
};

template <class Window> ViewCase viewOf(std::shared_ptr<const HitSet> hits, const char *table)
{
    return {[hits] {
                auto *window = new Window;
                window->setHits(hits);
                return window;
            },
            table};
}

} // namespace

Q_DECLARE_METATYPE(ViewCase)

class TestSiteViewExports : public QObject
{
    Q_OBJECT

private slots:
    void exportsTheRowsAsShown_data()
    {
        QTest::addColumn<ViewCase>("view");
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("rows");

        const QString enzymeHeader =
            QStringLiteral("site\tcovered\ttrypsin-as-specified\ttrypsin\ttrypsin/p\t"
                           "lys-c\targ-c\tglu-c\tasp-n\tchymotrypsin\ttrypsin+glu-c\n");
        QTest::newRow("sites") << viewOf<SitesWindow>(siteHitsOf(fixture("sites-four-strains.fa")),
                                                      "siteTable")
                               << int(SiteTableModel::Sequons) << QByteArray(SiteTable::header)
                               << QStringLiteral("sites");
        // Compared with the item the sites are numbered on.
        QTest::newRow("gain and loss")
            << viewOf<GainLossWindow>(siteHitsOf(fixture("gainloss-positions.fa"), QStringLiteral("ref")),
                                      "gainLossTable")
            << int(GainLossModel::Lost) << QByteArray(GainLossTable::header) << QStringLiteral("items");
        QTest::newRow("peptides") << viewOf<PeptidesWindow>(
                                         peptideHitsOf(fixture("peptides-four-strains.fa")), "peptideTable")
                                  << int(PeptideTableModel::Strains) << QByteArray(PeptideTable::header)
                                  << QStringLiteral("peptides");
        // Glu-C reaches the sites in another order than the table's.
        const int gluC =
            EnzymeComparisonModel::FirstEnzyme + int(enzymeNamed(QStringLiteral("glu-c")) - enzymes().data());
        QTest::newRow("enzymes") << viewOf<EnzymeComparisonWindow>(
                                        peptideHitsOf(fixture("peptides-trypsin-or-gluc.fa")), "enzymeTable")
                                 << gluC << enzymeHeader.toUtf8() << QStringLiteral("sites");
    }

    void exportsTheRowsAsShown()
    {
        QFETCH(ViewCase, view);
        QFETCH(int, column);
        QFETCH(QByteArray, header);
        QFETCH(QString, rows);

        const std::unique_ptr<SiteView> window(view.make());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *table = window->findChild<QTableView *>(QLatin1String(view.table));
        QVERIFY(table);
        auto *exportButton = window->findChild<QPushButton *>(QStringLiteral("exportButton"));
        QTRY_VERIFY(!window->isCounting());
        QVERIFY(exportButton->isEnabled());
        QAbstractItemModel *shown = table->model();

        // A first click sorts as the column says it starts; off the GUI thread for
        // some views, which show the order asked for at once.
        const int firstOrder = shown->headerData(column, Qt::Horizontal, Qt::InitialSortOrderRole).toInt();
        QHeaderView *headers = table->horizontalHeader();
        table->scrollTo(shown->index(0, column));
        QTest::mouseClick(headers->viewport(), Qt::LeftButton, {},
                          QPoint(headers->sectionViewportPosition(column) + headers->sectionSize(column) / 2,
                                 headers->height() / 2));
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), column);
        QCOMPARE(int(table->horizontalHeader()->sortIndicatorOrder()), firstOrder);
        // Sorted once the count no longer says it is sorting.
        auto *shownCount = window->findChild<QLabel *>(QStringLiteral("shownCount"));
        QTRY_VERIFY(!shownCount->text().endsWith(QStringLiteral("…")));
        QVERIFY(shown->rowCount() > 1);

        const QString file = m_dir.filePath(QStringLiteral("export.tsv"));
        ResultSaver::setNextSaveFileName(file);
        exportButton->click();
        const QList<QByteArray> lines = fileBytes(file).split('\n');
        QCOMPARE(lines.size(), shown->rowCount() + 2); // the header, the rows, and the end
        QCOMPARE(lines.first() + '\n', header);
        QVERIFY(lines.last().isEmpty());
        for (int r = 0; r < shown->rowCount(); ++r)
            QCOMPARE(QString::fromUtf8(lines[r + 1].split('\t').first()),
                     shown->index(r, 0).data().toString());
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("exportedLine"))->text(),
                 QStringLiteral("Exported %1 %2 to %3")
                     .arg(shown->rowCount())
                     .arg(rows, QDir::toNativeSeparators(file)));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestSiteViewExports)
#include "tst_siteviewexports.moc"
