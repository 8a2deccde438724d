// The synchronizer window's point set: the grid with its columns by mode, selecting, adding,
// editing and deleting points, and the plane's point and trajectory series.

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTableWidget>

#include "graphlib/core/TextUtils.h"
#include "platform/MessageService.h"
#include "testsys/modules/synchro/SynchroGrid.h"
#include "testsys/modules/synchro/SynchroTrajectory.h"
#include "testsys/modules/synchro/ui/FormSynchro.h"

namespace {

void Put(QLineEdit* e, double v, int digits) {
    e->setText(QString::fromStdString(FormatFixed(v, digits)));
}

/// The window's image list: 0 fail (a red cross), 1 pass (a green tick), 2 recorded (a yellow
/// dot).
QIcon ResultIconPicture(int index) {
    QPixmap pix(14, 14);
    // A new pixmap holds undefined pixels, so it is cleared first; the cell's colour then shows
    // around the mark.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 0) {
        p.setPen(QPen(QColor(220, 0, 0), 2.5));
        p.drawLine(3, 3, 11, 11);
        p.drawLine(11, 3, 3, 11);
    } else if (index == 1) {
        p.setPen(QPen(QColor(0, 160, 0), 2.5));
        p.drawLine(2, 7, 6, 11);
        p.drawLine(6, 11, 12, 3);
    } else {
        p.setBrush(QColor(230, 200, 0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(3, 3, 8, 8);
    }
    return QIcon(pix);
}

}  // namespace

// Gives -1 only when there is no point to work on. With points present, a current row outside the
// list falls back to the first point: with three points, rows -1 and 5 both give 0. A result of 0
// or more therefore also tells the caller that Object and ActivePoints are set.
int TFormSynchro::CurrentPointIndex() const {
    if (!Object || !Object->ActivePoints || Object->ActivePoints->empty()) return -1;
    const int row = sgParam->currentRow();
    const int count = static_cast<int>(Object->ActivePoints->size());
    return row >= 0 && row < count ? row : 0;
}

QMenu* TFormSynchro::ColumnMenu(TSynchroMode mode) const {
    if (mode == smWindow) return pmVisibleColTableWindow;
    if (mode == smTrajectory) return pmVisibleColTableManual;
    return pmVisibleColTableModel;
}

// Each action's data holds a logical column number, the same one ColumnItemClick stores the flag
// under. The caller must have Object set.
void TFormSynchro::UpdateColumnMenu(QMenu* menu, TSynchroMode mode) {
    for (QAction* a : menu->actions())
        a->setChecked(Object->SynchroColors.ColumnVisible(mode, a->data().toInt()));
}

// The flag is stored for the mode the action carries in its own property. The header is rebuilt
// before the cells because FillGrid walks gridColumns_, which BuildGridHeader renews.
void TFormSynchro::ColumnItemClick(QAction* item) {
    if (!Object) return;
    const TSynchroMode mode = item->property("mode").toInt();
    Object->SynchroColors.SetColumnVisible(mode, item->data().toInt(), item->isChecked());
    BuildGridHeader();
    FillGrid();
}

// gridColumns_ maps a shown position to a logical column number. If it holds 0, 1, 3, then
// position 2 shows logical column 3. FillGrid relies on this map, so the header has to be built
// first after a change of mode or visibility. The width is integer arithmetic with the
// multiplication first: a width of 50 gives 200 / 3 = 66, plus 8, so 74.
void TFormSynchro::BuildGridHeader() {
    if (!Object) return;
    const TSynchroMode mode = Object->Mode;
    gridColumns_ = ShownSynchroColumns(Object->SynchroColors, mode);
    sgParam->setColumnCount(static_cast<int>(gridColumns_.size()));
    QStringList headers;
    for (size_t c = 0; c < gridColumns_.size(); ++c) {
        const TSynchroColumn col = SynchroColumn(mode, gridColumns_[c]);
        headers << col.Header;
        // The widths were made for a smaller font than ours: a third more, and the cell margins.
        sgParam->setColumnWidth(static_cast<int>(c), col.Width * 4 / 3 + 8);
    }
    sgParam->setHorizontalHeaderLabels(headers);
}

// Fills cells only; it sets no row or column count. RefreshPoints must have made a row for each
// point and BuildGridHeader the columns.
void TFormSynchro::FillGrid() {
    if (!Object || !Object->ActivePoints) return;
    const TObjSynchro& o = *Object;
    const size_t count = o.ActivePoints->size();
    filling_ = true;
    for (size_t i = 0; i < count; ++i) {
        const TPointControl& p = *(*o.ActivePoints)[i];
        // A point ended at a limit of the test set says which on every cell of its row.
        const QString limit = QString::fromStdString(LimitText(p));
        for (size_t c = 0; c < gridColumns_.size(); ++c) {
            const int logical = gridColumns_[c];
            auto* item =
                new QTableWidgetItem(QString::fromStdString(SynchroCellText(o, i, logical)));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            item->setToolTip(limit);
            // The test is on the logical number, not on the shown position c, so the result mark
            // stays with its column when others are hidden.
            if (logical == 1) {
                const int icon = ResultIcon(p.Result);
                if (icon >= 0) item->setIcon(ResultIconPicture(icon));
                item->setBackground(Qt::white);
            }
            // The table takes ownership of the item and deletes the one it replaces, so a refill
            // needs no cleanup.
            sgParam->setItem(static_cast<int>(i), static_cast<int>(c), item);
        }
    }
    filling_ = false;
    if (Plane) Plane->SelectPoint(CurrentPointIndex());
    sgParam->viewport()->update();
}

void TFormSynchro::BuildPointsGraph(bool ForReport) {
    if (Plane) Plane->BuildPointsGraph(ForReport);
}

void TFormSynchro::BuildTrajectoryGraphs(bool ForReport) {
    if (Plane) Plane->BuildTrajectoryGraphs(ForReport);
}

// Brings the grid and the plane in line with ActivePoints, and has to follow whatever adds,
// removes or edits points or switches the list. The trajectories are rebuilt even for an empty
// list, so that those of removed points do not stay.
void TFormSynchro::RefreshPoints() {
    if (!Object || !Object->ActivePoints) return;
    const size_t count = Object->ActivePoints->size();
    filling_ = true;
    // The current row is read before the row count changes, since Qt can move the current cell
    // when rows go. Deleting the last of three points leaves count 2 with row 2, which is out of
    // range, so the selection returns to the first cell.
    const int row = sgParam->currentRow();
    if (count == 0) {
        sgParam->clearContents();
        sgParam->setRowCount(1);  // the header and one empty row
        if (Plane) {
            Plane->PointsGraph->ClearPoints();
            Plane->SelectPoint(-1);
        }
        filling_ = false;
        sgParam->viewport()->update();
    } else {
        sgParam->setRowCount(static_cast<int>(count));
        if (row < 0 || row >= static_cast<int>(count)) sgParam->setCurrentCell(0, 0);
        filling_ = false;
        BuildPointsGraph(false);
        FillGrid();
    }
    BuildTrajectoryGraphs(false);
}

// Here row counts from 1, unlike the grid's own row numbers: with three points, rows 1 to 3 mean
// indexes 0 to 2, and 0 or 4 clears the plane's selection. The chosen point is copied into system
// 2's values, so a following btAddClick would add a point with the same values. ShowSystem2 and
// PlaceCrosses come after the copy in order to show the new values.
void TFormSynchro::sgParamSelectCell(int row) {
    if (!Object || closed_) return;
    TObjSynchro& o = *Object;
    if (!o.ActivePoints || o.ActivePoints->empty() || row < 1 ||
        row > static_cast<int>(o.ActivePoints->size())) {
        if (Plane) Plane->SelectPoint(-1);
        RepaintPlane();
        return;
    }
    const TPointControl& p = *(*o.ActivePoints)[static_cast<size_t>(row - 1)];
    if (Plane) Plane->SelectPoint(row - 1);
    o.LastCmdAngle = p.AngleAtCmd;
    o.LastCloseAngle = p.AngleAtClose;
    DrawSynchronoscope();
    o.F2Begin = p.F;
    o.U2Begin = p.U;
    o.Phi2Begin = p.Phi;
    if (o.Mode == smTrajectory) {
        if (const TPointControlManual* m = AsManual(&p)) {
            o.F2End = m->FEnd;
            o.U2End = m->UEnd;
            o.Phi2End = m->PhiEnd;
            o.dUdt = m->dUdt;
            o.dfdt = m->dfdt;
            Put(eddUdt, o.dUdt, 4);
            Put(eddfdt, o.dfdt, 4);
        }
    }
    ShowSystem2();
    if (Plane) Plane->PlaceCrosses();
    RepaintPlane();
    sgParam->viewport()->update();
}

void TFormSynchro::btAddClick() {
    if (!Object || !Object->ActivePoints) return;
    TObjSynchro& o = *Object;
    if (o.Mode == smTrajectory) {
        // ManualPoints is the active list in this mode, and its entries have to be
        // TPointControlManual: selecting and editing reach the end values through AsManual. The
        // constructor takes U, Phi, F in that order.
        auto m = std::make_unique<TPointControlManual>(o.U2Begin, o.Phi2Begin, o.F2Begin);
        m->UEnd = o.U2End;
        m->PhiEnd = o.Phi2End;
        m->FEnd = o.F2End;
        m->dUdt = o.dUdt;
        m->dfdt = o.dfdt;
        o.ActivePoints->push_back(std::move(m));
    } else {
        o.ActivePoints->push_back(
            std::make_unique<TPointControl>(o.U2Begin, o.Phi2Begin, o.F2Begin));
    }
    RefreshPoints();
    RepaintPlane();
}

void TFormSynchro::pbWindowDblClick() {
    // The press of the double click has already put system 2 at the place clicked.
    if (Object && Object->Mode != smTrajectory) btAddClick();
}

void TFormSynchro::btEditClick() {
    const int index = CurrentPointIndex();
    if (index < 0 || !PointDialog) return;
    TObjSynchro& o = *Object;
    TPointControl& p = *(*o.ActivePoints)[static_cast<size_t>(index)];
    TPointControlManual* m = o.Mode == smTrajectory ? AsManual(&p) : nullptr;
    // The dialog works in differences from system 1, and the point keeps absolute values. With U1
    // = 100 and p.U = 57.5 it gets dU = -42.5; if -40 comes back, p.U becomes 60. The end
    // differences are plain zeros for a single point and are not read back then.
    double dU = p.U - o.U1, dPhi = p.Phi - o.Phi1, df = p.F - o.F1;
    double dU2 = m ? m->UEnd - o.U1 : 0, dPhi2 = m ? m->PhiEnd - o.Phi1 : 0,
           df2 = m ? m->FEnd - o.F1 : 0;
    if (PointDialog(m ? 2 : 1, dU, dPhi, df, dU2, dPhi2, df2, o.U1, o.Phi1, o.F1) != mrOk) return;
    p.U = o.U1 + dU;
    p.Phi = o.Phi1 + dPhi;
    p.F = o.F1 + df;
    if (m) {
        m->UEnd = o.U1 + dU2;
        m->PhiEnd = o.Phi1 + dPhi2;
        m->FEnd = o.F1 + df2;
        // The rates and the far angle follow the edited spans of the point.
        const TTrajectorySpan span{m->U, m->UEnd, m->F, m->FEnd};
        ::MatchTrajectoryRates(span, true, m->dUdt, m->dfdt);
        ::CalcTrajectoryAngle(span, m->dUdt, m->dfdt, true, m->Phi, m->PhiEnd);
    }
    // The stored outcome belongs to the values before the edit, so it is dropped before the grid
    // is drawn again.
    p.ClearOutcome();
    RefreshPoints();
    // The index counts from 0 and sgParamSelectCell from 1. The call also loads the edited values
    // into system 2.
    sgParamSelectCell(index + 1);
    RepaintPlane();
}

void TFormSynchro::btDeleteClick() {
    const int index = CurrentPointIndex();
    if (index < 0) return;
    TPointList& list = *Object->ActivePoints;
    // Erasing destroys the point, so no reference to it may be kept. RefreshPoints then repairs
    // the selection and the plane.
    list.erase(list.begin() + index);
    RefreshPoints();
    RepaintPlane();
}

void TFormSynchro::btDeleteAllClick() {
    if (!Object) return;
    if (AskQuestion("Вы действительно хотите удалить все точки?", mbYesNo) != mrYes) return;
    if (Object->Mode == smTrajectory)
        Object->ClearManualPoints();
    else
        Object->ClearPoints();
    RefreshPoints();
    RepaintPlane();
}
