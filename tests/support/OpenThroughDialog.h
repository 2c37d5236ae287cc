#pragma once

#include "MainWindow.h"
#include "ModalScript.h"

#include <QCommandLinkButton>
#include <QString>
#include <QTest>

// Opens the file through the window's Open button and its file dialog, as a user
// does, and waits until the window is idle again; true when that came in time.
inline bool openThroughDialog(MainWindow *window, const QString &path, int timeout)
{
    auto *open = window->findChild<QCommandLinkButton *>(QStringLiteral("clButton_openfile"));
    if (!open)
        return false;
    ModalScript script({chooseFile(path)});
    open->click();
    return QTest::qWaitFor([&] { return script.done() && !window->isBusy(); }, timeout);
}
