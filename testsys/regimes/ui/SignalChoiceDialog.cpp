/*
 * Lets the user mark a signal in a record and returns its channel index, or loads that channel
 * into a diagram. The selection dialog works on the global ConfigGraph, so the caller's format
 * settings are lent to it and collected again afterwards.
 */
#include "testsys/regimes/ui/SignalChoiceDialog.h"

#include <QApplication>

#include <algorithm>
#include <exception>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/files/ui/SignalsDialog.h"
#include "platform/MessageService.h"
#include "testsys/regimes/Digram.h"

namespace {

/// The record formats whose signals an output can take: text, COMTRADE, ZIRIZI, RE.
constexpr int kLastWaveformFormat = 3;

/// The first marked channel of a header, or -1.
int FirstSelected(const TFileHeadGraph* head) {
    if (!head) return -1;
    // The stored count and the vector's size may differ; taking the smaller keeps the indexing in
    // range.
    const int rows = std::min(static_cast<int>(head->Channels.size()), head->ChannelCount);
    for (int i = 0; i < rows; ++i)
        if (head->Channels[static_cast<size_t>(i)].Selected) return i;
    return -1;
}

}  // namespace

int ExecuteSignalChoiceDialog(int& Index, int Mode, TConfigGraph& Config, QWidget* parent) {
    // The selection dialog opens records in the formats of the program-wide settings.
    const bool own = &Config == &ConfigGraph;
    const int32_t savedFormat = ConfigGraph.RecordFormat;
    const bool savedAll = ConfigGraph.AllFormats;
    ConfigGraph.RecordFormat = Config.RecordFormat;
    ConfigGraph.AllFormats = Config.AllFormats;

    TFileHeadGraph* head = RecordFormatHead(Config.RecordFormat);
    const bool hasRecord = head && !head->FileName.empty();
    TFormData form(hasRecord ? head : nullptr, true,
                   parent ? parent : QApplication::activeWindow());
    form.btUnSelectAllClick();  // one signal is chosen: nothing marked at first
    int result = form.exec() == QDialog::Accepted ? mrOk : mrCancel;
    result = form.Selection().Finish(result, form.Values());

    // The user's format choice is copied out before the globals are restored, and this happens
    // after a cancel too. When Config is ConfigGraph itself, restoring is skipped because it would
    // undo that choice.
    Config.RecordFormat = ConfigGraph.RecordFormat;
    Config.AllFormats = ConfigGraph.AllFormats;
    if (!own) {
        ConfigGraph.RecordFormat = savedFormat;
        ConfigGraph.AllFormats = savedAll;
    }
    if (result != mrOk) return result;
    Index = FirstSelected(form.Selection().Head());
    // Mode 2 accepts OK with no channel marked and returns mrOk with index -1; other modes treat
    // it as a cancel.
    if (Index < 0 && Mode != 2) return mrCancel;
    return mrOk;
}

int ChooseDigramSignal(TDigram& digram, int channel, TConfigGraph& graphConfig,
                       const TConfigGeneral& config, QWidget* parent) {
    int index = -1;
    const int result = ExecuteSignalChoiceDialog(index, 2, graphConfig, parent);
    if (result != mrOk) return result;
    // The format is read after the dialog because the user may have changed it there. A format
    // outside 0 to 3, or no marked channel, passes a null head to the diagram.
    const int32_t format = graphConfig.RecordFormat;
    TFileHeadGraph* head =
        format >= 0 && format <= kLastWaveformFormat ? RecordFormatHead(format) : nullptr;
    try {
        digram.SetChannelFromRecord(channel, index >= 0 ? head : nullptr, index, config);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    return result;
}
