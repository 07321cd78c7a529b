// Escaping by each format's rules, and the texts of the freedesktop registration.
#include "freedesktop_format.h"
#include "freedesktop_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

namespace bitloom::freedesktop {
namespace {

// One row for the four escaping suites below, each of which feeds input to its own function and
// compares the result with expected.
struct EscapeCase {
    std::string name;
    std::string input;
    // No value and an empty string compare as different, so a refusal cannot pass for an empty
    // result.
    std::optional<std::string> expected;  // nothing: the input cannot be written
};

// Tests are named by their case; the rest would print as raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

// Handed to each suite of EscapeCase rows. gtest takes only letters, digits and underscores in a
// test name and wants each name once per suite, so a new row's name must keep to that.
std::string CaseName(const ::testing::TestParamInfo<EscapeCase>& info) {
    return info.param.name;
}

// Empty on purpose: it only carries the parameter. Each function has its own class, so a row runs
// against that one function.
class DesktopEntryStringTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(DesktopEntryStringTest, EscapesByTheKeyFileRules) {
    EXPECT_EQ(DesktopEntryString(GetParam().input), GetParam().expected);
}

// C++ escaping comes on top of the format's: "a\\\\b" is a, two backslashes, b. Only the outer
// blanks become \s, since a reader would trim them; the inner one stays. The refused bytes are a
// Latin-1 é, a two-byte spelling of the slash, the surrogate U+D800, and the first two bytes of a
// three-byte character. The z after \x01 and \x7f ends the hex escape; a letter from a to f would
// be read as part of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopEntryStringTest,
    ::testing::Values(EscapeCase{"Plain", "/usr/bin/bitloom", "/usr/bin/bitloom"},
                      EscapeCase{"Backslash", "a\\b", "a\\\\b"},
                      EscapeCase{"LineBreaks", "a\nb\rc\td", "a\\nb\\rc\\td"},
                      EscapeCase{"BlanksAtTheEnds", " a b ", "\\sa b\\s"},
                      EscapeCase{"NonAscii", "/home/jürgen/日本", "/home/jürgen/日本"},
                      EscapeCase{"Dollar", "$HOME %f", "$HOME %f"},
                      EscapeCase{"OtherControl", "a\x01z", std::nullopt},
                      EscapeCase{"Delete", "a\x7fz", std::nullopt},
                      EscapeCase{"NotUtf8", "caf\xe9", std::nullopt},
                      EscapeCase{"Overlong", "\xc0\xaf", std::nullopt},
                      EscapeCase{"Surrogate", "\xed\xa0\x80", std::nullopt},
                      EscapeCase{"CutShort", "\xe6\x97", std::nullopt}),
    CaseName);

class ExecArgumentTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ExecArgumentTest, QuotesReservedCharactersAndDoublesPercent) {
    EXPECT_EQ(ExecArgument(GetParam().input), GetParam().expected);
}

// Blanks and reserved characters put the whole argument in double quotes; inside them only the
// double quote, backtick, dollar and backslash also get a backslash. A percent sign is doubled but
// calls for no quotes, so /a%f becomes /a%%f. The empty argument must become a pair of quotes, or
// it would vanish from the command line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecArgumentTest,
    ::testing::Values(EscapeCase{"Plain", "/usr/bin/bitloom", "/usr/bin/bitloom"},
                      EscapeCase{"Blank", "/opt/Bit loom/bitloom", "\"/opt/Bit loom/bitloom\""},
                      EscapeCase{"DoubleQuote", "/a\"b", "\"/a\\\"b\""},
                      EscapeCase{"SingleQuote", "/a'b", "\"/a'b\""},
                      EscapeCase{"Dollar", "/a$HOME", "\"/a\\$HOME\""},
                      EscapeCase{"Backtick", "/a`id`", "\"/a\\`id\\`\""},
                      EscapeCase{"Backslash", "/a\\b", "\"/a\\\\b\""},
                      EscapeCase{"Percent", "/a%f", "/a%%f"},
                      EscapeCase{"PercentQuoted", "/a b%u", "\"/a b%%u\""},
                      EscapeCase{"ShellWords", "/a;b&c|d>e<f*g?h#i(j)~",
                                 "\"/a;b&c|d>e<f*g?h#i(j)~\""},
                      EscapeCase{"NonAscii", "/home/jürgen/bitloom", "/home/jürgen/bitloom"},
                      EscapeCase{"Empty", "", "\"\""}),
    CaseName);

// Covers the complete value of the Exec key: the quoted program, the file placeholder %f, and the
// string escaping of the key file over both.
class ExecValueTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ExecValueTest, IsTheLineAsItStandsInTheFile) {
    EXPECT_EQ(ExecValue(GetParam().input), GetParam().expected);
}

// Backslashes pass both steps: the one in /a\b becomes two by quoting and four by the string
// escape. In the Percent row, undoing both steps leaves the shell text exec "$0" "$@", where $0 is
// the program's path and $@ the opened file. Neither is pasted into the shell text, so the shell
// does not interpret their characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecValueTest,
    ::testing::Values(
        EscapeCase{"Plain", "/usr/bin/bitloom", "/usr/bin/bitloom %f"},
        EscapeCase{"Name", "bitloom", "bitloom %f"},
        EscapeCase{"Blank", "/My Apps/bitloom", "\"/My Apps/bitloom\" %f"},
        // The quoting escape \" comes first, then the string escape doubles the backslash.
        EscapeCase{"DoubleQuote", "/a\"b/bitloom", "\"/a\\\\\"b/bitloom\" %f"},
        EscapeCase{"Backslash", "/a\\b/bitloom", "\"/a\\\\\\\\b/bitloom\" %f"},
        EscapeCase{"Dollar", "/$x/bitloom", "\"/\\\\$x/bitloom\" %f"},
        EscapeCase{"LineBreak", "/a\nb/bitloom", "\"/a\\nb/bitloom\" %f"},
        EscapeCase{"NonAscii", "/ü/日本/bitloom", "/ü/日本/bitloom %f"},
        // Desktops look for the first word before they undo %%: /bin/sh runs the program.
        EscapeCase{"Percent", "/p%s/bitloom",
                   "/bin/sh -c \"exec \\\\\"\\\\$0\\\\\" \\\\\"\\\\$@\\\\\"\" /p%%s/bitloom %f"},
        EscapeCase{"NotUtf8", "/caf\xe9/bitloom", std::nullopt},
        EscapeCase{"Control", "/a\x1b/bitloom", std::nullopt}),
    CaseName);

class XmlEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(XmlEscapeTest, EscapesMarkupAndRefusesWhatXmlCannotCarry) {
    EXPECT_EQ(XmlEscape(GetParam().input), GetParam().expected);
}

// Tab and line break become character references because an XML parser turns the raw characters
// into blanks inside an attribute. The NonCharacter row is U+FFFE: well-formed UTF-8, yet not
// allowed in XML, so a check of the encoding alone would let it through.
INSTANTIATE_TEST_SUITE_P(Cases, XmlEscapeTest,
                         ::testing::Values(EscapeCase{"Plain", "*.info", "*.info"},
                                           EscapeCase{"Markup", "a&b<c>d", "a&amp;b&lt;c&gt;d"},
                                           EscapeCase{"Quotes", "\"'", "&quot;&apos;"},
                                           EscapeCase{"BlanksAndDollar", " $x %y\\", " $x %y\\"},
                                           EscapeCase{"WhitespaceInAttributes", "a\tb\nc",
                                                      "a&#9;b&#10;c"},
                                           EscapeCase{"NonAscii", "Amiga-Symboldatei ü 日本",
                                                      "Amiga-Symboldatei ü 日本"},
                                           EscapeCase{"Control", "a\x01", std::nullopt},
                                           EscapeCase{"NonCharacter", "\xef\xbf\xbe", std::nullopt},
                                           EscapeCase{"NotUtf8", "\xff", std::nullopt}),
                         CaseName);

// In "Save && &Quit" the pair becomes one ampersand and the single one before Q is dropped. An
// ampersand at the very end marks no letter and goes as well.
TEST(WithoutMnemonic, DropsTheMarkerAndKeepsDoubledAmpersands) {
    EXPECT_EQ(WithoutMnemonic("&Open with Bitloom"), "Open with Bitloom");
    EXPECT_EQ(WithoutMnemonic("Save && &Quit"), "Save & Quit");
    EXPECT_EQ(WithoutMnemonic("End&"), "End");
}

// before and after are the whole text of a mimeapps.list, so a row also pins blank lines and line
// ends.
struct MimeappsCase {
    std::string name;
    std::string before;
    std::string after;
};

// Tests are named by their case; the rest would print as raw bytes.
void PrintTo(const MimeappsCase& c, std::ostream* os) {
    *os << c.name;
}

class SetDefaultApplicationTest : public ::testing::TestWithParam<MimeappsCase> {};

TEST_P(SetDefaultApplicationTest, SetsOursAndKeepsEveryOtherLine) {
    const std::string once =
        SetDefaultApplication(GetParam().before, kAmigaIconMimeType, "Bitloom.info.desktop");
    EXPECT_EQ(once, GetParam().after);
    // A second pass must find the line the first one wrote and leave the text alone, so that
    // registering again does not make the file grow.
    EXPECT_EQ(SetDefaultApplication(once, kAmigaIconMimeType, "Bitloom.info.desktop"), once);
}

const std::string kOurs = "application/x-amiga-icon=Bitloom.info.desktop;\n";

// A new line goes after the group's last entry and before the blank line that ends the group; a
// new group gets a blank line before it unless the text is empty. Keys are compared whole, without
// the blanks around the equals sign: "application/x-amiga-icon = old.desktop" is replaced, while
// application/x-amiga-icon-set is left alone. A last line without a break gets one first, or ours
// would be glued to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetDefaultApplicationTest,
    ::testing::Values(
        MimeappsCase{"NoFile", "", "[Default Applications]\n" + kOurs},
        MimeappsCase{
            "OtherGroupsOnly", "[Added Associations]\ntext/plain=vim.desktop;\n",
            "[Added Associations]\ntext/plain=vim.desktop;\n\n[Default Applications]\n" + kOurs},
        MimeappsCase{"AfterTheGroupsEntries",
                     "[Default Applications]\ntext/plain=vim.desktop;\n\n[Added Associations]\n"
                     "image/png=gimp.desktop;\n",
                     "[Default Applications]\ntext/plain=vim.desktop;\n" + kOurs +
                         "\n[Added Associations]\nimage/png=gimp.desktop;\n"},
        MimeappsCase{"ReplacedInPlace",
                     "[Default Applications]\napplication/x-amiga-icon = old.desktop\n"
                     "text/plain=vim.desktop;\n",
                     "[Default Applications]\n" + kOurs + "text/plain=vim.desktop;\n"},
        MimeappsCase{"LaterDuplicateDropped",
                     "[Default Applications]\napplication/x-amiga-icon=a.desktop;\nx/y=z.desktop;\n"
                     "application/x-amiga-icon=b.desktop;\n",
                     "[Default Applications]\n" + kOurs + "x/y=z.desktop;\n"},
        MimeappsCase{"SameTypeInOtherGroupsKept",
                     "[Added Associations]\napplication/x-amiga-icon=other.desktop;\n"
                     "[Default Applications]\n",
                     "[Added Associations]\napplication/x-amiga-icon=other.desktop;\n"
                     "[Default Applications]\n" +
                         kOurs},
        MimeappsCase{"LongerKeyIsAnotherType",
                     "[Default Applications]\napplication/x-amiga-icon-set=s.desktop;\n",
                     "[Default Applications]\napplication/x-amiga-icon-set=s.desktop;\n" + kOurs},
        MimeappsCase{"NoFinalLineBreak",
                     "# mine\r\n[Default Applications]\ntext/plain=vim.desktop;",
                     "# mine\r\n[Default Applications]\ntext/plain=vim.desktop;\n" + kOurs}),
    [](const ::testing::TestParamInfo<MimeappsCase>& info) { return info.param.name; });

// A file `cmake --install` installs, as the build made it from its template.
std::string ReadInstalled(const std::string& name) {
    // A file that cannot be opened reads as an empty string, so a caller has to check that there
    // is content.
    std::ifstream file(BITLOOM_DESKTOP_FILES_DIR "/" + name);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

// The registration writes the package `cmake --install` installs; another extension in the
// table takes the place of ".info" in both patterns, escaped for XML.
TEST(MimePackage, IsTheInstalledPackageWithTheTablesExtension) {
    const std::string installed = ReadInstalled("Bitloom.info.xml");
    // Stops here when the installed file is missing or empty, before the comparisons below would
    // report a misleading difference.
    ASSERT_NE(installed.find("<comment>Amiga icon</comment>"), std::string::npos);
    EXPECT_NE(installed.find("<mime-type type=\"application/x-amiga-icon\">"), std::string::npos);
    EXPECT_EQ(MimePackage(".info"), installed);

    // The expected text is made from the installed one, so the test does not repeat the package
    // and follows changes to it.
    std::string expected = installed;
    const std::string from = "pattern=\"*.info\"";
    const std::string to = "pattern=\"*.i&lt;n&amp;fo.info\"";
    int replaced = 0;
    for (std::size_t at = expected.find(from); at != std::string::npos;
         at = expected.find(from, at + to.size()), ++replaced) {
        // The search goes on behind the inserted text, and the counter rises after each
        // replacement.
        expected.replace(at, from.size(), to);
    }
    // With no pattern found, expected would still equal the installed text; the count shows that
    // both places were really changed.
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(MimePackage(".i<n&fo.info"), expected);
    // XML cannot carry this control character, so there is no package at all instead of one
    // without the character.
    EXPECT_FALSE(MimePackage(".inf\x01o"));
}

TEST(DesktopEntry, StartsTheProgramWithTheFileAndOffersTheOpenVerb) {
    const std::optional<std::string> entry = DesktopEntry("/opt/Bit loom/bitloom");
    // The entry is dereferenced below, which needs a value.
    ASSERT_TRUE(entry);
    // The program's folder holds a blank, so both Exec lines must come out quoted. The action
    // group repeats the command because the open verb is started from its own group, and Actions
    // must list the name used in that group's heading.
    const std::string expected =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Bitloom\n"
        "GenericName=Amiga Icon Viewer\n"
        "Comment=Show and convert the pictures of Amiga icon files\n"
        "Icon=bitloom\n"
        "Exec=\"/opt/Bit loom/bitloom\" %f\n"
        "Terminal=false\n"
        "MimeType=application/x-amiga-icon;\n"
        "Categories=Graphics;Viewer;\n"
        "Keywords=Amiga;Workbench;icon;info;NewIcon;convert;\n"
        "StartupWMClass=Bitloom\n"
        "Actions=open;\n"
        "\n"
        "[Desktop Action open]\n"
        "Name=Open with Bitloom\n"
        "Exec=\"/opt/Bit loom/bitloom\" %f\n";
    EXPECT_EQ(*entry, expected);
}

// The desktop entry installed system-wide is the registration's own, with the program
// found in PATH.
TEST(InstalledFiles, TheDesktopEntryIsTheOneTheRegistrationWrites) {
    // DesktopEntry takes the bare name here, while the registration itself refuses a path that is
    // not absolute.
    EXPECT_EQ(ReadInstalled("Bitloom.info.desktop"), DesktopEntry("bitloom"));
}

// The entry names the type, the icon, the window class and the open verb as the rest of the
// program does.
TEST(DesktopEntry, NamesWhatTheRestOfTheProgramNames) {
    // A refused entry becomes empty text, so each line below is reported as missing.
    const std::string entry = DesktopEntry("bitloom").value_or("");
    for (const std::string& line :
         {"MimeType=" + std::string(kAmigaIconMimeType) + ";",
          "Icon=" + std::string(kApplicationIconName),
          "StartupWMClass=" + std::string(kWindowClass),
          "Name=" + WithoutMnemonic(InfoFileAssociation().openActionText)}) {
        // The line breaks on both sides make this a match of a whole line: "Name=" cannot be found
        // inside "GenericName=".
        EXPECT_NE(entry.find("\n" + line + "\n"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace bitloom::freedesktop
