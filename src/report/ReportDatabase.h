#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The default database connection of one batch run: on the given file, or on a
// private file in a temporary folder, so that a run never touches the temp.dat of
// a window program started in the same folder. Closed again at the end.
class ReportDatabase
{
public:
    ReportDatabase() = default;
    ~ReportDatabase();
    ReportDatabase(const ReportDatabase &) = delete;
    ReportDatabase &operator=(const ReportDatabase &) = delete;

    // Opens the connection; an empty path means a private temporary file. On
    // failure, *error holds the driver's text.
    bool open(const QString &path, QString *error);

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    bool m_added = false;
};
