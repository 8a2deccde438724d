#pragma once
// The library of harmonic signals. The program holds one, `LibHarmonics`, created by the main
// window at start-up and freed when it closes; the module windows empty it and load the test
// object's library file into it, and write it beside the object when the object is saved.
//
// Library file .HAR (little-endian): the 131-byte header "HAR" / "V1.2" /
// "List of harmonic signals"; the number of signals (int32); per signal its name (int32
// length + cp1251), the number of its components (int32) and per component N, A, Phi, k
// (doubles).

#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "platform/ByteStream.h"
#include "testsys/regimes/ListHarmonic.h"

/// The header of the library file.
const TDataFileHeader& HarmonicLibraryHeader();

/// The library file of a test object: its name with the extension replaced by ".HAR".
std::string HarmonicLibraryFile(const std::string& objectFile);

/// The harmonic signals of the open test object; owns them, in library order. A channel of a
/// harmonic regime refers to a signal of this library by object and stores its index.
class TLibHarmonics {
public:
    TLibHarmonics() = default;
    TLibHarmonics(const TLibHarmonics&) = delete;
    TLibHarmonics& operator=(const TLibHarmonics&) = delete;

    /// Frees every signal.
    void Clear() { Signals.clear(); }

    /// The index of the signal; -1 for none or a signal not in the library.
    int IndexOf(const TListHarmonic* signal) const;
    /// The index of the first signal whose name equals `name` exactly; -1 when none or when
    /// the name is empty.
    int FindByName(const std::string& name) const;
    /// The signal at that index; null outside the library.
    TListHarmonic* At(int index) const;

    /// With at least one signal, writes the file (replacing it only when the whole file was
    /// written); with none, deletes the file when it exists. Throws WriteError.
    void SaveToFile(const std::string& path) const;
    /// The file's bytes (header and body), as SaveToFile writes them.
    Bytes SaveToData() const;
    /// Appends the signals of the file (the caller empties the library first). A missing file
    /// or a header other than the library's loads nothing. Throws FileOpenError when the file
    /// cannot be read and ReadError when its body is damaged; the library is then unchanged.
    void LoadFromFile(const std::string& path);
    /// The same over the file's bytes; false when the header is not the library's.
    bool LoadFromData(const Bytes& data);

    std::vector<std::unique_ptr<TListHarmonic>> Signals;
};

/// The commands' load of an object's library: the library file beside the object appended to
/// `lib`. A file that cannot be read or is damaged shows the error's message in an error box,
/// leaves the library as it was and gives false; the program goes on.
bool LoadHarmonicLibraryFile(TLibHarmonics& lib, const std::string& objectFile);
/// The commands' save beside the object: a failure shows the error's message and gives false;
/// the file that was there stays.
bool SaveHarmonicLibraryFile(const TLibHarmonics& lib, const std::string& objectFile);

/// The program's harmonic library; null while the main window does not exist.
extern TLibHarmonics* LibHarmonics;
