/*
 * Grows a template into a preferences text of a wanted size by repeating its last account record,
 * then writes it to disk. The template is cut into a head ending with that record, and a tail; the
 * copies go between them. A template lacking an expected part, or a failed write, ends in a
 * runtime_error.
 */
#include "bench/preferencesgenerator.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

std::string readTemplate()
{
    std::ifstream in(TARNWICK_BENCH_TEMPLATE, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened sets failbit without eofbit and so ends here.
    if (!in.good() && !in.eof())
        throw std::runtime_error("cannot read " TARNWICK_BENCH_TEMPLATE);
    if (text.empty())
        throw std::runtime_error("empty template " TARNWICK_BENCH_TEMPLATE);
    return text;
}

std::size_t find(const std::string& text, const std::string& what, std::size_t from = 0)
{
    const std::size_t at = text.find(what, from);
    if (at == std::string::npos)
        throw std::runtime_error("the template has no " + what);
    return at;
}

} // namespace

std::string scaledPreferencesText(std::size_t targetBytes)
{
    const std::string text = readTemplate();

    // The last account record, from the start of its line to the end of its closing line.
    const std::size_t accountsEnd = find(text, "</accounts>");
    const std::size_t closing = text.rfind("</account>", accountsEnd);
    const std::size_t opening = text.rfind("<account>", closing);
    if (closing == std::string::npos || opening == std::string::npos)
        throw std::runtime_error("the template has no account record");
    // With no line break before the record, rfind returns npos, and adding 1 wraps to 0, the start
    // of the text.
    const std::size_t blockStart = text.rfind('\n', opening) + 1;
    const std::size_t blockEnd = find(text, "\n", closing) + 1;
    const std::string block = text.substr(blockStart, blockEnd - blockStart);

    const std::size_t loginStart = find(block, "<login>") + std::string("<login>").size();
    const std::size_t loginEnd = find(block, "</login>", loginStart);
    const std::string beforeLogin = block.substr(0, loginStart);
    const std::string afterLogin = block.substr(loginEnd);

    std::string out = text.substr(0, blockEnd);
    out.reserve(targetBytes + 2 * block.size());
    const std::string tail = text.substr(blockEnd);
    // The tail counts towards the size, so the result passes the target by less than one copy. A
    // target no larger than the template returns it unchanged.
    for (std::size_t copy = 1; out.size() + tail.size() < targetBytes; ++copy)
        out += beforeLogin + "\tBenchCommander_" + std::to_string(copy) + "\t" + afterLogin;
    out += tail;
    return out;
}

void writeScaledPreferences(const std::filesystem::path& target, std::size_t targetBytes)
{
    const std::string text = scaledPreferencesText(targetBytes);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing before the check flushes the buffer, so a late write error is noticed too.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
}
