#pragma once
// The analysis program's about box ("Про MIRVAS"): picture, program name, full name, version
// of the build, notice, e-mail addresses and authors.

#include <QDialog>

#include <memory>

class QLabel;
class TVerInfoRes;

inline constexpr const char* kMirvasSupportAddress = "support@mirvas.example";
inline constexpr const char* kMirvasSalesAddress = "office@mirvas.example";

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);
    ~TFormAbout() override;

    QLabel* lbVersion = nullptr;
    QLabel* lbMail1 = nullptr;
    QLabel* lbMail2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<TVerInfoRes> version_;
};

/// "Версія " and the version of the build as "major.minor (release.build)".
QString MirvasVersionText(const TVerInfoRes& version);

/// Shows the analysis program's about box modally.
void ShowAnalysisAboutBox(QWidget* parent = nullptr);
