#include "tests/help/HelpBookPaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string kOpen = "«";
const std::string kClose = "»";
const std::string kArrow = "→";

/// `s` with every run of white space as one space and none at the ends.
std::string Squeeze(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

int LineAt(const std::string& text, size_t pos) {
    return 1 + int(std::count(text.begin(), text.begin() + long(pos), '\n'));
}

}  // namespace

std::vector<ChapterQuote> QuotedMenuPaths(const std::string& text, const std::string& file) {
    std::vector<ChapterQuote> out;
    for (size_t open = text.find(kOpen); open != std::string::npos;
         open = text.find(kOpen, open + kOpen.size())) {
        const size_t start = open + kOpen.size();
        const size_t close = text.find(kClose, start);
        if (close == std::string::npos) break;
        const std::string inside = text.substr(start, close - start);
        if (inside.find(kArrow) == std::string::npos) continue;
        std::vector<std::string> parts;
        for (size_t from = 0;;) {
            const size_t arrow = inside.find(kArrow, from);
            parts.push_back(Squeeze(inside.substr(from, arrow - from)));
            if (arrow == std::string::npos) break;
            from = arrow + kArrow.size();
        }
        std::string path;
        for (const std::string& p : parts) path += (path.empty() ? "" : " " + kArrow + " ") + p;
        out.push_back({file, LineAt(text, open), path});
    }
    return out;
}

std::vector<ChapterQuote> PictureLinks(const std::string& text, const std::string& file) {
    std::vector<ChapterQuote> out;
    for (size_t bang = text.find("!["); bang != std::string::npos;
         bang = text.find("![", bang + 2)) {
        const size_t mid = text.find("](", bang);
        if (mid == std::string::npos) break;
        const size_t end = text.find(')', mid);
        if (end == std::string::npos) break;
        out.push_back({file, LineAt(text, bang), Squeeze(text.substr(mid + 2, end - mid - 2))});
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> ReadChapters(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".md") {
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            out.emplace_back(e.path().filename().string(), text.str());
        }
    std::sort(out.begin(), out.end());
    return out;
}

std::string MenuPath(const std::vector<std::string>& captions) {
    std::string out;
    for (const std::string& caption : captions) {
        std::string c;
        const std::string shown = caption.substr(0, caption.find('\t'));
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == '&' && i + 1 < shown.size()) ++i;  // "&&" shows one '&'
            c += shown[i];
        }
        if (!out.empty()) out += " " + kArrow + " ";
        out += Squeeze(c);
    }
    return out;
}

std::string Unknown(const std::vector<ChapterQuote>& quotes, const std::set<std::string>& known) {
    std::string out;
    for (const ChapterQuote& q : quotes)
        if (!known.count(q.text))
            out += q.file + ":" + std::to_string(q.line) + ": " + kOpen + q.text + kClose + "\n";
    return out;
}

std::string MissingMenuPaths(const std::string& folder, const std::set<std::string>& menuPaths) {
    std::vector<ChapterQuote> quotes;
    for (const auto& [name, text] : ReadChapters(folder))
        for (ChapterQuote& q : QuotedMenuPaths(text, name)) quotes.push_back(std::move(q));
    return Unknown(quotes, menuPaths);
}

std::string MissingPictures(const std::string& folder) {
    std::string out;
    for (const auto& [name, text] : ReadChapters(folder))
        for (const ChapterQuote& q : PictureLinks(text, name)) {
            std::error_code ec;
            if (!fs::is_regular_file(fs::path(folder) / q.text, ec))
                out += q.file + ":" + std::to_string(q.line) + ": " + q.text + "\n";
        }
    return out;
}

std::pair<std::string, std::string> CheckPlantedPaths(const std::vector<PlantedPath>& planted,
                                                      const std::set<std::string>& menuPaths) {
    TempDir dir;
    std::string chapter = "# Проверка\n";
    std::string expected;
    for (size_t i = 0; i < planted.size(); ++i) {
        chapter += "Команда " + kOpen + planted[i].path + kClose + ".\n";
        if (!planted[i].exists)
            expected += "01-planted.md:" + std::to_string(i + 2) + ": " + kOpen + planted[i].path +
                        kClose + "\n";
    }
    std::ofstream(dir.File("01-planted.md"), std::ios::binary) << chapter;
    return {MissingMenuPaths(dir.Path(), menuPaths), expected};
}
