#pragma once

#include <QHash>
#include <QString>

// Ukrainian names of the known settings by key, as the settings view and the comparison show
// them: the fixed rows and one row for each pair of camera mode and camera setting
// ("sniperMode/horzInvert"). A key without a name is shown as it is. Built afresh on every call.
QHash<QString, QString> settingDisplayNames();
