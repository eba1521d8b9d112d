/*
 * Keeps the player's choice of game client in QSettings as a text key and brings it back at start.
 * Neither kept() nor keep() switches the client in use: that is left to chooseKeptClient(), which
 * first checks that the client's file is present.
 */
#include "gamefile/gameclientchoice.h"

#include "gamefile/commandoutput.h"

#include <QSettings>
#include <algorithm>
#include <vector>

namespace {

const QString clientKey = QStringLiteral("game/client");

} // namespace

QString gameClientName(GameClient client)
{
    return QString::fromUtf8(gameClientInfo(client).name);
}

QString gameClientFileName(GameClient client)
{
    return QString::fromUtf8(gameClientInfo(client).fileName);
}

namespace gameclientchoice {

GameClient kept()
{
    const QString key = QSettings().value(clientKey).toString();
    return gameClientWithKey(key.toStdString()).value_or(GameClient::WorldOfTanks);
}

void keep(GameClient client)
{
    QSettings().setValue(clientKey, QString::fromUtf8(gameClientInfo(client).key));
}

void chooseKeptClient(const CommandOutput& output)
{
    GameClient client = kept();
    const std::vector<GameClient> present = presentGameClients();
    if (std::find(present.begin(), present.end(), client) == present.end()) {
        output.log(QStringLiteral("Файл клієнта «%1» не знайдено; обрано World of Tanks.")
                       .arg(gameClientName(client)));
        // Taken without looking for its own file, so World of Tanks is chosen and kept even when
        // no client's file is present.
        client = GameClient::WorldOfTanks;
        keep(client);
    }
    chooseGameClient(client);
}

} // namespace gameclientchoice
