/*
 * Holds the catalogue that says, for each known setting key, what kind of value it takes, its
 * range, its decimals and its name. Small factory functions build the rules, three functions add
 * them by area, and settingRulesCatalogue returns the finished map. Editors then look a key up and
 * shape themselves by the rule, with ruleFor supplying a default for unknown keys and
 * integerBounds turning a range into int.
 */
#include "editor/settingrules.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

// Whole and decimal ranges share the same double fields; the type tells which they are. Both ends
// belong to the range.
SettingRule numberRule(SettingType type, double minValue, double maxValue, int decimals,
                       const char* displayName)
{
    SettingRule rule;
    rule.type = type;
    rule.minValue = minValue;
    rule.maxValue = maxValue;
    rule.decimals = decimals;
    rule.displayName = displayName;
    return rule;
}

SettingRule integerRule(double minValue, double maxValue, const char* displayName)
{
    return numberRule(SettingType::INTEGER, minValue, maxValue, 0, displayName);
}

// The decimals set both what the editor accepts and how many digits are written back, so lowering
// them for a setting also rounds its stored values on the next edit.
SettingRule doubleRule(double minValue, double maxValue, int decimals, const char* displayName)
{
    return numberRule(SettingType::DOUBLE, minValue, maxValue, decimals, displayName);
}

// Kinds without a range keep the default bounds and decimals.
SettingRule plainRule(SettingType type, const char* displayName)
{
    SettingRule rule;
    rule.type = type;
    rule.displayName = displayName;
    return rule;
}

SettingRule volumeRule(const char* displayName)
{
    // Six decimals, so 0.5 is written as "0.500000".
    return doubleRule(0, 1, 6, displayName);
}

SettingRule readOnlyRule(const char* displayName)
{
    // createRuleEditor gives this type no widget, so the value can be seen but not changed in the
    // tree.
    return plainRule(SettingType::READ_ONLY, displayName);
}

SettingRule oneZeroRule(const char* displayName)
{
    // For settings stored as the digits 1 and 0. Those stored as words take BOOL_TRUE_FALSE
    // instead, and the two are not interchangeable because the editor writes its item text.
    return plainRule(SettingType::BOOL_ONE_ZERO, displayName);
}

void addSoundAndGraphicsRules(SettingRules& rules)
{
    // Keys must match the setting's key exactly, including case; a misspelt one leaves the real
    // setting without a rule, and it is then edited as free text.
    rules["masterVolume"] = volumeRule("Загальна гучність");
    rules["volume_micVivox"] = volumeRule("Гучність мікрофону (Vivox)");
    rules["volume_vehicles"] = volumeRule("Гучність: Техніка");
    rules["volume_music"] = volumeRule("Гучність: Музика");
    rules["volume_effects"] = volumeRule("Гучність: Ефекти");
    rules["volume_ambient"] = volumeRule("Гучність: Оточення");
    rules["volume_gui"] = volumeRule("Гучність: Інтерфейс");
    rules["volume_voice"] = volumeRule("Гучність: Голосові повідомлення");
    rules["soundMode"] = readOnlyRule("Режим звуку");

    rules["graphicsSettingsVersion"] = readOnlyRule("Версія налаштувань графіки");
    rules["graphicsSettingsVersionMinor"] = readOnlyRule("Мінорна версія нал. графіки");
    rules["graphicsSettingsVersionMaintainance"] = readOnlyRule("Патч версія нал. графіки");
    rules["graphicsSettingsStatus"] = readOnlyRule("Статус налаштувань графіки");
    rules["COLOR_GRADING_TECHNIQUE"] = readOnlyRule("Техніка корекції кольору");
    // The upper bound belongs to each setting and can't be shared: SHADOWS_QUALITY ends at 2,
    // TERRAIN_QUALITY at 5. Where 0 is the best quality, raising the bound admits lower quality,
    // not higher.
    rules["CUSTOM_AA_MODE"] = integerRule(0, 2, "Режим згладжування");
    rules["DECOR_LEVEL"] = integerRule(0, 4, "Якість ефектів (дрібні об'єкти)");
    // The rule's type decides the editor, not the key's ending: this one ends in _ENABLED like the
    // switches but stays read-only.
    rules["DRR_AUTOSCALER_ENABLED"] = readOnlyRule("Динамічна роздільна здатність");
    rules["EFFECTS_QUALITY"] = integerRule(0, 4, "Якість ефектів (вибухи, дим)");
    rules["FAR_PLANE"] = integerRule(0, 3, "Дальність промальовки");
    rules["FLORA_QUALITY"] = integerRule(0, 4, "Якість трави та рослинності");
    rules["HAVOK_ENABLED"] = oneZeroRule("Фізика руйнувань Havok");
    rules["HAVOK_QUALITY"] = integerRule(0, 2, "Якість фізики Havok");
    rules["LIGHTING_QUALITY"] = integerRule(0, 4, "Якість освітлення");
    rules["MOTION_BLUR_QUALITY"] = integerRule(0, 3, "Якість розмиття в русі");
    rules["MSAA_QUALITY"] = readOnlyRule("Якість MSAA");
    rules["OBJECT_LOD"] = integerRule(0, 4, "Деталізація об'єктів");
    rules["POST_PROCESSING_QUALITY"] = integerRule(0, 4, "Якість постобробки");
    rules["RENDER_PIPELINE"] = readOnlyRule("Тип рендеру");
    rules["SEMITRANSPARENT_LEAVES_ENABLED"] = oneZeroRule("Прозорість листя");
    rules["SHADER_DEBUG"] = readOnlyRule("Відладка шейдерів");
    rules["SHADOWS_QUALITY"] = integerRule(0, 2, "Якість тіней");
    rules["SNIPER_MODE_EFFECTS_QUALITY"] = integerRule(0, 3, "Якість ефектів (снайп. режим)");
    rules["SNIPER_MODE_GRASS_ENABLED"] = oneZeroRule("Трава в снайп. режимі");
    rules["SNIPER_MODE_SWINGING_ENABLED"] = oneZeroRule("Хитання камери (снайп. режим)");
    rules["SNIPER_MODE_TERRAIN_TESSELLATION_ENABLED"] =
        oneZeroRule("Теселяція ландшафту (снайп. режим)");
    rules["SPEEDTREE_QUALITY"] = integerRule(0, 3, "Якість дерев");
    rules["TERRAIN_QUALITY"] = integerRule(0, 5, "Якість ландшафту");
    rules["TERRAIN_TESSELLATION_ENABLED"] = oneZeroRule("Теселяція ландшафту");
    rules["TEXTURE_QUALITY"] = integerRule(0, 4, "Якість текстур");
    rules["TRACK_PHYSICS_QUALITY"] = integerRule(0, 3, "Фізика гусениць");
    rules["VEHICLE_DUST_ENABLED"] = oneZeroRule("Пил з-під техніки");
    rules["VEHICLE_TRACES_ENABLED"] = oneZeroRule("Сліди техніки");
    rules["WATER_QUALITY"] = integerRule(0, 3, "Якість води");
    // The game's own spelling; the group only ever holds this one value.
    rules["ParticlSystemNoRenderGroup"] = integerRule(65535, 65535, "Група невидимих часток");
    rules["distributionLevel"] = readOnlyRule("Рівень дистрибуції");
    // Not volumes, but they take the same range of 0 to 1 with six decimals.
    rules["colorGradingStrength"] = volumeRule("Сила корекції кольору");
    rules["brightnessDeferred"] = volumeRule("Яскравість");
    rules["contrastDeferred"] = volumeRule("Контрастність");
    rules["saturationDeferred"] = volumeRule("Насиченість");
}

// Keys have the form the preferences reader gives camera settings: mode, "/", setting.
void addCameraRules(SettingRules& rules)
{
    const std::vector<std::pair<const char*, const char*>> modes = {
        {"strategicMode", "Стратегічний"},  {"artyMode", "Арт-САУ"},
        {"arcadeMode", "Аркадний"},         {"sniperMode", "Снайперський"},
        {"freeVideoMode", "Вільна камера"},
    };
    // Templates shared by the modes, each with the bare setting name. The sensitivities start at
    // 0.01, the smallest step two decimals can show, so they can't be set to 0.
    const std::vector<std::pair<const char*, SettingRule>> settings = {
        {"horzInvert", plainRule(SettingType::BOOL_TRUE_FALSE, "Інверсія по горизонталі")},
        {"vertInvert", plainRule(SettingType::BOOL_TRUE_FALSE, "Інверсія по вертикалі")},
        {"keySensitivity", doubleRule(0.01, 1, 2, "Чутливість клавіатури")},
        {"sensitivity", doubleRule(0.01, 1, 2, "Чутливість миші")},
        {"scrollSensitivity", doubleRule(0.01, 1, 2, "Чутливість прокрутки")},
    };
    for (const auto& [modeKey, modeName] : modes) {
        for (const auto& [settingName, settingRule] : settings) {
            // Copied because the template is used again for the next mode, and its name must stay
            // without a prefix.
            SettingRule rule = settingRule;
            rule.displayName = std::string(modeName) + ": " + settingRule.displayName;
            // "arcadeMode" and "sensitivity" give the key "arcadeMode/sensitivity", named
            // "Аркадний: Чутливість миші", with a range of 0.01 to 1.
            rules[std::string(modeKey) + "/" + settingName] = rule;
        }
    }
}

void addDeviceRules(SettingRules& rules)
{
    rules["windowMode"] = integerRule(0, 2, "Режим вікна");
    // Width and height are checked separately, each against its own range; no rule ties them to
    // each other or to aspectRatio.
    rules["windowedWidth"] = integerRule(800, 7680, "Ширина (вікно)");
    rules["windowedHeight"] = integerRule(600, 4320, "Висота (вікно)");
    rules["fullscreenWidth"] = integerRule(800, 7680, "Ширина (повний екран)");
    rules["fullscreenHeight"] = integerRule(600, 4320, "Висота (повний екран)");
    rules["fullscreenRefresh"] = integerRule(10, 400, "Частота оновлення");
    // Six decimals keep a ratio such as 16:9 as 1.777778. The span is 9.9, just under 10, so the
    // editor steps by 0.01.
    rules["aspectRatio"] = doubleRule(0.1, 10, 6, "Співвідношення сторін");
    rules["gamma"] = doubleRule(0.5, 2.5, 2, "Гамма");
    rules["tripleBuffering"] = plainRule(SettingType::BOOL_TRUE_FALSE, "Потрійна буферизація");
}

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. A bound of 1e10 becomes
// INT_MAX.
int truncatedToInt(double value)
{
    // Clamping first keeps the conversion defined for bounds beyond the int range.
    return static_cast<int>(
        std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

SettingRules settingRulesCatalogue()
{
    // The three groups have no key in common, so their order does not matter. With a shared key
    // the later group would replace the earlier rule.
    SettingRules rules;
    addSoundAndGraphicsRules(rules);
    addCameraRules(rules);
    addDeviceRules(rules);
    return rules;
}

// Returns a reference into the given map, or to one static default when the key is unknown. The
// map must therefore outlive the result, and a temporary one must not be passed. The caller can't
// tell a default from a found rule; createEditor searches the map itself because it needs to know.
const SettingRule& ruleFor(const SettingRules& rules, const std::string& key)
{
    static const SettingRule defaultRule;
    const auto found = rules.find(key);
    return found == rules.end() ? defaultRule : found->second;
}

IntegerBounds integerBounds(const SettingRule& rule)
{
    // Rules made by integerRule hold whole numbers, so nothing is cut off for them: 800 to 7680
    // stays as it is.
    return {truncatedToInt(rule.minValue), truncatedToInt(rule.maxValue)};
}
