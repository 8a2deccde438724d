// The shell's file commands: opening records through the dialog or by name, own graph files,
// the COMTRADE export, the hodographs of an open record.

#include <QApplication>
#include <QMdiArea>

#include <algorithm>
#include <exception>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/ui/WorkProgress.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/files/RecordFiles.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/files/ui/SignalsDialog.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/record/ui/ReadProgress.h"
#include "graphlib/recwin/RecordWindowCommands.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/FileHeadIMS.h"
#include "oscillograph/RecordFormats.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/BusyCursor.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

// Joins the parameters with single spaces, so that an unquoted path containing spaces becomes one
// name again: "My", "rec.dat", "{$x}" give "My rec.dat". The first parameter containing "{$" ends
// the name, and those after it are ignored.
std::string CommandLineRecordName(const std::vector<std::string>& parameters) {
    std::string name;
    for (const std::string& p : parameters) {
        if (p.find("{$") != std::string::npos) break;
        name += p + " ";
    }
    // Takes off the space added after the last parameter. The name is empty when there are no
    // parameters or the first one already holds "{$".
    if (!name.empty()) name.pop_back();
    return name;
}

// Returns the text to show when the name cannot be opened, or an empty string when it can. Only
// the extension decides whether the format is known; the contents are not looked at.
std::string RecordNameRefusal(const std::string& fileName) {
    if (DirectoryExists(fileName)) return fileName + " - папка, а не файл осциллограммы.";
    if (!FileExists(fileName)) return "Файл осциллограммы не найден: " + fileName;
    if (RecordFormatOfExtension(fileName) >= 0) return {};
    const std::string ext = ExtractFileExt(fileName);
    return "Файл " + fileName + " не является осциллограммой: формат файлов " +
           (ext.empty() ? std::string("без расширения") : "с расширением " + ext) +
           " программе неизвестен.";
}

std::string RecordWindowCaption(const TPoleGraph& display, const std::string& fileName,
                                bool withProcessing) {
    // The processing text is joined to the name without a space, so it must bring its own
    // separator. Left empty, name "A" and file "r.dat" give "A <r.dat>".
    std::string processing;
    if (withProcessing) display.GetProcessingCaption(processing);
    // The name as it stands: its case is part of it.
    return display.Name + processing + " <" + fileName + ">";
}

// Connects a display to the analyses and names it. The lambdas copy the hook but hold the display
// by reference; they are stored in that same display, so they must not be copied into another one.
// A hook that is not set leaves the display's callback untouched, and a later change of Analysis
// does not reach displays already connected.
void TDataModuleOsc::InstallHooks(TPoleGraph& d, const std::string& name) {
    const TOscAnalysisHooks& h = Analysis;
    if (h.HarmonicAnalysis) d.OnHarmonicPeriod = h.HarmonicAnalysis;
    if (h.SymmetricalComponents)
        d.OnVectorPeriod = [f = h.SymmetricalComponents, &d](int mode) { f(d, mode); };
    if (h.SymmetricalComponentsTime)
        d.OnSymmetricalTime = [f = h.SymmetricalComponentsTime, &d](double a, double b) {
            f(d, a, b);
        };
    if (h.PowerTime) d.OnPowerTime = [f = h.PowerTime, &d](double a, double b) { f(d, a, b); };
    if (h.FrequencyTime)
        d.OnFrequencyTime = [f = h.FrequencyTime, &d](bool spline, int step, double a, double b,
                                                      double tMin, int w, int c) {
            f(d, spline, step, a, b, tMin, w, c);
        };
    d.StatusBar = StatusBar;
    d.Name = name;
}

// Opens a window on the channels selected in the format's program-wide header, which has to be
// filled beforehand. Returns nullptr when there is no header, no selected channel, no window area
// or no display, and when the read leaves no graph windows. Until ShowIn the window is held by a
// raw pointer here, so each early exit after its creation has to delete it.
TFormChild* TDataModuleOsc::CreateRecordWindow(int32_t format) {
    TFileHeadRecord* head = ProgramFormatHead(format);
    if (!head || head->CountSelected() == 0 || !mdiArea_) return nullptr;
    auto* w = new TFormChild;
    auto display = NewRecordDisplay(format, w->Host());
    if (!display) {
        delete w;
        return nullptr;
    }
    // The reference is taken before the pointer is moved into the window; the display itself stays
    // where it is.
    TPoleGraph& d = *display;
    w->SetDisplay(std::move(display));
    w->acTableForm->setEnabled(static_cast<bool>(TableWindow));
    InstallHooks(d, head->RecordTitle);
    // The sign stands until the window shows: its read can be cancelled (no window then).
    TWorkProgress work(DialogParent(), RecordReadCaption(head->FileName), true);
    {
        // The scope refers to the display, so it has to end before the window, which owns the
        // display, can be deleted below.
        TReadProgressScope reading(d, work);
        d.LoadData();
    }
    if (d.Windows.empty()) {
        // The record could not be read (its reader said why): no empty window stays.
        delete w;
        return nullptr;
    }
    // Format 4 gets a caption without the processing text.
    w->setWindowTitle(Q(RecordWindowCaption(d, head->FileName, format != 4)));
    // The range is set while the window is still hidden; Arrange waits until the window has its
    // place in the area.
    d.ApplyXRange();
    w->ShowIn(*mdiArea_);
    d.Arrange();
    work.Finish();
    return w;
}

void TDataModuleOsc::acOpenFileExecute() {
    if (ExecuteSignalsDialog(nullptr, true, DialogParent()) != mrOk) return;
    {
        // The busy pointer covers only the creation of the window and is gone before the menu is
        // updated. The format is read from the settings after the dialog has closed.
        BusyCursor busy;
        CreateRecordWindow(ConfigGraph.RecordFormat);
    }
    UpdateMenuState();
}

// Opens a record by its name: the name is checked, the format taken from the extension, the header
// read, and the channels chosen from the saved configuration or in the dialog. Each failure leaves
// without a new window.
void TDataModuleOsc::OpenRecordFile(const std::string& FileName) {
    if (FileName.empty()) return;
    if (const std::string refusal = RecordNameRefusal(FileName); !refusal.empty()) {
        ShowError(refusal);
        return;
    }
    // Remembered even if the record cannot be read later; GraphFileFolder falls back on it.
    RecordFolder = ExtractFilePath(FileName);
    ConfigGraph.AllFormats = false;
    const int32_t format = RecordFormatOfExtension(FileName);
    TFileHeadRecord* head = ProgramFormatHead(format);
    if (!head) {
        ShowError(RecordFormatNotReadText(format));
        return;
    }
    ConfigGraph.RecordFormat = format;
    // The header is shared by all records of the format, so the previous record's data goes first.
    // The folder and name must be set after the clearing and before ReadHead.
    head->Clear();
    head->Folder = ExtractFilePath(FileName);
    head->FileName = ExtractFileName(FileName);
    head->ReadHead();
    if (head->ChannelCount == 0) return;  // unreadable: the reader said why
    // The dialog is run only if the saved channel configuration could not be applied. Cancelling
    // it opens no window, but the header and the format setting already belong to the new record.
    if (!LoadAndApplyConfigChanels(*head) &&
        ExecuteSignalsDialog(head, false, DialogParent()) != mrOk)
        return;
    CreateRecordWindow(format);
}

// --- Own graph files --------------------------------------------------------------------------

std::string TDataModuleOsc::GraphFileFolder() const {
    // Gives the first folder in the list that is set and still exists: the last one used for graph
    // files, that of the active record, that of the last record opened by name, then the working
    // directory. A folder deleted meanwhile is passed over, and an empty string means that none is
    // left.
    const TFormChild* w = ActiveRecordWindow();
    const TPoleGraph* d = w ? w->Display() : nullptr;
    for (const std::string& folder :
         {LastGraphFileFolder, d && d->Head ? d->Head->Folder : std::string(), RecordFolder,
          WorkingDirectory})
        if (!folder.empty() && DirectoryExists(folder)) return folder;
    return {};
}

void TDataModuleOsc::miSaveAsClick() {
    TFormChild* w = ActiveRecordWindow();
    if (!w) return;
    const std::string name = SaveDialog ? SaveDialog() : std::string();
    // The folder is remembered only after a successful save, so a cancelled or failed one does not
    // change where the next dialog starts.
    if (!name.empty() && w->SaveAs(name)) LastGraphFileFolder = ExtractFilePath(name);
}

// Makes a header out of the curves of a loaded graph. The program-wide header is filled first,
// then copied into the display's own.
void TDataModuleOsc::RebuildPrvHeader(TPoleGraph& d, const std::string& fileName) {
    TFileHeadCreate& head = CreateHead();
    head.Clear();
    head.RecordTitle = d.Name;
    head.Folder = ExtractFilePath(fileName);
    head.FileName = ExtractFileName(fileName);
    int analog = 0, discrete = 0;
    d.CountCurveKinds(analog, discrete);
    head.AnalogCount = analog;
    head.DiscreteCount = discrete;
    head.ChannelCount = analog + discrete;
    // The length is that of the first curve in the first window. Without such a curve the count
    // stays as Clear left it.
    if (!d.Windows.empty() && !d.Windows.front()->Curves.empty())
        head.SampleCount = d.Windows.front()->Curves.front()->Count;
    for (size_t wi = 0; wi < d.Windows.size(); ++wi)
        for (const auto& c : d.Windows[wi]->Curves) {
            TData ch;
            ch.Selected = 1;
            ch.Colour = c->Pen.Colour;
            ch.Name = c->Name;
            // Windows are numbered from 1 in the header: a curve in Windows[0] gets 1.
            ch.Window = static_cast<int32_t>(wi + 1);
            ch.Scale = c->GetScale();
            ch.TimeShift = c->TimeShift;
            // Reduced to two values: kind 1 stays 1, and the others become 0.
            ch.Kind = c->Kind == 1 ? 1 : 0;
            ch.Times = c->Times;
            ch.Values = c->Values.Shared();
            head.Channels.push_back(std::move(ch));
        }
    // A header the display already has is reused as the target; one is made only if it is missing.
    if (!d.Head) d.Head = std::make_unique<TFileHeadCreate>();
    d.Head->Assign(head);
}

void TDataModuleOsc::miLoadGraphClick() {
    const std::string name = OpenDialog ? OpenDialog() : std::string();
    if (name.empty() || !FileExists(name) || !mdiArea_) return;
    CreateHead().Clear();
    auto* w = new TFormChild;
    TPoleGraph& d = w->CreateDisplay<TPoleCreate>();
    TWorkProgress work(DialogParent(), GraphFileLoadCaption(name), true);
    bool loaded = false;
    {
        TReadProgressScope reading(d, work);
        loaded = LoadFromFile(d, name);
    }
    // The display was built directly inside the window, so deleting the window removes whatever
    // had been read by then.
    if (!loaded) {
        delete w;  // the reader reported the error, or the user cancelled
        return;
    }
    LastGraphFileFolder = ExtractFilePath(name);
    // Only this kind of graph gets a rebuilt header and a caption with the file name.
    if (d.Kind == 1 && d.SubKind == 1) {
        RebuildPrvHeader(d, name);
        w->setWindowTitle(Q(RecordWindowCaption(d, ExtractFileName(name), false)));
    }
    w->acTableForm->setEnabled(static_cast<bool>(TableWindow));
    w->ShowIn(*mdiArea_);
    // The layout stored in the display gives way to the shared setting; the old one is handed to
    // RebuildWindows, as in ViewLayoutExecute.
    const int old = d.Config.Layout;
    d.Config.Layout = ConfigGraph.Layout;
    d.RebuildWindows(old);
    d.ApplyXRange();
    d.Arrange();
    work.Finish();
    UpdateMenuState();
}

// --- Export -----------------------------------------------------------------------------------

void TDataModuleOsc::miComtradeClick() {
    TFormChild* w = ActiveRecordWindow();
    // Only displays with Kind and SubKind 1 can be exported; for the others the command does
    // nothing.
    if (!w || w->Display()->Kind != 1 || w->Display()->SubKind != 1) return;
    w->ExportComtrade(SaveDialogComtrade);
}

// --- Hodographs -------------------------------------------------------------------------------

void TDataModuleOsc::OpenHodographs(int subKind) {
    // Opens one window for each of the formats 0 to 3 whose header has both axis channels chosen;
    // a negative index means none. A format that fails is skipped, so the others still open.
    if (!mdiArea_) return;
    BusyCursor busy;
    for (int32_t format = 0; format <= 3; ++format) {
        TFileHeadRecord* head = ProgramFormatHead(format);
        if (!head || head->HodographX < 0 || head->HodographY < 0) continue;
        if (const auto* ims = dynamic_cast<const TFileHeadIMS*>(head);
            ims && ims->Variant == TZiriziKind::A32) {
            if (subKind == 102) ShowInfo("Для даного формату функція не доступна!");
            continue;  // an .A32 record has no hodograph
        }
        auto* w = new TFormChild;
        auto display = NewHodographDisplay(format, subKind, w->Host());
        if (!display) {
            delete w;
            continue;
        }
        TPoleGraph& d = *display;
        w->SetDisplay(std::move(display));
        d.StatusBar = StatusBar;
        const size_t x = static_cast<size_t>(head->HodographX);
        const size_t y = static_cast<size_t>(head->HodographY);
        // The channel names are used only if both indices lie within the channel list; otherwise
        // the title falls back on the record's own.
        d.Name = subKind == 102 && x < head->Channels.size() && y < head->Channels.size()
                     ? "Годограф сопротивления: " + head->Channels[x].Name + " / " +
                           head->Channels[y].Name
                     : "Годограф: " + head->RecordTitle;
        TWorkProgress work(DialogParent(), RecordReadCaption(head->FileName), true);
        {
            TReadProgressScope reading(d, work);
            d.LoadData();
        }
        if (d.Windows.empty()) {
            delete w;
            continue;
        }
        w->setWindowTitle(Q(RecordWindowCaption(d, head->FileName)));
        d.Config.AxisX.TicksAtSamples = false;
        // Subkind 102 opens on its full X range, the other on the range already set.
        if (subKind == 102)
            d.SetFullXRange();
        else
            d.ApplyXRange();
        w->ShowIn(*mdiArea_);
        d.Arrange();
        work.Finish();
    }
}

void TDataModuleOsc::miOpenGodographClick() {
    // A missing dialog hook counts as a cancel.
    if (!HodographDialog || !HodographDialog(101)) return;
    OpenHodographs(101);
    UpdateMenuState();
}

void TDataModuleOsc::miGodographZClick() {
    // Saved before the dialog can change it, and put back only after the hodographs have been read
    // with the value typed. A cancelled dialog restores it too.
    const double tolerance = ConfigGraph.CurrentTolerance;
    if (HodographDialog && HodographDialog(102)) {
        OpenHodographs(102);
        UpdateMenuState();
    }
    // The tolerance typed in the dialog is the hodograph's own.
    ConfigGraph.CurrentTolerance = tolerance;
}

void TDataModuleOsc::miGraphFuncClick() {
    if (!Synthesis) return;
    Synthesis();
    UpdateMenuState();
}
