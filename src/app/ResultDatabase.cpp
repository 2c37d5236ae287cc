#include "ResultDatabase.h"

#include <QDebug>
#include <QMessageBox>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// SQLite's codes for a database that another connection holds locked.
bool isLocked(const QSqlError &error)
{
    return error.nativeErrorCode() == QLatin1String("5") || error.nativeErrorCode() == QLatin1String("6");
}

} // namespace

bool openResultDatabase()
{
    QString error;
    bool locked = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QStringLiteral("temp.dat"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            // SQLite opens lazily: read the table list now, so that a "temp.dat"
            // that cannot be created or is not a database fails here and not at
            // the first file.
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
                error = query.lastError().text();
                locked = isLocked(query.lastError());
            } else {
                QStringList tables;
                while (query.next())
                    tables << query.value(0).toString();
                QStringList quoted;
                for (const QString &table : std::as_const(tables))
                    quoted << QLatin1Char('"') + table + QLatin1Char('"');
                qDebug().noquote() << QLatin1Char('(') + quoted.join(QLatin1String(", ")) + QLatin1Char(')');
            }
            if (!error.isEmpty() && !locked)
                db.close();
        }
    }
    if (error.isEmpty())
        return true;
    if (locked) {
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
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return false;
}
