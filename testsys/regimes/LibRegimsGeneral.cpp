/*
 * Owns the single regimes of a test object and moves them to and from a file of tagged records.
 * RegimKindOf gives an entry its tag, WriteEntry and ReadEntry pair up by that tag, and HasRecord
 * decides which entries are saved at all. Recorded waveforms live in data files of their own
 * beside the library, so saving also moves, copies or removes those files. Positions in the saved
 * file differ from positions in Entries, and loaded_ keeps the link between the two after a load.
 */
#include "testsys/regimes/LibRegimsGeneral.h"

#include <filesystem>
#include <system_error>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/LibraryFiles.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"

TLibRegimsGeneral* LibRegimsGeneral = nullptr;
// Supplies the reading and writing of distance diagrams. While it is null, such a record stops a
// load as an unknown tag would, and such an entry fails a save.
const TLibDystEntryKind* LibDystEntryKind = nullptr;

namespace {

namespace fs = std::filesystem;

/// Whether an entry has a record in the saved file.
bool HasRecord(const TGeneral* entry) {
    // Idle entries and waveforms flagged as deleted stay in Entries but take no place in the file,
    // so saved positions must be counted with this test.
    if (RegimKindOf(entry) == rkIdle) return false;
    const auto* digram = dynamic_cast<const TNameDigram*>(entry);
    return !digram || digram->Deleted == 0;
}

/// The entry of one record whose tag was read; null for a recorded-waveform record without its
/// data file. An unknown tag is a ReadError.
std::unique_ptr<TGeneral> ReadEntry(ByteReader& r, TRegimKind tag, const std::string& folder,
                                    TConfigGeneral* config) {
    switch (tag) {
        case rkVectDiagram: {
            auto d = std::make_unique<TVectDiagramGeneral>(config);
            d->Read(r);
            return d;
        }
        case rkDystDiagram:
            if (!LibDystEntryKind) break;
            return LibDystEntryKind->Read(r, config);
        case rkHarmonic: {
            auto h = std::make_unique<TVectHarmonic>();
            h->Read(r);
            return h;
        }
        case rkDigram: {
            auto d = std::make_unique<TNameDigram>();
            d->FileName = ReadFileString(r);
            // The record holds just the name. Returning null rather than throwing lets the load go
            // on, since the record itself has been read completely.
            if (!FileExists(DigramDataFile(folder, d->FileName, kDigramSavedExt))) return nullptr;
            return d;
        }
        case rkDiagramDirect: {
            auto d = std::make_unique<TDiagramDirect>();
            d->Read(r);
            return d;
        }
        case rkRampAC: {
            auto g = std::make_unique<TRegimGeneratorAC>(config);
            g->Read(r);
            return g;
        }
        case rkRampDC: {
            auto g = std::make_unique<TRegimGeneratorDC>();
            g->Read(r);
            return g;
        }
        case rkBeat: {
            auto b = std::make_unique<TDataBeat>();
            b->Read(r);
            return b;
        }
        default:
            break;
    }
    // The stream of an unknown kind cannot be passed over: the rest of the file is lost.
    throw ReadError("unknown record tag " + std::to_string(tag));
}

// The tag goes first because ReadEntry chooses the reader by it. The two switches must cover the
// same kinds with the same layouts, as records carry no length by which a reader could skip them.
void WriteEntry(ByteWriter& w, const TGeneral& entry, TRegimKind tag) {
    w.I32(tag);
    switch (tag) {
        case rkVectDiagram:
            // The cast is to the base diagram type. Casts of references throw when the type does
            // not fit, so a wrong tag cannot write foreign fields.
            dynamic_cast<const TVectDiagram&>(entry).Write(w);
            return;
        case rkDystDiagram:
            // Saving builds the bytes before it touches a file, so this error leaves the files on
            // disk as they were.
            if (!LibDystEntryKind) throw WriteError("no writer of distance diagrams");
            LibDystEntryKind->Write(entry, w);
            return;
        case rkHarmonic:
            dynamic_cast<const TVectHarmonic&>(entry).Write(w);
            return;
        case rkDigram:
            WriteFileString(w, entry.FileName);
            return;
        case rkDiagramDirect:
            dynamic_cast<const TDiagramDirect&>(entry).Write(w);
            return;
        case rkRampAC:
            dynamic_cast<const TRegimGeneratorAC&>(entry).Write(w);
            return;
        case rkRampDC:
            dynamic_cast<const TRegimGeneratorDC&>(entry).Write(w);
            return;
        case rkBeat:
            dynamic_cast<const TDataBeat&>(entry).Write(w);
            return;
        default:
            return;
    }
}

// ---- data files ----

void CopyDataFile(const std::string& from, const std::string& to) {
    // Stays empty both when the file is absent and when reading it fails, so one test below covers
    // the two cases.
    std::optional<Bytes> data;
    try {
        data = ReadLibraryFile(from);
    } catch (const ReadError&) {
    }
    // A waveform file gone or unreadable fails the save as a failed write does.
    if (!data) throw WriteError(FileErrorText(kLibraryReadErrorText, from));
    WriteLibraryFile(to, *data);
}

/// Renames, or copies over the target and removes the source when renaming fails (another
/// file system).
void MoveDataFile(const std::string& from, const std::string& to) {
    // The overload with an error code reports failure without throwing, which makes the fallback
    // below possible.
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return;
    // A failed copy throws, so the source is removed only after its data has been written to the
    // target.
    CopyDataFile(from, to);
    // A failure to remove the source is ignored, as the target is complete by then.
    fs::remove(from, ec);
}

bool SamePath(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    // The weak form also resolves paths whose last parts do not exist yet, such as a target that
    // is still to be written.
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    // When a path cannot be resolved the plain texts are compared, which may take two spellings of
    // one file for different files.
    if (ea || eb) return a == b;
    return ca == cb;
}

}  // namespace

const TDataFileHeader& RegimeLibraryHeader() {
    static const TDataFileHeader header =
        TDataFileHeader::Make("LRG", "V2.5", "List regims general object", "Test system");
    return header;
}

std::string RegimeLibraryFile(const std::string& objectFile) {
    return ChangeFileExt(objectFile, ".LRG");
}

std::string DigramDataFile(const std::string& folder, const std::string& name, const char* ext) {
    // The folder part of the name is dropped, so a waveform is looked for beside its library even
    // if its name holds a path. Two entries with the same file name thus share their data files.
    return AddTrailingBackslash(folder) + ExtractFileName(name) + ext;
}

std::string DigramPlayFile(const std::string& folder, const std::string& name) {
    const std::string working = DigramDataFile(folder, name, kDigramWorkingExt);
    // The working copy wins when it exists, since it holds the newest waveforms; otherwise the
    // saved file's name is given without a check that it exists.
    return FileExists(working) ? working : DigramDataFile(folder, name, kDigramSavedExt);
}

TRegimKind RegimKindOf(const TGeneral* entry) {
    if (!entry) return rkIdle;
    // Must come before the test for TVectDiagram: a general diagram is one as well and would
    // otherwise be taken for a distance diagram and saved under the wrong tag.
    if (dynamic_cast<const TVectDiagramGeneral*>(entry)) return rkVectDiagram;
    if (dynamic_cast<const TVectDiagram*>(entry)) return rkDystDiagram;
    if (dynamic_cast<const TVectHarmonic*>(entry)) return rkHarmonic;
    if (dynamic_cast<const TNameDigram*>(entry)) return rkDigram;
    if (dynamic_cast<const TDiagramDirect*>(entry)) return rkDiagramDirect;
    if (dynamic_cast<const TRegimGeneratorAC*>(entry)) return rkRampAC;
    if (dynamic_cast<const TRegimGeneratorDC*>(entry)) return rkRampDC;
    if (dynamic_cast<const TDataBeat*>(entry)) return rkBeat;
    return rkIdle;
}

bool SameRegimeName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Folds a..z alone: "Test" equals "TEST", while letters outside that range, Cyrillic among
    // them, must match exactly.
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// ---- TLibRegimsGeneral ----

void TLibRegimsGeneral::Clear() {
    // These pointers do not own the entries, so they are dropped before the entries are freed.
    loaded_.clear();
    Entries.clear();
}

int TLibRegimsGeneral::IndexOf(const TGeneral* entry) const {
    if (!entry) return -1;
    for (size_t i = 0; i < Entries.size(); ++i)
        if (Entries[i].get() == entry) return static_cast<int>(i);
    return -1;
}

// Counts the entries with a record that stand before this one. With A, a deleted waveform B, and C
// in the library, C gives 1 and B gives -1.
int TLibRegimsGeneral::IndexOfSaved(const TGeneral* entry) const {
    if (!entry) return -1;
    int saved = 0;
    for (const auto& e : Entries) {
        if (e.get() == entry) return HasRecord(entry) ? saved : -1;
        if (HasRecord(e.get())) ++saved;
    }
    return -1;
}

TGeneral* TLibRegimsGeneral::EntryOfSavedIndex(int index) const {
    if (index < 0) return nullptr;
    // After a load the index means a record of the file that was read. If the second of three
    // records lost its data file, index 2 still gives the third record, although that entry is at
    // position 1 in Entries.
    if (!loaded_.empty()) {
        if (static_cast<size_t>(index) >= loaded_.size()) return nullptr;
        // Looks the pointer up again, so a record without an entry gives null instead of a pointer
        // to nothing.
        const int i = IndexOf(loaded_[static_cast<size_t>(index)]);
        return i < 0 ? nullptr : Entries[static_cast<size_t>(i)].get();
    }
    // With no loaded records the index is counted over the entries that would be saved now, the
    // inverse of IndexOfSaved.
    int saved = 0;
    for (const auto& e : Entries) {
        if (!HasRecord(e.get())) continue;
        if (saved++ == index) return e.get();
    }
    return nullptr;
}

int TLibRegimsGeneral::FindByName(const std::string& name, TRegimKind kind) const {
    for (size_t i = 0; i < Entries.size(); ++i) {
        const TGeneral* e = Entries[i].get();
        // Name and kind must both fit; the first match in library order wins.
        if (RegimKindOf(e) == kind && SameRegimeName(e->FileName, name)) return static_cast<int>(i);
    }
    return -1;
}

bool TLibRegimsGeneral::LoadFromFile(const std::string& path, TConfigGeneral* config) {
    const std::optional<Bytes> data = ReadLibraryFile(path);
    if (!data) return false;
    return LoadFromData(*data, path, config);
}

bool TLibRegimsGeneral::LoadFromData(const Bytes& data, const std::string& path,
                                     TConfigGeneral* config) {
    if (data.size() < kDataFileHeaderSize) ThrowLibraryReadError(path, kFileShorterText);
    ByteReader r(data);
    TDataFileHeader header;
    r.Raw(header.Bytes.data(), header.Bytes.size());
    if (!HeaderMatchesExact(header, RegimeLibraryHeader())) return false;

    // Waveform data files are expected beside the library file.
    const std::string folder = ExtractFilePath(path);
    std::vector<std::unique_ptr<TGeneral>> read;
    // Has one place per record read, null where the waveform's data file is absent, whereas `read`
    // holds the real entries alone.
    std::vector<const TGeneral*> records;
    std::optional<std::string> damaged;  // what is wrong with a damaged record
    try {
        while (!r.AtEnd()) {
            const TRegimKind tag = r.I32();
            std::unique_ptr<TGeneral> entry = ReadEntry(r, tag, folder, config);
            // The pointer is taken before the move below empties `entry`. A null is stored too,
            // because leaving it out would shift the positions of the later records.
            records.push_back(entry.get());
            if (entry) read.push_back(std::move(entry));
        }
    } catch (const ReadError& e) {
        damaged = ReadErrorReason(e);
    }
    // What was read whole before a damaged record stays: the records before it are intact.
    loaded_ = std::move(records);
    for (auto& e : read) Entries.push_back(std::move(e));
    // Thrown last, so the caller gets the error after the intact records are already in the
    // library.
    if (damaged) ThrowLibraryReadError(path, *damaged);
    return true;
}

Bytes TLibRegimsGeneral::SaveToData() const {
    ByteWriter w;
    bool any = false;
    for (const auto& e : Entries) {
        if (!HasRecord(e.get())) continue;
        // The header is written with the first record. A library with nothing to save gives no
        // bytes, which SaveToFile takes as the sign to remove the file.
        if (!any) {
            const TDataFileHeader& header = RegimeLibraryHeader();
            w.Raw(header.Bytes.data(), header.Bytes.size());
            any = true;
        }
        WriteEntry(w, *e, RegimKindOf(e.get()));
    }
    return w.Take();
}

void TLibRegimsGeneral::SaveToFile(const std::string& oldPath, const std::string& newPath) {
    // The bytes are complete before a file is changed. The library file is then written ahead of
    // the waveform files, so a failure among the latter leaves the new library file in place.
    const Bytes data = SaveToData();
    if (!data.empty())
        WriteLibraryFile(newPath, data);
    else
        RemoveLibraryFile(newPath);

    const std::string oldFolder = ExtractFilePath(oldPath), newFolder = ExtractFilePath(newPath);
    // Compares file names without folders, because DigramDataFile builds the paths from that part
    // alone.
    auto keptNamed = [this](const std::string& name) {
        for (const auto& e : Entries)
            if (const auto* d = dynamic_cast<const TNameDigram*>(e.get()))
                if (d->Deleted == 0 && ExtractFileName(d->FileName) == ExtractFileName(name))
                    return true;
        return false;
    };
    for (const auto& e : Entries) {
        const auto* digram = dynamic_cast<const TNameDigram*>(e.get());
        if (!digram) continue;
        const std::string& name = digram->FileName;
        // The old folder is used, since working copies stand beside the object as it was opened.
        const std::string working = DigramDataFile(oldFolder, name, kDigramWorkingExt);
        const std::string oldSaved = DigramDataFile(oldFolder, name, kDigramSavedExt);
        // The files of a deleted waveform go here, at the save, and not when it was deleted; until
        // then the object on disk keeps its data.
        if (digram->Deleted != 0) {
            // A kept entry of the same name owns these files now.
            if (keptNamed(name)) continue;
            RemoveLibraryFile(working);
            RemoveLibraryFile(oldSaved);
            continue;
        }
        const std::string newSaved = DigramDataFile(newFolder, name, kDigramSavedExt);
        // Holds for a save in place as well, where the working copy replaces the saved file of the
        // same folder.
        if (FileExists(working)) {
            // The working copy holds the newest waveforms: it becomes the saved file, and the
            // old folder's saved file is not copied over it.
            MoveDataFile(working, newSaved);
        } else if (oldPath != newPath && !SamePath(oldSaved, newSaved) && FileExists(oldSaved)) {
            // Copied, not moved: the object in the old folder keeps its waveform. Saving into the
            // same folder skips this, as source and target would be one file.
            CopyDataFile(oldSaved, newSaved);
        }
    }
}

void TLibRegimsGeneral::DeleteWorkingCopies(const std::string& objectFile) const {
    const std::string folder = ExtractFilePath(objectFile);
    for (const auto& e : Entries) {
        // Entries flagged as deleted are included, so their working copies go too.
        if (!dynamic_cast<const TNameDigram*>(e.get())) continue;
        std::error_code ec;
        // The error code keeps an absent or locked file from throwing, and the loop goes on with
        // the next entry.
        fs::remove(DigramDataFile(folder, e->FileName, kDigramWorkingExt), ec);
    }
}

bool TLibRegimsGeneral::HasWorkingCopies(const std::string& objectFile) const {
    const std::string folder = ExtractFilePath(objectFile);
    for (const auto& e : Entries)
        if (dynamic_cast<const TNameDigram*>(e.get()) &&
            FileExists(DigramDataFile(folder, e->FileName, kDigramWorkingExt)))
            return true;
    return false;
}

// A waveform is only flagged, because SaveToFile needs its name later to remove the data files.
// Other entries are freed at once, and the positions behind them move down by one; an index
// outside the library does nothing.
void TLibRegimsGeneral::DeleteEntry(int index) {
    if (index < 0 || static_cast<size_t>(index) >= Entries.size()) return;
    const auto i = static_cast<size_t>(index);
    if (auto* digram = dynamic_cast<TNameDigram*>(Entries[i].get())) {
        digram->Deleted = 1;
        return;
    }
    // Clears the record's pointer before the entry is freed. A later entry could be placed at the
    // same address, and EntryOfSavedIndex would then return it for the old record.
    for (const TGeneral*& p : loaded_)
        if (p == Entries[i].get()) p = nullptr;
    Entries.erase(Entries.begin() + index);
}

bool LoadRegimeLibraryFile(TLibRegimsGeneral& lib, const std::string& objectFile,
                           TConfigGeneral* config) {
    const std::string path = RegimeLibraryFile(objectFile);
    // The result tells whether an error was shown; a missing file or a foreign header throws
    // nothing and so shows none.
    return LoadShowingErrors(path, [&] { lib.LoadFromFile(path, config); });
}

bool SaveRegimeLibraryFile(TLibRegimsGeneral& lib, const std::string& oldObjectFile,
                           const std::string& newObjectFile) {
    return SaveShowingErrors([&] {
        // Both paths are needed because waveform files may have to follow the object to its new
        // folder; for a save in place they are the same.
        lib.SaveToFile(RegimeLibraryFile(oldObjectFile), RegimeLibraryFile(newObjectFile));
    });
}
