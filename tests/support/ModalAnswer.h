#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next modal window by a timer: waits until an active modal widget
// appears, hands it to the callback (which reads it and clicks a button), and
// records what the box said. Call before the code that opens the box. The timer
// dies with the object, so an answer that never came harms no later test.
class ModalAnswer
{
public:
    ModalAnswer()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
    }
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;

    QString title;
    QString text;
    QString informativeText;
    QString className;
    Qt::TextFormat textFormat = Qt::AutoText;
    bool seen = false;

    // Clicks the button whose text (without '&') equals buttonText; an empty text
    // rejects the dialog (Escape).
    void clickLater(const QString &buttonText, int tries = 500)
    {
        onModal(
            [buttonText](QWidget *w) {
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
            },
            tries);
    }

    void onModal(std::function<void(QWidget *)> act, int tries = 500)
    {
        m_act = std::move(act);
        m_tries = tries;
        m_timer.start();
    }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            if (--m_tries <= 0)
                m_timer.stop();
            return;
        }
        m_timer.stop();
        seen = true;
        className = QString::fromLatin1(w->metaObject()->className());
        title = w->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            text = box->text();
            informativeText = box->informativeText();
            textFormat = box->textFormat();
        }
        m_act(w);
    }

    QTimer m_timer;
    std::function<void(QWidget *)> m_act;
    int m_tries = 0;
};
