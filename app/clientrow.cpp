/*
 * Lists the game clients in a combo box and turns the player's pick into clientPicked. The row
 * does not change the choice itself; refresh() brings the list, the current entry and the row's
 * visibility in line with chosenGameClient().
 */
#include "app/clientrow.h"

#include "gamefile/gameclientchoice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

ClientRow::ClientRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("clientRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Клієнт гри:"), this);
    gameClientComboBox_ = new QComboBox(this);
    gameClientComboBox_->setObjectName(QStringLiteral("gameClientComboBox"));
    gameClientComboBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(gameClientComboBox_);
    row->addWidget(label);
    row->addWidget(gameClientComboBox_);
    row->addStretch();
    // activated comes only from the player's picks, not from setCurrentIndex(), so refresh()
    // cannot ask for a switch.
    connect(gameClientComboBox_, QOverload<int>::of(&QComboBox::activated), this,
            &ClientRow::onActivated);
    refresh();
}

void ClientRow::refresh()
{
    std::vector<GameClient> present = presentGameClients();
    // The chosen client stays listed while its file is away (the player may have deleted it for
    // the game to make it anew).
    if (std::find(present.begin(), present.end(), chosenGameClient()) == present.end()) {
        present.push_back(chosenGameClient());
        std::sort(present.begin(), present.end());
    }
    QStringList keys;
    for (const GameClient client : present)
        keys << QString::fromUtf8(gameClientInfo(client).key);
    // The keys now in the box; when they match in the same order, the entries are left as they
    // are.
    QStringList listed;
    for (int i = 0; i < gameClientComboBox_->count(); ++i)
        listed << gameClientComboBox_->itemData(i).toString();
    // Clearing and filling the box move its current index, so its signals are held back until this
    // method returns.
    const QSignalBlocker blocker(gameClientComboBox_);
    if (keys != listed) {
        gameClientComboBox_->clear();
        for (const GameClient client : present) {
            gameClientComboBox_->addItem(gameClientName(client),
                                         QString::fromUtf8(gameClientInfo(client).key));
            gameClientComboBox_->setItemData(gameClientComboBox_->count() - 1,
                                             gameClientFileName(client), Qt::ToolTipRole);
        }
    }
    gameClientComboBox_->setCurrentIndex(
        gameClientComboBox_->findData(QString::fromUtf8(gameClientInfo(chosenGameClient()).key)));
    // The chosen client counts even while its file is away, so one other client's file is enough
    // to show the row.
    setVisible(present.size() > 1);
}

void ClientRow::onActivated(int index)
{
    const std::optional<GameClient> client =
        gameClientWithKey(gameClientComboBox_->itemData(index).toString().toStdString());
    // Picking the current entry again also fires activated; that, and a key no client has, is
    // ignored.
    if (client && *client != chosenGameClient())
        emit clientPicked(*client);
}
