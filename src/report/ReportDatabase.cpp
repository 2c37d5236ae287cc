#include "ReportDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

ReportDatabase::~ReportDatabase()
{
    if (!m_added)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

bool ReportDatabase::open(const QString &path, QString *error)
{
    QString file = path;
    if (file.isEmpty()) {
        m_folder = std::make_unique<QTemporaryDir>();
        if (!m_folder->isValid()) {
            *error = m_folder->errorString();
            return false;
        }
        file = m_folder->filePath(QStringLiteral("temp.dat"));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    m_added = true;
    db.setDatabaseName(file);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    if (!m_folder)
        return true;
    // The private file goes with the run: it needs no protection against a crash
    // of the system, and larger pages suit one table of a million rows.
    QSqlQuery query(db);
    for (const char *pragma :
         {"PRAGMA page_size = 16384;", "PRAGMA synchronous = OFF;", "PRAGMA journal_mode = MEMORY;"}) {
        if (!query.exec(QLatin1String(pragma))) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}
