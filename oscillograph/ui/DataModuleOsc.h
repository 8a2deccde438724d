#pragma once
// The oscillograph's shell: one non-visual module that both programs create first, before their
// main window. Its creation registers the cursors of the record display's tools; the test-system
// program binds nothing else of it.

#include <QObject>
#include <QString>

#include <array>

class QCursor;

/// A tool cursor of the record display: its screen cursor number and the name of its picture.
struct TOscToolCursor {
    int Id;
    const char* Resource;
};

/// The cursors that the module registers, by tool: range selection, horizontal move,
/// instantaneous values, harmonic analysis, symmetrical components, marker, symmetrical
/// components in time, double marker, vertical move, free move, zoom rectangle, powers P and Q,
/// frequency change, time measurement.
inline constexpr std::array<TOscToolCursor, 14> kOscToolCursors{{
    {6, "CRRANGEHORIZ"},
    {8, "CRMOVEHORIZ"},
    {11, "CRREALVALUE"},
    {12, "CRHARMONIC"},
    {13, "CRVECTORS"},
    {9, "CRMARKER"},
    {14, "CRVECTORSTIME"},
    {10, "CRMARKER2"},
    {7, "CRMOVEVERT"},
    {4, "CRMOVE"},
    {1, "CRSELECTRECT"},
    {15, "CRPQ"},
    {16, "CRFREQ"},
    {17, "CRMEASURETIME"},
}};

/// The oscillograph's picture of the cursor `resource` (one of kOscToolCursors); the default
/// arrow for any other name.
QCursor OscillographCursor(const QString& resource);

/// The oscillograph's data module; `DataModuleOsc` points at the one the program created.
class TDataModuleOsc : public QObject {
    Q_OBJECT
public:
    explicit TDataModuleOsc(QObject* parent = nullptr);
    ~TDataModuleOsc() override;

private:
    void DataModuleCreate();
};

extern TDataModuleOsc* DataModuleOsc;
