#include "ResultDatabase.h"

#include "HitStore.h"

#include <QDebug>
#include <QMessageBox>
#include <QObject>

bool openResultDatabase()
{
    HitStore &store = HitStore::working();
    HitStore::Options options;
    // "temp.dat" is the program's working copy, written again at every open: a
    // storing need not wait for the disk, and a crash costs only a table that the
    // next open writes again.
    options.withoutSync = true;
    if (store.open(QStringLiteral("temp.dat"), options)) {
        QStringList quoted;
        const QStringList tables = store.tables();
        for (const QString &table : tables)
            quoted << QLatin1Char('"') + table + QLatin1Char('"');
        qDebug().noquote() << QLatin1Char('(') + quoted.join(QLatin1String(", ")) + QLatin1Char(')');
        return true;
    }
    QString error = store.errorText();
    if (store.locked()) {
        // Another program holds the database for longer than the connection waits.
        // The file is sound and the lock passes: the user is told, and the program
        // starts; storing reports the lock again if it is still held then.
        QMessageBox::warning(nullptr, QObject::tr("Database Error"), error, QMessageBox::Ok,
                             QMessageBox::NoButton);
        return true;
    }
    if (error.trimmed().isEmpty())
        error = QStringLiteral("The database \"temp.dat\" could not be opened.");
    QMessageBox::warning(nullptr, QObject::tr("Database Error"), error, QMessageBox::Ok,
                         QMessageBox::NoButton);
    return false;
}

void closeResultDatabase()
{
    HitStore::working().close();
}
