// The four fonts the framework loads by fixed file names, taken from Debian
// font packages as listed in assets/common/fonts.txt, and the licence file
// that travels beside them in Files/Common.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace wf::tools {

struct FontSource {
    std::string file;      // the name the program asks for, e.g. "November.ttf"
    std::string package;   // the Debian package that ships it
    std::string source;    // the installed font file
    std::string realName;  // FreeType's family and style of that file, e.g. "Play Bold"
    std::string author;    // whom the About tab credits
};

// Lines "file | package | source | real name | author"; '#' starts a comment
// line. Returns false with "line N: why" in `error` on the first problem.
bool ParseFontList(const std::string& text, std::vector<FontSource>& out, std::string& error);

// Family and style of the first face in `path` as FreeType reports them
// ("Play Bold"); empty when FreeType cannot open the file as a font.
std::string FontFaceName(const std::string& path);

// Where Debian keeps a package's copyright and licence text.
std::string CopyrightPath(const std::string& package);

// FONTS-LICENSES.txt: which real font each file is, then each package's
// copyright text once (`copyrights` maps package to its text).
std::string LicenceText(const std::vector<FontSource>& fonts,
                        const std::map<std::string, std::string>& copyrights);

// Copies every font into `outDir`, checks each copy is the face the list
// names, and writes FONTS-LICENSES.txt beside them.
bool InstallFonts(const std::vector<FontSource>& fonts, const std::string& outDir, std::string& error);

}  // namespace wf::tools
