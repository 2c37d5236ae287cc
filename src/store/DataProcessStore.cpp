// The storing and aggregation operations of DataProcess: the hit table and the
// detail and summary rows made from it.

#include "DataProcess.h"

#include "Aggregator.h"
#include "HitRows.h"
#include "HitTable.h"
#include "ProgressReporter.h"
#include "SequenceItem.h"

#include <QUuid>

namespace {

// The file's own name, without its folders.
QString shortName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Names one writing of the hit table: written with the rows, in their transaction.
QString newStamp()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

void DataProcess::setProgressReporter(ProgressReporter *reporter)
{
    m_reporter = reporter;
}

ProgressReporter *DataProcess::progress()
{
    if (m_reporter)
        return m_reporter;
    if (!m_silent)
        m_silent = new SilentProgress;
    return m_silent;
}

QList<SequenceItem *> *DataProcess::insertData()
{
    ProgressReporter *reporter = progress();
    const int n = itemCount();

    // The items are built once; a Reload writes them again without rebuilding. A
    // second call (the window program makes one per file) replaces the first list.
    if (items) {
        qDeleteAll(*items);
        delete items;
    }
    items = new QList<SequenceItem *>;
    items->reserve(n);
    // Each item is built (and scanned) right before its rows are written, so that
    // the progress display and the window stay alive while a large file is
    // scanned. Whatever the outcome, the list holds every item when the call ends.
    const auto buildItems = [&](int count) {
        for (int i = int(items->size()); i < count; ++i) {
            currentItem = new SequenceItem(itemNames.at(i), itemNotes.at(i), itemSequences.at(i));
            items->append(currentItem);
        }
    };
    m_storeStamp.clear();
    m_readHits.reset();

    HitTable table;
    const auto failStoring = [&]() -> QList<SequenceItem *> * {
        buildItems(n);
        const QString message = table.errorText();
        table.rollBack();
        reporter->failed(message);
        emit processCancel();
        reporter->end();
        return nullptr;
    };

    for (;;) {
        reporter->begin(QStringLiteral("Insert Data..."), 0, n + 2, ProgressReporter::Modality::Application);
        emit processing();

        // One transaction per pass: a cancel or a failure undoes the whole pass.
        if (!table.beginWrite())
            return failStoring();
        const bool exists = table.passesExistenceTest();
        // A cancel asked for before the first item is noticed at the first item.
        bool cancelled = reporter->step(1);
        if (!table.makeEmpty(exists))
            return failStoring();
        cancelled = reporter->step(2) || cancelled;

        int nextId = 1;
        bool reload = false;
        for (int j = 0; j < n && !reload; ++j) {
            cancelled = reporter->step(j + 3) || cancelled;
            if (cancelled) {
                // No lock is held while the user thinks it over: another program in
                // this folder may store meanwhile.
                table.rollBack();
                const ProgressReporter::CancelAnswer answer = reporter->confirmCancel(shortName(fileName));
                if (answer == ProgressReporter::CancelAnswer::Reload) {
                    reporter->end();
                    reload = true;
                    break;
                }
                if (!table.drop())
                    return failStoring();
                buildItems(n);
                emit processCancel();
                reporter->end();
                return nullptr;
            }
            buildItems(j + 1);
            if (!table.insertItem(*items->at(j), &nextId))
                return failStoring();
        }
        if (reload)
            continue;

        const QString stamp = newStamp();
        if (!table.claim(stamp) || !table.commit())
            return failStoring();
        m_storeStamp = stamp;
        m_readHits.reset();
        emit processed();
        reporter->end();
        return items;
    }
}

bool DataProcess::readHitTable(QString *error)
{
    HitTable table;
    QString stamp = m_storeStamp;
    bool owned = false;
    bool done = table.beginRead() && table.isOwnedBy(stamp, &owned);
    if (done && !owned) {
        // Another program in this folder stored its file since: write ours again,
        // under the write lock, and read it back in the same transaction.
        table.rollBack();
        done = table.beginWrite() && table.isOwnedBy(stamp, &owned);
        if (done && !owned) {
            done = table.makeEmpty(table.passesExistenceTest());
            int nextId = 1;
            for (int j = 0; done && j < items->size(); ++j)
                done = table.insertItem(*items->at(j), &nextId);
            stamp = newStamp();
            done = done && table.claim(stamp);
        }
    }
    // The rows of one stored state are read once.
    std::shared_ptr<HitRows> rows = m_readHits;
    if (done && (!rows || rows->stamp() != stamp)) {
        rows = std::make_shared<HitRows>(stamp);
        done = table.readHits(*rows);
    }
    if (!done || !table.commit()) {
        *error = table.errorText();
        table.rollBack();
        return false;
    }
    m_storeStamp = stamp;
    m_readHits = rows;
    return true;
}

QVector<QStringList> *DataProcess::aggregate(int mode)
{
    if (mode != 1 && mode != 2)
        return &resultRows;
    ProgressReporter *reporter = progress();
    m_aggregateError.clear();

    // Nothing stored (the storing was abandoned or failed): no rows.
    HitRows nothing{QString()};
    if (items && !m_storeStamp.isEmpty()) {
        QString error;
        if (!readHitTable(&error)) {
            m_aggregateError = error.isEmpty() ? tr("The hit table could not be read.") : error;
            reporter->failed(error);
            return nullptr;
        }
    }
    Aggregator aggregator(items && !m_storeStamp.isEmpty() ? *m_readHits : nothing, mode);

    // A cancelled call takes back the rows it appended, so that the next caller finds
    // the list as the callers left it.
    const qsizetype rowsBefore = resultRows.size();
    const int rows = aggregator.rowCount();
    const int itemTotal = items ? int(items->size()) : 0;
    reporter->begin(QStringLiteral("Process Data..."), 0, rows + 1, ProgressReporter::Modality::Window);
    int value = mode == 1 ? 1 : 0;
    for (int r = 0; r < rows; ++r) {
        if (reporter->step(value++)) {
            resultRows.resize(rowsBefore);
            emit processCancel();
            reporter->end();
            return nullptr;
        }
        resultRows.append(aggregator.row(r, itemTotal));
    }
    reporter->end();
    return &resultRows;
}
