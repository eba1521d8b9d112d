/*
 * Declares a dialog whose constructor creates its widgets first and then loads the page into the
 * browser.
 */
#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

// The fixed help and FAQ page.
class HelpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HelpDialog(QWidget* parent = nullptr);

private:
    void setupUi();
    void loadHelpContent();

    QTextBrowser* helpView = nullptr;
    QPushButton* closeButton = nullptr;
};
