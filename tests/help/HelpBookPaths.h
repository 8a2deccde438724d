#pragma once
// What the manuals' chapters quote of the programs: menu paths «A → B [→ C]» and pictures
// ![caption](images/name.png), with the file and line they stand on.

#include <set>
#include <string>
#include <vector>

struct ChapterQuote {
    std::string file;  ///< the chapter's file name
    int line = 0;      ///< 1-based line of the quote's start
    std::string text;  ///< a menu path as "A → B → C" (single spaces), or a picture's link
};

/// The menu paths quoted in `text` (a chapter named `file`): every «…» with an arrow, a quote
/// wrapped over lines included.
std::vector<ChapterQuote> QuotedMenuPaths(const std::string& text, const std::string& file);

/// The picture links of `text`: the targets of ![…](…).
std::vector<ChapterQuote> PictureLinks(const std::string& text, const std::string& file);

/// The chapters (*.md) of `folder`, in the order of their names, as name → text.
std::vector<std::pair<std::string, std::string>> ReadChapters(const std::string& folder);

/// A menu path as the quotes write it: captions without their & accelerators and shortcut
/// texts, joined by " → ".
std::string MenuPath(const std::vector<std::string>& captions);

/// One line per quote whose text is not in `known`: "file:line: «text»"; empty when all are.
std::string Unknown(const std::vector<ChapterQuote>& quotes, const std::set<std::string>& known);

/// The quoted menu paths of the chapters of `folder` that are not among `menuPaths`, one line
/// each; empty when all exist.
std::string MissingMenuPaths(const std::string& folder, const std::set<std::string>& menuPaths);

/// The pictures the chapters of `folder` link that do not exist beside them, one line each;
/// empty when all exist.
std::string MissingPictures(const std::string& folder);

/// A menu path planted in a chapter, and whether the program has it.
struct PlantedPath {
    std::string path;  ///< as a chapter quotes it, without the guillemets
    bool exists;
};

/// Writes `planted` one to a line into a chapter of a folder of its own and checks them
/// against `menuPaths`: what MissingMenuPaths says, and what it should say (each path that does
/// not exist, with its line).
std::pair<std::string, std::string> CheckPlantedPaths(const std::vector<PlantedPath>& planted,
                                                      const std::set<std::string>& menuPaths);

/// The program's own texts: the string literals of the C++ sources under `folders` (literals
/// that follow one another joined, escapes resolved, & accelerators taken out, comments
/// skipped), one to an element.
std::vector<std::string> ProgramTexts(const std::vector<std::string>& folders);

/// The quotes of `text` that give a window title, a button caption or a message as the program
/// shows it: a «…» without arrows right after a word naming it (окно, диалог, кнопка, вкладка,
/// страница, заголовок, сообщение, надпись, поле, флажок), and every «…» without arrows of a
/// messages chapter (a file whose name ends with "messages.md") but the chapters it names
/// (a quote right after "глава", "главе" ...).
std::vector<ChapterQuote> QuotedTitlesAndMessages(const std::string& text, const std::string& file);

/// Whether `quote` is something the program shows: each of its parts between placeholders (<…>
/// or …), cut also at ": " and without a closing "..." or ':', stands as whole words in one of
/// `texts`.
bool ProgramShows(const std::string& quote, const std::vector<std::string>& texts);

/// The quoted titles, captions and messages of the chapters of `folder` that the program does
/// not show, one line each ("file:line: «text»"); empty when all are its own.
std::string MissingTitlesAndMessages(const std::string& folder,
                                     const std::vector<std::string>& texts);
