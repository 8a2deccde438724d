#pragma once
// What the main window reaches of a module window, and what it lends every module window.
//
// The main window knows no module's classes. It opens a module through the opener in that
// module's row of the module table (testsys/app/ModuleTable.cpp) and from then on talks
// to the window only through TModuleWindow: the object commands New, Open, Save and Save As,
// the protocol's add command, add-result, the primary/secondary switch, the graphics dialog,
// the caption and the close question. A module window reaches the main window only through
// ModuleHost, which the main window fills when it is created and empties when it goes; left
// empty (in a window's own tests), a module window stands alone as a top-level window.
//
// Adding a module:
//   1. Derive the module window from its pages' base (TFormCfgDevice or a link of the test
//      window chain) and from TModuleWindow; implement the pure operations below and override
//      the others where the module differs (primary/secondary, a run result that add-result
//      clears, analog-input combos, RIO names).
//   2. Write its opener, `TModuleWindow* Open...Module(const TModuleOpenArgs&)`: focus the
//      open window and return it, or create the window, load the object named in the
//      arguments (a new object for an empty name), show it through ModuleHost.ShowWindow (or
//      show() when that is empty), set the main caption, install its link hooks, return it.
//   3. Its closeEvent refuses while a run goes, then asks ModuleCloseQuery(); its FormClose
//      stores the object's file name in its names-file entry, removes its link hooks, puts
//      ModuleHost.ProgramTitle back as the main caption and calls OnModuleClose.
//   4. Put the opener into the module's row of the module table.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ByteStream.h"
#include "testsys/shell/module/ui/FileDialogs.h"
#include "testsys/shell/report/ReportPage.h"

class QWidget;
class TConfigGeneral;

/// The object files of a module as its file dialogs show them. Filters are pairs
/// "description|pattern|...".
struct TModuleFiles {
    std::string DefaultExt;    ///< without the dot: "smr"
    std::string SaveFilter;    ///< Save and the close question's save dialog
    std::string SaveAsFilter;  ///< Save As
    std::string OpenFilter;    ///< Open
    /// The close question's save dialog when the module has a filter of its own there.
    std::string CloseSaveFilter;
    /// A RIO file the object was imported from is no file of its own: Save asks for a name
    /// instead of writing the object's own format next to it without asking.
    bool RioAsksForName = false;

    /// One filter "name (*.ext)|*.ext" for all three dialogs.
    static TModuleFiles Plain(const std::string& name, const std::string& ext);
};

/// What the main window lends every module window.
struct TModuleHost {
    /// The main window's caption while no object file is shown.
    std::string ProgramTitle = "DUZU";
    /// Places a newly opened window in the main window's MDI area and shows it.
    std::function<void(QWidget* window)> ShowWindow;
    /// Sets the main window's caption.
    std::function<void(const std::string& caption)> SetMainCaption;
    /// Disables the main window's commands while a run goes and enables them again.
    std::function<void(bool enabled)> EnableMainForm;
    /// Shows what the module window's exchange with its device does in the main window's
    /// status line (empty: nothing).
    std::function<void(const std::string& text)> ShowModuleStatus;
    /// Clears the main window's module-change permission: the close the user cancelled stops
    /// the module change, New, Open or exit that asked for it.
    std::function<void()> RefuseModuleChange;
    /// The file dialogs (ExecuteFileDialog when empty).
    TAskFileName AskFileName;
    /// Appends pages to the protocol without the comment question (a scenario's pages): the
    /// builder adds them to the main window's list; the protocol is then marked unsaved, its
    /// open preview refreshed and its view and clear commands enabled.
    std::function<void(const std::function<void(TReportPages& pages)>& build)> AddProtocolPages;
};
/// The one host of the program (set by its main window).
extern TModuleHost ModuleHost;

/// What an opener gets.
struct TModuleOpenArgs {
    std::string FileName;  ///< empty: a new object
    int Variant = 0;       ///< MRZS: 0 MRZS-05M, 1 MRZS-05L
    /// An object the open window already made of FileName for Open (an import); null
    /// otherwise. The opener casts it back to its own type.
    std::shared_ptr<void> Prepared;
};

/// What Save As does with the chosen name.
enum class TSaveAsTarget {
    Object,  ///< the object takes the name and is written in its own format
    Export,  ///< ExportObject writes another format; the object keeps its name
    Nothing  ///< a name the module does not write
};

class TModuleWindow {
public:
    virtual ~TModuleWindow();

    // ---- identity ----
    /// The window itself (the main window focuses and closes it).
    virtual QWidget* ModuleWidget() = 0;
    /// MRZS: the variant of the open object (0 MRZS-05M, 1 MRZS-05L); 0 for the others.
    virtual int ModuleVariant() const { return 0; }
    /// The test-set configuration of the window's object.
    virtual TConfigGeneral* ModuleConfig() = 0;

    // ---- the object and its files ----
    virtual TModuleFiles ObjectFiles() const = 0;
    virtual std::string ObjectFileName() const = 0;
    /// The file a write under fileName produces (a writer that forces its own extension).
    virtual std::string WrittenFileName(const std::string& fileName) const { return fileName; }
    /// The object takes fileName (where it is not its name already) and is written there, its
    /// previous location handled by the module. False when nothing was written (the writer
    /// reported why); the shared save then gives the object back its previous name.
    virtual bool WriteObject(const std::string& fileName) = 0;
    /// The object is bound to fileName again without being written (a failed write's name
    /// goes back to the file it had).
    virtual void SetObjectFileName(const std::string& fileName) = 0;
    virtual TSaveAsTarget SaveAsTarget(const std::string& fileName) const;
    /// Save As of a name that SaveAsTarget gives as Export.
    virtual bool ExportObject(const std::string& fileName);
    /// Open of a chosen file: whether the window is to be replaced by one with that file. It
    /// fills args for the opener and may prepare the object there (an import), so that a file
    /// that cannot be taken leaves the open window as it is. By default a file that
    /// OpenRefusal refuses is said in an error box and not taken.
    virtual bool PrepareOpen(const std::string& fileName, TModuleOpenArgs& args);
    /// Why the module cannot open the file (the message naming it and what is wrong: not the
    /// module's file, a version this program does not read), or empty when it can.
    virtual std::string OpenRefusal(const std::string& /*fileName*/) const { return {}; }
    /// "<program title> - <module> [<file>]" as the main window's caption.
    virtual void SetMainCaption() = 0;

    // ---- protocol ----
    /// The page code of what the window shows (0: nothing can be added).
    virtual int ReportPageCode() const = 0;
    /// Whether the shown page has something to report (an empty result list has not).
    virtual bool HasReportContent() const { return true; }
    /// Builds the pages of what the window shows (the colour switch around preview pictures
    /// included) and appends them.
    virtual void AddReport(TReportComment comment, TReportPages& pages) = 0;

    // ---- the main window's settings commands ----
    /// The module's graphics dialog; on OK the window applies the new colours.
    virtual void ConfigureGraphics(QWidget* parent) = 0;
    /// Switches the configuration to primary or secondary values and shows them (called only
    /// when the configuration's mode differs from the request).
    virtual void SwitchPrimarySecondary(bool primary);
    /// Add-result was switched off: the window's run result is emptied.
    virtual void ClearRunResult() {}
    /// The analog-input configuration changed: the window refills its controls that list them.
    virtual void AnalogInputConfigChanged() {}

    // ---- saving (the same for every module) ----
    /// Save: a named object is written under its name (after the overwrite question when its
    /// writer would replace another file, such as X.syn beside an imported X.rio); an unnamed
    /// one, or an imported RIO name where RioAsksForName, asks for a name first. True when the
    /// object was written.
    bool SaveObject();
    /// Save As: asks for a name; an existing file is replaced only after the overwrite
    /// question (on No the object keeps its previous name).
    bool SaveObjectAs();

    /// Closes the window through its close question (its MDI frame with it); false when it
    /// stays open.
    bool CloseModule();
    /// What the object holds now is what its file holds, or what a new object starts with:
    /// while it stays so, closing loses nothing and asks nothing. The main window calls it
    /// once the window has opened its object; every write through the shared save calls it.
    void TakeObjectAsUnchanged();

    /// Set by the main window's module command; FormClose calls it.
    std::function<void()> OnModuleClose;

protected:
    /// The close question of every module window, after the window made sure no run goes:
    /// auto-save writes a named object that is no RIO import without asking; an object that is
    /// no RIO import and has not changed since TakeObjectAsUnchanged closes without a question;
    /// otherwise "Сохранить изменения в объекте: <file>?" Yes saves (SaveObject), No closes, Cancel
    /// refuses. A save that did not happen (a cancelled dialog, a declined overwrite, a failed
    /// write) refuses the close too, so that no change is lost unnoticed. A refusal clears the
    /// main window's module-change permission. True when the window may close.
    bool ModuleCloseQuery();
    /// Whether the last ModuleCloseQuery saved the object (auto-save or Yes).
    bool CloseQuerySaved() const { return closeSaved_; }
    /// The file name the close question shows (without its folder).
    virtual std::string SaveQuestionFileName() const { return ObjectFileName(); }
    /// What a save writes of the object (with whatever is written beside it), to tell whether
    /// it changed; nothing where the window cannot tell, and the close question is then always
    /// asked.
    virtual std::optional<Bytes> ObjectImage() const { return std::nullopt; }
    /// The file dialogs through the host.
    TFileDialogAnswer AskFileName(const TFileDialogRequest& request);
    /// Puts the program title back as the main caption, or sets a module caption.
    static void SetHostCaption(QWidget* window, const std::string& caption);

private:
    bool closeSaved_ = false;
    /// ObjectImage when the object was last taken as unchanged.
    std::optional<Bytes> unchangedImage_;
    /// SaveObject with that filter in the save dialog.
    bool SaveObjectWith(const std::string& filter);
    /// Writes under fileName after the overwrite question where the file written would replace
    /// an existing one: always on Save As, else when it is not the object's own file. A write
    /// that failed leaves the object bound to the file it had.
    bool WriteConfirmed(const std::string& fileName, bool saveAs);
};

/// The operations every module window with a test object of its own does alike: `Window`
/// holds the object as a pointer `Object` (with `FileName` and `SaveToFile`) and its
/// configuration as `Config`, as the windows derived from TFormCfgDevice do.
template <class Window>
class TModuleObjectWindow : public TModuleWindow {
public:
    QWidget* ModuleWidget() override { return self(); }
    TConfigGeneral* ModuleConfig() override { return self()->Config; }
    std::string ObjectFileName() const override {
        const auto& object = static_cast<const Window*>(this)->Object;
        return object ? object->FileName : std::string();
    }
    bool WriteObject(const std::string& fileName) override {
        auto& object = self()->Object;
        if (!object) return false;
        object->FileName = fileName;
        return object->SaveToFile();
    }
    void SetObjectFileName(const std::string& fileName) override {
        if (auto& object = self()->Object) object->FileName = fileName;
    }
    /// The output-mode combos of the configuration page list the analog inputs that start a
    /// binary output: they are filled again.
    void AnalogInputConfigChanged() override {
        if constexpr (requires(Window & w) { w.FillOutputModeCombos(); })
            self()->FillOutputModeCombos();
    }

protected:
    /// The object's file bytes (its body where the object gives no more).
    std::optional<Bytes> ObjectImage() const override {
        const auto& object = static_cast<const Window*>(this)->Object;
        if (!object) return std::nullopt;
        if constexpr (requires { object->FileBytes(); }) {
            return object->FileBytes();
        } else if constexpr (requires { object->SaveToData(); }) {
            return object->SaveToData();
        } else {
            ByteWriter w;
            object->WriteBody(w);
            return w.Take();
        }
    }

private:
    Window* self() { return static_cast<Window*>(this); }
};

/// Whether a file name ends in ".rio" (any case).
bool IsRioFileName(const std::string& fileName);

/// Brings a module window to the front (in its MDI area when it has one).
void FocusModuleWindow(QWidget* window);

/// The question before an existing file is replaced.
inline constexpr const char* kOverwriteText = "Файл с таким именем уже существует. Переписать?";
