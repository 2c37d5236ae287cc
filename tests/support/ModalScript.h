#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

// Answers modal windows one after another, in the order they appear: each step
// gets the next modal window that has not been answered yet.
class ModalScript : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    explicit ModalScript(QList<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalScript::poll);
        m_timer.start(10);
    }
    QStringList titles;
    QStringList texts;
    QStringList informativeTexts;
    QList<Qt::TextFormat> textFormats;
    bool done() const { return m_steps.isEmpty(); }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        // A progress dialog asks nothing: it shows when the work takes a while, which
        // a busy machine decides, and goes by itself.
        if (!w || !w->isVisible() || w->property("answered").toBool() || m_steps.isEmpty() ||
            qobject_cast<QProgressDialog *>(w))
            return;
        w->setProperty("answered", true);
        titles << w->windowTitle();
        auto *box = qobject_cast<QMessageBox *>(w);
        texts << (box ? box->text() : QString());
        informativeTexts << (box ? box->informativeText() : QString());
        textFormats << (box ? box->textFormat() : Qt::AutoText);
        m_steps.takeFirst()(w);
    }

    QList<Step> m_steps;
    QTimer m_timer;
};

inline ModalScript::Step chooseFile(const QString &path)
{
    return [path](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        // Type the whole path into the name field and press Open, as a user would.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog->isVisible()) {
            qWarning() << "dialog still open" << dialog->selectedFiles();
            dialog->reject();
        }
    };
}

inline ModalScript::Step rejectDialog()
{
    return [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); };
}

inline ModalScript::Step clickButton(const QString &text)
{
    return [text](QWidget *w) {
        const auto buttons = w->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : buttons) {
            if (b->text().remove(QLatin1Char('&')) == text) {
                b->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button ") + text));
    };
}
