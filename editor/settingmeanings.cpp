/*
 * Explains in a short Ukrainian text what a setting's value means, looked up by category and key.
 * Graphics settings get the switch sentence or an entry from a table, and some camera inversions
 * get a note about the player's account. The delegate adds the result to an editor's tooltip.
 */
#include "editor/settingmeanings.h"

#include <QHash>
#include <set>

namespace {

// Compared exactly with the category the caller passes. The delegate passes the text of the parent
// row, so renaming a category in the tree without changing it here silently removes the meanings.
const std::string graphicsCategory = "Graphics Settings";
const std::string controlCategory = "Control Settings";
const std::string switchSuffix = "_ENABLED";

const QString qualityMeaning = QStringLiteral("0 — найвища якість, більше число — нижча якість");
const QString switchMeaning = QStringLiteral("1 — увімкнено, 0 — вимкнено");

// Only the settings whose direction is known; others of the same look (MSAA_QUALITY) are not.
const QHash<QString, QString>& graphicsMeanings()
{
    // Built once, on the first call, and shared afterwards.
    static const QHash<QString, QString> meanings = [] {
        QHash<QString, QString> table;
        for (const char* key :
             {"TEXTURE_QUALITY", "LIGHTING_QUALITY", "SHADOWS_QUALITY", "EFFECTS_QUALITY",
              "SNIPER_MODE_EFFECTS_QUALITY", "FLORA_QUALITY", "POST_PROCESSING_QUALITY",
              "TERRAIN_QUALITY", "WATER_QUALITY", "SPEEDTREE_QUALITY", "DECALS_QUALITY",
              "MOTION_BLUR_QUALITY", "CUSTOM_AA_MODE"})
            table.insert(QString::fromLatin1(key), qualityMeaning);
        // The named options cover the range of the setting's rule, 0 to 4 here and 0 to 3 for
        // FAR_PLANE, so a changed range needs a changed list.
        table.insert(QStringLiteral("OBJECT_LOD"),
                     QStringLiteral("0 — Ультра, 1 — Максимальна, 2 — Висока, 3 — Середня, "
                                    "4 — Низька"));
        table.insert(QStringLiteral("FAR_PLANE"),
                     QStringLiteral("0 — Ультра, 1 — Максимальна, 2 — Висока, 3 — Низька"));
        table.insert(QStringLiteral("RENDER_PIPELINE"),
                     QStringLiteral("0 — Покращена графіка, 1 — Стандартна графіка"));
        return table;
    }();
    return meanings;
}

bool isSwitch(const std::string& key)
{
    // The size test comes first because the subtraction would wrap around for a shorter key.
    // "HAVOK_ENABLED" has 13 characters and the suffix 8, so the comparison starts at 5.
    return key.size() > switchSuffix.size() &&
           key.compare(key.size() - switchSuffix.size(), switchSuffix.size(), switchSuffix) == 0;
}

// The game takes these from the player's account on its server after each login, so an edit
// of them lasts only until then. The camera keys read as "mode/setting".
bool isTakenFromAccount(const std::string& category, const std::string& key)
{
    static const std::set<std::string> keys = {
        "arcadeMode/horzInvert", "arcadeMode/vertInvert", "sniperMode/horzInvert",
        "sniperMode/vertInvert", "artyMode/horzInvert",   "artyMode/vertInvert",
        "assaultSPG/horzInvert", "assaultSPG/vertInvert",
    };
    return category == controlCategory && keys.count(key) > 0;
}

QString valueMeaning(const std::string& category, const std::string& key)
{
    if (category != graphicsCategory)
        return QString();
    if (isSwitch(key))
        return switchMeaning;
    // A key that is not in the table gives an empty string, which callers take as no meaning.
    return graphicsMeanings().value(QString::fromStdString(key));
}

} // namespace

QString settingMeaning(const std::string& category, const std::string& key)
{
    QString meaning = valueMeaning(category, key);
    if (isTakenFromAccount(category, key)) {
        // The space is added only between two texts, so a note standing alone does not begin with
        // one.
        if (!meaning.isEmpty())
            meaning += QLatin1Char(' ');
        meaning += QStringLiteral("Гра бере це значення з вашого облікового запису після входу: "
                                  "змінюйте його в налаштуваннях гри.");
    }
    return meaning;
}

QString settingMeaningsSummary()
{
    // Uses the same two constants as the single meanings, so the wording can't drift apart.
    return QStringLiteral("Графіка: %1; перемикачі: %2.").arg(qualityMeaning, switchMeaning);
}
