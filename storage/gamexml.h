#pragma once

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>

// A preferences file held so that saving gives the game its own bytes back. The game writes
// every byte outside ASCII as a numeric reference of its own ("&#208;") and reads each one back
// as that byte; pugixml would read it as the character U+00D0 and write two bytes of UTF-8 for
// it. So texts and attribute values keep their references as written while the document is
// held, are read through gameText and written through setGameText.

// Loads path keeping every reference in texts and attribute values as written; pugixml's other
// default parsing stays.
pugi::xml_parse_result loadGameXml(pugi::xml_document& document, const std::filesystem::path& path);
pugi::xml_parse_result loadGameXml(pugi::xml_document& document, std::string_view bytes);

// An element's text as the game reads it: its first text (as pugixml's text() finds it) with
// each numeric reference below 256 as that one byte, a larger one as its character in UTF-8 and
// the five named ones as their characters; a CDATA section as it stands. Empty for a null node.
std::string gameText(const pugi::xml_node& element);

// Makes the element's first text read back as value. A text that already reads so is left as it
// stands, bytes and references alike; otherwise value is written as the game writes it: markup
// characters as named references, every byte outside ASCII and every control character but tab
// and line feed as a numeric reference. Where the text replaced held bytes outside ASCII as they
// are (a file another program wrote), those of value are written so too. A CDATA section keeps
// its form when it can hold value.
// An empty value in front of another text stays a text of its own (a space reference, which the
// reader trims), so the other text does not take its place. False when pugixml cannot set it.
bool setGameText(pugi::xml_node element, const std::string& value);

// Writes the document as pugixml does with tabs, texts and attribute values as they are held.
void saveGameXml(pugi::xml_document& document, pugi::xml_writer& writer);
