/*
 * Keeps two values in QSettings: whether copies are made at start, and how many of them are kept.
 */
#include "gamefile/startupcopysettings.h"

#include <QSettings>
#include <QString>
#include <algorithm>

namespace {

const QString enabledKey = QStringLiteral("backup/onStart");
const QString keptKey = QStringLiteral("backup/keepOnStart");
constexpr int defaultKept = 30;

} // namespace

namespace startupcopysettings {

bool enabled()
{
    return QSettings().value(enabledKey, true).toBool();
}

void setEnabled(bool on)
{
    QSettings().setValue(enabledKey, on);
}

int kept()
{
    bool number = false;
    const int count = QSettings().value(keptKey, defaultKept).toInt(&number);
    // Clamped on reading too, since the stored value may not have come through setKept(). A value
    // that is no number gives 30 rather than the minimum.
    return number ? std::clamp(count, kMinimumKept, kMaximumKept) : defaultKept;
}

void setKept(int count)
{
    QSettings().setValue(keptKey, std::clamp(count, kMinimumKept, kMaximumKept));
}

} // namespace startupcopysettings
