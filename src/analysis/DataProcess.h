#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class SequenceItem;
class ProgressReporter;
class SilentProgress;
class HitRows;

// The per-file object: reads a FASTA file into item names, notes and sequences,
// builds sequence items by index, stores every hit of the file in the hit table
// and aggregates that table into detail and summary rows.
class DataProcess : public QObject
{
    Q_OBJECT

public:
    explicit DataProcess(const QString &fileName, QObject *parent = nullptr);
    ~DataProcess() override;

    // Reading. Indexes run from 0 to itemCount() - 1; they are not checked.
    int itemCount() const;
    QString itemName(int index) const;
    QString itemNote(int index) const;
    QString itemSequence(int index) const;
    // Why the file could not be read (the system's reason); empty when it was read,
    // even if it held no item.
    QString readError() const { return m_readError; }
    // A new item for entry index on every call (scanned on construction). The
    // DataProcess owns it until releaseItem() or its own end.
    SequenceItem *createItem(int index);
    // Gives back an item built by createItem() that nothing displays any more.
    void releaseItem(SequenceItem *item);

    QString filePath() const { return fileName; }

    // Storing: builds one item per entry and writes every hit into the hit table of
    // the default database connection. Returns the item list, or null when the user
    // abandoned the storing or the database failed.
    QList<SequenceItem *> *insertData();

    // Aggregation: mode 1 appends the detail rows, mode 2 the summary rows to
    // resultRows; the last string of every row is its annotation. Returns
    // resultRows, or null when the user cancelled or the database failed.
    QVector<QStringList> *aggregate(int mode);
    // The database's error text when the last aggregate() failed; empty when it
    // succeeded or the user cancelled it.
    QString aggregateError() const { return m_aggregateError; }

    // Where long work reports progress; null means silent. Not owned.
    void setProgressReporter(ProgressReporter *reporter);

signals:
    void processing();
    void processed();
    void processCancel();

private:
    void readFile();
    ProgressReporter *progress();

    SequenceItem *currentItem = nullptr;
    QString fileName;
    QVector<QString> itemNames;
    QVector<QString> itemNotes;
    QVector<QString> itemSequences;
    QList<SequenceItem *> *items = nullptr;
    QVector<QStringList> resultRows;
    QString sequenceBuffer;
    QString m_readError; // the reading failure, for readError()

    QList<SequenceItem *> m_builtItems; // items of createItem() not yet released
    ProgressReporter *m_reporter = nullptr;
    SilentProgress *m_silent = nullptr;
    QString m_storeStamp; // what this process wrote into the hit table
    QString m_aggregateError;
    // The hit table as last read, valid while the table carries the same stamp.
    std::shared_ptr<HitRows> m_readHits;
    // Brings m_readHits up to date with the stored hits of this process, storing
    // the items again first when another program has stored its file since.
    bool readHitTable(QString *error);
};
