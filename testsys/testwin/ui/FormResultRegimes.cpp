// The window menu "Режим": the regime of the shown page stored into the open object's
// libraries by name ("Сохранить", "Сохранить как...") and a library regime put back onto the
// page ("Загрузить..."); on the results page "Сохранить как..." saves the result graph.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/regimes/ui/FormProcess.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/FormName.h"
#include "testsys/testwin/ui/FormResult.h"

namespace {

/// How a page's regime goes into a library entry of its class.
struct TRegimeSave {
    TRegimKind Kind = rkAny;  ///< the class's library kind; rkComposite for the composite library
    // Passed to AskName as the prompt when a name has to be asked for.
    const char* Prompt = "";
    /// A new entry of the class filled from the page regime (with its conversion).
    std::function<std::unique_ptr<TGeneral>()> Make;
    /// The page regime copied over an existing entry (with its conversion).
    std::function<void(TGeneral& entry)> Fill;
    bool Refresh = true;  ///< an overwrite refreshes the composite regime
};

// The signal list may hold null entries, so its length says nothing; one non-null entry is enough
// to make the regime worth saving.
bool HasHarmonicSignal(const TVectHarmonic* h) {
    if (!h) return false;
    for (const TListHarmonic* s : h->Signal)
        if (s) return true;
    return false;
}

// One non-empty channel is enough. miRegimClick uses this to enable the save commands on the
// waveform page.
bool HasDigramData(const TDigram* d) {
    if (!d) return false;
    for (int k = 0; k < kDigramChannelCount; ++k)
        if (!d->Data.IsEmpty(k)) return true;
    return false;
}

// Looks for data in any of the six coordinate lists; a result object whose lists are all empty
// counts as no result.
bool HasResultData(const TDataResult* r) {
    if (!r) return false;
    for (int k = 0; k < 6; ++k)
        if (!r->Coords[static_cast<size_t>(k)].empty()) return true;
    return false;
}

}  // namespace

// Maps the shown page to the member that holds its regime. Null comes back for the results page,
// for a page not named here, and for a page whose regime does not exist, so callers must check it.
TGeneral* TFormResult::PageRegime() const {
    const QWidget* page = pageMain->currentWidget();
    if (page == pageVectorsAC) return VectDiagram;
    if (page == pageVectorsDC) return DiagramDirect;
    if (page == pageHarmonic) return VectHarmonic;
    if (page == pageDigram) return Digram;
    if (page == pageGenAC) return RegimGeneratorAC;
    if (page == pageGenDC) return RegimGeneratorDC;
    if (page == pageRegims) return ListRegimsGeneral;
    return nullptr;
}

void TFormResult::miRegimClick() {
    // A pending edit is committed (its exit handler runs) before anything is saved.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
        focus->clearFocus();
        QApplication::processEvents();
    }
    const QWidget* page = pageMain->currentWidget();
    // Pages without a test below keep this value: vector diagrams and ramps can be saved at any
    // time, while harmonics, waveforms and composites need content first.
    bool enabled = true;
    if (page == pageHarmonic) enabled = HasHarmonicSignal(VectHarmonic);
    if (page == pageDigram) enabled = HasDigramData(Digram);
    if (page == pageRegims)
        enabled = ListRegimsGeneral && !ListRegimsGeneral->ActiveSteps().empty();
    if (page == pageResult) {
        // On the results page "Сохранить как..." goes to SaveResultGraph, so its state depends on
        // the result data and not on a regime.
        miSaveRegimAs->setEnabled(HasResultData(DataResult));
        return;
    }
    miSaveRegim->setEnabled(enabled);
    miSaveRegimAs->setEnabled(enabled);
}

// ---- save ------------------------------------------------------------------------------------

namespace {

/// The steps of a save of a page regime that is not a recorded waveform.
void SaveRegime(TFormResult& w, TGeneral& regime, const TRegimeSave& how, bool saveAs) {
    // Composite regimes are kept in LibProcess and the other kinds in LibRegimsGeneral. The three
    // helpers below hide that choice, so the naming steps after them are the same for both.
    const bool composite = how.Kind == rkComposite;
    // Returns an index into the library in use, or -1 when the name is not there or the library
    // does not exist.
    auto find = [&](const std::string& name) {
        if (composite) return LibProcess ? LibProcess->IndexOfName(name) : -1;
        return LibRegimsGeneral ? LibRegimsGeneral->FindByName(name, how.Kind) : -1;
    };
    auto append = [&]() {
        if (composite) {
            auto entry = how.Make();
            // The cast holds because the composite page's Make builds a TListRegimsGeneral. The
            // library's list takes over ownership of the released pointer.
            LibProcess->Composites.emplace_back(static_cast<TListRegimsGeneral*>(entry.release()));
        } else {
            LibRegimsGeneral->Entries.push_back(how.Make());
        }
    };
    // The entry object is kept and only its contents are replaced, so its address stays valid.
    // RefreshCompositeRegime uses that address to find out whether the composite regime has this
    // entry as a step.
    auto overwrite = [&](int index) {
        TGeneral& entry =
            composite ? static_cast<TGeneral&>(*LibProcess->Composites[static_cast<size_t>(index)])
                      : *LibRegimsGeneral->Entries[static_cast<size_t>(index)];
        how.Fill(entry);
        if (how.Refresh) w.RefreshCompositeRegime(&entry);
    };
    // append and overwrite dereference the library without a check. find would answer -1 for a
    // missing library, and that would lead straight to append, so the save has to end here.
    if ((composite && !LibProcess) || (!composite && !LibRegimsGeneral)) return;

    // A plain save of a named regime asks nothing: it overwrites the entry of that name and kind,
    // or adds one if the library has none. A regime without a name falls through to the name
    // dialog, even for a plain save.
    if (!saveAs && !RemoveSpaces(regime.FileName).empty()) {
        const int index = find(regime.FileName);
        if (index < 0)
            append();
        else
            overwrite(index);
        return;
    }
    // "Save as" offers the present name for editing; a first save starts with an empty field.
    std::string name = saveAs ? regime.FileName : std::string();
    if (!w.AskName || w.AskName(how.Prompt, name) != mrOk) return;
    if (RemoveSpaces(name).empty()) {
        ShowError(kNoRegimeNameText);
        return;
    }
    const int index = find(name);
    if (index < 0) {
        // The name is set before append because Make copies the page regime as it stands at that
        // moment.
        regime.FileName = name;
        append();
        return;
    }
    // The page regime is renamed only after Yes, so a refusal changes nothing. For example, a page
    // regime "A" saved as an existing "B" becomes "B" and fills entry "B", while entry "A" stays
    // in the library.
    if (AskQuestion(kRegimeExistsText, mbYesNo) != mrYes) return;
    regime.FileName = name;
    // The index is looked up again after the question box instead of reusing the one found before
    // it.
    overwrite(find(name));
}

}  // namespace

void TFormResult::SaveVectDiagram(bool saveAs) {
    if (!VectDiagram || !Config) return;
    TRegimeSave how;
    how.Kind = RegimKindOf(VectDiagram);
    how.Prompt = "Наименование векторной диаграммы";
    // The flag is set on the page's diagram before SaveRegime runs, so Make and Fill copy from a
    // diagram that already has it.
    if (dynamic_cast<TVectDiagramGeneral*>(VectDiagram)) VectDiagram->GeneralUse = true;
    how.Make = [this]() -> std::unique_ptr<TGeneral> {
        std::unique_ptr<TVectDiagram> entry = NewVectDiagramEntry();
        entry->Assign(*VectDiagram);
        // The conversion is done on the copy and after Assign, which would otherwise overwrite it.
        // The page's diagram keeps its primary values, and LoadVectDiagramRegime converts back
        // with ToPrimary.
        entry->ToSecondary();
        // The last argument gives the direction of the copy: true from the page into the library,
        // false on a load.
        DiagramEntryCopied(*entry, *VectDiagram, true);
        return entry;
    };
    how.Fill = [this](TGeneral& entry) {
        // The cast relies on the library search being made with the kind of the page's diagram, so
        // the entry found is a vector diagram as well.
        auto& d = static_cast<TVectDiagram&>(entry);
        d.Assign(*VectDiagram);
        d.ToSecondary();
        DiagramEntryCopied(d, *VectDiagram, true);
    };
    SaveRegime(*this, *VectDiagram, how, saveAs);
}

// Gives callers the same save steps with their own make and fill functions. Refresh keeps its
// default of true, so overwriting an entry also refreshes the composite regime.
void TFormResult::SaveLibraryRegime(TGeneral& regime, int32_t kind, const char* prompt,
                                    std::function<std::unique_ptr<TGeneral>()> make,
                                    std::function<void(TGeneral& entry)> fill, bool saveAs) {
    TRegimeSave how;
    how.Kind = kind;
    how.Prompt = prompt;
    how.Make = std::move(make);
    how.Fill = std::move(fill);
    SaveRegime(*this, regime, how, saveAs);
}

void TFormResult::SaveVectDiagramRegime() {
    SaveVectDiagram(false);
}
void TFormResult::SaveVectDiagramRegimeAs() {
    SaveVectDiagram(true);
}

// The one place that decides the class of a new vector diagram entry; SaveVectDiagram then works
// on it as a TVectDiagram.
std::unique_ptr<TVectDiagram> TFormResult::NewVectDiagramEntry() const {
    return std::make_unique<TVectDiagramGeneral>(Config);
}

namespace {

/// The recorded waveforms of the page into their library entry and its working data file.
void SaveDigramRegime(TFormResult& w, TDigram& digram, bool saveAs) {
    if (!LibRegimsGeneral || !w.Config) return;
    TLibRegimsGeneral& lib = *LibRegimsGeneral;
    const std::string folder = w.WorkDir();
    // A WriteError is reported to the user here and turned into false. Callers use the result to
    // hold back later changes to the entry and the composite regime.
    auto write = [&](const std::string& name) {
        try {
            digram.SaveDataFile(DigramDataFile(folder, name, kDigramWorkingExt), *w.Config);
            return true;
        } catch (const WriteError& e) {
            ShowError(WithWriteFailure(e.what(), e));
            return false;
        }
    };
    // The library entry gets just a name; the waveform data itself is in the file that write
    // creates for that name.
    auto append = [&](const std::string& name) {
        auto entry = std::make_unique<TNameDigram>();
        entry->FileName = name;
        lib.Entries.push_back(std::move(entry));
    };
    if (!saveAs && !RemoveSpaces(digram.FileName).empty()) {
        const int index = lib.FindByName(digram.FileName, rkDigram);
        if (index < 0) {
            append(digram.FileName);
            write(digram.FileName);
            return;
        }
        auto* entry = static_cast<TNameDigram*>(lib.Entries[static_cast<size_t>(index)].get());
        // The file is written first. If that fails, the entry's Deleted mark and the composite
        // regime stay as they are.
        if (!write(entry->FileName)) return;
        // Saving under the name of an entry marked as deleted brings the entry back; the composite
        // regime is refreshed only for an entry that was not deleted.
        if (entry->Deleted)
            entry->Deleted = 0;
        else
            w.RefreshCompositeRegime(entry);
        return;
    }
    std::string name = saveAs ? digram.FileName : std::string();
    if (!w.AskName || w.AskName("Наименование файла цифрограмм", name) != mrOk) return;
    if (RemoveSpaces(name).empty()) {
        ShowError(kNoRegimeNameText);
        return;
    }
    const int index = lib.FindByName(name, rkDigram);
    if (index < 0) {
        digram.FileName = name;
        append(name);
        write(name);
        return;
    }
    auto* entry = static_cast<TNameDigram*>(lib.Entries[static_cast<size_t>(index)].get());
    // An entry marked as deleted does not count as a name in use, so there is no overwrite
    // question. The mark is cleared once its file has been written.
    if (entry->Deleted) {
        digram.FileName = name;
        if (write(name)) entry->Deleted = 0;
        return;
    }
    // A live entry is overwritten only after Yes. Until then the page's waveform keeps its old
    // name, and the composite regime is refreshed only if the new file was written.
    if (AskQuestion(kDigramExistsText, mbYesNo) != mrYes) return;
    digram.FileName = name;
    if (write(name)) w.RefreshCompositeRegime(entry);
}

}  // namespace

void TFormResult::miSaveRegimClick() {
    SavePageRegime(false);
}

void TFormResult::miSaveRegimAsClick() {
    // The results page has no regime to store, so its "save as" writes the graph to a file
    // instead.
    if (pageMain->currentWidget() == pageResult)
        SaveResultGraph();
    else
        SavePageRegime(true);
}

// Chooses how the shown page's regime is copied into a library entry, then leaves naming,
// searching and storing to SaveRegime. Vector diagrams and recorded waveforms branch off first:
// one has its own entry class and the other keeps its data in a file.
void TFormResult::SavePageRegime(bool saveAs) {
    const QWidget* page = pageMain->currentWidget();
    // The conversions and the waveform file below dereference Config, so nothing is saved without
    // it.
    if (!Config) return;
    if (page == pageVectorsAC) {
        SaveVectDiagram(saveAs);
        return;
    }
    if (page == pageDigram) {
        if (Digram) SaveDigramRegime(*this, *Digram, saveAs);
        return;
    }
    TGeneral* regime = PageRegime();
    // This check also covers the lambdas below: PageRegime returned the same member that the
    // branch for this page dereferences.
    if (!regime) return;
    TRegimeSave how;
    if (page == pageGenAC) {
        how.Kind = rkRampAC;
        how.Prompt = "Наименование режима AC";
        how.Make = [this]() -> std::unique_ptr<TGeneral> {
            auto e = std::make_unique<TRegimGeneratorAC>(Config);
            e->Assign(*RegimGeneratorAC);
            // Only the copy is converted to secondary values; the load of an AC ramp undoes this
            // with ToPrimary.
            e->ToSecondary();
            return e;
        };
        how.Fill = [this](TGeneral& e) {
            auto& r = static_cast<TRegimGeneratorAC&>(e);
            r.Assign(*RegimGeneratorAC);
            r.ToSecondary();
        };
    } else if (page == pageGenDC) {
        how.Kind = rkRampDC;
        how.Prompt = "Наименование режима DC";
        // Overwriting a DC ramp leaves the composite regime alone.
        how.Refresh = false;
        how.Make = [this]() -> std::unique_ptr<TGeneral> {
            auto e = std::make_unique<TRegimGeneratorDC>();
            // DC regimes are stored as they stand, with no primary to secondary conversion, and
            // the load accordingly has no ToPrimary.
            e->Assign(*RegimGeneratorDC);
            return e;
        };
        how.Fill = [this](TGeneral& e) {
            static_cast<TRegimGeneratorDC&>(e).Assign(*RegimGeneratorDC);
        };
    } else if (page == pageHarmonic) {
        how.Kind = rkHarmonic;
        how.Prompt = "Наименование гармоник";
        how.Make = [this]() -> std::unique_ptr<TGeneral> {
            auto e = std::make_unique<TVectHarmonic>();
            e->Assign(*VectHarmonic);
            // The harmonic conversion takes the configuration as an argument, and the load passes
            // it to ToPrimary in the same way.
            e->ToSecondary(*Config);
            return e;
        };
        how.Fill = [this](TGeneral& e) {
            auto& h = static_cast<TVectHarmonic&>(e);
            h.Assign(*VectHarmonic);
            h.ToSecondary(*Config);
        };
    } else if (page == pageVectorsDC) {
        how.Kind = rkDiagramDirect;
        how.Prompt = "Наименование диаграммы постоянного тока";
        how.Make = [this]() -> std::unique_ptr<TGeneral> {
            auto e = std::make_unique<TDiagramDirect>();
            e->Assign(*DiagramDirect);
            return e;
        };
        how.Fill = [this](TGeneral& e) { static_cast<TDiagramDirect&>(e).Assign(*DiagramDirect); };
    } else if (page == pageRegims) {
        how.Kind = rkComposite;
        how.Prompt = "Наименование составного режима";
        // The entry written here is itself a composite in LibProcess, so the refresh meant for a
        // changed step is not requested.
        how.Refresh = false;
        how.Make = [this]() -> std::unique_ptr<TGeneral> {
            auto e = std::make_unique<TListRegimsGeneral>();
            e->Assign(*ListRegimsGeneral);
            return e;
        };
        how.Fill = [this](TGeneral& e) {
            static_cast<TListRegimsGeneral&>(e).Assign(*ListRegimsGeneral);
        };
    } else {
        return;
    }
    // The lambdas in how capture this and are called inside SaveRegime, so they do not outlive
    // this call.
    SaveRegime(*this, *regime, how, saveAs);
}

// ---- load ------------------------------------------------------------------------------------

void TFormResult::DropMissingSteps() {
    // Both results are stored before they are combined. Written as a single || expression, a
    // removal from the page's own composite would skip the cleaning of the library's composites.
    const bool own = ListRegimsGeneral && ListRegimsGeneral->RemoveMissingSteps();
    const bool library = LibProcess && LibProcess->RemoveMissingSteps();
    // The composite page is shown anew only if a step was actually removed from one of them.
    if (own || library) ShowCompositeRegime(true);
}

// Without a question from LimitQuestion the values are accepted and no box appears; otherwise only
// Yes accepts them. Callers ask before they copy the entry, so a No leaves the page unchanged.
bool TFormResult::AcceptLimits(double u, double uMax, double i, double iMax) {
    const std::optional<std::string> question = LimitQuestion(u, uMax, i, iMax);
    return !question || AskQuestion(*question, mbYesNo) == mrYes;
}

namespace {

/// The chosen library entry of class T, or null.
template <class T>
T* ChosenEntry(int result, int index) {
    // A cancel, the initial index of -1, a missing library and an index past its end all give
    // null. With 3 entries, for example, indexes 0 to 2 pass and 3 does not.
    if (result != mrOk || index < 0 || !LibRegimsGeneral ||
        index >= static_cast<int>(LibRegimsGeneral->Entries.size()))
        return nullptr;
    // An entry of another class also gives null. The library still owns the object, so the pointer
    // is for immediate copying and not for keeping.
    return dynamic_cast<T*>(LibRegimsGeneral->Entries[static_cast<size_t>(index)].get());
}

}  // namespace

// Lets the user pick an entry of the given kind without loading it onto the page. The caller gets
// a pointer into the library, or null on a cancel.
TGeneral* TFormResult::ChooseLibraryRegime(int32_t kind, bool includeIndependent) {
    if (!RegimeChooser) return nullptr;
    // Stays -1 if the chooser sets nothing, which ChosenEntry rejects.
    int index = -1;
    const int compositeKind = ListRegimsGeneral ? ListRegimsGeneral->Kind : 0;
    const int result =
        RegimeChooser(index, kind, compositeKind, includeIndependent, true, WorkDir());
    // Done after a cancel as well, because the result is examined only on the next line.
    DropMissingSteps();
    return ChosenEntry<TGeneral>(result, index);
}

namespace {

// Trip times belong to the regime they were measured with, so a load clears them and updates the
// display; otherwise the new regime would stand beside the old times.
void ClearTrips(TFormResult& w, TGeneral* regime) {
    if (!regime) return;
    regime->Trips.ClearTrips();
    w.ShowInputTripTimes(&regime->Trips, false);
}

}  // namespace

void TFormResult::LoadVectDiagramRegime(bool includeIndependent) {
    if (!VectDiagram || !Config || !RegimeChooser) return;
    int index = -1;
    const int compositeKind = ListRegimsGeneral ? ListRegimsGeneral->Kind : 0;
    const int result =
        RegimeChooser(index, rkVectDiagram, compositeKind, includeIndependent, true, WorkDir());
    DropMissingSteps();
    const auto* entry = ChosenEntry<TVectDiagram>(result, index);
    if (!entry) return;
    // The limits are checked on the stored entry, before ToPrimary and before anything on the page
    // changes, so a refusal keeps the present diagram.
    if (!AcceptLimits(GetMaxPhaseVoltage(*entry), Config->RangeAC.URange.Max,
                      GetMaxPhaseCurrent(*entry), Config->RangeAC.IRange.Max))
        return;
    // This is the save in reverse: copy, convert to primary values, then DiagramEntryCopied with
    // false. The conversion must follow Assign, which brings in the stored secondary values.
    VectDiagram->Assign(*entry);
    VectDiagram->ToPrimary();
    DiagramEntryCopied(*VectDiagram, *entry, false);
    // Range and colours are set after the copy, so that they come from this configuration and
    // these settings; the controls are then bound, and the painting comes last.
    VectDiagram->SetRangeFromConfig(true);
    VectDiagram->SetVectorColors(Settings.DisplayColors);
    BindVectDiagram();
    ShowFrequency();
    ClearTrips(*this, VectDiagram);
    VectDiagram->Paint();
}

// Loads a library regime onto the shown page. The branches share one pattern: choose, check the
// entry, copy it, adapt it to the configuration, show it and clear the old trip times. Each early
// return comes before the page's regime is changed.
void TFormResult::miLoadRegimClick() {
    const QWidget* page = pageMain->currentWidget();
    if (!Config || !RegimeChooser) return;
    const std::string folder = WorkDir();
    const int compositeKind = ListRegimsGeneral ? ListRegimsGeneral->Kind : 0;
    int index = -1;
    if (page == pageVectorsAC) {
        // This call does its own choosing, so the index and folder prepared above are not used on
        // this page.
        LoadVectDiagramRegime(true);
    } else if (page == pageGenAC && RegimGeneratorAC) {
        const int result = RegimeChooser(index, rkRampAC, compositeKind, true, true, folder);
        const auto* entry = ChosenEntry<TRegimGeneratorAC>(result, index);
        if (!entry) return;
        TRegimGeneratorAC& r = *RegimGeneratorAC;
        r.Assign(*entry);
        r.ToPrimary();
        // The start and end diagrams take their range from the configuration, while the diagram of
        // the present coordinates gets the maximum range.
        r.StartDiagram->SetRangeFromConfig(false);
        r.EndDiagram->SetRangeFromConfig(false);
        r.CurrentDiagram->SetMaxRange();
        // The casts to the base class give the list one element type, which the range-for over a
        // braced list needs.
        for (TVectDiagram* d : {static_cast<TVectDiagram*>(r.StartDiagram.get()),
                                static_cast<TVectDiagram*>(r.EndDiagram.get()),
                                static_cast<TVectDiagram*>(r.CurrentDiagram.get())})
            d->SetColors(Settings.DisplayColors);
        // The ramp diagrams are bound and the regime shown once the copied values, ranges and
        // colours are in place; the start diagram is then bound again and painted.
        TFormGenAC::BindRampDiagrams();
        TFormGenAC::ShowRampRegime();
        r.StartDiagram->RebindControls();
        r.StartDiagram->Paint();
        ClearTrips(*this, &r);
    } else if (page == pageGenDC && RegimGeneratorDC) {
        const int result = RegimeChooser(index, rkRampDC, compositeKind, true, true, folder);
        const auto* entry = ChosenEntry<TRegimGeneratorDC>(result, index);
        if (!entry) return;
        TRegimGeneratorDC& r = *RegimGeneratorDC;
        r.Assign(*entry);
        // The DC ramp follows the AC one but takes its ranges from RangeDC and has no ToPrimary,
        // because its save stores the values unconverted.
        r.StartDiagram->SetRangeFromConfig(Config->RangeDC, false);
        r.EndDiagram->SetRangeFromConfig(Config->RangeDC, false);
        r.CurrentDiagram->SetMaxRange();
        for (TDiagramDirect* d : {static_cast<TDiagramDirect*>(r.StartDiagram.get()),
                                  static_cast<TDiagramDirect*>(r.EndDiagram.get()),
                                  static_cast<TDiagramDirect*>(r.CurrentDiagram.get())})
            d->SetColors(Settings.DisplayColors);
        TFormGenDC::BindRampDiagrams();
        TFormGenDC::ShowRampRegime();
        r.StartDiagram->RebindControls();
        r.StartDiagram->Paint();
        ClearTrips(*this, &r);
    } else if (page == pageHarmonic && VectHarmonic) {
        const int result = RegimeChooser(index, rkHarmonic, compositeKind, true, true, folder);
        DropMissingSteps();
        const auto* entry = ChosenEntry<TVectHarmonic>(result, index);
        if (!entry) return;
        VectHarmonic->Assign(*entry);
        // Undoes the ToSecondary(*Config) of the save and has to come after Assign.
        VectHarmonic->ToPrimary(*Config);
        ClearTrips(*this, VectHarmonic);
        ShowHarmonicRegime();
    } else if (page == pageRegims && ListRegimsGeneral) {
        // Composites have their own chooser and library. ChosenEntry looks only in
        // LibRegimsGeneral, so the index is checked here against LibProcess->Composites.
        if (!ProcessChooser || !LibProcess) return;
        const int result = ProcessChooser(index);
        if (result != mrOk || index < 0 || index >= static_cast<int>(LibProcess->Composites.size()))
            return;
        ListRegimsGeneral->Assign(*LibProcess->Composites[static_cast<size_t>(index)]);
        // Steps whose regime is missing are removed from the page's copy before it is shown; this
        // call leaves the library's composite as it is.
        ListRegimsGeneral->RemoveMissingSteps();
        ShowCompositeRegime(true);
        ClearTrips(*this, ListRegimsGeneral);
    } else if (page == pageDigram && Digram) {
        const int result = RegimeChooser(index, rkDigram, compositeKind, true, true, folder);
        DropMissingSteps();
        const auto* entry = ChosenEntry<TNameDigram>(result, index);
        if (!entry) return;
        std::string path = DigramDataFile(folder, entry->FileName, kDigramWorkingExt);
        // The working file is preferred, since that is the one SaveDigramRegime writes. The file
        // with the saved extension is used only when no working file exists, and the user gets an
        // error if both are absent.
        if (!FileExists(path)) path = DigramDataFile(folder, entry->FileName, kDigramSavedExt);
        if (!FileExists(path)) {
            ShowError(kFileNotFoundText);
            return;
        }
        try {
            // A false result ends the load without a message from here, while a ReadError is shown
            // to the user. In both cases the name and the shown channels below are not updated.
            if (!Digram->LoadDataFile(path, *Config)) return;
        } catch (const ReadError& e) {
            ShowError(e.what());
            return;
        }
        // The name is taken over only after a successful load, so a later plain save writes back
        // to the entry the data came from.
        Digram->FileName = entry->FileName;
        ShowDigramChannels();
        ClearTrips(*this, Digram);
    } else if (page == pageVectorsDC && DiagramDirect) {
        const int result = RegimeChooser(index, rkDiagramDirect, compositeKind, true, true, folder);
        DropMissingSteps();
        const auto* entry = ChosenEntry<TDiagramDirect>(result, index);
        if (!entry) return;
        // As with AC diagrams, the check comes before the copy, here against the DC ranges; on a
        // No the page keeps its diagram.
        if (!AcceptLimits(GetMaxDirectVoltage(*entry), Config->RangeDC.URange.Max,
                          GetMaxDirectCurrent(*entry), Config->RangeDC.IRange.Max))
            return;
        DiagramDirect->Assign(*entry);
        // Range and colours are applied to the copied values before the controls are bound and the
        // coupling modes shown. Painting is left to the end, after the old trip times are cleared.
        DiagramDirect->SetRangeFromConfig(Config->RangeDC, true);
        DiagramDirect->SetVectorColors(Settings.DisplayColors);
        BindDirectDiagram();
        TFormVectorsDC::ShowCouplingModes();
        ClearTrips(*this, DiagramDirect);
        DiagramDirect->Paint();
    }
}
