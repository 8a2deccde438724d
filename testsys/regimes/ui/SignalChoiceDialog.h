#pragma once
// The choice of one record signal for an output of a recorded-waveform regime.
//
// Until the oscillograph brings its own one-signal chooser, the signal-selection dialog of the
// record displays serves: the user opens a record file of any format and marks one channel;
// the first marked channel is the choice.

class QWidget;
class TConfigGeneral;
class TConfigGraph;
class TDigram;

/// Text of the choice of no signal.
inline constexpr const char* kNoSignalText = "Сигнал отсутствует";

/// Modal choice of one signal of a record file. The dialog starts in the record format of
/// Config and leaves the chosen record's header in the program-wide header of its format,
/// whose number it writes into Config. On OK (result 1) Index is the chosen channel of that
/// header; with nothing marked it is -1 in Mode 2 ("Сигнал отсутствует"), and in any other
/// mode the choice counts as cancelled (result 2).
int ExecuteSignalChoiceDialog(int& Index, int Mode, TConfigGraph& Config,
                              QWidget* parent = nullptr);

/// Assigns a record signal to output `channel` (0 Ua .. 5 Ic) of the regime: the choice above
/// in Mode 2, then the signal of the chosen record (text, COMTRADE, ZIRIZI or RE; any other
/// format gives no signal) or none, and the preview redrawn. A record that cannot be read is
/// reported and leaves the output as it was. Returns the dialog's result.
int ChooseDigramSignal(TDigram& digram, int channel, TConfigGraph& graphConfig,
                       const TConfigGeneral& config, QWidget* parent = nullptr);
