#pragma once
// The about box of the test system: program name, full name, version of the build, support
// address.

#include <QDialog>

#include <memory>

class QLabel;
class TVerInfoRes;

inline constexpr const char* kSupportAddress = "support@duzu-test.example";

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);
    ~TFormAbout() override;

    QLabel* lbNameProgram = nullptr;
    QLabel* lbFullNameProgram = nullptr;
    QLabel* lbVersion = nullptr;
    QLabel* lbMail = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<TVerInfoRes> version_;
};

/// "Версия " and the version of the build as "major.minor (release.build)".
QString AboutVersionText(const TVerInfoRes& version);

/// Shows the about box modally.
void ShowAboutBox(QWidget* parent = nullptr);
