#pragma once

#include "storage/gamepaths.h"

#include <QWidget>

class QComboBox;

// The row "Клієнт гри:" above the command buttons: the clients whose files are in the game's
// folder and the chosen one, shown only while there is more than one.
class ClientRow : public QWidget
{
    Q_OBJECT

public:
    explicit ClientRow(QWidget* parent = nullptr);

    // Lists the clients as they are now and shows the chosen one; hides the row with one client.
    void refresh();

signals:
    // The player picked another client than the chosen one.
    void clientPicked(GameClient client);

private:
    void onActivated(int index);

    QComboBox* gameClientComboBox_;
};
