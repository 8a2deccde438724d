#pragma once
// The choice of one record signal for an output of a recorded-waveform regime, through the
// oscillograph's signal choice dialog (the program installs it in OscillographServices) in its
// mode with the choice of no signal.

class QWidget;
class TConfigGeneral;
class TConfigGraph;
class TDigram;

/// Text of the choice of no signal.
inline constexpr const char* kNoSignalText = "Сигнал отсутствует";

/// Assigns a record signal to output `channel` (0 Ua .. 5 Ic) of the regime: the signal choice
/// in mode 2, then the signal of the chosen record (text, COMTRADE, ZIRIZI or RE; any other
/// format gives no signal) or none, and the preview redrawn. A record that cannot be read is
/// reported and leaves the output as it was. Returns the dialog's result (kServiceNotAvailable
/// while no program installed the dialog).
int ChooseDigramSignal(TDigram& digram, int channel, TConfigGraph& graphConfig,
                       const TConfigGeneral& config, QWidget* parent = nullptr);
