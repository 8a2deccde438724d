/*
 * Lays out the AC ramp page on the base page's detail band, from top to bottom. One loop builds
 * both coordinate blocks from a table of member addresses, with AddACTableRows making their six
 * rows, and the speeds and the mode follow below. Value labels start empty, and their pointers
 * stay in members.
 */
#include "testsys/regimes/FormReportGenAC.h"

#include "testsys/regimes/FormReportGeneralAC.h"

TFormReportGenAC::TFormReportGenAC() {
    rlbNameRegim->Text = "\"Изменение координат\"";
    rbandBinarTrip->NewPageAfter = true;

    const TReportFont head = BaseFont(10, true, true);
    const TReportFont font = TableFont(10);
    const double picLeft = 185 - kVectPictureMm;
    TReportBand& d = *rbandDetail;

    // Two blocks of a table and a picture: the start coordinates, then those reached.
    struct Block {
        // Addresses of the page's own fields, so the loop can store each created label or image
        // straight into its member.
        TReportItem** caption;
        const char* name;
        const char* text;
        // Keeps item names distinct between the blocks: rlbMUa in the first, rlbMUa2 in the
        // second.
        const char* suffix;
        TReportItem** f;
        std::array<TReportItem*, 6>* m;
        std::array<TReportItem*, 6>* fi;
        TReportItem** image;
        const char* imageName;
    };
    const Block blocks[2] = {
        {&rlbCoord1, "rlbCoord1", "Начальные координаты:", "", &rlbF, &rlbM, &rlbFi,
         &rimVectDiagram, "rimVectDiagram"},
        {&rlbCoord2, "rlbCoord2", "Конечные координаты:", "2", &rlbF2, &rlbM2, &rlbFi2,
         &rimVectDiagram2, "rimVectDiagram2"},
    };
    double top = 2;
    for (const Block& b : blocks) {
        *b.caption = &d.AddLabel(b.name, 1, top, b.text, head);
        AddACTableRows(d, 6, top + 6, b.suffix, *b.m, *b.fi);
        // The seventh table row: 36 is the first row's offset 6 plus six rows of 5 mm, so it has
        // to follow kRow of AddACTableRows.
        d.AddLabel(std::string("rlbLF") + b.suffix, 6, top + 36, "f", font);
        *b.f = &d.AddLabel(std::string("rlbF") + b.suffix, 14, top + 36, "", font,
                           TReportAlign::Right, 28);
        *b.image = &d.AddImage(b.imageName, picLeft, top + 4, kVectPictureMm, kVectPictureMm);
        // Picture height 80 plus 8 takes top from 2 to 90, then to 178, where the speeds start.
        top += kVectPictureMm + 8;
    }

    rlbSpeedChange = &d.AddLabel("rlbSpeedChange", 1, top, "Скорость:", head);
    const char* const names[5] = {"dU/dt", "dFiU/dt", "dI/dt", "dFiI/dt", "df/dt"};
    TReportItem** speeds[5] = {&rlbdUdt, &rlbdFiUdt, &rlbdIdt, &rlbdFiIdt, &rlbdFdt};
    const char* const itemNames[5] = {"rlbdUdt", "rlbdFiUdt", "rlbdIdt", "rlbdFiIdt", "rlbdFdt"};
    for (int i = 0; i < 5; ++i) {
        const double y = top + 6 + 5 * i;
        d.AddLabel(std::string("rlbL") + itemNames[i], 6, y, names[i], font);
        *speeds[i] = &d.AddLabel(itemNames[i], 30, y, "", font, TReportAlign::Right, 34);
    }
    // With top at 178 the last speed row lies at 204 and this line at 212.
    d.AddLabel("rlbLRegim", 1, top + 34, "Режим зміни:", head);
    rlbRegim = &d.AddLabel("rlbRegim", 32, top + 34, "", BaseFont(10));
}
