#include "tools/font_list.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <set>
#include <sstream>

#include "tools/canvas.h"
#include "tools/source_text.h"

namespace wf::tools {

bool ParseFontList(const std::string& text, std::vector<FontSource>& out, std::string& error) {
    out.clear();
    std::set<std::string> files;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // lineNo counts every line read, skipped ones included, so errors name the line's real
        // position in the text.
        ++lineNo;
        const std::string line = Trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        while (std::getline(parts, field, '|')) fields.push_back(Trimmed(field));
        if (fields.size() != 5) {
            return Fail(error, lineNo, "expected 5 fields 'file | package | source | real name | author', found " +
                                           std::to_string(fields.size()));
        }
        for (const std::string& f : fields) {
            if (f.empty()) return Fail(error, lineNo, "a field is empty");
        }
        FontSource font{fields[0], fields[1], fields[2], fields[3], fields[4]};
        // The name must contain no '/', be at least five characters long and end in '.ttf', so
        // '.ttf' alone is refused. The suffix comparison is case-sensitive.
        if (font.file.find('/') != std::string::npos || font.file.size() < 5 ||
            font.file.compare(font.file.size() - 4, 4, ".ttf") != 0) {
            return Fail(error, lineNo, "'" + font.file + "' is not a plain .ttf file name");
        }
        // The set holds every file name seen so far, so a repeat is reported on its second line.
        if (!files.insert(font.file).second) {
            return Fail(error, lineNo, "'" + font.file + "' is listed twice");
        }
        out.push_back(font);
    }
    // A list holding only blank or comment lines fails as well.
    if (out.empty()) {
        error = "no fonts listed";
        return false;
    }
    return true;
}

// Returns the family and style joined by a space, so family 'Sans' with style 'Bold' gives 'Sans
// Bold'. If FreeType cannot start or the file cannot be opened, the result is empty, which never
// matches a listed real name because empty fields are refused.
std::string FontFaceName(const std::string& path) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) return "";
    std::string name;
    FT_Face face = nullptr;
    if (!FT_New_Face(library, path.c_str(), 0, &face)) {
        if (face->family_name) name = face->family_name;
        if (face->style_name) name += std::string(" ") + face->style_name;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return name;
}

std::string CopyrightPath(const std::string& package) {
    return "/usr/share/doc/" + package + "/copyright";
}

std::string LicenceText(const std::vector<FontSource>& fonts,
                        const std::map<std::string, std::string>& copyrights) {
    std::ostringstream out;
    out << "Fonts in this folder\n"
        << "====================\n\n"
        << "The framework asks for its fonts by fixed file names. Each of these files is\n"
        << "an unmodified copy of a freely licensed font from Debian:\n\n";
    for (const FontSource& font : fonts) {
        out << "  " << font.file << "\n"
            << "      is " << font.realName << " by " << font.author << "\n"
            << "      from the Debian package " << font.package << " (" << font.source << ")\n";
    }
    out << "\nThe copyright and licence text of each package follows, as Debian ships it.\n";
    std::set<std::string> done;
    for (const FontSource& font : fonts) {
        // Each package's text is written once, in the order its first font appears. A package
        // absent from the map is marked '(missing)'.
        if (!done.insert(font.package).second) continue;
        out << "\n\n==== " << font.package << " (" << CopyrightPath(font.package) << ") ====\n\n";
        const auto found = copyrights.find(font.package);
        out << (found != copyrights.end() ? found->second : std::string("(missing)\n"));
    }
    return out.str();
}

bool InstallFonts(const std::vector<FontSource>& fonts, const std::string& outDir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    std::map<std::string, std::string> copyrights;
    for (const FontSource& font : fonts) {
        const std::string hint = " (install the Debian package " + font.package + ", e.g. with `make deps`)";
        std::vector<uint8_t> bytes;
        // An empty source file is treated as unreadable.
        if (!ReadFileBytes(font.source, bytes) || bytes.empty()) {
            error = "cannot read " + font.source + hint;
            return false;
        }
        const std::string target = outDir + "/" + font.file;
        if (!WriteFileBytes(target, bytes)) {
            error = "cannot write " + target;
            return false;
        }
        // A package update that renamed or swapped a face would otherwise ship silently.
        const std::string name = FontFaceName(target);
        // The name is read from the written copy, so the check covers exactly what ships.
        if (name != font.realName) {
            error = font.source + " is '" + name + "', not '" + font.realName + "'";
            return false;
        }
        if (!copyrights.count(font.package)) {
            std::vector<uint8_t> text;
            if (!ReadFileBytes(CopyrightPath(font.package), text) || text.empty()) {
                error = "cannot read " + CopyrightPath(font.package) + hint;
                return false;
            }
            copyrights[font.package] = std::string(text.begin(), text.end());
        }
    }
    // The licence file is written only after every font has been copied and checked.
    const std::string licences = LicenceText(fonts, copyrights);
    const std::string target = outDir + "/FONTS-LICENSES.txt";
    if (!WriteFileBytes(target, std::vector<uint8_t>(licences.begin(), licences.end()))) {
        error = "cannot write " + target;
        return false;
    }
    return true;
}

}  // namespace wf::tools
