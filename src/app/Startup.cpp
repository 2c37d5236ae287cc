#include "Startup.h"

#include "MainWindow.h"
#include "ResultDatabase.h"

#include <QApplication>

int runQuenmark(QApplication &app)
{
    if (!openResultDatabase())
        return 1;
    MainWindow window;
    window.show();
    return app.exec();
}
