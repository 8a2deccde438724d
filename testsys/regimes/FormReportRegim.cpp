#include "testsys/regimes/FormReportRegim.h"

namespace {

constexpr double kMemoLeft = 4;                                 // mm from the band's left edge
constexpr double kMemoFontSize = 9;                             // points, Courier New
constexpr double kCharWidth = kMemoFontSize * 0.6 * 25.4 / 72;  // mm per character

/// Left edge (mm) of character `column` of a step line.
double Column(int column) {
    return kMemoLeft + column * kCharWidth;
}

}  // namespace

TFormReportRegim::TFormReportRegim() {
    rlbNameRegim->Text = "\"Составной режим\"";
    const TReportFont caption = BaseFont(10, true, true);
    const TReportFont table = TableFont(kMemoFontSize);
    TReportBand& b = *rbandDetail;

    rlbCoord = &b.AddLabel("rlbCoord", 1, 2, std::string("Осциллограммы режима") + ":", caption);
    const double pictureWidth = 170;
    const double pictureHeight = pictureWidth * kRegimPictureHeight / kRegimPictureWidth;
    rimDigram = &b.AddImage("rimDigram", 8, 8, pictureWidth, pictureHeight);

    const double top = 8 + pictureHeight + 4;
    rlbFormingRegim =
        &b.AddLabel("rlbFormingRegim", 1, top, std::string("Формирование режима") + ":", caption);
    // Headings over the fields of the step lines: №(3) name(20) type(13) T(9) contact(17) dT(9),
    // one separator between them.
    const double head = top + 6;
    b.AddShape("rshHead", kMemoLeft - 1, head - 0.5, 76 * kCharWidth + 2, 5.5);
    auto heading = [&](const char* name, const char* text, int first, int chars) {
        return &b.AddLabel(name, Column(first), head, text, table, TReportAlign::Center,
                           chars * kCharWidth);
    };
    heading("rlbNumber", "№", 0, 3);
    rlbNamen = heading("rlbNamen", "Наименование", 4, 20);
    heading("rlbType", "Тип", 25, 13);
    heading("rlbT", "T, сек", 39, 9);
    heading("rlbContact", "Контакт", 49, 17);
    heading("rlbDT", "dT, сек", 67, 9);
    rmRegims = &b.AddMemo("rmRegims", kMemoLeft, head + 6, 76 * kCharWidth, table);
    b.Height = head + 8;
    rbandBinarTrip->NewPageAfter = true;
}
