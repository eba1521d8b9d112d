#include "editor/settingrules.h"

#include <QTest>
#include <limits>

Q_DECLARE_METATYPE(SettingType)

class SettingRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_holdsEveryRuleOnce();
    void catalogue_spotChecks_data();
    void catalogue_spotChecks();
    void catalogue_unknownKeysGetTheDefaultRule_data();
    void catalogue_unknownKeysGetTheDefaultRule();
    void catalogue_rangelessKindsKeepDefaultBounds();
    void catalogue_coversTheKnownSettingsExceptBassBoost();
    void integerBounds_truncateAndStayInIntRange_data();
    void integerBounds_truncateAndStayInIntRange();
};

void SettingRulesTest::catalogue_holdsEveryRuleOnce()
{
    const SettingRules rules = settingRulesCatalogue();
    QCOMPARE(rules.size(), std::size_t(83));

    int cameraRules = 0;
    for (const auto& [key, rule] : rules) {
        QVERIFY2(!rule.displayName.empty(), key.c_str());
        QVERIFY2(rule.type != SettingType::STRING, key.c_str());
        if (key.find('/') != std::string::npos)
            ++cameraRules;
    }
    QCOMPARE(cameraRules, 25);
}

void SettingRulesTest::catalogue_spotChecks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<SettingType>("type");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("displayName");

    QTest::newRow("single-value range") << "ParticlSystemNoRenderGroup" << SettingType::INTEGER
                                        << 65535.0 << 65535.0 << 0 << "Група невидимих часток";
    QTest::newRow("camera setting") << "arcadeMode/sensitivity" << SettingType::DOUBLE << 0.01
                                    << 1.0 << 2 << "Аркадний: Чутливість миші";
    QTest::newRow("first camera mode, first setting")
        << "strategicMode/horzInvert" << SettingType::BOOL_TRUE_FALSE
        << std::numeric_limits<double>::lowest() << std::numeric_limits<double>::max() << 6
        << "Стратегічний: Інверсія по горизонталі";
    QTest::newRow("last camera mode, last setting")
        << "freeVideoMode/scrollSensitivity" << SettingType::DOUBLE << 0.01 << 1.0 << 2
        << "Вільна камера: Чутливість прокрутки";
    QTest::newRow("gamma") << "gamma" << SettingType::DOUBLE << 0.5 << 2.5 << 2 << "Гамма";
    QTest::newRow("volume") << "masterVolume" << SettingType::DOUBLE << 0.0 << 1.0 << 6
                            << "Загальна гучність";
    QTest::newRow("true/false") << "tripleBuffering" << SettingType::BOOL_TRUE_FALSE
                                << std::numeric_limits<double>::lowest()
                                << std::numeric_limits<double>::max() << 6
                                << "Потрійна буферизація";
    QTest::newRow("1/0") << "HAVOK_ENABLED" << SettingType::BOOL_ONE_ZERO
                         << std::numeric_limits<double>::lowest()
                         << std::numeric_limits<double>::max() << 6 << "Фізика руйнувань Havok";
    QTest::newRow("read-only") << "soundMode" << SettingType::READ_ONLY
                               << std::numeric_limits<double>::lowest()
                               << std::numeric_limits<double>::max() << 6 << "Режим звуку";
    QTest::newRow("width") << "windowedWidth" << SettingType::INTEGER << 800.0 << 7680.0 << 0
                           << "Ширина (вікно)";
    QTest::newRow("refresh") << "fullscreenRefresh" << SettingType::INTEGER << 10.0 << 400.0 << 0
                             << "Частота оновлення";
    QTest::newRow("aspect ratio") << "aspectRatio" << SettingType::DOUBLE << 0.1 << 10.0 << 6
                                  << "Співвідношення сторін";
    QTest::newRow("editor's own name") << "DECOR_LEVEL" << SettingType::INTEGER << 0.0 << 4.0 << 0
                                       << "Якість ефектів (дрібні об'єкти)";
    QTest::newRow("terrain") << "TERRAIN_QUALITY" << SettingType::INTEGER << 0.0 << 5.0 << 0
                             << "Якість ландшафту";
}

void SettingRulesTest::catalogue_spotChecks()
{
    QFETCH(QString, key);
    QFETCH(SettingType, type);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(int, decimals);
    QFETCH(QString, displayName);

    const SettingRules rules = settingRulesCatalogue();
    const auto found = rules.find(key.toStdString());
    QVERIFY(found != rules.end());
    const SettingRule& rule = found->second;
    QCOMPARE(rule.type, type);
    QCOMPARE(rule.minValue, minValue);
    QCOMPARE(rule.maxValue, maxValue);
    QCOMPARE(rule.decimals, decimals);
    QCOMPARE(QString::fromStdString(rule.displayName), displayName);
}

void SettingRulesTest::catalogue_unknownKeysGetTheDefaultRule_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("collected by the reader, no rule") << "bass_boost";
    QTest::newRow("case differs") << "MasterVolume";
    QTest::newRow("sixth camera mode") << "postMortemMode/sensitivity";
    QTest::newRow("camera setting without mode") << "sensitivity";
    QTest::newRow("empty key") << "";
}

void SettingRulesTest::catalogue_unknownKeysGetTheDefaultRule()
{
    QFETCH(QString, key);
    const SettingRules rules = settingRulesCatalogue();
    QVERIFY(rules.find(key.toStdString()) == rules.end());

    const SettingRule& rule = ruleFor(rules, key.toStdString());
    QCOMPARE(rule.type, SettingType::STRING);
    QCOMPARE(rule.minValue, -1.7976931348623157e308);
    QCOMPARE(rule.maxValue, 1.7976931348623157e308);
    QCOMPARE(rule.decimals, 6);
    QVERIFY(rule.displayName.empty());
}

void SettingRulesTest::catalogue_rangelessKindsKeepDefaultBounds()
{
    for (const auto& [key, rule] : settingRulesCatalogue()) {
        if (rule.type == SettingType::INTEGER || rule.type == SettingType::DOUBLE) {
            QVERIFY2(rule.minValue <= rule.maxValue, key.c_str());
            QVERIFY2(rule.maxValue < std::numeric_limits<int>::max(), key.c_str());
            continue;
        }
        QVERIFY2(rule.minValue == std::numeric_limits<double>::lowest(), key.c_str());
        QVERIFY2(rule.maxValue == std::numeric_limits<double>::max(), key.c_str());
        QVERIFY2(rule.decimals == 6, key.c_str());
    }
}

// Every key the preferences reader delivers by name has a rule, except bass_boost.
void SettingRulesTest::catalogue_coversTheKnownSettingsExceptBassBoost()
{
    const char* readerKeys[] = {"masterVolume",
                                "volume_micVivox",
                                "volume_vehicles",
                                "volume_music",
                                "volume_effects",
                                "volume_ambient",
                                "volume_gui",
                                "volume_voice",
                                "soundMode",
                                "graphicsSettingsVersion",
                                "graphicsSettingsVersionMinor",
                                "graphicsSettingsVersionMaintainance",
                                "graphicsSettingsStatus",
                                "ParticlSystemNoRenderGroup",
                                "distributionLevel",
                                "colorGradingStrength",
                                "brightnessDeferred",
                                "contrastDeferred",
                                "saturationDeferred",
                                "windowMode",
                                "windowedWidth",
                                "windowedHeight",
                                "fullscreenWidth",
                                "fullscreenHeight",
                                "fullscreenRefresh",
                                "aspectRatio",
                                "gamma",
                                "tripleBuffering"};
    const SettingRules rules = settingRulesCatalogue();
    for (const char* key : readerKeys)
        QVERIFY2(rules.count(key) == 1, key);
    for (const char* mode :
         {"strategicMode", "artyMode", "arcadeMode", "sniperMode", "freeVideoMode"}) {
        for (const char* setting :
             {"horzInvert", "vertInvert", "keySensitivity", "sensitivity", "scrollSensitivity"}) {
            const std::string key = std::string(mode) + "/" + setting;
            QVERIFY2(rules.count(key) == 1, key.c_str());
        }
    }
}

void SettingRulesTest::integerBounds_truncateAndStayInIntRange_data()
{
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("catalogue range") << 800.0 << 7680.0 << 800 << 7680;
    QTest::newRow("fractions truncate toward zero") << -2.7 << 3.9 << -2 << 3;
    QTest::newRow("default bounds")
        << std::numeric_limits<double>::lowest() << std::numeric_limits<double>::max()
        << std::numeric_limits<int>::min() << std::numeric_limits<int>::max();
    QTest::newRow("exactly the int limits")
        << -2147483648.0 << 2147483647.0 << std::numeric_limits<int>::min()
        << std::numeric_limits<int>::max();
}

void SettingRulesTest::integerBounds_truncateAndStayInIntRange()
{
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(int, low);
    QFETCH(int, high);
    SettingRule rule;
    rule.type = SettingType::INTEGER;
    rule.minValue = minValue;
    rule.maxValue = maxValue;
    const IntegerBounds bounds = integerBounds(rule);
    QCOMPARE(bounds.low, low);
    QCOMPARE(bounds.high, high);
}

QTEST_APPLESS_MAIN(SettingRulesTest)
#include "tst_settingrules.moc"
