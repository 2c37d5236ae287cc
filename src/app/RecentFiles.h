#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

// The files opened last, most recent first, kept in the user's settings (QSettings
// of the application's names) so that a later start offers them as well. Keeps a
// menu of them: one entry per file, then "Clear". The entries are made once and
// only changed, as an entry may change the list while it is being triggered.
class RecentFiles : public QObject
{
    Q_OBJECT

public:
    // How many files are kept.
    static constexpr int kept = 8;

    // Fills the menu, and again whenever it is about to show, so that it follows
    // another program's changes to the settings too.
    explicit RecentFiles(QMenu *menu, QObject *parent = nullptr);

    // The files as absolute paths, most recent first.
    QStringList files() const;
    // Puts a file first (made absolute), removing an older entry for it and the
    // entries beyond `kept`.
    void add(const QString &fileName);
    void remove(const QString &fileName);
    void clear();

signals:
    // A file's entry was chosen.
    void fileChosen(const QString &fileName);

private:
    void store(const QStringList &files);
    void fillMenu();

    QMenu *m_menu;
    QList<QAction *> m_entries;
    QAction *m_separator;
    QAction *m_clear;
};
