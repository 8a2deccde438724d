#pragma once
// The recorded-waveform level of the module window chain: the page on which the user gives
// each of the six outputs a signal taken from a fault record; the regime's preview graph shows
// the six signals. Editing sends nothing to the test set.

#include <array>
#include <functional>

#include "testsys/testwin/ui/FormPHarmonic.h"

class TDigram;

class TFormDigram : public TFormPHarmonic {
    Q_OBJECT
public:
    explicit TFormDigram(QWidget* parent = nullptr);

    /// The window's recorded-waveform regime; none until the opener sets it. Not owned. Its
    /// preview graph lives on pnPreviewDigram, where the opener creates it.
    TDigram* Digram = nullptr;

    /// The choice of a record signal for output channel 0..5 of the regime: the modal result
    /// (1 OK). ChooseDigramSignal with the display settings' graph configuration unless
    /// replaced (tests).
    std::function<int(TDigram& digram, int channel)> SignalChooser;

    /// Each channel's edit: the signal's name, or "Сигнал отсутствует" on grey.
    void ShowDigramChannels();
    void ApplyLabelColors();

    /// The "..." button of channel 0..5 (Ua .. Ic).
    void btSelectGraph(int channel);

    virtual void btStartDGClick() {}
    virtual void btStopDGClick() {}

    // ---- controls of the recorded-waveform page ----
    QWidget* pageDigram = nullptr;
    QGroupBox* gbUDG = nullptr;
    QGroupBox* gbIDG = nullptr;
    std::array<QLabel*, 6> lbNameDg{};       ///< lbUaDg .. lbIcDg
    std::array<QLineEdit*, 6> edSignal{};    ///< edUas .. edIcs
    std::array<QPushButton*, 6> btSignal{};  ///< btUas .. btIcs
    QWidget* pnPreviewDigram = nullptr;
    QPushButton* btStartDG = nullptr;
    QPushButton* btStopDG = nullptr;
    QLabel* pnTimeDG = nullptr;

private:
    void BuildPage();
};
