#include "oscillograph/readers/RecordReaders.h"

#include <cctype>
#include <string>

#include "oscillograph/readers/ComtradeReader.h"

const std::vector<const IRecordReader*>& RecordReaders() {
    static const TComtradeReader comtrade;
    static const std::vector<const IRecordReader*> readers{
        &comtrade,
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
        if (score > bestScore) {
            best = r;
            bestScore = score;
        }
    }
    return best;
}
