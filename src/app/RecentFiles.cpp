#include "RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {

const QString settingsKey = QStringLiteral("recentFiles");

// Wider entries are shortened in the middle: the file's name stays readable.
constexpr int widestEntry = 480;

QString absolute(const QString &fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

} // namespace

RecentFiles::RecentFiles(QMenu *menu, QObject *parent) : QObject(parent), m_menu(menu)
{
    for (int i = 0; i < kept; ++i) {
        QAction *entry = m_menu->addAction(QString());
        connect(entry, &QAction::triggered, this,
                [this, entry] { emit fileChosen(entry->data().toString()); });
        m_entries << entry;
    }
    m_separator = m_menu->addSeparator();
    m_clear = m_menu->addAction(tr("&Clear"));
    connect(m_clear, &QAction::triggered, this, &RecentFiles::clear);
    connect(m_menu, &QMenu::aboutToShow, this, &RecentFiles::fillMenu);
    fillMenu();
}

QStringList RecentFiles::files() const
{
    QStringList files = QSettings().value(settingsKey).toStringList();
    files.removeAll(QString());
    return files.mid(0, kept);
}

void RecentFiles::add(const QString &fileName)
{
    const QString path = absolute(fileName);
    QStringList list = files();
    list.removeAll(path);
    list.prepend(path);
    store(list.mid(0, kept));
}

void RecentFiles::remove(const QString &fileName)
{
    QStringList list = files();
    if (list.removeAll(absolute(fileName)) > 0)
        store(list);
}

void RecentFiles::clear()
{
    store({});
}

void RecentFiles::store(const QStringList &files)
{
    QSettings settings;
    if (files.isEmpty())
        settings.remove(settingsKey);
    else
        settings.setValue(settingsKey, files);
    fillMenu();
}

void RecentFiles::fillMenu()
{
    const QStringList list = files();
    const QFontMetrics metrics = m_menu->fontMetrics();
    for (int i = 0; i < kept; ++i) {
        QAction *entry = m_entries.at(i);
        const QString path = list.value(i);
        entry->setVisible(!path.isEmpty());
        entry->setData(path);
        entry->setStatusTip(path);
        // The number is the entry's mnemonic; an '&' of the path is shown as written.
        QString shown = metrics.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, widestEntry);
        entry->setText(
            QStringLiteral("&%1 %2").arg(QString::number(i + 1), shown.replace(u'&', QStringLiteral("&&"))));
    }
    m_separator->setVisible(!list.isEmpty());
    m_clear->setEnabled(!list.isEmpty());
}
