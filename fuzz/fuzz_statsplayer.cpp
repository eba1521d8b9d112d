// The statistics service's reply with a player's statistics, on any body, and the summary built
// from it.
#include "fuzzsupport.h"
#include "stats/statsreplies.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::silenceDiagnostics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The seeds use this id, so the fuzzer starts from replies that name the player.
    const PlayerInfoReply info = parsePlayerInfoReply(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        QStringLiteral("500123"));
    if (info.error.isEmpty())
        playerSummaryHtml(info.player, QStringLiteral("Player_1"), QStringLiteral("EU"),
                          QStringLiteral("TAG"));
    return 0;
}
