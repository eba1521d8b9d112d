#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The game writes every byte outside ASCII into its file as a numeric reference of its own
// ("&#208;") and reads each one back as that byte.
QByteArray asTheGameWrites(const QString& text);

// Whether bytes hold a byte outside ASCII, which the game never writes.
bool hasByteOutsideAscii(const QByteArray& bytes);

// What a rewrite of tests/data/preferences_escaped.xml lost of the name the game wrote there as
// references (in <loginName>, in an account's name attribute and, with presetKept, in the
// PRESET_NAME entry's activeOption), and whether it left a byte outside ASCII: empty when the
// game gets its own bytes back.
QStringList escapedNameLost(const QByteArray& saved, bool presetKept = true);
