#pragma once
// The synchronoscope's paint box: draws the object's dial off screen into a picture of its
// size and shows the whole picture (no flicker).

#include <QImage>
#include <QWidget>

class TObjSynchro;

class TSynchroscopeBox : public QWidget {
    Q_OBJECT
public:
    explicit TSynchroscopeBox(QWidget* parent = nullptr);

    /// The object drawn (not owned; null draws the background only).
    TObjSynchro* Object = nullptr;

    /// Draws the dial now (DrawSynchronoscope) and shows it.
    void Draw();
    /// The picture drawn last.
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Render();
    QImage picture_;
};
