/*
 * Keeps the harmonic signals in library order and converts them to and from the bytes of the
 * library file. Saving goes through SaveToData and loading through LoadFromData, whose field
 * orders must match. The two functions at the end wrap these paths so that the commands get a
 * result instead of an exception.
 */
#include "testsys/regimes/LibHarmonics.h"

#include "platform/FileIO.h"
#include "testsys/regimes/LibraryFiles.h"

TLibHarmonics* LibHarmonics = nullptr;

namespace {

/// Bytes of one component: N, A, Phi, k.
constexpr size_t kComponentSize = 32;
/// The least bytes of one signal: its name length and its component count.
constexpr size_t kMinSignalSize = 8;

}  // namespace

const TDataFileHeader& HarmonicLibraryHeader() {
    static const TDataFileHeader header =
        TDataFileHeader::Make("HAR", "V1.2", "List of harmonic signals", "Test system");
    return header;
}

std::string HarmonicLibraryFile(const std::string& objectFile) {
    return ChangeFileExt(objectFile, ".HAR");
}

int TLibHarmonics::IndexOf(const TListHarmonic* signal) const {
    if (!signal) return -1;
    // Compares addresses, not contents: an equal copy of a signal, such as one being edited, is
    // not found.
    for (size_t i = 0; i < Signals.size(); ++i)
        if (Signals[i].get() == signal) return static_cast<int>(i);
    return -1;
}

int TLibHarmonics::FindByName(const std::string& name) const {
    // Unnamed signals therefore do not count as duplicates of one another.
    if (name.empty()) return -1;
    for (size_t i = 0; i < Signals.size(); ++i)
        if (Signals[i]->Name == name) return static_cast<int>(i);
    return -1;
}

TListHarmonic* TLibHarmonics::At(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= Signals.size()) return nullptr;
    return Signals[static_cast<size_t>(index)].get();
}

// Writes even an empty library, as a header and a count of 0; SaveToFile decides whether a file is
// wanted. A signal with a name of 3 bytes and 2 components takes 4 + 3 + 4 + 2 * 32 = 75 bytes.
Bytes TLibHarmonics::SaveToData() const {
    ByteWriter w;
    const TDataFileHeader& header = HarmonicLibraryHeader();
    w.Raw(header.Bytes.data(), header.Bytes.size());
    w.I32(static_cast<int32_t>(Signals.size()));
    for (const auto& s : Signals) {
        WriteFileString(w, s->Name);
        w.I32(static_cast<int32_t>(s->Components.size()));
        for (const THarmonic& c : s->Components) {
            // N goes before A here and in LoadFromData; changing one side alone would swap the two
            // values without an error.
            w.F64(c.N);
            w.F64(c.A);
            w.F64(c.Phi);
            w.F64(c.k);
        }
    }
    return w.Take();
}

void TLibHarmonics::SaveToFile(const std::string& path) const {
    // An empty library removes the file, so that the old signals do not come back at the next
    // load.
    if (!Signals.empty())
        WriteLibraryFile(path, SaveToData());
    else
        RemoveLibraryFile(path);
}

bool TLibHarmonics::LoadFromData(const Bytes& data) {
    ByteReader r(data);
    TDataFileHeader header;
    r.Raw(header.Bytes.data(), header.Bytes.size());
    // A foreign header ends the load before the body is interpreted.
    if (!HeaderMatchesExact(header, HarmonicLibraryHeader())) return false;
    // The whole body is read before the library changes.
    std::vector<std::unique_ptr<TListHarmonic>> read;
    const int32_t count = r.Count(kMinSignalSize);
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto signal = std::make_unique<TListHarmonic>();
        signal->Name = ReadFileString(r);
        const int32_t components = r.Count(kComponentSize);
        signal->Components.resize(static_cast<size_t>(components));
        for (THarmonic& c : signal->Components) {
            c.N = r.F64();
            c.A = r.F64();
            c.Phi = r.F64();
            c.k = r.F64();
        }
        read.push_back(std::move(signal));
    }
    // Reached when the body was read without an exception. The new signals go behind the present
    // ones, so loading twice without Clear doubles them.
    for (auto& s : read) Signals.push_back(std::move(s));
    return true;
}

void TLibHarmonics::LoadFromFile(const std::string& path) {
    const std::optional<Bytes> data = ReadLibraryFile(path);
    // A missing file is a normal case, an object without harmonic signals, and raises nothing. The
    // result of LoadFromData is dropped, so a foreign header passes just as quietly.
    if (!data) return;
    LoadFromData(*data);
}

bool LoadHarmonicLibraryFile(TLibHarmonics& lib, const std::string& objectFile) {
    const std::string path = HarmonicLibraryFile(objectFile);
    return LoadShowingErrors(path, [&] { lib.LoadFromFile(path); });
}

bool SaveHarmonicLibraryFile(const TLibHarmonics& lib, const std::string& objectFile) {
    // The path is built inside the guarded call, and the write error ends there as a message and a
    // false result.
    return SaveShowingErrors([&] { lib.SaveToFile(HarmonicLibraryFile(objectFile)); });
}
