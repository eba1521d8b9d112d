/*
 * Builds preferences XML in memory for tests of the validator. One complete text is the base;
 * preferencesWith() and preferencesWithout() change a single element of it, while withContent()
 * and without() take any text, so edits can be chained. They search plain bytes rather than parse,
 * so the result can also be malformed XML.
 */
#pragma once

#include <QByteArray>
#include <QString>

// A complete preferences file in which every checked value is acceptable. Each checked key
// appears once, so preferencesWith() can replace it; the sound keys stand in the game's own
// order, which is not the order in which they are checked.
inline QByteArray cleanPreferences()
{
    // Tabs surround the numbers, and number parsing skips them. volume_voice at 1.0 and
    // volume_ev_voice at 0 sit exactly on the ends of the volume range, so a clean result also
    // depends on both ends being allowed.
    return QByteArrayLiteral(
        "<root>\n"
        "\t<scriptsPreferences>\n"
        "\t\t<controlMode><arcadeMode><camera><sensitivity>\t0.85\t</sensitivity></camera>"
        "</arcadeMode></controlMode>\n"
        "\t\t<soundPrefs>\n"
        "\t\t\t<masterVolume>\t0.500000\t</masterVolume>\n"
        "\t\t\t<volume_vehicles>\t0.8\t</volume_vehicles>\n"
        "\t\t\t<volume_effects>\t0.9\t</volume_effects>\n"
        "\t\t\t<volume_gui>\t0.7\t</volume_gui>\n"
        "\t\t\t<volume_music>\t0.35\t</volume_music>\n"
        "\t\t\t<volume_ambient>\t0.6\t</volume_ambient>\n"
        "\t\t\t<volume_masterVivox>\t0.7\t</volume_masterVivox>\n"
        "\t\t\t<volume_micVivox>\t0.4\t</volume_micVivox>\n"
        "\t\t\t<volume_masterFadeVivox>\t0.5\t</volume_masterFadeVivox>\n"
        "\t\t\t<volume_music_hangar>\t0.45\t</volume_music_hangar>\n"
        "\t\t\t<volume_voice>\t1.0\t</volume_voice>\n"
        "\t\t\t<volume_ev_ambient>\t0.8\t</volume_ev_ambient>\n"
        "\t\t\t<volume_ev_effects>\t0.8\t</volume_ev_effects>\n"
        "\t\t\t<volume_ev_gui>\t0.8\t</volume_ev_gui>\n"
        "\t\t\t<volume_ev_music>\t0.8\t</volume_ev_music>\n"
        "\t\t\t<volume_ev_vehicles>\t0.8\t</volume_ev_vehicles>\n"
        "\t\t\t<volume_ev_voice>\t0\t</volume_ev_voice>\n"
        "\t\t\t<soundMode><nationalPreset>default</nationalPreset></soundMode>\n"
        "\t\t</soundPrefs>\n"
        "\t\t<fov>\t95.000000\t</fov>\n"
        "\t</scriptsPreferences>\n"
        "\t<graphicsPreferences>\n"
        "\t\t<graphicsSettingsVersion>\t4\t</graphicsSettingsVersion>\n"
        "\t\t<colorGradingStrength>\t0.5\t</colorGradingStrength>\n"
        "\t\t<brightnessDeferred>\t0.5\t</brightnessDeferred>\n"
        "\t\t<contrastDeferred>\t0.5\t</contrastDeferred>\n"
        "\t\t<saturationDeferred>\t0.5\t</saturationDeferred>\n"
        "\t\t<entry><label>TEXTURE_QUALITY</label><activeOption>1</activeOption></entry>\n"
        "\t</graphicsPreferences>\n"
        "\t<devicePreferences>\n"
        "\t\t<windowMode>\t1\t</windowMode>\n"
        "\t\t<windowedWidth>\t1600\t</windowedWidth>\n"
        "\t\t<windowedHeight>\t900\t</windowedHeight>\n"
        "\t\t<fullscreenWidth>\t1920\t</fullscreenWidth>\n"
        "\t\t<fullscreenHeight>\t1080\t</fullscreenHeight>\n"
        "\t\t<fullscreenRefresh>\t60\t</fullscreenRefresh>\n"
        "\t</devicePreferences>\n"
        "</root>\n");
}

// The file with the first such element's content (between its tags) replaced.
inline QByteArray withContent(QByteArray xml, const QString& key, const QByteArray& content)
{
    // The '>' is part of the search text, so volume_music does not match volume_music_hangar. A
    // tag with attributes would not match either.
    const QByteArray open = "<" + key.toUtf8() + ">";
    const QByteArray close = "</" + key.toUtf8() + ">";
    const int start = xml.indexOf(open);
    const int end = xml.indexOf(close, start);
    Q_ASSERT(start >= 0 && end > start);
    // For fov, end - start is 16 and the open tag takes 5, so 11 bytes are replaced, both tabs
    // included. The content goes in unescaped and may hold markup.
    return xml.replace(start + open.size(), end - start - open.size(), content);
}

inline QByteArray preferencesWith(const QString& key, const QByteArray& content)
{
    return withContent(cleanPreferences(), key, content);
}

// The file without the first such element (and everything inside it).
inline QByteArray without(QByteArray xml, const QString& key)
{
    const QByteArray open = "<" + key.toUtf8() + ">";
    const QByteArray close = "</" + key.toUtf8() + ">";
    const int start = xml.indexOf(open);
    const int end = xml.indexOf(close, start);
    Q_ASSERT(start >= 0 && end > start);
    // Adding close.size() takes the closing tag too: 16 + 6 = 22 bytes for fov. The whitespace
    // around the element stays.
    return xml.remove(start, end + close.size() - start);
}

// Removing a section takes its settings along: without soundPrefs the volume keys go too, but fov
// stays, as it stands beside that section.
inline QByteArray preferencesWithout(const QString& key)
{
    return without(cleanPreferences(), key);
}
