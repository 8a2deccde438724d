/*
 * Builds a page of stacked bands in the constructor: the relay's data and nominal table, one band
 * per test, the manual test and a closing band. Small helpers do the repeated work: TestBand opens
 * a titled band, CaptionValue adds a caption with an empty value tied to it, and PointTable adds a
 * child band with headings over a memo. The pointers are kept in members so that other code can
 * fill in texts, pictures and points. Items are tied to one another by name, so the names built in
 * the helpers and the literals in the constructor must agree.
 */
#include "testsys/modules/relays/FormReportPRele.h"

namespace {

// At 96 pixels per inch one pixel is about 0.265 mm, so the value gap of 7 pixels is about 1.85 mm
// and a picture 240 pixels high takes 63.5 mm.
constexpr double kMmPerPixel = 25.4 / 96;
// Value labels stand 7 pixels of the form to the right of their captions.
constexpr double kValueGap = 7 * kMmPerPixel;
constexpr double kLine = 5;  // mm between text lines

TReportFont TitleFont() {
    return TFormReport::BaseFont(10, true);
}
TReportFont CaptionFont() {
    return TFormReport::BaseFont(10, false, true);
}
TReportFont ValueFont() {
    return TFormReport::BaseFont(10);
}

/// A caption with a value label right of it.
TReportItem& CaptionValue(TReportBand& band, const std::string& name, const std::string& caption,
                          double left, double top, const TReportFont& font = CaptionFont()) {
    // The caption's name is the value's name plus "Caption"; the constructor relies on this suffix
    // when it anchors further lines to the same caption.
    TReportItem& cap = band.AddLabel(name + "Caption", left, top, caption, font);
    // The left edge is passed as 0 because the anchor set below places the value right of the
    // caption. cap is still read after this second AddLabel, so adding a label must not move the
    // labels already in the band.
    TReportItem& value = band.AddLabel(name, 0, top, "", ValueFont());
    value.AnchorRightOf = cap.Name;
    value.AnchorGap = kValueGap;
    return value;
}

/// A test band: "Опыт: <name>" on top.
TReportBand& TestBand(TFormReportPRele& page, const std::string& name, const std::string& title,
                      double height) {
    TReportBand& b = page.AddBand(name, TBandKind::Detail, height);
    b.FrameTop = true;
    b.AddLabel(name + "Title", 1, 1.5, "Опыт: " + title, TitleFont());
    return b;
}

/// The table band of a characteristic: column headings over a memo of point lines. Columns
/// are characters of the memo's font: 3, 7, 7, 7 wide, one blank between them.
TReportItem* PointTable(TFormReportPRele& page, const std::string& bandName,
                        const std::string& memoName, const std::vector<std::string>& headings,
                        std::array<TReportItem*, 4>* headItems = nullptr) {
    // A child band of its own keeps the points apart from the test band, so the two can be handled
    // separately through their own members.
    TReportBand& b = page.AddBand(bandName, TBandKind::Child, 6);
    const TReportFont font = TFormReport::TableFont(9);
    // With one blank after each column, the columns start at characters 0, 4, 12 and 20, and a
    // full line is 27 characters long.
    const int widths[4] = {3, 7, 7, 7};
    int start = 0;
    for (size_t k = 0; k < headings.size() && k < 4; ++k) {
        // The offset is measured as the width of that many zeros in the memo's own font, and 6 is
        // the memo's left edge. A heading therefore stays over its column only while both use the
        // same font and the same left edge.
        const double left = 6 + ReportTextWidth(font, std::string(static_cast<size_t>(start), '0'));
        const double width =
            ReportTextWidth(font, std::string(static_cast<size_t>(widths[k]), '0'));
        TReportItem& h = b.AddLabel(bandName + "Head" + std::to_string(k), left, 0.5, headings[k],
                                    font, TReportAlign::Right, width);
        // Entries beyond the number of headings passed in are left untouched.
        if (headItems) (*headItems)[k] = &h;
        start += widths[k] + 1;
    }
    TReportItem& memo = b.AddMemo(memoName, 6, 5.5, 120, font);
    return &memo;
}

}  // namespace

double TFormReportPRele::Px(double pixels) {
    return pixels * kMmPerPixel;
}

TFormReportPRele::TFormReportPRele() {
    rlbNameRegim->Text = "\"Реле мощности\"";
    rbandBinarTrip->Enabled = false;

    // ---- the relay ----
    TReportBand& d = *rbandDetail;
    // Vertical plan of this band in mm: title at 2, data rows every 5 from 8 to 28, second title
    // at 35, table at 41, band end at 53. Another data row would need everything from 35 down to
    // move.
    d.AddLabel("rlbGeneral", 1, 2, "Общие характеристики реле:", TitleFont());
    rlbTypRele = &CaptionValue(d, "rlbTypRele", "Тип реле", 6, 8, BaseFont(10));
    rlbNoteRele = &CaptionValue(d, "rlbNoteRele", "Обозначение", 6, 8 + kLine, BaseFont(10));
    rlbLocationRele = &CaptionValue(d, "rlbLocationRele", "Размещение", 96, 8, BaseFont(10));
    rlbNomValue =
        &CaptionValue(d, "rlbNomValue", "Номинальный параметр", 96, 8 + kLine, BaseFont(10));
    rlbStation =
        &CaptionValue(d, "rlbStation", "Станция / подстанция", 6, 8 + 2 * kLine, BaseFont(10));
    rlbFider = &CaptionValue(d, "rlbFider", "Присоединение", 6, 8 + 3 * kLine, BaseFont(10));
    rlbDevice = &CaptionValue(d, "rlbDevice", "Устройство", 6, 8 + 4 * kLine, BaseFont(10));
    d.AddLabel("rlbNominal", 1, 35, "Номинальные параметры реле:", TitleFont());
    // The eleven columns stand in the order of the NominalColumn enum, whose values therefore work
    // as column indexes. Reorder both together.
    rtabNominal = &d.AddTable("rtabNominal", 2, 41,
                              {{15, TReportAlign::Right, "Uном, В"},
                               {14, TReportAlign::Right, "Iном, А"},
                               {14, TReportAlign::Right, "f, Гц"},
                               {28, TReportAlign::Right, "Phi м.ч, °"},
                               {14, TReportAlign::Right, "Kв.p"},
                               {14, TReportAlign::Right, "Iуст, A"},
                               {15, TReportAlign::Right, "Si, ВА"},
                               {15, TReportAlign::Right, "Su, ВА"},
                               {16, TReportAlign::Right, "Sс.р, ВА"},
                               {15, TReportAlign::Right, "Tс.р, с"},
                               {15, TReportAlign::Right, "Tв.p, c"}},
                              1, 5, TableFont(8));
    d.Height = 53;

    // ---- one band per test ----
    TReportBand& mu = TestBand(*this, "rbandMoveU", "Самоход по U", 20);
    rbandMoveU = &mu;
    rlbCondMoveU = &CaptionValue(mu, "rlbCondMoveU", "Условия:", 6, 7);
    rlbResMoveU = &CaptionValue(mu, "rlbResMoveU", "Вывод:", 6, 7 + kLine);

    TReportBand& mi = TestBand(*this, "rbandMoveI", "Самоход по I", 20);
    rbandMoveI = &mi;
    rlbCondMoveI = &CaptionValue(mi, "rlbCondMoveI", "Условия:", 6, 7);
    rlbResMoveI = &CaptionValue(mi, "rlbResMoveI", "Вывод:", 6, 7 + kLine);

    TReportBand& z = TestBand(*this, "rbandZona", "Зона действия", 100);
    rbandZona = &z;
    rlbCondZona = &CaptionValue(z, "rlbCondZona", "Условия:", 6, 7);
    z.AddLabel("rlbResZonaCaption", 6, 7 + kLine, "Результаты:", CaptionFont());
    // The error text and the first angle occupy the same spot, so only one of the two can carry
    // text at a time.
    rlbErrorZona = &z.AddLabel("rlbErrorZona", 30, 7 + kLine, "", ValueFont());
    rlbPhi1Zona = &z.AddLabel("rlbPhi1Zona", 30, 7 + kLine, "", ValueFont());
    rlbPhi2Zona = &z.AddLabel("rlbPhi2Zona", 30, 7 + 2 * kLine, "", ValueFont());
    rlbZona = &z.AddLabel("rlbZona", 30, 7 + 3 * kLine, "", ValueFont());
    rlbAngleZona = &z.AddLabel("rlbAngleZona", 30, 7 + 4 * kLine, "", ValueFont());
    // The picture starts at 34 mm and is 63.5 mm high, so it ends at 97.5 mm, just inside the
    // band's 100 mm.
    rimZona = &z.AddImage("rimZona", 30, 7 + 5 * kLine + 2, Px(kPReleZonePictureWidth),
                          Px(kPReleZonePictureHeight));

    TReportBand& k = TestBand(*this, "rbandKReturn", "Чувствительность", Px(136));
    rbandKReturn = &k;
    rlbCondKReturn1 = &CaptionValue(k, "rlbCondKReturn1", "Условия:", 6, 7);
    // A second condition line without a caption of its own. It is anchored to the caption one line
    // above, which aligns it with the first value.
    rlbCondKReturn2 = &k.AddLabel("rlbCondKReturn2", 0, 7 + kLine, "", ValueFont());
    rlbCondKReturn2->AnchorRightOf = "rlbCondKReturn1Caption";
    rlbCondKReturn2->AnchorGap = kValueGap;
    rlbResKReturn = &CaptionValue(k, "rlbResKReturn", "Результаты:", 6, 7 + 2 * kLine);
    rlbTolKReturn = &k.AddLabel("rlbTolKReturn", 0, 7 + 3 * kLine, "", ValueFont());
    rlbTolKReturn->AnchorRightOf = "rlbResKReturnCaption";
    rlbTolKReturn->AnchorGap = kValueGap;

    TReportBand& tt = TestBand(*this, "rbandTimeTrip", "Время срабатывания", 20);
    rbandTimeTrip = &tt;
    rlbCondTimeTrip = &CaptionValue(tt, "rlbCondTimeTrip", "Условия:", 6, 7);
    rlbResTimeTrip = &CaptionValue(tt, "rlbResTimeTrip", "Результаты:", 6, 7 + kLine);

    TReportBand& tr = TestBand(*this, "rbandTimeReturn", "Время возврата", 20);
    rbandTimeReturn = &tr;
    rlbCondTimeReturn = &CaptionValue(tr, "rlbCondTimeReturn", "Условия:", 6, 7);
    rlbResTimeReturn = &CaptionValue(tr, "rlbResTimeReturn", "Результаты:", 6, 7 + kLine);

    TReportBand& s2 = TestBand(*this, "rbandDownS2", "Сброс обратной мощности", 20);
    rbandDownS2 = &s2;
    rlbCondDownS2 = &CaptionValue(s2, "rlbCondDownS2", "Условия:", 6, 7);
    rlbResDownS2 = &CaptionValue(s2, "rlbResDownS2", "Вывод:", 6, 7 + kLine);

    // Shared layout of the characteristic bands. lines is the number of condition lines to leave
    // room for: with 1 the results stand at 12 mm and the picture at 18, with 2 at 17 and 23. The
    // three items go out through the pointer arguments, the band through the return value.
    auto curveBand = [this](const std::string& name, const std::string& title, int lines,
                            TReportItem** cond, TReportItem** error, TReportItem** image) {
        TReportBand& b = TestBand(*this, name, title, 20);
        // For "rbandSUforFi" this gives "SUforFi", hence the items rlbCondSUforFi, rlbErrorSUforFi
        // and rimSUforFi. The band name has to start with a five-letter prefix for this to work.
        const std::string base = name.substr(5);  // the name without "rband"
        *cond = &CaptionValue(b, "rlbCond" + base, "Условия:", 6, 7);
        const double res = 7 + lines * kLine;
        *error = &CaptionValue(b, "rlbError" + base, "Результаты:", 6, res);
        *image = &b.AddImage("rim" + base, 30, res + kLine + 1, Px(kPReleCurvePictureWidth),
                             Px(kPReleCurvePictureHeight));
        return &b;
    };
    rbandSUforFi = curveBand("rbandSUforFi", "S = I · U ( Phi )", 1, &rlbCondSUforFi,
                             &rlbErrorSUforFi, &rimSUforFi);
    rmSUforFi = PointTable(*this, "rbandSUforFiRes", "rmSUforFi", {"№", "Phi, °", "U, В", "S, ВА"});
    // PointTable returns only the memo, so the band is looked up by the name just given to it.
    rbandSUforFiRes = Band("rbandSUforFiRes");
    rbandSIforFi = curveBand("rbandSIforFi", "S = U · I ( Phi )", 1, &rlbCondSIforFi,
                             &rlbErrorSIforFi, &rimSIforFi);
    rmSIforFi = PointTable(*this, "rbandSIforFiRes", "rmSIforFi", {"№", "Phi, °", "I, А", "S, ВА"});
    rbandSIforFiRes = Band("rbandSIforFiRes");
    rbandUforI =
        curveBand("rbandUforI", "U = f ( I )", 2, &rlbCondUforI1, &rlbErrorUforI, &rimUforI);
    // Fills the second condition line that the 2 passed to curveBand left free. The anchor is
    // "rlbCondUforICaption", without a 1, because curveBand derives the item name from the band
    // name and not from the member.
    rlbCondUforI2 = &rbandUforI->AddLabel("rlbCondUforI2", 0, 7 + kLine, "", ValueFont());
    rlbCondUforI2->AnchorRightOf = "rlbCondUforICaption";
    rlbCondUforI2->AnchorGap = kValueGap;
    rmUforI = PointTable(*this, "rbandUforIRes", "rmUforI", {"№", "I, А", "U, В"});
    rbandUforIRes = Band("rbandUforIRes");

    // ---- the manual test ----
    TReportBand& m = AddBand("rbandManual", TBandKind::Detail, 20);
    rbandManual = &m;
    m.FrameTop = true;
    m.AddLabel("rlbManual", 1, 1.5, "[Ручная проверка]", TitleFont());
    rlbTitleManual = &m.AddLabel("rlbTitleManual", 1, 1.5 + kLine, "", TitleFont());
    // The layout matches a curve band with two condition lines, but here the second title line
    // takes up the extra one: conditions at 12 mm, results at 17, picture at 23.
    rlbCondManual = &CaptionValue(m, "rlbCondManual", "Условия:", 6, 7 + kLine);
    rlbErrorManual = &CaptionValue(m, "rlbErrorManual", "Результаты:", 6, 7 + 2 * kLine);
    rimManual = &m.AddImage("rimManual", 30, 7 + 3 * kLine + 1, Px(kPReleCurvePictureWidth),
                            Px(kPReleCurvePictureHeight));
    // The last three headings start empty, since what is plotted is not fixed here. Passing them
    // still creates the items, so all four entries of rlbManualHead are set.
    rmManual = PointTable(*this, "rbandManualRes", "rmManual", {"№", "", "", ""}, &rlbManualHead);
    rbandManualRes = Band("rbandManualRes");

    // ---- the end ----
    TReportBand& e = AddBand("rbandEnd", TBandKind::Detail, 12);
    rbandEnd = &e;
    e.FrameTop = true;
    // The page break sits on the closing band, so the bands before it can run on from one another.
    e.NewPageAfter = true;
    rlbControl = &CaptionValue(e, "rlbControl", "Проверяющий:", 1, 4);
}
