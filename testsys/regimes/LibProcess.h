#pragma once
// The composite-regime library. The program holds one, `LibProcess`, created by the main window
// at start-up and freed when it closes; the module windows empty it and load the open object's
// library after its single-regime library.
//
// Library file .LPR (little-endian): the 131-byte header "LPR" / "V1.4" /
// "List complicated regims", then composite records until the end of the file (at least one):
// name (string), AC step count (int32) and the AC steps, DC step count (int32) and the DC
// steps; a step is the TRegimKind of its regime (int32), the regime's name (string), T, dT
// (doubles, s) and the contact (int32, 0..7, -1 none). Steps name their regimes, which are
// looked up in the single-regime library when the file is read. The composite's kind and the
// analog-input stops are not stored.

#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "platform/ByteStream.h"
#include "testsys/regimes/ListRegimsGeneral.h"

/// The header of the library file.
const TDataFileHeader& ProcessLibraryHeader();
/// The library file of a test object: its name with the extension replaced by ".LPR".
std::string ProcessLibraryFile(const std::string& objectFile);

/// The library's composite regimes in order, owned (their steps refer to entries of the
/// single-regime library, which they do not own).
class TLibProcess {
public:
    TLibProcess() = default;
    TLibProcess(const TLibProcess&) = delete;
    TLibProcess& operator=(const TLibProcess&) = delete;

    /// Frees every composite.
    void Clear() { Composites.clear(); }

    /// The index of the first composite whose name equals `name` (SameRegimeName); -1 when none.
    int IndexOfName(const std::string& name) const;
    /// RemoveMissingSteps of every composite; composites left without a step in either list
    /// are freed. True when a step was removed from any composite.
    bool RemoveMissingSteps();

    /// The file's bytes as SaveToFile writes them; empty without composites. Steps whose regime
    /// is no longer in LibRegimsGeneral are left out.
    Bytes SaveToData() const;
    /// With composites, writes the file (replacing it only when the whole file was written);
    /// without, deletes it when it exists. Throws WriteError.
    void SaveToFile(const std::string& path) const;
    /// Appends the composites of the file, their steps looked up in LibRegimsGeneral by kind and
    /// name (the entry takes the name as stored); steps not found, or of a kind no step can be,
    /// are dropped, and so are composites left without steps. A composite with DC steps only
    /// comes back as a DC composite, any other as an AC composite. False, nothing changed, when
    /// the file does not exist or its header is not the library's. A file that cannot be read
    /// throws FileOpenError; a damaged record throws ReadError with the message to show, after
    /// the composites before it were appended.
    bool LoadFromFile(const std::string& path);
    /// The same over the file's bytes; `path` names the file.
    bool LoadFromData(const Bytes& data, const std::string& path);

    std::vector<std::unique_ptr<TListRegimsGeneral>> Composites;
};

/// The commands' load of an object's library (after the single-regime library): a file that
/// cannot be read or is damaged shows the error's message and gives false; the program goes on.
bool LoadProcessLibraryFile(TLibProcess& lib, const std::string& objectFile);
/// The commands' save beside the object: a failure shows the error's message and gives false;
/// the file that was there stays.
bool SaveProcessLibraryFile(const TLibProcess& lib, const std::string& objectFile);

/// The program's composite-regime library; null while the main window does not exist.
extern TLibProcess* LibProcess;
