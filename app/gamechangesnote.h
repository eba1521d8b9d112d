#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

// The bar above the log area that says how many settings the game changed.
class GameChangesNote : public QFrame
{
    Q_OBJECT

public:
    explicit GameChangesNote(QWidget* parent = nullptr);

    // When the changes were seen: at start, against the settings of the last run, or by the watch
    // while the program runs.
    enum When
    {
        SinceLastRun,
        WhileRunning,
    };

    // The text of the note (and of its log line) for count changed settings.
    static QString text(int count, When when = SinceLastRun);
    // Shows the note for count changed settings, or hides it when there are none.
    void showCount(int count, When when = SinceLastRun);
    When when() const { return when_; }

signals:
    void reviewRequested();
    void dismissed();

private:
    QLabel* textLabel_;
    When when_ = SinceLastRun;
    QPushButton* reviewGameChangesButton;
    QPushButton* dismissGameChangesButton;
};
