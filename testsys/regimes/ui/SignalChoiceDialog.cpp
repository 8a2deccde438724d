#include "testsys/regimes/ui/SignalChoiceDialog.h"

#include <exception>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/recwin/ui/OscillographServices.h"
#include "platform/MessageService.h"
#include "testsys/regimes/Digram.h"

namespace {

/// The record formats whose signals an output can take: text, COMTRADE, ZIRIZI, RE.
constexpr int kLastWaveformFormat = 3;

}  // namespace

int ChooseDigramSignal(TDigram& digram, int channel, TConfigGraph& graphConfig,
                       const TConfigGeneral& config, QWidget* parent) {
    int index = -1;
    const int result = RunSignalChoiceDialog(index, 2, graphConfig, parent);
    if (result != mrOk) return result;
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
