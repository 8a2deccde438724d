#pragma once
// What the three fault-location dialogs share: the general parameters, the groups of the
// substations with their record and configuration buttons, the preview with its instant
// markers and popup menu, the user files, Calculate, and the layout that grows with the
// window. Each dialog works on a copy of the caller's method object; the caller's object
// changes only when the dialog closes with OK.

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "faultloc/DataKZ.h"
#include "graphlib/record/FileHeadGraph.h"

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class TKZPreviewView;

/// A file dialog's question: the filter ("label|masks|..."), the 1-based entry preselected,
/// the default extension, open or save.
struct TKZFileRequest {
    std::string Filter;
    int FilterIndex = 1;
    std::string DefaultExt;
    bool Save = false;
};

/// The answer: the file chosen (empty: cancelled) and the 1-based filter entry.
struct TKZFileAnswer {
    std::string FileName;
    int FilterIndex = 1;
};

using TKZAskFileName = std::function<TKZFileAnswer(const TKZFileRequest&)>;

/// The toolkit's file dialog for a request.
TKZFileAnswer ExecuteKZFileDialog(const TKZFileRequest& request, QWidget* parent);

/// The file dialogs of the fault-location dialogs (a test answers them; by default the
/// toolkit's dialog asks the user).
TKZAskFileName& KZFileDialogHook();

/// The texts in which a dialog differs (the one-ended one Russian, the others Ukrainian).
struct TKZFormTexts {
    const char* Window;
    const char* General;
    const char* TCalc;
    const char* TPred;
    const char* I1Unit;  // unit label after the I1 edit ("" for none)
    const char* RecordFile;
    const char* TimeShift;
    const char* Configure;
    const char* Save;
    const char* Load;
    const char* Ok;
    const char* Cancel;
    const char* Calculate;
    const char* RecordFilter;
    const char* LibFilter;
    const char* LibExt;
    const char* MenuSignals;
    const char* MenuRange;
    const char* MenuConfig;
    const char* MenuSelectRange;
    const char* MenuValues;
};

class TFormKZ : public QDialog {
    Q_OBJECT
public:
    /// The controls of one substation's group.
    struct TSubstationControls {
        QGroupBox* Group = nullptr;
        QLineEdit* edNameAvar = nullptr;
        QPushButton* btFileAvar = nullptr;
        QLineEdit* eddT = nullptr;  // two-ended and branched line only
        QPushButton* btCfgDevice = nullptr;
    };

    ~TFormKZ() override;

    /// The working copy the dialog shows and edits.
    virtual TDataKZ& Data() = 0;

    /// Opening after the copy was taken: parameters shown, preview built with its markers,
    /// time shifts and factors given to its channels, the stored records read, the preview
    /// filled with the full range, range selection as the tool.
    void Prepare();
    /// Writes the parameters into the edits and the substations' names and captions.
    virtual void ShowParams();

    // Handlers (public so that tests drive them as the controls do).
    void edFExit();
    void edTExit();
    void edTPredExit();
    void edI1Exit();
    void eddTExit(int k);
    void btFileAvarClick(int k);
    virtual void btCfgDeviceClick(int k);
    void btSaveClick();
    void btLoadClick();
    void btCalculateClick();
    /// The preview's channels take the substations' time shifts and device factors.
    void ApplyChannelSettings();

    QLineEdit *edF = nullptr, *edT = nullptr, *edTPred = nullptr, *edI1 = nullptr;
    std::vector<TSubstationControls> Subs;
    QPushButton *btSave = nullptr, *btLoad = nullptr, *btOk = nullptr, *btCancel = nullptr,
                *btCalculate = nullptr;
    QWidget* pnPreview = nullptr;
    TKZPreviewView* PreviewView = nullptr;
    QMenu* pmenuGraph = nullptr;
    QAction *miSelect = nullptr, *miRange = nullptr, *miConfig = nullptr, *miSelectRange = nullptr,
            *miCurrentValue = nullptr;
    /// The open record of each substation (null: none).
    std::vector<std::unique_ptr<TFileHeadGraph>> Records;

protected:
    /// Builds the common controls for `ends` substations; `top` is where the substation
    /// groups start (below the general parameters and anything the dialog adds there).
    TFormKZ(const TKZFormTexts& texts, int ends, bool timeShifts, int top, QWidget* parent);

    /// Shows a calculation's result code.
    virtual void ShowResult(int code) = 0;
    /// The device editor's mode for a substation and the system impedance it edits.
    virtual int DeviceMode() const = 0;
    virtual TKZComplex* SystemImpedance(int k) {
        (void)k;
        return nullptr;
    }
    /// Fills the group caption "п/ст k (name)".
    void ShowGroupCaption(int k);
    /// Opens the stored record of substation k (when its file exists) and reads its channels.
    void OpenStoredRecord(int k);
    /// Opens the record file of substation k and reads its channels; false without a header.
    bool OpenRecord(int k, const std::string& path);
    /// Reads substation k's channels from its open record into its fault data.
    void MapChannels(int k);
    /// A button that keeps its place 3 pixels above Save and Load when the window is resized.
    QPushButton* ExtraButton = nullptr;

    void resizeEvent(QResizeEvent* event) override;

    const TKZFormTexts& texts_;

private:
    void PlaceMarkers();

    bool prepared_ = false;
    int savedToolMode_;
    int savedRecordFormat_;
};

/// Opens a dialog on a copy of `data`: the form is created, the copy taken, the dialog
/// prepared and shown; on OK the copy is written back. Returns the modal result.
template <class Form, class Method>
int RunKZDialog(Method& data, QWidget* parent) {
    Form form(parent);
    form.Copy.Assign(data);
    form.Prepare();
    if (form.exec() != QDialog::Accepted) return 2;
    data.Assign(form.Copy);
    return 1;
}
