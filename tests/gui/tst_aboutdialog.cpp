/*
 * Tests the about dialog on its own and as the main window opens it. Each slot builds its own
 * dialog or window on the stack, and cleanup after every slot fails if any top-level widget is
 * still visible, so a slot that shows a window must close it before returning. The checks cover
 * the fixed size, the label's paragraphs, texts set again on a language change, a disabled picture
 * button that still draws in full colour, OK closing the dialog, and the main window creating a
 * new window-modal dialog on each trigger.
 */
#include <AboutDialog.h>
#include <MainWindow.h>

#include <QAction>
#include <QCommandLinkButton>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// The about dialog and how the main window opens it.
class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Runs after every test slot and names the class of any window left shown, which is why
        // the slots close what they open.
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *w : widgets)
            QVERIFY2(!w->isVisible(), w->metaObject()->className());
    }

    void fixedSizeAndTexts()
    {
        AboutDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
        // The dialog cannot be resized.
        QCOMPARE(dialog.size(), QSize(400, 190));
        QCOMPARE(dialog.minimumSize(), dialog.size());
        QCOMPARE(dialog.maximumSize(), dialog.size());

        auto *label = dialog.findChild<QLabel *>(QStringLiteral("label_text"));
        QVERIFY(label);
        QVERIFY(label->wordWrap());
        // The label holds rich text; parsing it into a document lets the test compare each
        // paragraph's plain text whatever the markup, with the empty strings being the blank
        // paragraphs between lines.
        QTextDocument document;
        document.setHtml(label->text());
        QStringList paragraphs;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
            paragraphs << b.text();
        QCOMPARE(paragraphs,
                 QStringList({"Quenmark 1.0", "", "Based on Qt\t4.6.0 (32 bit)", "",
                              "Built on Dec 13 2009 (Release)", "",
                              "The program is designed to predict N-linked glycosylation sites from "
                              "proteins/peptides' sequences."}));
        // Bold may sit on the block's format or on its first fragment, so either passes; 600 is
        // QFont::DemiBold, so demi-bold or heavier counts.
        QVERIFY(document.begin().charFormat().fontWeight() >= 600 ||
                document.begin().begin().fragment().charFormat().fontWeight() >= 600);
    }

    void languageChangeSetsTextsAgain()
    {
        AboutDialog dialog;
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("label_text"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
        // The original text is taken before everything is overwritten, so the language change must
        // restore exactly this text, not merely some text.
        const QString text = label->text();
        dialog.setWindowTitle(QStringLiteral("changed"));
        label->setText(QStringLiteral("changed"));
        ok->setText(QStringLiteral("changed"));
        // sendEvent delivers the event at once, so the dialog must have set its title, label and
        // button texts again by the time the comparisons run.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&dialog, &change);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(label->text(), text);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
    }

    void pictureIsDisabledButInFullColour()
    {
        AboutDialog dialog;
        auto *picture = dialog.findChild<QCommandLinkButton *>(QStringLiteral("commandLinkButton"));
        QVERIFY(picture);
        QVERIFY(!picture->isEnabled());
        QCOMPARE(picture->iconSize(), QSize(96, 96));
        QCOMPARE(picture->text(), QString());
        // Disabled pixmaps, checked and unchecked, must equal the normal one, so the disabled
        // button does not draw a greyed picture; the normal one must match the resource image.
        const QImage normal = picture->icon().pixmap(QSize(96, 96), QIcon::Normal, QIcon::Off).toImage();
        QCOMPARE(picture->icon().pixmap(QSize(96, 96), QIcon::Disabled, QIcon::Off).toImage(), normal);
        QCOMPARE(picture->icon().pixmap(QSize(96, 96), QIcon::Disabled, QIcon::On).toImage(), normal);
        QCOMPARE(normal, QIcon(QStringLiteral(":/icon/image/Sample1.png")).pixmap(QSize(96, 96)).toImage());

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A click on the disabled button must do nothing, so the dialog stays open; it is then
        // closed for the cleanup check.
        QTest::mouseClick(picture, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        dialog.close();
    }

    void okCloses()
    {
        AboutDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    void mainWindowOpensWindowModalDialogEachTime()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *about = window.findChild<QAction *>(QStringLiteral("actionAbout_Quenmark"));
        about->trigger();
        // The dialog is found as a child of the window; after OK it is hidden but still a child,
        // so the second trigger must yield two children, the last of them a new, visible dialog.
        const auto first = window.findChildren<AboutDialog *>();
        QCOMPARE(first.size(), 1);
        QVERIFY(first.first()->isVisible());
        QCOMPARE(first.first()->windowModality(), Qt::WindowModal);
        first.first()->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        QVERIFY(!first.first()->isVisible());

        about->trigger();
        const auto both = window.findChildren<AboutDialog *>();
        QCOMPARE(both.size(), 2);
        QVERIFY(both.last() != first.first());
        QVERIFY(both.last()->isVisible());
        both.last()->close();
        window.close();
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
