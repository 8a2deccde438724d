/*
 * Edits a formula on a copy of the signal, so that a cancel leaves the caller's signal unchanged.
 * The keypad and the signal button both append to the text in the edit, which alone holds the
 * current formula. An inserted channel is also stored in the copy, and the formula refers to it,
 * so text and signals have to go back together before the evaluation.
 */
#include "oscillograph/ui/FormBuildFunction.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/files/SignalSelection.h"
#include "oscillograph/ui/FormValueFunc.h"
#include "platform/MessageService.h"

const std::array<const char*, 33> FormulaKeys{
    "7",       "8",    "9",   "/",     "SIN",    "COS",    "4",      "5",
    "6",       "•",    "EXP", "ABS",   "1",      "2",      "3",      "-",
    "SQR",     "SQRT", "0",   ".",     "^",      "+",      "LN",     "INT",
    "(",       ")",    "<-",  "ROUND", "ARCSIN", "ARCCOS", "ARCTAN", "DIFFERENTIAL",
    "INTEGRAL"};

TFormBuildFunction::TFormBuildFunction(const TFunctionData& signal, QWidget* parent)
    : QDialog(parent), signal_(signal) {
    using DialogKit::Named;
    DialogKit::ApplyDialogFont(this);
    setWindowTitle("Формирование сигнала");
    auto* gbFormula = Named(new QGroupBox("Формула синтеза"), "gbFormula");
    edFunc = Named(new QLineEdit(DialogKit::Q(signal_.Formula)), "edFunc");
    edFunc->setMinimumWidth(420);
    (new QVBoxLayout(gbFormula))->addWidget(edFunc);

    auto* pad = new QGridLayout;
    constexpr int kColumns = 6;
    for (size_t k = 0; k < FormulaKeys.size(); ++k) {
        const char* key = FormulaKeys[k];
        auto* b = new QPushButton(QString::fromUtf8(key));
        // Otherwise Enter in the formula edit could press a keypad button instead of OK.
        b->setAutoDefault(false);
        b->setMinimumWidth(48);
        connect(b, &QPushButton::clicked, this, [this, key] { KeyClick(key); });
        // Six keys to a row: the last one, index 32, lands in row 5, column 2, and the signal
        // button below in row 33 / 6 + 1 = 6.
        const int row = static_cast<int>(k) / kColumns, column = static_cast<int>(k) % kColumns;
        pad->addWidget(b, row, column);
        keys_.push_back(b);
    }
    btValue = Named(new QPushButton("Сигнал..."), "btValue");
    btValue->setAutoDefault(false);
    connect(btValue, &QPushButton::clicked, this, &TFormBuildFunction::btValueClick);
    pad->addWidget(btValue, static_cast<int>(FormulaKeys.size()) / kColumns + 1, 0, 1, 2);

    ChooseSignal = [this](int& index) {
        return ExecuteSignalChoiceDialog(index, 1, ConfigGraph, this);
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbFormula);
    layout->addLayout(pad);
    layout->addLayout(DialogKit::OkCancelButtons(this));
    DialogKit::CentreDialog(this, false);
}

QPushButton* TFormBuildFunction::Key(const char* caption) const {
    // Relies on keys_ having the same order as FormulaKeys. The captions are compared as strings,
    // since equal literals may have different addresses.
    for (size_t k = 0; k < FormulaKeys.size(); ++k)
        if (std::string(FormulaKeys[k]) == caption) return keys_[k];
    return nullptr;
}

void TFormBuildFunction::KeyClick(const char* caption) {
    const std::string key = caption;
    QString text = edFunc->text();
    // Deletes one character, not a whole key: "SIN" becomes "SI".
    if (key == "<-")
        text.chop(1);  // nothing on an empty formula
    else
        text += key == "•" ? QString("*") : QString::fromUtf8(caption);
    edFunc->setText(text);
}

void TFormBuildFunction::btValueClick() {
    int index = -1;
    if (!ChooseSignal || ChooseSignal(index) != mrOk || index < 0) return;
    // Looked up after the dialog has closed, since the index belongs to the format then set in
    // ConfigGraph.
    TFileHeadGraph* head = RecordFormatHead(ConfigGraph.RecordFormat);
    if (!head || index >= static_cast<int>(head->Channels.size())) return;
    MasReal times, values;
    try {
        // A failed read returns before the signal is added, so formula and signals stay as they
        // were.
        head->ReadChannel(index, times, values);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    const TData& channel = head->Channels[static_cast<size_t>(index)];
    const std::string reference =
        signal_.AddSignal(channel.Name, channel.Kind, std::move(times), std::move(values));
    edFunc->setText(edFunc->text() + DialogKit::Q(reference));
}

int ExecuteFormulaBuilderDialog(TFunctionData& Signal, QWidget* parent) {
    TFormBuildFunction form(Signal, parent);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // The form's copy is about to be destroyed, so its signals are moved out. Evaluate comes last
    // because it needs both the new signals and the new formula.
    Signal.Signals = std::move(form.Signal().Signals);
    Signal.Formula = form.edFunc->text().toStdString();
    Signal.Evaluate();
    return mrOk;
}
