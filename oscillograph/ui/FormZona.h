#pragma once
// The zone-set editor ("Зоны срабатывания ступеней защиты"): the ellipse and polyline zones of a
// set in two grids with previews, added, edited, deleted and copied through the zone dialogs;
// the set's default tolerances; the primary/secondary choice; zone libraries (.LZN) written and
// read, RIO files imported. It edits a copy of the set; "Ok" gives the copy back.

#include <QDialog>

#include <array>
#include <functional>
#include <string>

#include "graphlib/zones/ZonaData.h"
#include "platform/Color.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TZonePreviewBox;

inline constexpr const char* kZoneLibraryFilter = "Файл бібліотеки зон спрацювання (*.LZN)|*.LZN";
inline constexpr const char* kZoneLoadFilter =
    "Файл бібліотеки зон спрацювання (*.LZN)|*.LZN|Файл у форматі RIO (*.RIO)|*.RIO";
inline constexpr const char* kZoneReadErrorText = "Ошибка чтения с файла!";
inline constexpr const char* kApplyToAllZonesText =
    "Заданные погрешности будут установлены для всех зон. Продолжить?";

/// Which zone list a grid shows.
enum TZoneList : int { zlEllipse = 0, zlPolyLine = 1 };

class TFormZona : public QDialog {
    Q_OBJECT
public:
    /// zones: the caller's set (nullptr: an empty one). The file buttons, the tolerance page and
    /// the coordinates group are shown as asked.
    TFormZona(const TZonaData* zones, bool primary, bool showFileButtons, bool showSettings,
              bool showCoordinates, TColor background, TColor colour2, TColor colour3,
              QWidget* parent = nullptr);

    /// The copy being edited.
    TZonaData& Zones() { return zones_; }
    bool Primary() const;

    /// The zone dialogs and the file dialogs (a file name, empty when cancelled); tests replace
    /// them.
    std::function<int(TZonaEllipse& zone)> EllipseDialog;
    std::function<int(TZonaPolyLine& zone)> PolyLineDialog;
    std::function<std::string(const std::string& filter, const std::string& defaultExt, bool save)>
        FileDialog;

    // Controls, by list where there are two.
    std::array<QTableWidget*, 2> Grid{};
    std::array<TZonePreviewBox*, 2> PreviewBox{};
    std::array<QPushButton*, 2> btAdd{}, btEdit{}, btDelete{}, btCopy{};
    QTabWidget* pcPages = nullptr;
    QWidget* tsTolerances = nullptr;
    QLineEdit* edTol[5] = {};
    QPushButton* btAllZones = nullptr;
    QCheckBox* cbShowTolerance = nullptr;
    QGroupBox* gbCoordinates = nullptr;
    QRadioButton *rbPrimary = nullptr, *rbSecondary = nullptr;
    QPushButton *btSave = nullptr, *btLoad = nullptr;

    // Handlers.
    void btAddClick(TZoneList list);
    void btEditClick(TZoneList list);
    void btDeleteClick(TZoneList list);
    void btCopyClick(TZoneList list);
    /// A click in a grid cell: column 0 of a zone row toggles the zone's Active mark.
    void GridClick(TZoneList list, int row, int column);
    void btAllZonesClick();
    void cbShowToleranceClick(bool checked);
    void btSaveClick();
    void btLoadClick();
    /// Makes row `row` of a grid current (its zone previewed).
    void SelectRow(TZoneList list, int row);

private:
    QGroupBox* ZoneGroup(TZoneList list, const char* title);
    QWidget* TolerancePage();
    void FillGrid(TZoneList list);
    int ZoneCount(TZoneList list) const;
    TZonaGeneral* ZoneAt(TZoneList list, int row) const;
    int CurrentZone(TZoneList list) const;
    void RemoveZone(TZoneList list, int row);
    /// The default tolerances and the show flag of the set into their controls.
    void ShowDefaults();

    TZonaData zones_;
    TColor background_, colour2_;
};

/// Runs the editor on a copy of Zones (an empty set when nullptr); on "Ok" the copy is assigned
/// back into Zones (when given), Primary takes the dialog's choice and the caller's preview is
/// repainted. Returns the modal result (1 Ok, 2 Cancel).
int ExecuteZonesDialog(TZonaData* Zones, bool& Primary, QWidget* Preview, bool ShowFileButtons,
                       bool ShowSettings, bool ShowCoordinates, TColor Background, TColor Colour2,
                       TColor Colour3, QWidget* parent = nullptr);
