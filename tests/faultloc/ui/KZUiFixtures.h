#pragma once
// What the window tests of fault location share: records made from network solutions that the
// dialogs open by file name, the file dialogs answered by the test, and modal dialogs driven
// from a timer.

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "faultloc/FaultLocation.h"
#include "faultloc/PoleKZ.h"
#include "faultloc/ui/FormKZ.h"
#include "platform/FileIO.h"
#include "tests/faultloc/SyntheticNetwork.h"

namespace kzui {

/// The records the fake reader knows, by full path: seven channels Ua, Ub, Uc, 3U0, Ia, Ib,
/// Ic as a recorder would write them.
inline std::map<std::string, TDataAvar>& Records() {
    static std::map<std::string, TDataAvar> records;
    return records;
}

/// A record header over Records(): a file the map does not know has no channels.
class SynthRecord : public TFileHeadGraph {
public:
    void ReadHead() override {
        const auto it = Records().find(Folder + FileName);
        if (it == Records().end()) throw std::runtime_error("Файл не найден!");
        ChannelCount = AnalogCount = 7;
        Channels.assign(7, TData{});
    }
    void ReadChannel(int Index, MasReal& Times, MasReal& Values) override {
        const TDataAvar& d = Records().at(Folder + FileName);
        if (Index == 3) {  // 3U0
            Times = d.Times[0];
            Values.assign(Times.size(), 0.0);
            for (int p = 0; p < 3; ++p)
                for (size_t i = 0; i < Values.size(); ++i) Values[i] += d.Values[p][i];
            return;
        }
        const int q = Index < 3 ? Index : Index - 1;
        Times = d.Times[q];
        Values = d.Values[q];
    }
};

/// Makes `path` a record with the phasors a recorder at a line end sees (an empty file on
/// disk stands for it, the fake reader serves the samples).
inline void AddRecord(const std::string& path, const synth::EndPhasors& end,
                      const synth::Sampling& s = {}) {
    synth::FillFaultData(end, s, Records()[path]);
    WriteFileAtomic(path, Bytes{});
}

/// The fake reader for every COMTRADE and text record while a test runs.
struct UseSynthReader {
    UseSynthReader() {
        SetRecordHeaderFactory([](int32_t format) -> std::unique_ptr<TFileHeadGraph> {
            if (format != 0 && format != 1) return nullptr;
            return std::make_unique<SynthRecord>();
        });
    }
    ~UseSynthReader() {
        SetRecordHeaderFactory({});
        Records().clear();
    }
};

/// Answers the dialogs' file questions from a queue; each request is remembered.
struct FileAnswers {
    std::vector<TKZFileAnswer> queue;
    std::vector<TKZFileRequest> asked;
    FileAnswers() {
        KZFileDialogHook() = [this](const TKZFileRequest& r) {
            asked.push_back(r);
            if (queue.empty()) return TKZFileAnswer{};
            TKZFileAnswer a = queue.front();
            queue.erase(queue.begin());
            return a;
        };
    }
    ~FileAnswers() { KZFileDialogHook() = {}; }
};

inline void Edit(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

/// Runs `step` on the next modal dialog of class T (which it should end).
template <class T>
void OnModal(std::function<void(T*)> step, int tries = 500) {
    QTimer::singleShot(0, [step = std::move(step), tries] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (tries > 0)
                OnModal<T>(step, tries - 1);
            else
                ADD_FAILURE() << "no modal dialog";
            return;
        }
        step(dialog);
    });
}

/// A 110 kV line of 60 km fed from both ends, and a 600 A / 110 kV recorder.
inline const synth::Section kOverhead{0.12, 0.40, 0.30, 1.20, 60};
inline const synth::Source kS1{std::polar(89815.0, 0.2), {0.5, 8}, {1, 12}};
inline const synth::Source kS2{89815.0, {1, 15}, {2, 25}};

inline synth::Sampling Recorder() {
    synth::Sampling s;
    s.voltageRatio = 1100;
    s.currentRatio = 120;
    return s;
}

/// The device of a recorder as above: channels 1, 2, 3 and 5, 6, 7 with the ratios.
inline void Recorded(TCfgDevice& d, bool withLine) {
    d.Coefficients = {1100, 1100, 1100, 120, 120, 120};
    if (withLine) d.Sections = {synth::ToFider(kOverhead)};
}

/// The program's method objects back to their defaults without line sections, and the file
/// dialogs to the real ones.
inline void ResetMethods() {
    KZFileDialogHook() = {};
    DataKZ1().Substation.Device.ClearSections();
    DataKZ1().SetDefaults();
    DataKZ2().Substation1.Device.ClearSections();
    DataKZ2().SetDefaults();
    for (TCfgSystem& sub : DataKZ3().Substation) sub.Device.ClearSections();
    DataKZ3().SetDefaults();
}

}  // namespace kzui
