#include "testsys/modules/relays/DccImport.h"

#include <algorithm>
#include <functional>

#include "graphlib/core/TextUtils.h"
#include "platform/CodePage.h"

namespace {

enum class TDccBlock { Outside, Device, Table };

/// One line as the reader sees it: its keyword and the rest from the second word on.
struct TDccLine {
    std::string Whole;    // tabs replaced by spaces
    std::string Keyword;  // the first word
    std::string Rest;     // from the second word, trailing spaces removed
    std::string Block;    // the rest without spaces (the block name after BEGIN and END)
};

TDccLine SplitLine(std::string_view raw) {
    TDccLine line;
    line.Whole = FromCp1251(raw);
    std::replace(line.Whole.begin(), line.Whole.end(), '\t', ' ');
    line.Keyword = ExtractFirstWord(line.Whole);
    line.Rest = ExtractAfterFirstWord(line.Whole);
    line.Block = RemoveSpaces(line.Rest);
    return line;
}

/// Calls `visit` for every line until it returns false or the text ends.
void ForEachLine(std::string_view text, const std::function<bool(const TDccLine&)>& visit) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        if (!visit(SplitLine(text.substr(pos, end - pos)))) return;
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
}

/// The block a BEGIN line opens.
TDccBlock BlockOfBegin(const std::string& name) {
    if (name == "CURR-DEVICE") return TDccBlock::Device;
    if (name == "TABLE") return TDccBlock::Table;
    return TDccBlock::Outside;
}

/// The number of comma-separated fields of a text (an empty text has one, empty).
int FieldCount(const std::string& text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), ','));
}

/// Reads fields first.. of `text` into `targets` in turn, stopping at the first field that is
/// missing or no number (the targets before it keep what was read, the others their values).
void ReadParameters(const std::string& text, int first, std::initializer_list<double*> targets) {
    int index = first;
    const int fields = FieldCount(text);
    for (double* target : targets) {
        double v = 0;
        if (index > fields || !TryStrToFloat(ExtractField(index++, ',', text), v)) return;
        *target = v;
    }
}

/// The name a table block without a NAME line is listed under (its place in the list, from 1).
std::string UnnamedTableName(size_t place) {
    return "Таблица " + std::to_string(place);
}

std::string NameField(const std::string& rest) {
    return RemoveQuotes(ExtractField(1, ',', rest));
}

}  // namespace

std::vector<std::string> ListDccNames(std::string_view fileBytes) {
    // One entry for every characteristic the import counts, so that the numbers match.
    std::vector<std::string> names;
    TDccBlock block = TDccBlock::Outside;
    ForEachLine(fileBytes, [&](const TDccLine& line) {
        if (line.Keyword == "BEGIN") {
            block = BlockOfBegin(line.Block);
            if (block == TDccBlock::Table) names.push_back(UnnamedTableName(names.size() + 1));
        } else if (line.Keyword == "END") {
            if (line.Block == "CURR-DEVICE") return false;
            block = line.Block == "TABLE" ? TDccBlock::Device : TDccBlock::Outside;
        } else if (block == TDccBlock::Device) {
            if (line.Keyword == "CHAR" || line.Keyword == "CHARI2T")
                names.push_back(NameField(line.Rest));
        } else if (block == TDccBlock::Table) {
            if (line.Keyword == "NAME")
                names.back() = RemoveQuotes(line.Rest);  // the last one holds
        }
        return true;
    });
    return names;
}

std::unique_ptr<TDataParentHIT> ImportDccCharacteristic(std::string_view fileBytes, int index) {
    std::unique_ptr<TDataParentHIT> curve;
    TDataHTable* table = nullptr;  // the curve while it is the table being read
    int counter = -1;
    TDccBlock block = TDccBlock::Outside;
    ForEachLine(fileBytes, [&](const TDccLine& line) {
        if (line.Keyword == "BEGIN") {
            block = BlockOfBegin(line.Block);
            if (block == TDccBlock::Table && ++counter == index) {
                auto t = std::make_unique<TDataHTable>();
                table = t.get();
                curve = std::move(t);
            }
            return true;
        }
        if (line.Keyword == "END") {
            block = TDccBlock::Outside;
            if (line.Block == "TABLE") {
                block = TDccBlock::Device;
                return counter != index;
            }
            return line.Block != "CURR-DEVICE";
        }
        if (block == TDccBlock::Device) {
            if (line.Keyword == "CHAR" && ++counter == index) {
                auto c = std::make_unique<TDataHIT>(NameField(line.Rest));
                ReadParameters(line.Rest, 2, {&c->A, &c->B, &c->P, &c->Q, &c->K1, &c->K2});
                curve = std::move(c);
                return false;
            }
            if (line.Keyword == "CHARI2T" && ++counter == index) {
                auto c = std::make_unique<TDataHI2T>(NameField(line.Rest));
                ReadParameters(line.Rest, 2, {&c->A, &c->P, &c->Q});
                curve = std::move(c);
                return false;
            }
            return true;
        }
        // Only the table block with the chosen number feeds the curve.
        if (block == TDccBlock::Table && table && counter == index) {
            if (line.Keyword == "NAME") {
                table->Name = RemoveQuotes(line.Rest);
            } else if (line.Keyword != "REM") {
                TPointIT p;
                if (FieldCount(line.Whole) >= 2 &&
                    TryStrToFloat(ExtractField(1, ',', line.Whole), p.Multiple) &&
                    TryStrToFloat(ExtractField(2, ',', line.Whole), p.Time))
                    table->Points.push_back(p);
            }
        }
        return true;
    });
    return curve;
}
