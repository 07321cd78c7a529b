// The texts of the freedesktop registration: escaping by each format's rules and the
// files built from them. Pure functions, so tests can check every case without a desktop.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bitloom::freedesktop {

// Text or attribute value for an XML file: & < > " ' become entities. Nothing when the
// text is not UTF-8 or holds a character XML 1.0 cannot carry (control characters other
// than tab, line feed and carriage return).
std::optional<std::string> XmlEscape(std::string_view text);

// A value of type string in a desktop entry: backslash, line feed, tab and carriage return
// become \\ \n \t \r, a blank at either end becomes \s so the parser does not trim it.
// Nothing when the text is not UTF-8 or holds another control character.
std::optional<std::string> DesktopEntryString(std::string_view text);

// One argument of an Exec line before the string escapes are applied: quoted in double
// quotes when it holds a reserved character, with " ` $ and \ escaped inside, and every
// % doubled so it is not taken for a field code.
std::string ExecArgument(std::string_view argument);

// The Exec value, as it stands in the file, that starts program with the opened file as
// its one argument. program is an absolute path or a name looked up in PATH. Nothing when
// program cannot be written into a desktop entry.
std::optional<std::string> ExecValue(std::string_view program);

// "&Open with Bitloom" -> "Open with Bitloom": desktop entries have no mnemonics; "&&"
// stands for one ampersand.
std::string WithoutMnemonic(std::string_view text);

// The shared-mime-info package for the Amiga icon type: the installed Bitloom.info.xml,
// with "*<extension>" in place of its "*.info" patterns.
std::optional<std::string> MimePackage(std::string_view extension);

// The desktop entry of the program, with program as ExecValue takes it.
std::optional<std::string> DesktopEntry(std::string_view program);

// mimeapps.list with desktopId as the default application of mimeType; every other line
// of the file stays as it was.
std::string SetDefaultApplication(std::string_view mimeappsList, std::string_view mimeType,
                                  std::string_view desktopId);

}  // namespace bitloom::freedesktop
