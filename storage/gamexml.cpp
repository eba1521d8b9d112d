#include "storage/gamexml.h"

#include <cstring>

namespace {

const unsigned int keepReferences = pugi::parse_default & ~pugi::parse_escapes;

// The five named references, each with its character.
struct NamedReference
{
    std::string_view name;
    char character;
};
const NamedReference namedReferences[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

void appendUtf8(std::string& text, unsigned long code)
{
    if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    text += static_cast<char>(0x80 | (code & 0x3F));
}

// The numeric reference at the start of text ("&#208;", "&#xD0;"; pugixml knows only a small x):
// its length, or 0 when text starts with none. A code beyond Unicode is no reference.
std::size_t numericReference(std::string_view text, unsigned long& code)
{
    if (text.size() < 4 || text[0] != '&' || text[1] != '#')
        return 0;
    const bool hex = text[2] == 'x';
    std::size_t at = hex ? 3 : 2;
    const std::size_t digitsFrom = at;
    code = 0;
    for (; at < text.size() && text[at] != ';'; ++at) {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && (c | ' ') >= 'a' && (c | ' ') <= 'f')
            digit = (c | ' ') - 'a' + 10;
        if (digit < 0)
            return 0;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        if (code > 0x10FFFF)
            return 0;
    }
    if (at == digitsFrom || at == text.size())
        return 0;
    return at + 1;
}

// Appends the reference at the start of text as the game reads it and returns its length, or
// returns 0 when text starts with no reference.
std::size_t appendReference(std::string& decoded, std::string_view text)
{
    for (const NamedReference& named : namedReferences) {
        if (text.substr(0, named.name.size()) == named.name) {
            decoded += named.character;
            return named.name.size();
        }
    }
    unsigned long code = 0;
    const std::size_t length = numericReference(text, code);
    if (length == 0)
        return 0;
    if (code < 0x100)
        decoded += static_cast<char>(code); // one byte, as the game writes and reads it
    else
        appendUtf8(decoded, code);
    return length;
}

std::string decoded(const char* raw)
{
    const char* ampersand = std::strchr(raw, '&');
    if (ampersand == nullptr)
        return raw;
    const std::string_view text(raw);
    std::string result(raw, static_cast<std::size_t>(ampersand - raw));
    for (std::size_t at = result.size(); at < text.size();) {
        if (text[at] == '&') {
            if (const std::size_t length = appendReference(result, text.substr(at))) {
                at += length;
                continue;
            }
        }
        result += text[at++];
    }
    return result;
}

// value as the game writes it, or with the bytes outside ASCII as they are where the text it
// replaces held such bytes itself: a file written by another program keeps its own way.
std::string escaped(std::string_view value, bool bytesOutsideAscii)
{
    std::string written;
    written.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '&')
            written += "&amp;";
        else if (c == '<')
            written += "&lt;";
        else if (c == '>')
            written += "&gt;";
        else if ((byte >= 0x80 && !bytesOutsideAscii) || (byte < 0x20 && c != '\t' && c != '\n'))
            written += "&#" + std::to_string(byte) + ";";
        else
            written += c;
    }
    return written;
}

bool holdsByteOutsideAscii(const char* text)
{
    for (; *text != '\0'; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80)
            return true;
    return false;
}

// pugixml drops a text of nothing but these when it loads.
bool onlyXmlWhitespace(std::string_view text)
{
    return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

bool isText(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

bool hasLaterText(pugi::xml_node node)
{
    for (node = node.next_sibling(); node; node = node.next_sibling())
        if (isText(node))
            return true;
    return false;
}

// Loading would read a CDATA section holding these otherwise: "]]>" ends it, a carriage return
// becomes a line feed, and a NUL ends the text.
bool cdataCanHold(const std::string& value)
{
    return value.find("]]>") == std::string::npos && value.find('\r') == std::string::npos &&
           value.find('\0') == std::string::npos;
}

// Attribute values are written between double quotes as they are held; one read from between
// single quotes may hold a double quote.
struct AttributeQuotes : pugi::xml_tree_walker
{
    bool for_each(pugi::xml_node& node) override
    {
        for (pugi::xml_attribute attribute : node.attributes()) {
            const char* value = attribute.value();
            if (std::strchr(value, '"') == nullptr)
                continue;
            std::string quoted;
            for (const char* c = value; *c != '\0'; ++c)
                quoted += *c == '"' ? std::string("&quot;") : std::string(1, *c);
            attribute.set_value(quoted.c_str());
        }
        return true;
    }
};

} // namespace

pugi::xml_parse_result loadGameXml(pugi::xml_document& document, const std::filesystem::path& path)
{
    // The platform's native form: wide characters on Windows, so that any file name opens.
    return document.load_file(path.c_str(), keepReferences);
}

pugi::xml_parse_result loadGameXml(pugi::xml_document& document, std::string_view bytes)
{
    return document.load_buffer(bytes.data(), bytes.size(), keepReferences);
}

std::string gameText(const pugi::xml_node& element)
{
    const pugi::xml_node text = element.text().data();
    if (!text)
        return std::string();
    if (text.type() == pugi::node_cdata)
        return text.value();
    return decoded(text.value());
}

bool setGameText(pugi::xml_node element, const std::string& value)
{
    pugi::xml_node text = element.text().data();
    if (text && gameText(element) == value)
        return true;
    if (text.type() == pugi::node_cdata && cdataCanHold(value))
        return text.set_value(value.c_str());

    std::string written = escaped(value, text && holdsByteOutsideAscii(text.value()));
    if (text && onlyXmlWhitespace(written) && hasLaterText(text))
        written = "&#32;";
    if (text.type() == pugi::node_cdata) {
        const pugi::xml_node replacement = element.insert_child_before(pugi::node_pcdata, text);
        if (!replacement)
            return false;
        element.remove_child(text);
        text = replacement;
    }
    return text ? text.set_value(written.c_str()) : element.text().set(written.c_str());
}

void saveGameXml(pugi::xml_document& document, pugi::xml_writer& writer)
{
    AttributeQuotes quotes;
    document.traverse(quotes);
    document.save(writer, "\t", pugi::format_default | pugi::format_no_escapes,
                  pugi::encoding_auto);
}
