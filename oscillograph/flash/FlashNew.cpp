/*
 * Reads a recorder's flash card page by page through the link and writes its contents to disk. For
 * the main recorder, ReadCard fills Config, Records, LogEntries and Warnings, and only after it
 * succeeds may WriteRecords or WriteEventFile use them. The mini recorder has its own pair,
 * ReadWholeCard and WriteMiniRecords, joined by MiniBlocks. Methods report failure through Error;
 * a user's abort leaves Error empty and is told apart by Aborted. A page with a bad sum is fatal
 * only for the configuration and the number of the record being written; elsewhere it becomes a
 * warning.
 */
#include "oscillograph/flash/FlashNew.h"

#include <filesystem>
#include <utility>

#include "oscillograph/flash/FlashCommands.h"
#include "oscillograph/flash/FlashPages.h"
#include "platform/BusyCursor.h"
#include "platform/EventLoop.h"
#include "platform/FileIO.h"

namespace {

constexpr uint16_t kFirstLogPage = 128;
constexpr size_t kSamplesPerBlock = 4096;

// Why a download failed, for the line under the shell's message.
constexpr const char* kBufferTestText =
    "Флеш память не отвечает: буфер микросхемы считывается с ошибками.";
constexpr const char* kNotReadyText = "Флеш память не сообщает о готовности.";
constexpr const char* kPortFailedText = "Обмен через параллельный порт прерван";
constexpr const char* kConfigMismatchText =
    "Две копии конфигурации на флеш памяти (страницы 1 и 2) не совпадают.";

std::string PageSumText(uint16_t page, const char* what) {
    return "Страница " + std::to_string(page) + " флеш памяти (" + what +
           ") не прошла проверку контрольной суммы.";
}

// Errors are ignored so that one file that cannot be removed does not keep the others.
void RemoveFiles(const std::vector<std::string>& files) {
    std::error_code ec;
    for (const std::string& f : files) std::filesystem::remove(f, ec);
}

void MakeFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure shows when a file is written
}

}  // namespace

TFlashNew::TFlashNew(ParallelPort& port, IFlashProgress& progress, std::string programFolder)
    : port_(port), progress_(progress), link_(port), programFolder_(std::move(programFolder)) {}

// Depends on Config, so it is meaningful only once ReadConfiguration has filled it. Recorder 12
// gives the program folder followed by "12/".
std::string TFlashNew::RecordFolder() const {
    return programFolder_ + std::to_string(Config.Recorder()) + "/";
}

// Tells a lost port or a chip that never got ready from a mere bad page sum, and sets Error as a
// side effect. It is asked after each page read, because FlashReadPage's own result does not make
// that distinction here.
bool TFlashNew::PortOrChipFailed() {
    if (link_.PortFailed()) {
        Error = std::string(kPortFailedText) + " (" + port_.Name() + ").";
        return true;
    }
    if (link_.PageNotReady()) {
        Error = kNotReadyText;
        return true;
    }
    return false;
}

// FlashReadPage returns true for a bad page, so the result is turned round here: true means the
// page is good. Its words stay in link_.FlashPageBuffer until the next read, and callers take them
// from there.
bool TFlashNew::ReadMetaPage(uint16_t page, const char* what) {
    link_.FlashPageNumber = page;
    const bool bad = link_.FlashReadPage();
    FlashKeepAlive();
    if (PortOrChipFailed()) return false;
    if (bad) Error = PageSumText(page, what);
    return !bad;
}

// Ends each read, good or bad, once the driver is open. The data lines are set first because they
// can no longer be driven after the port is closed.
void TFlashNew::FinishRead() {
    link_.LptWriteData(0xC0);  // the chip not selected
    ClosePortDriver(port_);
    progress_.Close();
}

// --- The main recorder's card --------------------------------------------------------------------

bool TFlashNew::ReadCard(int& newCount) {
    newCount = 0;
    // Results of an earlier read are dropped first, so a failure leaves no old records or warnings
    // to be reported.
    Error.clear();
    Warnings.clear();
    Records.clear();
    LogEntries.clear();
    if (!OpenPortDriver(port_)) return false;
    link_.FlashInitPort();
    link_.FlashDetect();
    if (link_.FlashTestBuffer()) {
        // PortOrChipFailed puts its more exact reason into Error; the buffer text is used only
        // when neither cause applies.
        if (!PortOrChipFailed()) Error = kBufferTestText;
        FinishRead();
        return false;
    }
    progress_.Show(kReadConfigCaption);
    // The order matters: the directory needs the record count and recorder number from Config, and
    // the record pages need the list that the directory builds. The first step to fail stops the
    // rest.
    const bool ok =
        ReadConfiguration() && ReadDirectory(newCount) && ReadEventLog() && ReadRecordPages();
    FinishRead();
    // ReadDirectory may already have counted records whose pages were then not read.
    if (!ok) newCount = 0;
    return ok;
}

bool TFlashNew::ReadConfiguration() {
    link_.FlashPageNumber = 0;  // read first; nothing of it is used
    link_.FlashReadPage();
    FlashKeepAlive();
    if (PortOrChipFailed()) return false;
    if (!ReadMetaPage(1, "конфигурация")) return false;
    // A copy, because reading page 2 overwrites the link's buffer.
    const TFlashPage first = link_.FlashPageBuffer;
    if (!ReadMetaPage(2, "конфигурация")) return false;
    if (first != link_.FlashPageBuffer) {
        Error = kConfigMismatchText;
        return false;
    }
    Config = TFlashConfig::FromPage(link_.FlashPageBuffer);
    // An empty text means the configuration is accepted. This must come before the counts in
    // Config drive any loop or buffer size.
    Error = FlashConfigFault(Config);
    if (!Error.empty()) return false;
    // This range serves the directory and the event log; ReadRecordPages starts the bar again with
    // its own.
    progress_.SetMax(int64_t(Config.RecordCount) + 67);
    return true;
}

bool TFlashNew::ReadDirectory(int& newCount) {
    link_.FlashPageNumber = 3;  // read; nothing of it is used
    link_.FlashReadPage();
    progress_.Step();
    FlashKeepAlive();
    if (PortOrChipFailed()) return false;
    if (!ReadMetaPage(16, "номер записываемой осцилограммы")) return false;
    progress_.Step();
    // The word on page 16 counts from 0 and record numbers from 1: a 4 there means that record 5
    // is being written.
    const int writing = link_.FlashPageBuffer[0] + 1;
    const std::string folder = RecordFolder();
    for (int r = 1; r <= Config.RecordCount; ++r) {
        const uint16_t page = static_cast<uint16_t>(16 + r);
        link_.FlashPageNumber = page;
        const bool bad = link_.FlashReadPage();
        progress_.Step();
        FlashKeepAlive();
        if (PortOrChipFailed() || progress_.Aborted()) return false;
        // Such a record is not put in Records at all, so an index in Records need not equal Number
        // - 1. Later code must go by Number.
        if (r == writing) continue;  // the recorder is writing it
        TFlashRecord record =
            FlashDirectoryEntry(r, link_.FlashPageBuffer, folder, Config.Recorder());
        // The stamp and the name made from it cannot be relied on when the page is damaged. The
        // record stays in the list as skipped, and the warning names it by its number.
        if (bad) {
            record.Skip = true;
            record.FileName.clear();
            Warnings.push_back("Осцилограмма " + std::to_string(r) + " пропущена: страница " +
                               std::to_string(page) +
                               " каталога не прошла проверку контрольной суммы.");
        } else if (!record.Skip) {
            // The name comes from the stamp, so an existing file means the record was downloaded
            // before. This check is what makes a record "new".
            record.Skip = FileExists(record.FileName);
        }
        if (!record.Skip) ++newCount;
        Records.push_back(std::move(record));
    }
    return true;
}

bool TFlashNew::ReadEventLog() {
    // Zero-filled at full size, so a damaged page leaves zeros in its place and the pages after it
    // keep their positions.
    std::vector<uint16_t> words(kFlashLogPages * kFlashDataWords, 0);
    int bad = 0;
    for (size_t p = 0; p < kFlashLogPages; ++p) {
        link_.FlashPageNumber = static_cast<uint16_t>(kFirstLogPage + p);
        const bool failed = link_.FlashReadPage();
        progress_.Step();
        FlashKeepAlive();
        if (PortOrChipFailed() || progress_.Aborted()) return false;
        if (failed) {
            ++bad;  // its entries are left out: a damaged entry would stay in the log for good
            continue;
        }
        std::copy(link_.FlashPageBuffer.begin(), link_.FlashPageBuffer.begin() + kFlashDataWords,
                  words.begin() + static_cast<std::ptrdiff_t>(p * kFlashDataWords));
    }
    LogEntries = FlashLogEntries(words);
    if (bad > 0)
        Warnings.push_back("Журнал дискретных входов: страниц с ошибкой контрольной суммы - " +
                           std::to_string(bad) + "; их события не добавлены.");
    return true;
}

bool TFlashNew::ReadRecordPages() {
    int toRead = 0;
    for (const TFlashRecord& r : Records) toRead += r.Skip ? 0 : 1;
    const size_t pagesPerRecord = size_t(Config.Blocks) * kFlashPagesPerBlock;
    Delay(500);
    progress_.SetCaption(kReadRecordsCaption);
    progress_.SetPosition(0);
    progress_.SetMax(static_cast<int64_t>(toRead * pagesPerRecord));
    Delay(500);
    for (TFlashRecord& record : Records) {
        if (record.Skip) continue;
        StartFlashRecord(record, Config);
        // Record 3 starts two records' worth of pages after kFlashFirstRecordPage. Number gives
        // the place, since skipped records still take up room on the card.
        const size_t first = kFlashFirstRecordPage + size_t(record.Number - 1) * pagesPerRecord;
        for (size_t p = 0; p < pagesPerRecord; ++p) {
            link_.FlashPageNumber = static_cast<uint16_t>(first + p);
            // Unlike a log page, a damaged sample page is kept and only counted, so the record
            // stays complete in length.
            if (link_.FlashReadPage()) ++record.BadPages;
            progress_.Step();
            FlashKeepAlive();
            if (PortOrChipFailed() || progress_.Aborted()) return false;
            TakeFlashRecordPage(record, p, link_.FlashPageBuffer);
        }
        FinishFlashRecord(record);
        if (record.BadPages > 0)
            Warnings.push_back("Осцилограмма " + ExtractFileName(record.FileName) +
                               ": страниц с ошибкой контрольной суммы - " +
                               std::to_string(record.BadPages) + "; они записаны как прочитаны.");
    }
    return true;
}

// --- Writing the main recorder's records ---------------------------------------------------------

void TFlashNew::MergeEvents() {
    // The .flb already on disk is read before the card's events are added, because the caller then
    // rewrites that file from Inputs; without this step its older events would be lost. Sorting
    // follows the merge, since the two sources may overlap in time, and the bounce filter then
    // works on ordered events. Each log entry takes 4 words, hence the division.
    const std::string recorder = std::to_string(Config.Recorder());
    Inputs.ReadInputNames(InputNamesFileName(programFolder_, recorder));
    Inputs.ReadEventLog(RecordFolder() + recorder + ".flb");
    Inputs.AddCardEvents(LogEntries.data(), LogEntries.size() / 4);
    Inputs.SortEvents();
    Inputs.FilterBounce(5);
}

// Stops at the first abort or write error. A name enters written only after its file is complete,
// so the caller knows exactly which files to take back.
bool TFlashNew::WriteFiles(const std::vector<std::pair<std::string, Bytes>>& files,
                           std::vector<std::string>& written) {
    for (const auto& [name, bytes] : files) {
        FlashKeepAlive();
        if (progress_.Aborted()) return false;
        try {
            WriteFileAtomic(name, bytes);
        } catch (const std::exception& e) {
            Error = CannotWriteText(name, e);
            return false;
        }
        written.push_back(name);
    }
    return true;
}

bool TFlashNew::WriteRecords(std::string& folder) {
    Error.clear();
    Delay(100);
    progress_.Show(kWriteRecordsCaption);
    folder = RecordFolder();
    // Pointers into Records; they hold because nothing adds to or removes from Records until this
    // method ends.
    std::vector<TFlashRecord*> toWrite;
    for (TFlashRecord& r : Records)
        if (!r.Skip) toWrite.push_back(&r);
    const uint16_t blocks = Config.Blocks;
    if (!Records.empty()) {
        MakeFolder(folder);
        // Counted in words to match the steps below: 86 for a record's head and 16 * 4098 = 65568
        // for each block.
        progress_.SetMax((int64_t(blocks) * 65536 + int64_t(blocks) * 32 + 86) *
                         static_cast<int64_t>(toWrite.size()));
    }
    // Every file is made whole in memory (samples, then the tails once the event log is
    // merged) and only then written, each replacing nothing but a file of its own name.
    std::vector<ByteWriter> bodies(toWrite.size());
    for (size_t i = 0; i < toWrite.size(); ++i) {
        WriteFlsRecord(bodies[i], *toWrite[i], blocks);
        progress_.Step(6 + 5 * 16);
        // The body is already complete; this loop only moves the bar and gives the user a chance
        // to abort. No file has been written yet, so the early return has none to remove.
        for (size_t b = 0; b < size_t(16) * blocks; ++b) {
            progress_.Step(kSamplesPerBlock + 2);
            FlashKeepAlive();
            if (progress_.Aborted()) {
                progress_.Close();
                return false;
            }
        }
    }
    const bool withInputs = Config.InputCount > 0 && !Records.empty();
    if (withInputs) MergeEvents();
    std::vector<std::pair<std::string, Bytes>> files;
    for (size_t i = 0; i < toWrite.size(); ++i) {
        if (withInputs) WriteFlsOldTail(bodies[i], *toWrite[i], blocks, Inputs.Inputs);
        WriteFlsNewTail(bodies[i], Config);
        files.emplace_back(toWrite[i]->FileName, bodies[i].Take());
    }
    std::vector<std::string> written;
    bool ok = WriteFiles(files, written);
    // The log comes last, so it is not changed unless every record was written.
    if (ok && withInputs) {
        const std::string log = folder + std::to_string(Config.Recorder()) + ".flb";
        try {
            Inputs.WriteEventLog(log);
        } catch (const std::exception& e) {
            Error = CannotWriteText(log, e);
            ok = false;
        }
    }
    // A .fls left behind would make ReadDirectory skip its record in the next download. Removing
    // the written files after an abort or error, a failed log included, lets the whole set count
    // as new again.
    if (!ok) RemoveFiles(written);
    progress_.Close();
    return ok;
}

// Used when the card has no new record, after a successful ReadCard. The folder is filled in even
// if nothing is written, and success is known only by an empty Error.
void TFlashNew::WriteEventFile(std::string& folder) {
    Error.clear();
    Delay(100);
    progress_.Show(kWriteEventsCaption);
    folder = RecordFolder();
    if (Records.empty()) {
        progress_.Close();
        return;
    }
    MakeFolder(folder);
    progress_.SetMax(static_cast<int64_t>(kLogEntries));
    MergeEvents();
    progress_.SetPosition(static_cast<int64_t>(kLogEntries));
    const std::string log = folder + std::to_string(Config.Recorder()) + ".flb";
    try {
        Inputs.WriteEventLog(log);
    } catch (const std::exception& e) {
        Error = CannotWriteText(log, e);
    }
    progress_.Close();
}

// --- The mini recorder ---------------------------------------------------------------------------

bool TFlashNew::ReadWholeCard() {
    Error.clear();
    Warnings.clear();
    if (!OpenPortDriver(port_)) return false;
    link_.FlashInitPort();
    link_.FlashDetect();
    progress_.Show(kReadWholeCardCaption);
    progress_.SetMax(kMiniBlocks * kMiniPagesPerBlock);
    int bad = 0;
    std::string badBlocks;
    for (int b = 0; b < kMiniBlocks; ++b) {
        int badHere = 0;
        // Each channel gets its full length in zeros before its pages arrive, so no sample of an
        // earlier read remains.
        for (auto& channel : MiniBlocks[b]) channel.assign(64 * kMiniPagesPerBlock, 0);
        for (int p = 0; p < kMiniPagesPerBlock; ++p) {
            // Blocks lie one after another from page 0: page 5 of the third block (b = 2) is 2 *
            // kMiniPagesPerBlock + 5.
            link_.FlashPageNumber = static_cast<uint16_t>(b * kMiniPagesPerBlock + p);
            if (link_.FlashReadPage()) ++badHere;
            progress_.Step();
            FlashKeepAlive();
            if (PortOrChipFailed() || progress_.Aborted()) {
                FinishRead();
                return false;
            }
            TakeMiniPage(MiniBlocks[b], size_t(p), link_.FlashPageBuffer);
        }
        // Blocks are named from 1 here to match the file numbers: index 6 is reported as 7, the
        // block that goes into "rec7.fa2".
        if (badHere > 0) badBlocks += (badBlocks.empty() ? "" : ", ") + std::to_string(b + 1);
        bad += badHere;
    }
    FinishRead();
    if (bad > 0)
        Warnings.push_back("Страниц с ошибкой контрольной суммы - " + std::to_string(bad) +
                           " (блоки " + badBlocks + "); они записаны как прочитаны.");
    return true;
}

// Needs the MiniBlocks of a finished ReadWholeCard. Each block is written at once, so files
// finished before a failure stay on disk, and Error names the one that failed.
bool TFlashNew::WriteMiniRecords(const std::string& fileName) {
    Error.clear();
    for (int b = 1; b <= kMiniBlocks; ++b) {
        BusyCursor busy;
        const std::string name = MiniBlockFileName(fileName, b);
        try {
            WriteFileAtomic(name, Fa2BlockBytes(MiniBlocks[b - 1]));
        } catch (const std::exception& e) {
            Error = CannotWriteText(name, e);
            return false;
        }
    }
    return true;
}
