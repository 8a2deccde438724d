/*
 * Stores composite regimes as lists of steps that refer to entries of the single-regime library.
 * In the file a step carries the kind and name of its regime, and loading turns these back into
 * pointers, so the single-regime library must be filled first. Steps whose regime is gone are left
 * out on saving and dropped on loading. Composites are appended one by one, so those before a
 * damaged record survive.
 */
#include "testsys/regimes/LibProcess.h"

#include "platform/FileIO.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/LibraryFiles.h"

TLibProcess* LibProcess = nullptr;

namespace {

/// The least bytes of a step record: kind, name length, T, dT, contact.
constexpr size_t kMinStepSize = 4 + 4 + 8 + 8 + 4;

// Decides which kinds may stand in the AC list; together with IsDCStepKind it splits the kinds,
// and a kind in neither list, such as idle, cannot be a step.
bool IsACStepKind(TRegimKind k) {
    return k == rkVectDiagram || k == rkDystDiagram || k == rkHarmonic || k == rkDigram ||
           k == rkBeat || k == rkRampAC;
}

bool IsDCStepKind(TRegimKind k) {
    return k == rkDiagramDirect || k == rkRampDC;
}

// The count comes before the steps, so the steps to keep are gathered first. Without a
// single-regime library nothing is kept and a count of 0 is written.
void WriteSteps(ByteWriter& w, const TRegimSteps& steps) {
    // A step whose entry was freed is never looked at.
    std::vector<const TRegimGeneral*> kept;
    for (const auto& s : steps)
        if (LibRegimsGeneral && LibRegimsGeneral->Contains(s->Regime)) kept.push_back(s.get());
    w.I32(static_cast<int32_t>(kept.size()));
    for (const TRegimGeneral* s : kept) {
        w.I32(RegimKindOf(s->Regime));
        WriteFileString(w, s->Regime->FileName);
        w.F64(s->T);
        w.F64(s->dT);
        w.I32(s->Contact);
    }
}

/// Reads one step list; the steps found in the single-regime library are appended.
void ReadSteps(ByteReader& r, bool ac, TRegimSteps& steps) {
    const int32_t n = r.Count(kMinStepSize);
    for (int32_t i = 0; i < n; ++i) {
        const TRegimKind kind = r.I32();
        // The fields are read in the order WriteSteps wrote them, and the whole record is consumed
        // before the step is judged; skipping earlier would leave the reader in the middle of it.
        std::string name = ReadFileString(r);
        auto step = std::make_unique<TRegimGeneral>();
        step->T = r.F64();
        step->dT = r.F64();
        const int32_t contact = r.I32();
        // A contact outside the range, for instance -5, becomes -1 (none) instead of failing the
        // load.
        step->Contact = contact >= 0 && contact < TTripContact::kContactCount ? contact : -1;
        if (!(ac ? IsACStepKind(kind) : IsDCStepKind(kind)) || !LibRegimsGeneral) continue;
        // The kind takes part in the search, so regimes of different kinds may share a name.
        const int index = LibRegimsGeneral->FindByName(name, kind);
        if (index < 0) continue;
        // The step does not own the entry; it is valid as long as the single-regime library keeps
        // it.
        step->Regime = LibRegimsGeneral->Entries[static_cast<size_t>(index)].get();
        // The search ignores the case of Latin letters, so the spelling may differ. This changes
        // the entry itself, and with it what other users of the entry see.
        step->Regime->FileName = std::move(name);
        steps.push_back(std::move(step));
    }
}

}  // namespace

const TDataFileHeader& ProcessLibraryHeader() {
    static const TDataFileHeader header =
        TDataFileHeader::Make("LPR", "V1.4", "List complicated regims", "Test system");
    return header;
}

std::string ProcessLibraryFile(const std::string& objectFile) {
    return ChangeFileExt(objectFile, ".LPR");
}

int TLibProcess::IndexOfName(const std::string& name) const {
    for (size_t i = 0; i < Composites.size(); ++i)
        if (SameRegimeName(Composites[i]->FileName, name)) return static_cast<int>(i);
    return -1;
}

bool TLibProcess::RemoveMissingSteps() {
    bool removed = false;
    for (auto& c : Composites)
        if (c->RemoveMissingSteps()) removed = true;
    // Composites that were already empty go too, but do not make the result true.
    std::erase_if(Composites,
                  [](const auto& c) { return c->StepsAC.empty() && c->StepsDC.empty(); });
    return removed;
}

Bytes TLibProcess::SaveToData() const {
    // No bytes at all rather than a bare header, since the format requires at least one record.
    if (Composites.empty()) return {};
    ByteWriter w;
    const TDataFileHeader& header = ProcessLibraryHeader();
    w.Raw(header.Bytes.data(), header.Bytes.size());
    // There is no count of composites; the end of the data ends the list. A composite whose steps
    // were all left out is written with two counts of 0, and loading drops it.
    for (const auto& c : Composites) {
        WriteFileString(w, c->FileName);
        WriteSteps(w, c->StepsAC);
        WriteSteps(w, c->StepsDC);
    }
    return w.Take();
}

void TLibProcess::SaveToFile(const std::string& path) const {
    // With no composites the file is removed, so that old ones do not return at the next load.
    if (!Composites.empty())
        WriteLibraryFile(path, SaveToData());
    else
        RemoveLibraryFile(path);
}

bool TLibProcess::LoadFromFile(const std::string& path) {
    const std::optional<Bytes> data = ReadLibraryFile(path);
    if (!data) return false;
    return LoadFromData(*data, path);
}

bool TLibProcess::LoadFromData(const Bytes& data, const std::string& path) {
    // Checked before reading, so a truncated file is reported as such and not taken for a file of
    // another type.
    if (data.size() < kDataFileHeaderSize) ThrowLibraryReadError(path, kFileShorterText);
    ByteReader r(data);
    TDataFileHeader header;
    r.Raw(header.Bytes.data(), header.Bytes.size());
    if (!HeaderMatchesExact(header, ProcessLibraryHeader())) return false;
    // Holds the reason until after the loop, where the error is thrown again with the file's path.
    std::optional<std::string> damaged;  // what is wrong with a damaged record
    try {
        while (!r.AtEnd()) {
            auto composite = std::make_unique<TListRegimsGeneral>();
            composite->FileName = ReadFileString(r);
            // AC comes before DC, as in SaveToData; the flag selects which kinds are accepted.
            ReadSteps(r, true, composite->StepsAC);
            ReadSteps(r, false, composite->StepsDC);
            if (composite->StepsAC.empty() && composite->StepsDC.empty()) continue;
            // The file keeps no kind: a composite of DC steps only was a DC composite.
            composite->Kind = composite->StepsAC.empty() ? 1 : 0;
            // Appended as soon as its record is complete; a later error does not take it back.
            Composites.push_back(std::move(composite));
        }
    } catch (const ReadError& e) {
        damaged = ReadErrorReason(e);
    }
    if (damaged) ThrowLibraryReadError(path, *damaged);
    return true;
}

bool LoadProcessLibraryFile(TLibProcess& lib, const std::string& objectFile) {
    const std::string path = ProcessLibraryFile(objectFile);
    // The result of LoadFromFile is dropped: a missing file or a foreign header raises no error to
    // show.
    return LoadShowingErrors(path, [&] { lib.LoadFromFile(path); });
}

bool SaveProcessLibraryFile(const TLibProcess& lib, const std::string& objectFile) {
    return SaveShowingErrors([&] { lib.SaveToFile(ProcessLibraryFile(objectFile)); });
}
