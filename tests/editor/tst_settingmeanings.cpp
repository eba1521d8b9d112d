/*
 * Checks the short explanations given for setting values, looked up by category and key. One table
 * pairs both with the exact expected text, and an empty text means that no explanation is given.
 * The rows cover listed names, a suffix rule and camera inversions, followed by near misses that
 * must stay unexplained. A separate test pins the one-line summary, which repeats the quality and
 * switch wording of the table.
 */
#include "editor/settingmeanings.h"

#include <QTest>

// Holds no state: each row stands alone, and the lookup gets everything it needs from its two
// arguments.
class SettingMeaningsTest : public QObject
{
    Q_OBJECT

private slots:
    void meaning_data();
    void meaning();
    void summary_isTheOneLineShownAndTold();
};

void SettingMeaningsTest::meaning_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("meaning");

    const QString graphics = QStringLiteral("Graphics Settings");
    // This wording and the switch wording below also appear inside the summary text, so changing
    // either means changing both tests.
    const QString quality = QStringLiteral("0 — найвища якість, більше число — нижча якість");
    const QString onOff = QStringLiteral("1 — увімкнено, 0 — вимкнено");

    // These keys are expected by name, not by a common ending: CUSTOM_AA_MODE has no _QUALITY
    // suffix, while MSAA_QUALITY further down has one and gets no text.
    for (const char* key :
         {"TEXTURE_QUALITY", "LIGHTING_QUALITY", "SHADOWS_QUALITY", "EFFECTS_QUALITY",
          "SNIPER_MODE_EFFECTS_QUALITY", "FLORA_QUALITY", "POST_PROCESSING_QUALITY",
          "TERRAIN_QUALITY", "WATER_QUALITY", "SPEEDTREE_QUALITY", "DECALS_QUALITY",
          "MOTION_BLUR_QUALITY", "CUSTOM_AA_MODE"})
        QTest::addRow("quality %s", key) << graphics << key << quality;

    // Switches go by their ending. SOME_FUTURE_SWITCH_ENABLED is there to show that a key nobody
    // has listed still gets the text.
    for (const char* key : {"VEHICLE_DUST_ENABLED", "SNIPER_MODE_GRASS_ENABLED",
                            "DRR_AUTOSCALER_ENABLED", "SOME_FUTURE_SWITCH_ENABLED"})
        QTest::addRow("switch %s", key) << graphics << key << onOff;

    // The named scales differ in length, so each key needs its own text: level 3 means "Середня"
    // for OBJECT_LOD but "Низька" for FAR_PLANE.
    QTest::newRow("named OBJECT_LOD")
        << graphics << "OBJECT_LOD"
        << "0 — Ультра, 1 — Максимальна, 2 — Висока, 3 — Середня, 4 — Низька";
    QTest::newRow("named FAR_PLANE") << graphics << "FAR_PLANE"
                                     << "0 — Ультра, 1 — Максимальна, 2 — Висока, 3 — Низька";
    QTest::newRow("named RENDER_PIPELINE") << graphics << "RENDER_PIPELINE"
                                           << "0 — Покращена графіка, 1 — Стандартна графіка";

    // The game takes these camera inversions from the player's account after login.
    const QString control = QStringLiteral("Control Settings");
    const QString fromAccount =
        QStringLiteral("Гра бере це значення з вашого облікового запису після входу: змінюйте "
                       "його в налаштуваннях гри.");
    // Four modes with two inversions give eight rows, with keys such as "arcadeMode/horzInvert".
    // The mode is part of the key, and a later row shows that "horzInvert" alone gets nothing.
    for (const char* mode : {"arcadeMode", "sniperMode", "artyMode", "assaultSPG"})
        for (const char* setting : {"horzInvert", "vertInvert"})
            QTest::addRow("from the account %s/%s", mode, setting)
                << control
                << QStringLiteral("%1/%2").arg(QLatin1String(mode), QLatin1String(setting))
                << fromAccount;
    // The same setting name under another mode has no explanation, so matching on the part after
    // the slash would be too broad. The sensitivity row below rules out matching on the mode
    // alone.
    QTest::newRow("strategicMode's own") << control << "strategicMode/horzInvert"
                                         << "";
    QTest::newRow("freeVideoMode's own") << control << "freeVideoMode/vertInvert"
                                         << "";
    QTest::newRow("a sensitivity of the same mode") << control << "arcadeMode/sensitivity"
                                                    << "";
    QTest::newRow("an inversion without its mode") << control << "horzInvert"
                                                   << "";
    QTest::newRow("an inversion under another category") << "Device Settings"
                                                         << "sniperMode/horzInvert"
                                                         << "";

    // Nothing is guessed: a direct graphics key, labels of the same look whose direction is not
    // known, a lone suffix, another spelling, and the same keys under other categories.
    QTest::newRow("direct graphics key") << graphics << "graphicsSettingsVersion"
                                         << "";
    QTest::newRow("direct graphics number") << graphics << "colorGradingStrength"
                                            << "";
    QTest::newRow("unlisted MSAA_QUALITY") << graphics << "MSAA_QUALITY"
                                           << "";
    QTest::newRow("unlisted COLOR_GRADING_TECHNIQUE") << graphics << "COLOR_GRADING_TECHNIQUE"
                                                      << "";
    QTest::newRow("unlisted SHADER_DEBUG") << graphics << "SHADER_DEBUG"
                                           << "";
    QTest::newRow("unlisted DECOR_LEVEL") << graphics << "DECOR_LEVEL"
                                          << "";
    // The suffix needs something in front of it, so a bare "_ENABLED" does not count as a switch.
    QTest::newRow("suffix alone") << graphics << "_ENABLED"
                                  << "";
    // Matching is case-sensitive for the suffix, and the rows below show the same for whole keys
    // and for the category.
    QTest::newRow("suffix in other case") << graphics << "VEHICLE_DUST_enabled"
                                          << "";
    QTest::newRow("lower-case quality") << graphics << "texture_quality"
                                        << "";
    QTest::newRow("windowMode") << "Device Settings"
                                << "windowMode"
                                << "";
    QTest::newRow("windowMode under graphics") << graphics << "windowMode"
                                               << "";
    QTest::newRow("sound key") << "Sound Settings"
                               << "masterVolume"
                               << "";
    // The key is one that has a text under graphics, so an empty result here can come only from
    // the category.
    QTest::newRow("quality key outside graphics") << "Device Settings"
                                                  << "TEXTURE_QUALITY"
                                                  << "";
    QTest::newRow("switch outside graphics") << "Sound Settings"
                                             << "VEHICLE_DUST_ENABLED"
                                             << "";
    QTest::newRow("category in other case") << "graphics settings"
                                            << "TEXTURE_QUALITY"
                                            << "";
}

void SettingMeaningsTest::meaning()
{
    QFETCH(QString, category);
    QFETCH(QString, key);
    QFETCH(QString, meaning);
    // The lookup takes std::string, and toStdString() converts to UTF-8. QCOMPARE treats a null
    // QString and an empty one as equal, so either result satisfies the rows without a meaning.
    QCOMPARE(settingMeaning(category.toStdString(), key.toStdString()), meaning);
}

void SettingMeaningsTest::summary_isTheOneLineShownAndTold()
{
    // The line is made of the quality text, then the switch text introduced by "перемикачі", with
    // a full stop at the end. Punctuation and the long dashes count, because the comparison is
    // exact.
    QCOMPARE(settingMeaningsSummary(),
             QStringLiteral("Графіка: 0 — найвища якість, більше число — нижча якість; "
                            "перемикачі: 1 — увімкнено, 0 — вимкнено."));
}

// Just strings are compared and no widget or event loop is used, so the test runs without creating
// an application object.
QTEST_APPLESS_MAIN(SettingMeaningsTest)
#include "tst_settingmeanings.moc"
