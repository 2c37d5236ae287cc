#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next modal window by a timer: waits until an active modal widget
// appears, hands it to the callback (which reads it and clicks a button), and
// records what the box said. Call before the code that opens the box.
class ModalAnswer
{
public:
    QString title;
    QString text;
    QString className;
    Qt::TextFormat textFormat = Qt::AutoText;
    bool seen = false;

    // Clicks the button whose text (without '&') equals buttonText; an empty text
    // rejects the dialog (Escape).
    void clickLater(const QString &buttonText, int tries = 500)
    {
        onModal([this, buttonText](QWidget *w) {
            if (!buttonText.isEmpty()) {
                const auto buttons = w->findChildren<QAbstractButton *>();
                for (QAbstractButton *b : buttons) {
                    if (b->text().remove(QLatin1Char('&')) == buttonText && b->isVisible()) {
                        b->click();
                        return;
                    }
                }
            }
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        }, tries);
    }

    void onModal(std::function<void(QWidget *)> act, int tries = 500)
    {
        m_act = std::move(act);
        m_tries = tries;
        QTimer::singleShot(10, [this] { poll(); });
    }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            if (--m_tries > 0)
                QTimer::singleShot(10, [this] { poll(); });
            return;
        }
        seen = true;
        className = QString::fromLatin1(w->metaObject()->className());
        title = w->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            text = box->text();
            textFormat = box->textFormat();
        }
        m_act(w);
    }

    std::function<void(QWidget *)> m_act;
    int m_tries = 0;
};
