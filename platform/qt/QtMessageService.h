#pragma once
// Message boxes shown with Qt.

#include <memory>

#include "platform/MessageService.h"

class QWidget;
class DialogStacking;

/// Shows every message as a modal box in front of the window that raised it (the active
/// window, else the one given by SetParent), and keeps every modal dialog of the program in
/// front while it lives (DialogStacking).
class QtMessageService : public MessageService {
public:
    explicit QtMessageService(QWidget* parent = nullptr);
    ~QtMessageService() override;
    int Show(const std::string& text, const std::string& caption, MsgKind kind,
             unsigned buttons) override;
    /// The owner of a box that no shown window raised (the main window).
    void SetParent(QWidget* parent) { parent_ = parent; }

private:
    QWidget* parent_;
    std::unique_ptr<DialogStacking> stacking_;
};
