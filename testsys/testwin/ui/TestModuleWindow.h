#pragma once
// What the module windows built on the general test pages (TFormResult: independent source,
// independent frequency, distance protection) do alike as TModuleWindow: the report checks of
// the pages they share, the three regime libraries kept beside the object file, the close
// question and the end of the window.

#include <cstddef>
#include <string>

#include <QCloseEvent>

#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/module/ui/ModuleWindow.h"
#include "testsys/shell/settings/Settings.h"

class TConfigGeneral;
class TDataResult;
class TDigram;
class TVectHarmonic;

/// Whether the harmonics page has a signal to report.
bool HasHarmonicSignals(const TVectHarmonic& harmonic);
/// Whether the recorded-waveform page has a channel to report.
bool HasDigramChannels(const TDigram& digram);
/// Whether the results page has a curve to report.
bool HasResultCurves(const TDataResult& result);

/// The harmonic, regime and process libraries beside an object file are read (nothing for a
/// new object, an empty name: no library is looked for beside a file that is not there).
void LoadRegimeLibraries(const std::string& objectFile, TConfigGeneral* config);
/// The three libraries are written beside objectFile; the recorded waveforms' data files move
/// from the folder of `previous`.
void SaveRegimeLibraries(const std::string& previous, const std::string& objectFile);
/// The three libraries are emptied (their window goes).
void ClearRegimeLibraries();
/// The working copies of the recorded waveforms not saved go (closed without saving).
void DeleteRegimeWorkingCopies(const std::string& workDir);
/// The three libraries as they are written beside the object, appended to `image`; false
/// while a recorded waveform has a working copy in workDir that no save has taken yet.
bool AppendRegimeLibraries(const std::string& workDir, Bytes& image);

/// Places a newly opened module window through ModuleHost, or shows it on its own.
void ShowModuleWindow(QWidget* window);

/// The module-window side of a window on the general test pages: `Window` derives from
/// TFormResult and from this class and holds its test object as `Object`.
template <class Window>
class TTestModuleWindow : public TModuleObjectWindow<Window> {
public:
    /// Add-result was switched off: the results page is emptied.
    void ClearRunResult() override { self().ClearResult(); }

protected:
    /// The object with the libraries saved beside it; nothing while a recorded waveform's data
    /// is in no saved file yet.
    std::optional<Bytes> ObjectImage() const override {
        std::optional<Bytes> image = TModuleObjectWindow<Window>::ObjectImage();
        const auto& w = static_cast<const Window&>(*this);
        if (!image || !AppendRegimeLibraries(w.WorkDir(), *image)) return std::nullopt;
        return image;
    }

    /// "<program title> - <title> [<object file>]" as the main window's caption.
    void ShowMainCaption(const std::string& title) {
        TModuleWindow::SetHostCaption(
            &self(), ModuleHost.ProgramTitle + " - " + title + " [" + this->ObjectFileName() + "]");
    }

    /// The protocol's code of a page of the general test pages: configuration 1, AC diagram 2,
    /// DC diagram 3, harmonics 4, recorded waveforms 5, AC ramp 6, DC ramp 7, composite regime
    /// 8, results 9; 0 for any other page.
    int GeneralPageCode(const QWidget* page) const {
        const Window& w = static_cast<const Window&>(*this);
        const QWidget* const pages[] = {w.pageConfig,   w.pageVectorsAC, w.pageVectorsDC,
                                        w.pageHarmonic, w.pageDigram,    w.pageGenAC,
                                        w.pageGenDC,    w.pageRegims,    w.pageResult};
        for (int k = 0; k < 9; ++k)
            if (page == pages[k]) return k + 1;
        return 0;
    }

    /// Whether a general page (by its code) has something to report: nothing without a page
    /// (0), a signal on the harmonics page, a channel on the recorded-waveform page, a curve on
    /// the results page; the other pages always. The composite regime's page (8) has a check of
    /// its own in each window.
    bool GeneralPageHasContent(int code) const {
        const auto& o = *static_cast<const Window&>(*this).Object;
        switch (code) {
            case 0:
                return false;
            case 4:
                return HasHarmonicSignals(*o.Harmonic);
            case 5:
                return HasDigramChannels(*o.Digram);
            case 9:
                return HasResultCurves(*o.Result);
            default:
                return true;
        }
    }

    /// The window's closeEvent: a window ended already goes; otherwise it goes only when its
    /// FormCloseQuery allows it, and then through its FormClose.
    void ModuleCloseEvent(QCloseEvent* e) {
        if (closed_) {
            e->accept();
            return;
        }
        if (!self().FormCloseQuery()) {
            e->ignore();
            return;
        }
        self().FormClose();
        e->accept();
    }

    /// What every window does last when it goes: its timers stop, fileName goes into its entry
    /// of the names file, its link hooks go, the test set forgets the binary input and output
    /// configurations, the main caption is the program title again, OnModuleClose is called and
    /// the module's window pointer `instance` is emptied.
    void EndModuleWindow(size_t nameIndex, const std::string& fileName, Window*& instance) {
        Window& w = self();
        closed_ = true;
        w.tmTimePn.SetEnabled(false);
        w.tmBlincBt.SetEnabled(false);
        NameObj[nameIndex] = fileName;
        w.RemoveLinkHandlers();
        if (DataModuleCom) {
            DataModuleCom->ClearBinaryInputConfig();
            DataModuleCom->ClearBinaryOutputConfig();
        }
        TModuleWindow::SetHostCaption(&w, ModuleHost.ProgramTitle);
        if (this->OnModuleClose) this->OnModuleClose();
        if (instance == &w) instance = nullptr;
    }

    /// WriteObject of a window whose object has the regime libraries beside it: the object takes
    /// the name its writer gives it and is saved with its libraries (Window::SaveObject); the
    /// recorded waveforms' data files follow it from where it was (a new object works in the
    /// program's Temp folder).
    bool WriteObjectWithLibraries(const std::string& fileName) {
        Window& w = self();
        if (!w.Object) return false;
        const std::string previous =
            w.Object->FileName.empty() ? w.Object->GetWorkDir() : w.Object->FileName;
        w.Object->FileName = this->WrittenFileName(fileName);
        if (!w.SaveObject(previous)) return false;
        written_ = true;
        return true;
    }

    /// FormCloseQuery of such a window: never during a run; else the save question, and when
    /// the object was not written, the working copies of its recorded waveforms go.
    bool LibraryCloseQuery() {
        Window& w = self();
        if (w.RunKind != -1) return false;  // a run goes
        if (!w.Object) return true;
        written_ = false;
        if (!this->ModuleCloseQuery()) return false;
        if (!written_) DeleteRegimeWorkingCopies(w.WorkDir());
        return true;
    }

private:
    Window& self() { return static_cast<Window&>(*this); }
    bool closed_ = false;
    bool written_ = false;  // the object was written since the close question began
};
