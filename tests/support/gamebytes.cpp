#include "gamebytes.h"

#include <algorithm>

QByteArray asTheGameWrites(const QString& text)
{
    QByteArray written;
    for (const char byte : text.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
        written += code < 0x80 ? QByteArray(1, byte) : "&#" + QByteArray::number(code) + ";";
    }
    return written;
}

bool hasByteOutsideAscii(const QByteArray& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
}

QStringList escapedNameLost(const QByteArray& saved, bool presetKept)
{
    const QByteArray name = asTheGameWrites(QStringLiteral("Олег"));
    QList<QByteArray> kept{"<loginName>" + name + "</loginName>",
                           "<account name=\"" + name + "_UA\">"};
    if (presetKept)
        kept << "<activeOption>" + name + "</activeOption>";
    QStringList lost;
    for (const QByteArray& text : kept)
        if (!saved.contains(text))
            lost << QString::fromLatin1(text);
    if (hasByteOutsideAscii(saved))
        lost << QStringLiteral("a byte outside ASCII");
    return lost;
}
