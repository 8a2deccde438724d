/*
 * Handles the three global regime libraries as one set and answers whether shared pages have
 * anything to report. Each library pointer may be null, and that library is then skipped. Loading,
 * saving and AppendRegimeLibraries all work on these same globals, so an image holds what the
 * libraries contain at that moment.
 */
#include "testsys/testwin/ui/TestModuleWindow.h"

#include <QWidget>

#include "testsys/regimes/Digram.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/results/DataResult.h"

bool HasHarmonicSignals(const TVectHarmonic& harmonic) {
    // Entries of Signal may be null; a single one that is not is enough.
    for (const TListHarmonic* s : harmonic.Signal)
        if (s) return true;
    return false;
}

bool HasDigramChannels(const TDigram& digram) {
    for (int k = 0; k < kDigramChannelCount; ++k)
        if (!digram.Data.IsEmpty(k)) return true;
    return false;
}

bool HasResultCurves(const TDataResult& result) {
    for (size_t k = 0; k < 6; ++k)
        if (!result.Coords[k].empty()) return true;
    return false;
}

void LoadRegimeLibraries(const std::string& objectFile, TConfigGeneral* config) {
    // With an empty name the libraries keep what they hold; emptying them is left to
    // ClearRegimeLibraries.
    if (objectFile.empty()) return;
    if (LibHarmonics) LoadHarmonicLibraryFile(*LibHarmonics, objectFile);
    if (LibRegimsGeneral) LoadRegimeLibraryFile(*LibRegimsGeneral, objectFile, config);
    if (LibProcess) LoadProcessLibraryFile(*LibProcess, objectFile);
}

void SaveRegimeLibraries(const std::string& previous, const std::string& objectFile) {
    if (LibHarmonics) SaveHarmonicLibraryFile(*LibHarmonics, objectFile);
    // Only this library needs the previous place, from which its data files move.
    if (LibRegimsGeneral) SaveRegimeLibraryFile(*LibRegimsGeneral, previous, objectFile);
    if (LibProcess) SaveProcessLibraryFile(*LibProcess, objectFile);
}

void ClearRegimeLibraries() {
    if (LibHarmonics) LibHarmonics->Clear();
    if (LibProcess) LibProcess->Clear();
    if (LibRegimsGeneral) LibRegimsGeneral->Clear();
}

void DeleteRegimeWorkingCopies(const std::string& workDir) {
    if (LibRegimsGeneral) LibRegimsGeneral->DeleteWorkingCopies(workDir);
}

bool AppendRegimeLibraries(const std::string& workDir, Bytes& image) {
    // Checked before anything is written, so on false the image is unchanged; ObjectImage then
    // returns no image at all.
    if (LibRegimsGeneral && LibRegimsGeneral->HasWorkingCopies(workDir)) return false;
    ByteWriter w;
    // The order is fixed, and a missing library still writes its length, 0, so the parts after it
    // keep their places.
    for (const Bytes& part : {LibHarmonics ? LibHarmonics->SaveToData() : Bytes(),
                              LibRegimsGeneral ? LibRegimsGeneral->SaveToData() : Bytes(),
                              LibProcess ? LibProcess->SaveToData() : Bytes()}) {
        // Each part's length first, so that bytes cannot move from one library to another.
        w.I64(static_cast<int64_t>(part.size()));
        w.Raw(part.data(), part.size());
    }
    const Bytes libraries = w.Take();
    image.insert(image.end(), libraries.begin(), libraries.end());
    return true;
}

void ShowModuleWindow(QWidget* window) {
    // A host that sets ShowWindow takes over showing the window completely; show() is not called
    // here as well.
    if (ModuleHost.ShowWindow)
        ModuleHost.ShowWindow(window);
    else
        window->show();
}
