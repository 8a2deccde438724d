/*
 * Holds one shared object per record format and picks among them by format code, by extension or
 * by a file's first bytes. The look-ups walk the same list, so its order settles ties. The
 * pointers handed out belong to that list, and callers must not delete them.
 */
#include "oscillograph/readers/RecordReaders.h"

#include <cctype>
#include <string>

#include "oscillograph/readers/ComtradeReader.h"
#include "oscillograph/readers/ReRecordReader.h"
#include "oscillograph/readers/TapChangerReader.h"
#include "oscillograph/readers/TextRecordReader.h"
#include "oscillograph/readers/ZiriziReader.h"

const std::vector<const IRecordReader*>& RecordReaders() {
    static const TTextRecordReader text;
    static const TComtradeReader comtrade;
    static const TZiriziReader zirizi;
    static const TReRecordReader re;
    static const TTapChangerReader tapChanger;
    static const std::vector<const IRecordReader*> readers{
        &text, &comtrade, &zirizi, &re, &tapChanger,
    };
    return readers;
}

const IRecordReader* ReaderOfFormat(int32_t format) {
    for (const IRecordReader* r : RecordReaders())
        if (r->RecordFormat() == format) return r;
    return nullptr;
}

const IRecordReader* ReaderOfExtension(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    std::string ext(fileName.substr(dot));
    // toupper is undefined for a negative char, hence the cast to unsigned char first; ".cfg"
    // becomes ".CFG", the form the readers list.
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const IRecordReader* r : RecordReaders())
        for (const std::string& e : r->Extensions())
            if (e == ext) return r;
    return nullptr;
}

const IRecordReader* SniffReader(std::string_view head, std::string_view fileName) {
    const IRecordReader* best = nullptr;
    int bestScore = 0;
    for (const IRecordReader* r : RecordReaders()) {
        const int score = r->Sniff(head, fileName);
        // Strictly greater: a score of 0 selects no reader, and of two equal scores the earlier
        // reader in the list stays.
        if (score > bestScore) {
            best = r;
            bestScore = score;
        }
    }
    return best;
}
