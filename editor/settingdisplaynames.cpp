/*
 * Builds the table from setting key to Ukrainian label. The plain settings are written out one by
 * one, while the camera labels come from combining a list of modes with a list of settings, then
 * all go back to the caller in one hash.
 */
#include "editor/settingdisplaynames.h"

#include <QList>
#include <QPair>

QHash<QString, QString> settingDisplayNames()
{
    // The literals are read as UTF-8, so the file must stay in that encoding. These labels are
    // separate from the displayName of the rules and can differ: DECOR_LEVEL has another text
    // there. A change in one place does not reach the other.
    QHash<QString, QString> names = {
        {"masterVolume", "Загальна гучність"},
        {"volume_micVivox", "Гучність мікрофону (Vivox)"},
        {"volume_vehicles", "Гучність: Техніка"},
        {"volume_music", "Гучність: Музика"},
        {"volume_effects", "Гучність: Ефекти"},
        {"volume_ambient", "Гучність: Оточення"},
        {"volume_gui", "Гучність: Інтерфейс"},
        {"volume_voice", "Гучність: Голосові повідомлення"},
        {"soundMode", "Режим звуку"},
        {"graphicsSettingsVersion", "Версія налаштувань графіки"},
        {"COLOR_GRADING_TECHNIQUE", "Техніка корекції кольору"},
        {"CUSTOM_AA_MODE", "Режим згладжування"},
        {"DECOR_LEVEL", "Якість декалей"},
        {"EFFECTS_QUALITY", "Якість ефектів"},
        {"FAR_PLANE", "Дальність промальовки"},
        {"FLORA_QUALITY", "Якість трави"},
        {"HAVOK_ENABLED", "Фізика руйнувань Havok"},
        {"HAVOK_QUALITY", "Якість фізики Havok"},
        {"LIGHTING_QUALITY", "Якість освітлення"},
        {"MOTION_BLUR_QUALITY", "Якість розмиття в русі"},
        {"OBJECT_LOD", "Деталізація об'єктів"},
        {"POST_PROCESSING_QUALITY", "Якість постобробки"},
        {"SEMITRANSPARENT_LEAVES_ENABLED", "Прозорість листя"},
        {"SHADOWS_QUALITY", "Якість тіней"},
        {"SNIPER_MODE_EFFECTS_QUALITY", "Якість ефектів (снайп. режим)"},
        {"SNIPER_MODE_GRASS_ENABLED", "Трава в снайп. режимі"},
        {"SNIPER_MODE_SWINGING_ENABLED", "Хитання камери (снайп. режим)"},
        {"SPEEDTREE_QUALITY", "Якість дерев"},
        {"TERRAIN_QUALITY", "Якість ландшафту"},
        {"TERRAIN_TESSELLATION_ENABLED", "Теселяція ландшафту"},
        {"TEXTURE_QUALITY", "Якість текстур"},
        {"TRACK_PHYSICS_QUALITY", "Фізика гусениць"},
        {"VEHICLE_DUST_ENABLED", "Пил з-під техніки"},
        {"VEHICLE_TRACES_ENABLED", "Сліди техніки"},
        {"WATER_QUALITY", "Якість води"},
        {"colorGradingStrength", "Сила корекції кольору"},
        {"brightnessDeferred", "Яскравість"},
        {"contrastDeferred", "Контрастність"},
        {"saturationDeferred", "Насиченість"},
        {"windowMode", "Режим вікна"},
        {"windowedWidth", "Ширина (вікно)"},
        {"windowedHeight", "Висота (вікно)"},
        {"fullscreenWidth", "Ширина (повний екран)"},
        {"fullscreenHeight", "Висота (повний екран)"},
        {"fullscreenRefresh", "Частота оновлення"},
        {"aspectRatio", "Співвідношення сторін"},
        {"gamma", "Гамма"},
        {"tripleBuffering", "Потрійна буферизація"},
    };

    // A mode added here gets a label for each camera setting below. The rules keep their own list
    // of modes, which has to be extended as well for the new keys to have rules.
    const QList<QPair<QString, QString>> cameraModeNames = {
        {"strategicMode", "Стратегічний"},  {"artyMode", "Арт-САУ"},
        {"arcadeMode", "Аркадний"},         {"sniperMode", "Снайперський"},
        {"freeVideoMode", "Вільна камера"},
    };
    // The slash belongs to the suffix, so mode and suffix join into the full key without further
    // work.
    const QList<QPair<QString, QString>> cameraSettings = {
        {"/horzInvert", "Інверсія по горизонталі"},     {"/vertInvert", "Інверсія по вертикалі"},
        {"/keySensitivity", "Чутливість клавіатури"},   {"/sensitivity", "Чутливість миші"},
        {"/scrollSensitivity", "Чутливість прокрутки"},
    };
    // Five modes by five settings give 25 entries, such as "sniperMode/horzInvert" with
    // "Снайперський: Інверсія по горизонталі". No key in the fixed table contains a slash, so
    // these inserts replace none of its labels.
    for (const auto& [mode, modeName] : cameraModeNames)
        for (const auto& [suffix, label] : cameraSettings)
            names.insert(mode + suffix, modeName + QStringLiteral(": ") + label);
    return names;
}
