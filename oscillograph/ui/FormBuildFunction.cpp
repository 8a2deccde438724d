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

const std::vector<TFormulaKey> FormulaKeys = {
    {"7", "7"},   {"8", "8"},     {"9", "9"},           {"/", "/"},        {"SIN", "SIN"},
    {"COS", "COS"}, {"4", "4"},   {"5", "5"},           {"6", "6"},        {"•", "*"},
    {"EXP", "EXP"}, {"ABS", "ABS"}, {"1", "1"},         {"2", "2"},        {"3", "3"},
    {"-", "-"},   {"SQR", "SQR"}, {"SQRT", "SQRT"},     {"0", "0"},        {".", "."},
    {"^", "^"},   {"+", "+"},     {"LN", "LN"},         {"INT", "INT"},    {"(", "("},
    {")", ")"},   {"<-", nullptr}, {"ROUND", "ROUND"},  {"ARCSIN", "ARCSIN"}, {"ARCCOS", "ARCCOS"},
    {"ARCTAN", "ARCTAN"}, {"DIFFERENTIAL", "DIFFERENTIAL"}, {"INTEGRAL", "INTEGRAL"},
};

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
        const TFormulaKey& key = FormulaKeys[k];
        auto* b = new QPushButton(QString::fromUtf8(key.Caption));
        b->setAutoDefault(false);
        b->setMinimumWidth(key.Text && std::string(key.Text).size() > 4 ? 96 : 48);
        connect(b, &QPushButton::clicked, this, [this, &key] { KeyClick(key); });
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
    for (size_t k = 0; k < FormulaKeys.size(); ++k)
        if (std::string(FormulaKeys[k].Caption) == caption) return keys_[k];
    return nullptr;
}

void TFormBuildFunction::KeyClick(const TFormulaKey& key) {
    QString text = edFunc->text();
    if (key.Text)
        text += QString::fromUtf8(key.Text);
    else if (!text.isEmpty())
        text.chop(1);
    edFunc->setText(text);
}

void TFormBuildFunction::btValueClick() {
    int index = -1;
    if (!ChooseSignal || ChooseSignal(index) != mrOk || index < 0) return;
    TFileHeadGraph* head = RecordFormatHead(ConfigGraph.RecordFormat);
    if (!head || index >= static_cast<int>(head->Channels.size())) return;
    MasReal times, values;
    try {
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
    Signal.Signals = std::move(form.Signal().Signals);
    Signal.Formula = form.edFunc->text().toStdString();
    Signal.Evaluate();
    return mrOk;
}
