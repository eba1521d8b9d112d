/*
 * Builds the note bar and words it for a count of changed settings. The constructor leaves the bar
 * hidden, and showCount then decides whether it appears. The two buttons do nothing themselves:
 * their clicks leave as reviewRequested and dismissed, and the bar stays up until its owner calls
 * showCount again.
 */
#include "app/gamechangesnote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

GameChangesNote::GameChangesNote(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("gameChangesNote"));
    setFrameShape(QFrame::StyledPanel);
    // The palette's own colours for a hint, so the bar reads as a note in light and dark themes.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);

    textLabel_ = new QLabel(this);
    textLabel_->setObjectName(QStringLiteral("gameChangesLabel"));
    textLabel_->setWordWrap(true);
    textLabel_->setTextFormat(Qt::PlainText);
    reviewGameChangesButton = new QPushButton(QStringLiteral("Переглянути зміни"), this);
    reviewGameChangesButton->setObjectName(QStringLiteral("reviewGameChangesButton"));
    dismissGameChangesButton = new QPushButton(QStringLiteral("Зрозуміло"), this);
    dismissGameChangesButton->setObjectName(QStringLiteral("dismissGameChangesButton"));
    connect(reviewGameChangesButton, &QPushButton::clicked, this,
            &GameChangesNote::reviewRequested);
    connect(dismissGameChangesButton, &QPushButton::clicked, this, &GameChangesNote::dismissed);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(reviewGameChangesButton);
    buttons->addWidget(dismissGameChangesButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textLabel_);
    layout->addLayout(buttons);
    // An explicitly hidden child does not appear when its parent is shown, so the bar waits for a
    // positive count.
    hide();
}

QString GameChangesNote::text(int count, When when)
{
    if (when == WhileRunning)
        return QStringLiteral("Поки працює Tarnwick, у грі змінилося налаштувань: %1.").arg(count);
    return QStringLiteral("Після попереднього запуску Tarnwick у грі змінилося налаштувань: %1.")
        .arg(count);
}

void GameChangesNote::showCount(int count, When when)
{
    if (count <= 0) {
        hide();
        return;
    }
    // Kept so that a later recount can reuse the same wording through when(); the hiding branch
    // returns earlier and leaves the last value in place.
    when_ = when;
    textLabel_->setText(text(count, when));
    show();
}
