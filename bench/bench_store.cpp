// Storing and aggregation: opens a FASTA file as the window program does (read,
// scan, store every hit in the hit table), runs the detail and the summary
// aggregation and formats the saved text, and reports each step's time and the
// peak memory. Then it measures the original design on a prefix and extrapolates
// to the whole file: one INSERT per hit, each committed on its own, and one
// unindexed list query per result row.
//
//     python3 bench/gen_fasta.py bench/data/strains-100k.fa
//     build/bench/bench_store bench/data/strains-100k.fa [runs] [design-hits] [design-rows]

#include "DataProcess.h"
#include "ProgressReporter.h"
#include "SequenceItem.h"
#include "SequonHit.h"
#include "TableText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

// Notes when the storing pass begins (the items are built by then) and ends.
class TimingProgress : public SilentProgress
{
public:
    explicit TimingProgress(const QElapsedTimer &clock) : m_clock(clock) {}
    void begin(const QString &, int, int, Modality) override { begun = m_clock.nsecsElapsed(); }
    void end() override { ended = m_clock.nsecsElapsed(); }

    qint64 begun = 0;
    qint64 ended = 0;

private:
    const QElapsedTimer &m_clock;
};

double seconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e9;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

bool openDatabase(const QString &connection, const QString &path)
{
    QSqlDatabase db = connection.isEmpty() ? QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"))
                                           : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(db.lastError().text()));
        return false;
    }
    return true;
}

struct Figures
{
    double read = 0;
    double scan = 0;
    double store = 0;
    double detail = 0; // the first aggregation of a stored file reads the table
    double summary = 0;
    double summaryAfter = 0; // the split window's second call: the table was read already
    double detailAfter = 0;
    double text = 0;
    int detailRows = 0;
    int summaryRows = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The original storing: every hit its own statement, committed on its own. The
// values are bound; the cost that matters is the commit per row.
double designInsertRate(const QList<SequenceItem *> &items, int hitLimit, const QString &path)
{
    if (!openDatabase(QStringLiteral("design"), path))
        return 0;
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("design"));
    QSqlQuery query(db);
    query.exec(
        QStringLiteral("CREATE TABLE tempTable(id                INTEGER PRIMARY KEY, upperItemName     "
                       "VARCHAR(32)    NOT NULL, indexNo           INTEGER        NOT NULL, prefixPos  "
                       "       INTEGER        NOT NULL, suffixPos         INTEGER        NOT NULL, tag  "
                       "             VARCHAR(4)     NOT NULL, tagPos            INTEGER        NOT NULL, "
                       "truncation        VARCHAR(64)    NOT NULL);"));
    QElapsedTimer timer;
    timer.start();
    int id = 0;
    for (const SequenceItem *item : items) {
        for (const SequonHit *hit : item->hits()) {
            if (id == hitLimit)
                break;
            QSqlQuery insert(db);
            insert.prepare(
                QStringLiteral("INSERT INTO tempTable (id, upperItemName, indexNo, prefixPos, "
                               "suffixPos, tag, tagPos, truncation)VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
            insert.addBindValue(++id);
            insert.addBindValue(hit->upperItemName());
            insert.addBindValue(hit->indexNo());
            insert.addBindValue(hit->prefixPos());
            insert.addBindValue(hit->suffixPos());
            insert.addBindValue(hit->tag());
            insert.addBindValue(hit->tagPos());
            insert.addBindValue(hit->truncation());
            if (!insert.exec()) {
                std::fprintf(stderr, "design insert failed: %s\n", qPrintable(insert.lastError().text()));
                return 0;
            }
        }
        if (id == hitLimit)
            break;
    }
    const double rate = id / seconds(timer.nsecsElapsed());
    query = QSqlQuery();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("design"));
    return rate;
}

// The original aggregation on the stored table: the grouping statement, then one
// unindexed list query per row, measured on the first rows.
void designAggregation(int mode, int rowLimit, double *groupingSeconds, double *perRowSeconds, int *rows)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery groups;
    groups.setForwardOnly(true);
    groups.exec(
        mode == 1 ? QStringLiteral("SELECT COUNT(id) AS nums, prefixPos, suffixPos, truncation, tagPos FROM "
                                   "tempTable GROUP BY prefixPos, suffixPos, truncation, tagPos ORDER BY "
                                   "tagPos ASC ;")
                  : QStringLiteral("SELECT COUNT(id) AS nums, tagPos FROM tempTable GROUP BY tagPos ORDER "
                                   "BY tagPos ASC ;"));
    std::vector<QVariantList> keys;
    while (groups.next())
        keys.push_back(mode == 1 ? QVariantList{groups.value(3), groups.value(4)}
                                 : QVariantList{groups.value(1)});
    *groupingSeconds = seconds(timer.nsecsElapsed());
    *rows = int(keys.size());

    const int measured = std::min(rowLimit, *rows);
    timer.restart();
    for (int r = 0; r < measured; ++r) {
        QSqlQuery list;
        list.setForwardOnly(true);
        list.prepare(mode == 1
                         ? QStringLiteral("SELECT DISTINCT upperItemName FROM tempTable WHERE truncation=?   "
                                          "AND tagPos=? ;")
                         : QStringLiteral("SELECT DISTINCT truncation FROM tempTable WHERE tagPos=? ;"));
        for (const QVariant &key : keys[size_t(r)])
            list.addBindValue(key);
        list.exec();
        while (list.next()) {
        }
    }
    *perRowSeconds = measured > 0 ? seconds(timer.nsecsElapsed()) / measured : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_store FASTA-FILE [runs] [design-hits] [design-rows]\n");
        return 2;
    }
    const QString path = arguments.at(1);
    const int runs = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 3;
    const int designHits = arguments.size() > 3 ? std::max(1, arguments.at(3).toInt()) : 2000;
    const int designRows = arguments.size() > 4 ? std::max(1, arguments.at(4).toInt()) : 20;

    QTemporaryDir folder;
    if (!folder.isValid() || !openDatabase(QString(), folder.filePath(QStringLiteral("temp.dat"))))
        return 1;

    std::vector<Figures> figures;
    qsizetype hits = 0;
    int items = 0;
    DataProcess *kept = nullptr;
    for (int run = 0; run < runs; ++run) {
        // One file open at a time, as in the window program.
        delete kept;
        kept = nullptr;
        Figures f;
        QElapsedTimer clock;
        clock.start();
        auto *data = new DataProcess(path);
        f.read = seconds(clock.nsecsElapsed());
        if (data->itemCount() == 0) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        TimingProgress progress(clock);
        data->setProgressReporter(&progress);
        const qint64 storeStart = clock.nsecsElapsed();
        QList<SequenceItem *> *list = data->insertData();
        if (!list) {
            std::fprintf(stderr, "storing failed\n");
            return 1;
        }
        f.scan = seconds(progress.begun - storeStart);
        f.store = seconds(progress.ended - progress.begun);
        items = int(list->size());
        hits = 0;
        for (const SequenceItem *item : std::as_const(*list))
            hits += item->hits().size();

        // Even runs as the split window (detail, then summary), odd runs the other
        // way round: each mode is measured reading the table and after the other.
        QByteArray texts[2];
        for (int mode : run % 2 == 0 ? std::vector<int>{1, 2} : std::vector<int>{2, 1}) {
            const bool first = (mode == 1) == (run % 2 == 0);
            clock.restart();
            QVector<QStringList> *rows = data->aggregate(mode);
            const double taken = seconds(clock.nsecsElapsed());
            if (!rows)
                return 1;
            (mode == 1 ? (first ? f.detail : f.detailAfter) : (first ? f.summary : f.summaryAfter)) = taken;
            (mode == 1 ? f.detailRows : f.summaryRows) = int(rows->size());
            clock.restart();
            texts[mode - 1] = TableText::formatRowsUtf8(*rows);
            f.text += seconds(clock.nsecsElapsed());
            rows->clear();
        }
        clock.restart();
        // The split window's text, as the batch command writes it.
        const QByteArray all = texts[0] + '\n' + texts[1];
        f.text += seconds(clock.nsecsElapsed());
        data->setProgressReporter(nullptr);
        figures.push_back(f);
        kept = data;
    }

    // Medians over the runs that measured a figure (zero where a run did not).
    const auto med = [&figures](double Figures::*field) {
        std::vector<double> values;
        for (const Figures &f : figures) {
            if (f.*field > 0)
                values.push_back(f.*field);
        }
        return values.empty() ? 0.0 : median(values);
    };
    const double store = med(&Figures::store);
    std::printf("file              %s\n", qPrintable(path));
    std::printf("items             %d\nhits              %lld\n", items, static_cast<long long>(hits));
    std::printf("detail rows       %d\nsummary rows      %d\n", figures.front().detailRows,
                figures.front().summaryRows);
    std::printf("runs              %d (medians)\n", runs);
    std::printf("read              %.3f s\n", med(&Figures::read));
    std::printf("scan              %.3f s\n", med(&Figures::scan));
    std::printf("store             %.3f s (%.0f hits/s)\n", store, double(hits) / store);
    std::printf("opening to ready  %.3f s\n", med(&Figures::read) + med(&Figures::scan) + store);
    std::printf("detail            %.3f s reading the table, %.3f s after the summary\n",
                med(&Figures::detail), med(&Figures::detailAfter));
    std::printf("summary           %.3f s reading the table, %.3f s after the detail\n",
                med(&Figures::summary), med(&Figures::summaryAfter));
    std::printf("detail + summary  %.3f s (split window: detail, then summary)\n",
                med(&Figures::detail) + med(&Figures::summaryAfter));
    std::printf("saved text        %.3f s (both tables and the split window's text, UTF-8)\n",
                med(&Figures::text));
    std::printf("peak memory       %.0f MiB\n", peakMegabytes());

    // The original design, measured on a prefix.
    const double rate =
        designInsertRate(*kept->insertData(), designHits, folder.filePath(QStringLiteral("design.dat")));
    double grouping[2];
    double perRow[2];
    int rows[2];
    designAggregation(1, designRows, &grouping[0], &perRow[0], &rows[0]);
    designAggregation(2, designRows, &grouping[1], &perRow[1], &rows[1]);
    std::printf("\noriginal design (measured on a prefix, extrapolated)\n");
    std::printf("store             %.0f hits/s on %d hits -> %.0f s for %lld hits\n", rate, designHits,
                double(hits) / rate, static_cast<long long>(hits));
    for (int m = 0; m < 2; ++m) {
        std::printf("%s  grouping %.3f s + %d rows x %.3f s (on %d rows) -> %.0f s\n",
                    m == 0 ? "detail rows     " : "summary rows    ", grouping[m], rows[m], perRow[m],
                    std::min(designRows, rows[m]), grouping[m] + rows[m] * perRow[m]);
    }
    delete kept;
    return 0;
}
