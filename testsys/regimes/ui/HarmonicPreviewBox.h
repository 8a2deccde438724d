#pragma once
// The sample box of the harmonic dialogs: a signal's components and their sum on the display
// background.

#include <QWidget>

class TListHarmonic;
class QPaintEvent;

class THarmonicPreviewBox : public QWidget {
    Q_OBJECT
public:
    explicit THarmonicPreviewBox(QWidget* parent = nullptr);
    /// The signal shown (not owned); null shows nothing.
    void SetSignal(const TListHarmonic* signal);
    const TListHarmonic* Signal() const { return signal_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TListHarmonic* signal_ = nullptr;
};
