#pragma once

#include <QDialog>

namespace Ui {
class AboutDialog;
}

// The program's own about box: its picture, a short description and OK.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);
    ~AboutDialog() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void showVersion();

    Ui::AboutDialog *ui;
};
