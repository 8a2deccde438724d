/*
 * Builds the AC protocol page and provides the table helper that the AC ramp page uses too. The
 * constructor fills the base detail band with the common-frequency layout, then adds a second
 * detail band, disabled at first, that has a frequency for each output. Both bands use the same
 * table and picture positions, so the variants look alike.
 */
#include "testsys/regimes/FormReportGeneralAC.h"

namespace {

constexpr double kRow = 5;  // mm per table row

}  // namespace

// Returns the value labels through the two arrays, index k following kPhaseRowNames. The suffix
// keeps names distinct between tables: with "1" the first row makes rlbLUa1, rlbMUa1 and rlbFiUa1.
void AddACTableRows(TReportBand& band, double left, double top, const std::string& suffix,
                    std::array<TReportItem*, 6>& magnitudes, std::array<TReportItem*, 6>& angles) {
    const TReportFont font = TFormReport::TableFont(10);
    for (size_t k = 0; k < 6; ++k) {
        const double y = top + kRow * static_cast<double>(k);
        const std::string row = kPhaseRowNames[k];
        band.AddLabel("rlbL" + row + suffix, left, y, row, font);
        magnitudes[k] =
            &band.AddLabel("rlbM" + row + suffix, left + 8, y, "", font, TReportAlign::Right, 28);
        angles[k] =
            &band.AddLabel("rlbFi" + row + suffix, left + 38, y, "", font, TReportAlign::Right, 24);
    }
}

TFormReportGeneralAC::TFormReportGeneralAC() {
    rlbNameRegim->Text = "\"Переменный ток\"";
    rbandBinarTrip->NewPageAfter = true;
    // The binary-input band follows whichever detail band the page prints.
    rbandBinarTrip->Kind = TBandKind::Detail;

    const TReportFont head = BaseFont(10, true, true);
    const TReportFont font = TableFont(10);
    // The picture's right edge stays at 185 whatever its size; at 80 mm it starts at 105.
    const double picLeft = 185 - kVectPictureMm;

    TReportBand& d = *rbandDetail;
    rlbCoord = &d.AddLabel("rlbCoord", 1, 2, "Координаты режима:", head);
    AddACTableRows(d, 6, 8, "", rlbM, rlbFi);
    // The frequency takes the place of a seventh row, at 8 + 6 * 5 = 38.
    d.AddLabel("rlbLF", 6, 8 + 6 * kRow, "f", font);
    rlbF = &d.AddLabel("rlbF", 14, 8 + 6 * kRow, "", font, TReportAlign::Right, 28);
    rlbRegim = &d.AddLabel("rlbRegim", 1, 48, "Режим:", head);
    rlbRegimLU = &d.AddLabel("rlbRegimLU", 6, 54, "По напряжению", BaseFont(10));
    rlbRegimUZ = &d.AddLabel("rlbRegimUZ", 40, 54, "", font);
    rlbRegimLI = &d.AddLabel("rlbRegimLI", 6, 59, "По току", BaseFont(10));
    rlbRegimIZ = &d.AddLabel("rlbRegimIZ", 40, 59, "", font);
    rlbVectDiagram = &d.AddLabel("rlbVectDiagram", picLeft - 5, 2, "Векторная диаграмма:", head);
    rimVectDiagram = &d.AddImage("rimVectDiagram", picLeft, 8, kVectPictureMm, kVectPictureMm);

    // Inserted right after the detail band, before the binary-input band.
    auto band = std::make_unique<TReportBand>();
    band->Name = "rbandDetail1";
    band->Kind = TBandKind::Detail;
    band->Height = 2;
    band->Enabled = false;
    // Taken before the move below, which leaves `band` empty; from then on Bands owns the object
    // and this pointer only refers to it.
    rbandDetail1 = band.get();
    // Relies on the base page having put rbandDetail into Bands, since the new band is handed over
    // only when that entry is found.
    for (auto it = Bands.begin(); it != Bands.end(); ++it)
        if (it->get() == rbandDetail) {
            Bands.insert(it + 1, std::move(band));
            // The insertion can invalidate `it`, so the loop must not go on.
            break;
        }
    TReportBand& d1 = *rbandDetail1;
    rlbCoord1 = &d1.AddLabel("rlbCoord1", 1, 2, "Координаты режима:", head);
    AddACTableRows(d1, 6, 8, "1", rlbM1, rlbFi1);
    // Same first row and spacing as the table above, so each frequency lines up with its output:
    // Ia, k = 3, lies at 23 in both.
    for (size_t k = 0; k < 6; ++k)
        rlbF1[k] =
            &d1.AddLabel(std::string("rlbF") + kPhaseRowNames[k] + "1", 72,
                         8 + kRow * static_cast<double>(k), "", font, TReportAlign::Right, 26);
    rlbVectDiagram1 = &d1.AddLabel("rlbVectDiagram1", picLeft - 5, 2, "Векторная диаграмма:", head);
    rimVectDiagram1 = &d1.AddImage("rimVectDiagram1", picLeft, 8, kVectPictureMm, kVectPictureMm);
}
