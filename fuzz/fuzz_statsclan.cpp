// The statistics service's reply to a clan request, on any body.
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
    parseClanInfoReply(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        QStringLiteral("500123"));
    return 0;
}
