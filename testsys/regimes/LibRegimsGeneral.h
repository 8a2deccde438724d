#pragma once
// The single-regime library: every regime a page of a module window produces can be kept there
// by name. The program holds one, `LibRegimsGeneral`, created by the main window at start-up
// and freed when it closes; the module windows empty it and load the open object's library.
// Entries hold secondary values.
//
// Library file .LRG (little-endian): the 131-byte header "LRG" / "V2.5" /
// "List regims general object", then records until the end of the file, each an int32
// TRegimKind tag followed by the entry's own stream:
//   1 TVectDiagramGeneral, 11 the distance diagram and its 236-byte fault model,
//   2 TVectHarmonic, 3 the name of a recorded-waveform entry (its waveforms are in the data
//   file <name>.OGR beside the library), 4 TDiagramDirect, 6 TRegimGeneratorAC,
//   7 TRegimGeneratorDC, 12 TDataBeat.
// Recorded-waveform entries marked deleted have no record.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "platform/ByteStream.h"
#include "testsys/regimes/RegimKind.h"
#include "testsys/shell/config/DataObject.h"

class TConfigGeneral;

/// The header of the library file.
const TDataFileHeader& RegimeLibraryHeader();
/// The library file of a test object: its name with the extension replaced by ".LRG".
std::string RegimeLibraryFile(const std::string& objectFile);

/// Extensions of the data files of a recorded-waveform entry: the saved file and the working
/// copy of edits not yet saved.
inline constexpr const char* kDigramSavedExt = ".OGR";
inline constexpr const char* kDigramWorkingExt = ".OGT";
/// The data file of the recorded-waveform entry `name` in `folder` (with or without its
/// trailing separator) with the extension `ext`; a folder part of the name is ignored.
std::string DigramDataFile(const std::string& folder, const std::string& name, const char* ext);
/// The data file a composite step plays: the working copy when it exists, else the saved file.
std::string DigramPlayFile(const std::string& folder, const std::string& name);

/// The library tag of an entry by its class: 1, 11, 2, 3, 4, 6, 7 or 12; rkIdle for any other
/// object. Every AC vector diagram other than TVectDiagramGeneral is the distance diagram.
TRegimKind RegimKindOf(const TGeneral* entry);
/// Names of library entries and composites compared with the letters a to z folded to upper
/// case; every other byte (Cyrillic included) must match exactly.
bool SameRegimeName(std::string_view a, std::string_view b);

/// How the library keeps distance diagrams (tag 11). Their classes belong to the distance
/// module, which installs its kind in `LibDystEntryKind` when the program starts; without it a
/// tag-11 record cannot be read.
class TLibDystEntryKind {
public:
    virtual ~TLibDystEntryKind() = default;
    /// The diagram's stream, then its fault model's block.
    virtual void Write(const TGeneral& entry, ByteWriter& f) const = 0;
    /// A new entry that owns its fault model, from its stream; its GeneralUse flag is cleared
    /// unless the fault type is 7 (vectors set freely). A short stream throws ReadError.
    virtual std::unique_ptr<TGeneral> Read(ByteReader& f, TConfigGeneral* config) const = 0;
};
/// The distance module's kind; null until installed.
extern const TLibDystEntryKind* LibDystEntryKind;

/// The library's entries in order, owned; each is an object of one of the regime classes (AC and
/// DC diagrams, harmonic regimes, recorded waveforms, AC and DC ramps, power swings) and is
/// freed with its own class's destructor.
class TLibRegimsGeneral {
public:
    TLibRegimsGeneral() = default;
    TLibRegimsGeneral(const TLibRegimsGeneral&) = delete;
    TLibRegimsGeneral& operator=(const TLibRegimsGeneral&) = delete;

    /// Frees every entry.
    void Clear();

    /// The list index of the entry; -1 when it is not in the library.
    int IndexOf(const TGeneral* entry) const;
    bool Contains(const TGeneral* entry) const { return IndexOf(entry) >= 0; }
    /// The position the entry has in the saved file: its index less the recorded-waveform
    /// entries marked deleted before it; -1 when it is not in the library.
    int IndexOfSaved(const TGeneral* entry) const;
    /// The entry at a position of the saved file, as a composite stream refers to it: after a
    /// load, the entry of that record of the file (none for a record dropped because its data
    /// file was missing); otherwise the inverse of IndexOfSaved. Null when there is none.
    TGeneral* EntryOfSavedIndex(int index) const;
    /// The index of the first entry of exactly that kind whose name equals `name` (SameRegimeName);
    /// -1 when none.
    int FindByName(const std::string& name, TRegimKind kind) const;

    /// Appends the records of the library file. False, nothing changed, when the file does not
    /// exist or its header is not the library's (a file shorter than the header included). A
    /// recorded-waveform record whose saved data file is missing from the file's folder is left
    /// out. A file that cannot be read throws FileOpenError; a damaged record or an unknown tag
    /// throws ReadError with the message to show, after the records before it were appended.
    bool LoadFromFile(const std::string& path, TConfigGeneral* config);
    /// The same over the file's bytes; `path` names the file and its folder.
    bool LoadFromData(const Bytes& data, const std::string& path, TConfigGeneral* config);

    /// The file's bytes as SaveToFile writes them; empty when no entry has a record.
    Bytes SaveToData() const;
    /// Writes the library for the object moved from `oldPath` to `newPath` (library file names):
    /// the file at newPath is replaced only when it was written whole, or deleted when no entry
    /// has a record. Then the data files of the recorded-waveform entries: those of entries
    /// marked deleted go from the old folder; a kept entry's working copy becomes its saved
    /// file in the new folder, and without a working copy its saved file is copied there from
    /// the old folder. Throws WriteError ("Cannot open file ...", "Cannot create file ...",
    /// "Cannot move file ...").
    void SaveToFile(const std::string& oldPath, const std::string& newPath);
    /// Deletes the working copy of every recorded-waveform entry, deleted or not, in the
    /// folder of the object (closing an object without saving).
    void DeleteWorkingCopies(const std::string& objectFile) const;
    /// Whether a recorded-waveform entry has a working copy in the folder of the object: data
    /// changed since the object was last saved.
    bool HasWorkingCopies(const std::string& objectFile) const;

    /// The chooser's Delete: a recorded-waveform entry is marked deleted, any other entry is
    /// freed and removed. Composites that refer to a removed entry must drop those steps
    /// (RemoveMissingSteps) before they are used again.
    void DeleteEntry(int index);

    std::vector<std::unique_ptr<TGeneral>> Entries;

private:
    /// The entries of the records of the last load in file order; null for dropped records.
    std::vector<const TGeneral*> loaded_;
};

/// The commands' load of an object's library (after the library was emptied): a file that
/// cannot be read or is damaged shows the error's message in an error box and gives false (the
/// records before the damage stay); the program goes on.
bool LoadRegimeLibraryFile(TLibRegimsGeneral& lib, const std::string& objectFile,
                           TConfigGeneral* config);
/// The commands' save beside the object moved from `oldObjectFile` to `newObjectFile`: a
/// failure shows the error's message and gives false.
bool SaveRegimeLibraryFile(TLibRegimsGeneral& lib, const std::string& oldObjectFile,
                           const std::string& newObjectFile);

/// The program's single-regime library; null while the main window does not exist.
extern TLibRegimsGeneral* LibRegimsGeneral;
