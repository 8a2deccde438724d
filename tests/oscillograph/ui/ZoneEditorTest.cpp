// The zone editors: the segments of a polyline as its grid shows them; the zone-set editor's
// lists, tolerances and files; the segment dialog's controls; nothing reaches the caller before
// "Ok".

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include "graphlib/zones/ZonaData.h"
#include "oscillograph/ZoneEditing.h"
#include "oscillograph/ui/FormCoord.h"
#include "oscillograph/ui/FormPolyLine.h"
#include "oscillograph/ui/FormZona.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"

namespace {

const std::string kRio = TEST_DATA_DIR "/rio_zones/";

std::unique_ptr<TZonaPolyLine> Square(const char* name) {
    auto z = std::make_unique<TZonaPolyLine>();
    z->Name = name;
    z->Elements = {TLinePoint{0, 0}, TLinePoint{4, 0}, TArcPoint{5, 2, 4, 4}, TLinePoint{0, 4}};
    return z;
}

std::unique_ptr<TZonaEllipse> Circle(const char* name, double reach) {
    auto z = std::make_unique<TZonaEllipse>();
    z->Name = name;
    z->Reach = reach;
    z->Angle = 80;
    return z;
}

/// A zone-set editor as the impedance hodograph shows it, or with everything shown.
std::unique_ptr<TFormZona> Editor(const TZonaData& zones, bool all = false) {
    return std::make_unique<TFormZona>(&zones, false, !all, all, all, clBlack, clWhite, clGray);
}

}  // namespace

TEST(ZoneSegments, TheGridRowsAndTheirEditing) {
    const auto square = Square("Z");
    TZonaPolyLine& z = *square;
    std::vector<TZoneSegment> s = PolyLineSegments(z);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[1].Kind, 1);
    EXPECT_EQ(s[1].P0, (TDrawPoint{4, 0}));
    EXPECT_EQ(s[1].P1, (TDrawPoint{5, 2}));
    EXPECT_EQ(s[1].P2, (TDrawPoint{4, 4}));
    EXPECT_EQ(s[2].P0, (TDrawPoint{4, 4}));
    EXPECT_EQ(NextSegmentStart(z), (TDrawPoint{0, 4}));

    // Row 1 also moves the start; a segment keeps its kind.
    ReplaceSegment(z, 1, {1, {-1, -1}, {6, 0}, {9, 9}});
    EXPECT_EQ(PolyLineSegments(z)[0].P0, (TDrawPoint{-1, -1}));
    EXPECT_EQ(PolyLineSegments(z)[0].Kind, 0);
    EXPECT_EQ(PolyLineSegments(z)[0].P1, (TDrawPoint{6, 0}));
    ReplaceSegment(z, 7, {});  // no such row: nothing

    // A deleted middle segment: the next starts where the one before ended.
    DeleteSegment(z, 2);
    s = PolyLineSegments(z);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].P0, (TDrawPoint{6, 0}));
    DeleteSegment(z, 2);
    DeleteSegment(z, 1);  // the only segment takes the start point with it
    EXPECT_TRUE(z.Elements.empty());
    EXPECT_EQ(NextSegmentStart(z), (TDrawPoint{0, 0}));
    AddSegment(z, {0, {2, 3}, {5, 3}, {}});
    ASSERT_EQ(z.Elements.size(), 2u);
    EXPECT_EQ(PolyLineSegments(z)[0].P0, (TDrawPoint{2, 3}));
}

TEST(ZoneEditor, ListsChangeOnlyTheCopyUntilOk) {
    ScriptedMessages messages;
    TZonaData caller;
    caller.Ellipses.push_back(Circle("Z1", 10));
    caller.PolyLines.push_back(Square("Z2"));
    auto form = Editor(caller);
    EXPECT_EQ(form->pcPages->count(), 1);  // no tolerance page for the impedance hodograph
    EXPECT_FALSE(form->gbCoordinates->isVisibleTo(form.get()));

    form->GridClick(zlEllipse, 0, 0);  // the Active mark
    EXPECT_FALSE(form->Zones().Ellipses[0]->Active);
    EXPECT_TRUE(caller.Ellipses[0]->Active);

    // A polyline confirmed without a segment is not added; one left without segments goes.
    form->PolyLineDialog = [](TZonaPolyLine&) { return int(mrOk); };
    form->btAddClick(zlPolyLine);
    EXPECT_EQ(form->Zones().PolyLines.size(), 1u);
    form->PolyLineDialog = [](TZonaPolyLine& z) {
        z.ClearElements();
        return int(mrOk);
    };
    form->SelectRow(zlPolyLine, 0);
    form->btEditClick(zlPolyLine);
    EXPECT_TRUE(form->Zones().PolyLines.empty());
    EXPECT_EQ(form->Grid[zlPolyLine]->rowCount(), 1);  // one empty row
    EXPECT_EQ(form->Grid[zlPolyLine]->item(0, 1), nullptr);

    // A new ellipse takes the set's tolerances; a copy keeps the name.
    form->Zones().ZTolRel = 7;
    form->EllipseDialog = [](TZonaEllipse& z) {
        EXPECT_EQ(z.ZTolRel, 7);
        z.Name = "Z3";
        z.Reach = 4;
        return int(mrOk);
    };
    form->btAddClick(zlEllipse);
    form->btCopyClick(zlEllipse);
    ASSERT_EQ(form->Zones().Ellipses.size(), 3u);
    EXPECT_EQ(form->Zones().Ellipses[2]->Name, "Z3");
    EXPECT_EQ(form->Grid[zlEllipse]->item(2, 1)->text().toStdString(), "Z3");
    EXPECT_EQ(form->Grid[zlEllipse]->item(2, 3)->text().toStdString(), "0.000");
    GrabToPng(*form, "zone_editor_lists.png");

    // Cancel leaves the caller's set as it was.
    form->reject();
    EXPECT_EQ(caller.Ellipses.size(), 1u);
    EXPECT_EQ(caller.PolyLines.size(), 1u);
    EXPECT_TRUE(caller.Ellipses[0]->Active);

    bool primary = false;
    CloseModal<TFormZona>(false);
    EXPECT_EQ(
        ExecuteZonesDialog(&caller, primary, nullptr, true, false, false, clBlack, clWhite, clGray),
        mrCancel);
    OnModal<TFormZona>([](TFormZona* z) {
        z->btDeleteClick(zlEllipse);
        z->rbPrimary->setChecked(true);
        z->accept();
    });
    EXPECT_EQ(
        ExecuteZonesDialog(&caller, primary, nullptr, false, true, true, clBlack, clWhite, clGray),
        mrOk);
    EXPECT_TRUE(caller.Ellipses.empty());
    EXPECT_TRUE(primary);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(ZoneEditor, TolerancesForAllZonesOnlyWhenConfirmed) {
    ScriptedMessages messages;
    TZonaData caller;
    caller.Ellipses.push_back(Circle("Z1", 10));
    auto form = Editor(caller, true);
    ASSERT_EQ(form->pcPages->count(), 2);
    form->edTol[0]->setText("12");
    emit form->edTol[0]->editingFinished();
    EXPECT_EQ(form->Zones().ZTolRel, 12);
    messages.Answer(mrNo);
    form->btAllZonesClick();
    EXPECT_EQ(form->Zones().Ellipses[0]->ZTolRel, 0);
    messages.Answer(mrYes);
    form->btAllZonesClick();
    EXPECT_EQ(form->Zones().Ellipses[0]->ZTolRel, 12);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>(2,
                                       "Заданные погрешности будут установлены для всех зон. "
                                       "Продолжить?"));
    form->cbShowTolerance->click();
    EXPECT_TRUE(form->Zones().ShowTolerance);
    EXPECT_TRUE(form->Zones().Ellipses[0]->ShowTolerance);
    GrabToPng(*form, "zone_editor_all_parts.png");
}

TEST(ZoneEditor, LibrariesWrittenAndReadRioImportedAndBadFilesTold) {
    ScriptedMessages messages;
    TempDir dir;
    TZonaData caller;
    caller.Ellipses.push_back(Circle("Z1", 10));
    caller.PolyLines.push_back(Square("Z2"));
    auto form = Editor(caller);
    std::string answer = dir.File("set.LZN");
    form->FileDialog = [&](const std::string&, const std::string&, bool) { return answer; };
    form->btSaveClick();

    // A library without polylines leaves the polyline grid with one empty row.
    TZonaData ellipsesOnly;
    ellipsesOnly.Ellipses.push_back(Circle("E1", 3));
    ellipsesOnly.Ellipses.push_back(Circle("E2", 6));
    ASSERT_TRUE(ellipsesOnly.SaveLibrary(dir.File("ellipses.lzn")));
    answer = dir.File("ellipses.lzn");
    form->btLoadClick();
    EXPECT_EQ(form->Grid[zlEllipse]->rowCount(), 2);
    EXPECT_EQ(form->Grid[zlPolyLine]->rowCount(), 1);
    EXPECT_EQ(form->Grid[zlPolyLine]->item(0, 1), nullptr);

    answer = dir.File("set.LZN");
    form->btLoadClick();
    EXPECT_EQ(form->Zones().PolyLines.size(), 1u);
    EXPECT_EQ(form->Zones().PolyLines[0]->Name, "Z2");

    answer = kRio + "protection_device_zones.rio";
    form->btLoadClick();
    EXPECT_FALSE(form->Zones().PolyLines.empty());
    EXPECT_TRUE(messages.Texts().empty());

    // A damaged file: the message, the zones stay.
    const size_t before = form->Zones().PolyLines.size();
    answer = kRio + "bad_number_in_zone.rio";
    form->btLoadClick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Ошибка чтения с файла!"});
    EXPECT_EQ(form->Zones().PolyLines.size(), before);
}

TEST(ZoneEditor, SegmentDialogControls) {
    // Adding the first segment: the start can be typed, the kind chosen; an arc has its end.
    TFormCoord first(0, 0, true, 1, {1, 2}, {}, {});
    EXPECT_TRUE(first.edR[0]->isEnabled());
    EXPECT_TRUE(first.cbKind->isEnabled());
    EXPECT_EQ(first.Kind(), 0);  // adding starts as a line
    EXPECT_FALSE(first.edR[2]->isEnabled());
    EXPECT_TRUE(first.edR[2]->text().isEmpty());
    first.cbKindChange(1);
    EXPECT_TRUE(first.edX[2]->isEnabled());
    EXPECT_EQ(first.edX[2]->text().toStdString(), "0.0");
    first.edR[1]->setText("3.14159");
    emit first.edR[1]->editingFinished();
    EXPECT_EQ(first.edR[1]->text().toStdString(), "3.1416");
    EXPECT_EQ(first.P1().X, 3.1416);
    GrabToPng(first, "zone_segment_dialog.png");

    // Editing a later segment: neither its start nor its kind.
    TFormCoord later(4, 2, false, 1, {1, 2}, {3, 4}, {5, 6});
    EXPECT_FALSE(later.edR[0]->isEnabled());
    EXPECT_FALSE(later.cbKind->isEnabled());
    EXPECT_TRUE(later.edR[2]->isEnabled());
    EXPECT_EQ(later.edX[2]->text().toStdString(), "6.0000");
}

TEST(ZoneEditor, PolylineSegmentsThroughTheSegmentDialog) {
    const auto zone = Square("Z");
    TFormPolyLine form(*zone, clBlack, clWhite, clGray);
    EXPECT_EQ(form.Zone().HighlightedElement, 1);
    EXPECT_EQ(form.Grid()->rowCount(), 3);
    EXPECT_EQ(form.Grid()->item(1, 0)->text().toStdString(), "Дуга");
    EXPECT_EQ(form.Grid()->item(1, 5)->text().toStdString(), "4.0000");
    form.SelectSegment(3);
    EXPECT_EQ(form.Zone().HighlightedElement, 3);

    // Every segment deleted: the next one asks for a start again.
    for (int k = 0; k < 3; ++k) {
        form.SelectSegment(1);
        form.btDeleteClick();
    }
    EXPECT_TRUE(form.Zone().Elements.empty());
    EXPECT_EQ(form.Grid()->rowCount(), 1);
    int askedCount = -1;
    form.SegmentDialog = [&](int count, int row, bool adding, int& kind, TDrawPoint& p0,
                             TDrawPoint& p1, TDrawPoint&) {
        askedCount = count;
        EXPECT_EQ(row, count);
        EXPECT_TRUE(adding);
        kind = 0;
        p0 = {1, 1};
        p1 = {7, 1};
        return int(mrOk);
    };
    form.btAddClick();
    EXPECT_EQ(askedCount, 0);
    ASSERT_EQ(form.Zone().Elements.size(), 2u);
    EXPECT_EQ(form.Grid()->item(0, 3)->text().toStdString(), "7.0000");
    // The zone's other fields stay.
    EXPECT_EQ(form.Zone().Name, "Z");
    EXPECT_EQ(zone->Elements.size(), 4u);  // the caller's zone is untouched
}
