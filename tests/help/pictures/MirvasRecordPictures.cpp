// The record window of mirvas and the dialogs around it for the manual's chapters on records:
// a fault record of a 110 kV line (phase A to earth at 0.1 s, cleared at 0.18 s) opened as a
// user opens it, then the open and signal dialogs, the configuration, the tools, the markers,
// the table form and the COMTRADE export.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPalette>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/config/ui/GraphConfigDialog.h"
#include "graphlib/files/DataComtrade.h"
#include "graphlib/files/RecordComment.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/files/ui/ComtradeExportDialog.h"
#include "graphlib/files/ui/OpenRecordDialog.h"
#include "graphlib/files/ui/SignalsDialog.h"
#include "graphlib/markers/ui/FormValue.h"
#include "graphlib/record/ui/PoleGraphView.h"
#include "graphlib/recwin/RecordWindowCommands.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/FileHeadRecord.h"
#include "oscillograph/RecordFormats.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "oscillograph/ui/FormTableGraph.h"
#include "platform/CodePage.h"
#include "platform/ParallelPort.h"
#include "tests/help/HelpPictures.h"
#include "tests/programs/mirvas/MirvasFixture.h"
#include "tests/programs/mirvas/RecordWindowMouse.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

/// The fault record as a recorder writes it: ASCII COMTRADE 1999 at 2 kHz for 0.3 s, phase
/// voltages in kV and currents in A, the protection's start and trip as status channels; with
/// its channel file (voltages, currents, status channels in windows 1, 2, 3) and a comment.
void WriteFaultRecord(const std::string& base) {
    constexpr double rate = 2000, duration = 0.3;
    const int n = static_cast<int>(std::lround(rate * duration)) + 1;
    std::string cfg = "ПС Северная,Регистратор 2,1999\r\n8,6A,2D\r\n";
    const char* names[] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    const char* phases[] = {"A", "B", "C", "A", "B", "C"};
    for (int c = 0; c < 6; ++c)
        cfg += std::to_string(c + 1) + "," + names[c] + "," + phases[c] + ",ВЛ-110 Северная," +
               (c < 3 ? "kV" : "A") + ",0.01,0,0,-999999,999999,110,0.1,P\r\n";
    cfg += "1,Пуск защиты,,,0\r\n2,Отключение,,,0\r\n50\r\n1\r\n2000," + std::to_string(n) +
           "\r\n15/03/2024,10:45:30.000000\r\n15/03/2024,10:45:30.100000\r\nASCII\r\n1\r\n";
    std::ofstream(base + ".cfg", std::ios::binary) << ToCp1251(cfg);

    std::ofstream dat(base + ".dat", std::ios::binary);
    for (int k = 0; k < n; ++k) {
        const double t = k / rate, w = 2 * kPi * 50 * t;
        const bool fault = t >= 0.1 && t < 0.18;
        dat << k + 1 << "," << std::lround(t * 1e6);
        for (int c = 0; c < 3; ++c) {
            const double u = 63.5 * std::sqrt(2.0) * (fault && c == 0 ? 0.35 : 1.0);
            dat << "," << std::lround(u * std::sin(w - c * 2 * kPi / 3) / 0.01);
        }
        for (int c = 0; c < 3; ++c) {
            const bool faulted = fault && c == 0;
            const double i = (faulted ? 3200 : 300) * std::sqrt(2.0);
            const double angle = (faulted ? 75 : 20) * kPi / 180;
            const double offset = faulted ? i * std::sin(angle) * std::exp(-(t - 0.1) / 0.03) : 0;
            dat << "," << std::lround((i * std::sin(w - c * 2 * kPi / 3 - angle) + offset) / 0.01);
        }
        dat << "," << (t >= 0.102 && t < 0.2 ? 1 : 0) << "," << (t >= 0.16 && t < 0.2 ? 1 : 0)
            << "\r\n";
    }
    TConfigChanels channels;
    for (int c = 0; c < 8; ++c) channels.push_back({true, c < 3 ? 1 : c < 6 ? 2 : 3, 1.0, 0});
    SaveConfigChanels(base + ".cfg", channels);
    SaveCommentFile(base + ".cmt", {"КЗ фазы A на землю, ВЛ-110 Северная", "Отключено за 80 мс"});
}

class MirvasRecordPictures : public MirvasProgramFixture {
protected:
    void SetUp() override {
        MirvasProgramFixture::SetUp();
        folder = records.File("Осциллограммы") + "/";
        std::filesystem::create_directories(folder);
        record = folder + "line110";
        WriteFaultRecord(record);
    }

    /// Starts the program at a legible size and opens the record by name (its channel file
    /// answers the signal question).
    TFormChild& OpenRecord() {
        Start({"{$WN}"});
        Main().resize(1000, 700);
        Shell().OpenRecordFile(record + ".cfg");
        FlushEvents();
        return MaximisedRecordWindow(Shell());
    }
    void ChooseTool(QAction* action) { ClickToolButton(Main(), action); }
    static QPoint At(TFormChild& f, double t) { return PointOfTime(f, t); }
    /// A press at t0, a drag and a release at t1; repeated once when the first press only
    /// made the window active.
    void Drag(TFormChild& f, double t0, double t1, const std::function<bool()>& done) {
        QWidget* paint = f.View()->PaintArea();
        for (int i = 0; i < 2 && !done(); ++i) {
            QTest::mousePress(paint, Qt::LeftButton, {}, At(f, t0));
            QTest::mouseMove(paint, At(f, (t0 + t1) / 2));
            QTest::mouseMove(paint, At(f, t1));
            QTest::mouseRelease(paint, Qt::LeftButton, {}, At(f, t1));
            FlushEvents();
        }
        ASSERT_TRUE(done());
    }

    std::string folder, record;
};

}  // namespace

TEST_F(MirvasRecordPictures, HelpPictureRecordMainWindow) {
    OpenRecord();
    SaveHelpPicture(Main(), "mirvas", "01_main_window_record.png");
}

TEST_F(MirvasRecordPictures, HelpPictureRecordOpenDialog) {
    Start();
    // The records folder holds the earlier records by month; the folder list is scrolled to
    // it, as after a walk down from the root (the test's own folders above are out of view).
    for (int year : {2022, 2023})
        for (int month = 1; month <= 12; ++month)
            std::filesystem::create_directories(folder + std::to_string(year) +
                                                (month < 10 ? "-0" : "-") + std::to_string(month));
    RecordFolder = folder;
    TFormOpenFileCmt dialog(&Main());
    dialog.resize(900, 420);
    dialog.SetFilter(RecordOpenFilter(), 2);
    dialog.show();
    FlushEvents();
    auto* files = dialog.findChild<QListWidget*>("lbFiles");
    ASSERT_NE(files, nullptr);
    ASSERT_GT(files->count(), 0);
    dialog.lbFilesClick(files->item(0));
    auto* folders = dialog.findChild<QListWidget*>("dolDirectories");
    ASSERT_NE(folders, nullptr);
    folders->scrollToItem(folders->currentItem(), QAbstractItemView::PositionAtTop);
    FlushEvents();
    EXPECT_EQ(folders->itemAt(1, 1), folders->currentItem());
    SaveHelpPicture(dialog, "mirvas", "02_open_dialog.png");
}

TEST_F(MirvasRecordPictures, HelpPictureRecordSignalsDialog) {
    Start();
    TFileHeadRecord* head = ProgramFormatHead(1);
    ASSERT_NE(head, nullptr);
    head->Clear();
    head->Folder = folder;
    head->FileName = "line110.cfg";
    head->ReadHead();
    ASSERT_EQ(head->ChannelCount, 8);
    TFormData dialog(head, true, &Main());
    dialog.show();
    FlushEvents();
    SaveHelpPicture(dialog, "mirvas", "02_signals_dialog.png");
}

TEST_F(MirvasRecordPictures, HelpPictureRecordSubWindowMenu) {
    TFormChild& w = OpenRecord();
    w.pmenuGraph->popup(Main().mapToGlobal(QPoint(400, 200)));
    FlushEvents();
    SaveHelpPicture(*w.pmenuGraph, "mirvas", "03_subwindow_menu.png");
    w.pmenuGraph->hide();
}

TEST_F(MirvasRecordPictures, HelpPictureRecordConfigGeneral) {
    Start();
    TFormConfig dialog(&Main());
    dialog.Config = ConfigGraph;
    dialog.Prepare(0, 0, false);
    dialog.ShowConfig();
    dialog.Pages()->setCurrentIndex(dialog.Pages()->count() - 1);
    dialog.show();
    FlushEvents();
    SaveHelpPicture(dialog, "mirvas", "03_config_general.png");
    dialog.Pages()->setCurrentIndex(1);
    FlushEvents();
    SaveHelpPicture(dialog, "mirvas", "03_config_axis_y.png");
}

TEST_F(MirvasRecordPictures, HelpPictureRecordInstantValues) {
    TFormChild& w = OpenRecord();
    ChooseTool(Shell().acRealValue);
    QWidget* paint = w.View()->PaintArea();
    for (int i = 0; i < 2 && !ValueForm(); ++i) {
        QTest::mousePress(paint, Qt::LeftButton, {}, At(w, 0.112));
        FlushEvents();
        if (!ValueForm()) QTest::mouseRelease(paint, Qt::LeftButton, {}, At(w, 0.112));
    }
    ASSERT_NE(ValueForm(), nullptr);
    QTest::mouseMove(paint, At(w, 0.1125));
    FlushEvents();
    SaveHelpPicture(*ValueForm(), "mirvas", "04_instant_values.png");
    QTest::mouseRelease(paint, Qt::LeftButton, {}, At(w, 0.1125));
    FlushEvents();
}

TEST_F(MirvasRecordPictures, HelpPictureRecordMarkers) {
    TFormChild& w = OpenRecord();
    TPoleGraph& d = *w.Display();
    ChooseTool(Shell().acMarker);
    Drag(w, 0.09, 0.09, [&] { return d.Markers.size() == 1; });
    Drag(w, 0.16, 0.16, [&] { return d.Markers.size() == 2; });
    ChooseTool(Shell().acMarker2);
    Drag(w, 0.1, 0.18, [&] { return d.Markers2.size() == 1; });
    FlushEvents();
    SaveHelpPicture(Main(), "mirvas", "05_markers.png");
}

TEST_F(MirvasRecordPictures, HelpPictureRecordTableForm) {
    TFormChild& w = OpenRecord();
    ApplyTimeRange(*w.Display(), 0.098, 0.106);
    w.acTableForm->trigger();
    loop.Advance(1000);  // the command timer makes the table
    FlushEvents();
    TFormTableGraph* table = nullptr;
    for (QMdiSubWindow* s : Main().mdiArea->subWindowList())
        if (auto* t = qobject_cast<TFormTableGraph*>(s)) table = t;
    ASSERT_NE(table, nullptr);
    table->showNormal();
    table->resize(820, 420);
    FlushEvents();
    SaveHelpPicture(*table, "mirvas", "06_table_form.png");
}

TEST_F(MirvasRecordPictures, HelpPictureRecordComtradeExport) {
    TFormChild& w = OpenRecord();
    TDataComtrade data;
    data.FillFromPole(*w.Display());
    data.StationName = "ПС Северная";
    data.DeviceNumber = "2";
    TFormComtrade dialog(data, &Main());
    dialog.resize(900, 560);
    dialog.show();
    FlushEvents();
    SaveHelpPicture(dialog, "mirvas", "07_comtrade_export.png");
}

TEST_F(MirvasRecordPictures, HelpPictureRecordFlashMenu) {
    Start();
    Shell().CreateParallelPort = [] { return std::unique_ptr<ParallelPort>(); };
    Shell().UpdateFlashEntries();
    // The style's grey of unavailable items is too pale for paper, and so was a middle grey: the
    // picture shows them in a dark grey that prints as legibly as the black of available ones
    // and still looks apart from it (the text says they are unavailable).
    QMenu& menu = *Shell().miFlashZIRIZI;
    const QPalette screen = menu.palette();
    QPalette print = screen;
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        print.setColor(QPalette::Disabled, role, QColor(0x38, 0x38, 0x38));
    menu.setPalette(print);
    menu.popup(Main().mapToGlobal(QPoint(250, 200)));
    FlushEvents();
    SaveHelpPicture(menu, "mirvas", "09_flash_menu_without_port.png");
    menu.hide();
    menu.setPalette(screen);
}
